#include "frontend/qt/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QRadioButton>
#include <QResizeEvent>
#include <QShortcut>
#include <algorithm>
#include <array>
#include <exception>
#include <string_view>
#include <unordered_map>

#include "document/office/office_engine.h"
#include "frontend/qt/combo_list.h"
#include "frontend/qt/document_window.h"
#include "frontend/qt/preview_window.h"
#include "frontend/qt/qt_text.h"
#include "frontend/qt/status_line.h"

namespace frontend::qt {

using frontend::qt::ToQString;
namespace form1 = window::form1;

namespace {

QString Utf8(const char* text) { return QString::fromUtf8(text); }

QRect ToQRect(window::Rect r) { return {r.left, r.top, r.width, r.height}; }

}  // namespace

void SetApplicationTitle() { QApplication::setApplicationName(Utf8(window::kApplicationTitle)); }

void FilterEdit::keyReleaseEvent(QKeyEvent* event) {
  QLineEdit::keyReleaseEvent(event);
  if (OnKeyUp) OnKeyUp();
}

TForm1::TForm1(const platform::Machine& machine) : MainWindowLogic(machine) {
  setWindowTitle(Utf8(window::kMainCaption));
  setFont(frontend::qt::WindowFont());
  // The frame, title bar included, goes to the screen's corner; the client area has the
  // design size and never gets so small that a control is cut.
  resize(kDesignSize);
  move(0, 0);
  setMinimumSize(kMinimumSize);
  CreateControls();
  ui_ = std::make_unique<frontend::qt::QtCommandUi>(this, G);
  document_window_ = std::make_unique<DocumentWindow>();
  document_window_->OnEscape = [this] { StopCommand(); };
  document::office::SetOfficeViewHook(
      [this](const document::office::OfficeView& view) { document_window_->Update(view); });
  // A conversion through LibreOffice takes a while: the status bar says what runs, and the
  // window keeps repainting and answering meanwhile (the command buttons stay disabled;
  // "Стоп", Esc and closing the window end the conversion).
  document::office::SetOfficeStatusHook([this](std::string_view status) {
    Status->Show(ToQString(status));
    QApplication::processEvents();
  });
  document::office::SetOfficeWaitHook([this] { WaitForOffice(); });
  FormCreate();
}

TForm1::~TForm1() {
  document::office::SetOfficeViewHook(nullptr);
  document::office::SetOfficeStatusHook(nullptr);
  document::office::SetOfficeWaitHook(nullptr);
  Tree.reset();  // the tree refers to the canvas and the bars
}

void TForm1::CreateControls() {
  StatB = new QStatusBar(this);
  StatB->setObjectName(Utf8("StatB"));
  StatB->setGeometry(0, form1::kPanel3Design.height, form1::kDesignSize.width,
                     form1::kStatusHeight);
  StatB->setSizeGripEnabled(false);
  // The text takes the whole bar, so that two lines fit when one does not; a pixel above
  // and below keeps the descenders of a second line off the window's edge.
  Status = new StatusLine(StatB);
  Status->setContentsMargins(4, 1, 4, 1);

  Panel3 = new AnchoredFrame(this);
  Panel3->setObjectName(Utf8("Panel3"));
  Panel3->setGeometry(0, 0, form1::kPanel3Design.width, form1::kPanel3Design.height);
  Panel3->SetDesignSize(QSize(form1::kPanel3Design.width, form1::kPanel3Design.height));

  std::unordered_map<std::string_view, QWidget*> by_name;
  auto place = [&](QWidget* w, const window::ControlDesign& d) {
    w->setObjectName(Utf8(d.name));
    Panel3->Anchor(w, ToQRect(d.rect), d.edges);
    if (d.hidden) w->hide();
    if (*d.hint) w->setToolTip(Utf8(d.hint));
    by_name[d.name] = w;
  };
  auto label = [&](const window::ControlDesign& d) {
    auto* l = new QLabel(Utf8(d.text), Panel3);
    // A label is as wide as its text, as the designer sized it: Tahoma at 13 pixels is a
    // pixel or two wider than the designer's font. One held at the right grows leftwards.
    window::ControlDesign fitted = d;
    fitted.rect = window::LabelRect(d.rect, d.edges, l->sizeHint().width());
    place(l, fitted);
    return l;
  };
  auto check = [&](const window::ControlDesign& d) {
    auto* c = new QCheckBox(Utf8(d.text), Panel3);
    place(c, d);
    return c;
  };
  auto combo = [&](const window::ControlDesign& d) {
    auto* c = new QComboBox(Panel3);
    c->setMaxVisibleItems(12);
    place(c, d);
    return c;
  };
  auto button = [&](const window::ControlDesign& d) {
    auto* b = new QPushButton(Utf8(d.text), Panel3);
    place(b, d);
    return b;
  };

  Label1 = label(form1::kLabel1);
  Label2 = label(form1::kLabel2);
  Label3 = label(form1::kLabel3);
  Label4 = label(form1::kLabel4);

  G = new QProgressBar(Panel3);
  G->setTextVisible(false);
  G->setValue(0);
  place(G, form1::kG);

  Label5 = label(form1::kLabel5);

  E = new FilterEdit(Panel3);
  place(E, form1::kE);
  E->setToolTip(ToQString(window::kFilterHint));
  E->OnKeyUp = [this] { EKeyUp(); };

  Panel1 = new AnchoredFrame(Panel3);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1->setLineWidth(1);
  place(Panel1, form1::kPanel1);
  const int fw = Panel1->frameWidth();
  Panel1->SetDesignSize(QSize(form1::kPanel1.rect.width, form1::kPanel1.rect.height));
  TreeCanvas = new TreeCanvasWidget(Panel1);
  TreeCanvas->setObjectName(Utf8("TreeCanvas"));
  SBX = new QScrollBar(Qt::Horizontal, Panel1);
  SBX->setObjectName(Utf8("SBX"));
  SBY = new QScrollBar(Qt::Vertical, Panel1);
  SBY->setObjectName(Utf8("SBY"));
  Panel1->Anchor(TreeCanvas, ToQRect(form1::TreeCanvasRect(fw)), form1::kTreeCanvasEdges);
  Panel1->Anchor(SBX, ToQRect(form1::SBXRect(fw)), form1::kSBXEdges);
  Panel1->Anchor(SBY, ToQRect(form1::SBYRect(fw)), form1::kSBYEdges);

  Button1 = button(form1::kButton1);
  CB1 = check(form1::kCB1);
  CB1->setChecked(true);
  CBMp34 = combo(form1::kCBMp34);
  CBMp34->setEnabled(false);
  CBM = combo(form1::kCBM);
  CBYear = combo(form1::kCBYear);
  for (const char* month : form1::kMonths) {
    CBMp34->addItem(Utf8(month));
    CBM->addItem(Utf8(month));
  }
  CB2 = check(form1::kCB2);
  Button2 = button(form1::kButton2);
  Button3 = button(form1::kButton3);
  CBNir = check(form1::kCBNir);

  RGPri = new QGroupBox(Utf8(form1::kRGPri.text), Panel3);
  place(RGPri, form1::kRGPri);
  RGPriItems = new QButtonGroup(RGPri);
  for (int i = 0; i < static_cast<int>(form1::kRGPriItems.size()); ++i) {
    auto* radio = new QRadioButton(Utf8(form1::kRGPriItems[i]), RGPri);
    radio->setGeometry(ToQRect(form1::RGPriItemRect(i)));
    RGPriItems->addButton(radio, i);
  }
  RGPriItems->button(0)->setChecked(true);

  QObject::connect(CB2, &QCheckBox::clicked, this, [this] { CB2Click(); });
  QObject::connect(CBNir, &QCheckBox::clicked, this, [this] { CBNirClick(); });
  QObject::connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  QObject::connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  QObject::connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
  // The spreadsheet export shares the CSV button: its context menu offers both.
  Button3->setContextMenuPolicy(Qt::CustomContextMenu);
  Button3Menu = new QMenu(Button3);
  Button3Menu->setObjectName(Utf8("Button3Menu"));
  QObject::connect(Button3Menu->addAction(Utf8("CSV")), &QAction::triggered, this,
                   [this] { Button3Click(); });
  QObject::connect(Button3Menu->addAction(Utf8(form1::kButton3MenuXlsx)), &QAction::triggered, this,
                   [this] { XlsxClick(); });
  QObject::connect(Button3Menu->addAction(Utf8(form1::kButton3MenuTotals)), &QAction::triggered,
                   this, [this] { TotalsClick(); });
  QObject::connect(Button3, &QWidget::customContextMenuRequested, this, [this](QPoint at) {
    if (Button3->isEnabled()) Button3Menu->popup(Button3->mapToGlobal(at));
  });

  TreeCanvas->OnMouseUp = [this](Qt::MouseButton b, int x, int y) { TreeCanvasMouseUp(b, x, y); };
  TreeCanvas->OnDoubleClick = [this] { TreeCanvasDblClick(); };
  TreeCanvas->OnMouseEnter = [this] { TreeCanvasMouseEnter(); };
  TreeCanvas->OnMouseLeave = [this] { TreeCanvasMouseLeave(); };
  TreeCanvas->OnWheel = [this](int delta) { FormMouseWheel(delta); };
  TreeCanvas->OnResized = [this] { Panel1CanResize(); };
  TreeCanvas->OnKeyDown = [this](int key) { return TreeCanvasKeyDown(key); };
  // The bars paint the tree at their new position; the control shows the new picture.
  for (QScrollBar* bar : {SBX, SBY}) {
    bar->setFocusPolicy(Qt::ClickFocus);
    QObject::connect(bar, &QScrollBar::valueChanged, TreeCanvas, [this] { TreeCanvas->update(); });
  }
  for (QComboBox* list : {CBYear, CBM, CBMp34}) ShowTwelveItems(list);

  Stop = button(form1::kStop);
  QObject::connect(Stop, &QPushButton::clicked, this, [this] { StopCommand(); });
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  QObject::connect(escape, &QShortcut::activated, this, [this] { StopCommand(); });

  // Panel1 stands for the tree inside it.
  QWidget* previous = nullptr;
  for (const window::form1::TabStop& stop : form1::kTabOrder) {
    QWidget* w = stop.radio >= 0                   ? RGPriItems->button(stop.radio)
                 : stop.control == &form1::kPanel1 ? TreeCanvas
                                                   : by_name.at(stop.control->name);
    if (previous) setTabOrder(previous, w);
    previous = w;
  }
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int status_height = form1::kStatusHeight;
  StatB->setGeometry(0, height() - status_height, width(), status_height);
  Status->setGeometry(StatB->rect());
  Panel3->setGeometry(0, 0, width(), height() - status_height);
}

bool TForm1::TreeCanvasKeyDown(int key) {
  using window::TreeKey;
  switch (key) {
    case Qt::Key_Up:
      return TreeKeyDown(TreeKey::kUp);
    case Qt::Key_Down:
      return TreeKeyDown(TreeKey::kDown);
    case Qt::Key_PageUp:
      return TreeKeyDown(TreeKey::kPageUp);
    case Qt::Key_PageDown:
      return TreeKeyDown(TreeKey::kPageDown);
    case Qt::Key_Home:
      return TreeKeyDown(TreeKey::kHome);
    case Qt::Key_End:
      return TreeKeyDown(TreeKey::kEnd);
    case Qt::Key_Left:
      return TreeKeyDown(TreeKey::kLeft);
    case Qt::Key_Right:
      return TreeKeyDown(TreeKey::kRight);
    case Qt::Key_Space:
      return TreeKeyDown(TreeKey::kSpace);
    default:
      return false;
  }
}

void TForm1::FormCreate() {
  sbx_ = std::make_unique<frontend::qt::QtScrollBar>(SBX);
  sby_ = std::make_unique<frontend::qt::QtScrollBar>(SBY);
  const commands::TDefaultPeriod period =
      StartWindow(*ui_, TreeCanvas->Canvas(), *sbx_, *sby_, TreeCanvas->width(),
                  TreeCanvas->height(), [this] { TreeCanvas->update(); });
  for (const std::string& year : period.Years) CBYear->addItem(ToQString(year));
  CBYear->setCurrentIndex(period.YearIndex);
  CBM->setCurrentIndex(period.MonthIndex);
  CBMp34->setCurrentIndex(period.MonthIndex);
}

void TForm1::EKeyUp() { FilterChanged(frontend::qt::FromQString(E->text())); }

void TForm1::TreeCanvasMouseEnter() {
  MouseInTree = true;
  // The focus goes to the tree's bar unless that would take it from the filter being
  // typed in or from the tree itself.
  QWidget* focus = QApplication::focusWidget();
  if (focus != E && focus != TreeCanvas) SBY->setFocus();
}

void TForm1::TreeCanvasMouseUp(Qt::MouseButton button, int x, int y) {
  switch (button) {
    case Qt::LeftButton:
      TreeMouseUp(window::MouseButton::kLeft, x, y);
      break;
    case Qt::RightButton:
      TreeMouseUp(window::MouseButton::kRight, x, y);
      break;
    case Qt::MiddleButton:
      TreeMouseUp(window::MouseButton::kMiddle, x, y);
      break;
    default:
      Tag = 0;
      break;
  }
}

void TForm1::Panel1CanResize() { TreeAreaResized(TreeCanvas->width(), TreeCanvas->height()); }

void TForm1::CB2Click() {
  CBNir->setEnabled(CB2->isChecked());
  CBMp34->setEnabled(!CB2->isChecked());
  CBM->setEnabled(CBMp34->isEnabled() || CBNir->isChecked());
}

void TForm1::CBNirClick() { CBM->setEnabled(CBNir->isChecked()); }

indicators::WindowOptions TForm1::ReadOptionControls() const {
  indicators::WindowOptions w;
  w.CB1 = CB1->isChecked();
  w.CB2 = CB2->isChecked();
  w.CBNir = CBNir->isChecked();
  w.CBM = CBM->currentIndex() < 0 ? 0 : CBM->currentIndex();
  w.CBYear =
      CBYear->currentIndex() < 0 ? std::string() : frontend::qt::FromQString(CBYear->currentText());
  w.RGPri = RGPriItems->checkedId() < 0 ? 0 : RGPriItems->checkedId();
  return w;
}

void TForm1::ShowCommandRunning(bool running) {
  const std::array<QPushButton*, 3> buttons = {Button1, Button2, Button3};
  if (running) {
    // A disabled button passes its focus along the tab order, to CB2, where a Space meant
    // for the tree would tick it: the focus goes to the tree instead and comes back after.
    QWidget* focus = focusWidget();
    if (std::find(buttons.begin(), buttons.end(), focus) != buttons.end()) focus = TreeCanvas;
    focus_before_command_ = focus;
    if (focus) focus->setFocus();
  }
  for (QPushButton* b : buttons) b->setEnabled(!running);
  Stop->setEnabled(running);
  Stop->setVisible(running);
  if (!running && focus_before_command_) focus_before_command_->setFocus();
}

void TForm1::SetPreview(TForm2* preview) {
  preview_ = preview;
  // Esc in the preview window stops the running command as in this one.
  if (preview_) preview_->OnEscape = [this] { StopCommand(); };
}

void TForm1::ShowStatus(std::string_view text) { Status->Show(ToQString(text)); }

void TForm1::ShowResultPath(std::string_view path) { Status->SetResultPath(ToQString(path)); }

void TForm1::ShowError(std::string_view text) {
  QMessageBox::critical(this, QApplication::applicationName(), ToQString(text));
}

void TForm1::ShowPreview(const std::string& rtf, const std::string& caption,
                         const std::string& note) {
  if (!preview_) return;
  preview_->move(x() + frameGeometry().width(), y());
  preview_->ShowProfile(rtf, caption);
  preview_->ShowNote(note);
}

void TForm1::WordBatchEnded() { document_window_->EngineQuit(); }

void TForm1::closeEvent(QCloseEvent* event) {
  if (!CloseRequested()) {
    // The batch stops after the enterprise in hand; the window closes when it has.
    event->ignore();
    return;
  }
  if (preview_) preview_->close();
  event->accept();
}

}  // namespace frontend::qt
