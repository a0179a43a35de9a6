/*
 * Drives the interactive side of the program: a window with a tree of enterprises, report options
 * and buttons that make documents, a preview or table files. The constructor builds the controls,
 * then the command interface and hooks, and FormCreate loads the data last. A button click goes
 * through RunCommand, which copies the controls into the shared context, runs one piece of work on
 * the ticked or highlighted enterprises and restores the buttons. Events are processed while a
 * conversion runs, so command_running_ and close_requested_ guard against a second command and an
 * early close.
 */
#include "shell/gui/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QRadioButton>
#include <QResizeEvent>
#include <QShortcut>
#include <algorithm>
#include <exception>

#include "output/batch.h"
#include "output/completeness.h"
#include "output/csv_export.h"
#include "output/word_commands.h"
#include "output/word_split.h"
#include "platform/files.h"
#ifdef OBZ_HAVE_XLSX
#include "output/xlsx_export.h"
#endif
#include "platform/files.h"
#include "platform/office/office_engine.h"
#include "platform/qt/qt_text.h"
#include "platform/text.h"
#include "shell/core/installation.h"
#include "shell/gui/combo_list.h"
#include "shell/gui/document_window.h"
#include "shell/gui/preview_window.h"
#include "shell/gui/status_line.h"
#include "tree/checkable.h"

namespace shell::gui {

using namespace platform::literals;
using platform::qt::ToQString;

namespace {

const char* const kMonths[] = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                               "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};

QString Utf8(const char* text) { return QString::fromUtf8(text); }

}  // namespace

void SetApplicationTitle() { QApplication::setApplicationName(Utf8("Зорвиль")); }

void FilterEdit::keyReleaseEvent(QKeyEvent* event) {
  QLineEdit::keyReleaseEvent(event);
  if (OnKeyUp) OnKeyUp();
}

// The order matters: ui_ is given G and so follows CreateControls, context_ takes *ui_, and
// FormCreate comes last because it needs the canvas and reports warnings through ui_.
TForm1::TForm1() {
  setWindowTitle(Utf8("Обзорник v1.2"));
  setFont(platform::qt::WindowFont());
  // The frame, title bar included, goes to the screen's corner; the client area has the
  // design size and never gets so small that a control is cut.
  resize(kDesignSize);
  move(0, 0);
  setMinimumSize(kMinimumSize);
  CreateControls();
  ui_ = std::make_unique<platform::qt::QtCommandUi>(
      this, G, [this](const QString& text) { Status->Show(text); });
  document_window_ = std::make_unique<DocumentWindow>();
  document_window_->OnEscape = [this] { StopCommand(); };
  // The hooks are process-wide and capture this window, so the destructor has to remove them.
  platform::SetOfficeViewHook(
      [this](const platform::OfficeView& view) { document_window_->Update(view); });
  // A conversion through LibreOffice takes a while: the status bar says what runs.
  // A conversion through LibreOffice takes a while: the status bar says what runs, and the
  // window keeps repainting and answering meanwhile (the command buttons stay disabled; a
  // stop has nothing to stop then).
  platform::SetOfficeStatusHook([this](std::string_view status) {
    Status->Show(ToQString(status));
    Stop->setEnabled(status.empty());
    // Handling events here lets the new text be painted, but also lets clicks in; RunCommand turns
    // a second command away.
    QApplication::processEvents();
  });
  platform::SetOfficeWaitHook([] { QApplication::processEvents(); });
  context_ = std::make_unique<indicators::IndicatorContext>(*ui_);
  FormCreate();
}

TForm1::~TForm1() {
  // A hook left behind would call into a destroyed window, so these go before anything else is
  // torn down.
  platform::SetOfficeViewHook(nullptr);
  platform::SetOfficeStatusHook(nullptr);
  platform::SetOfficeWaitHook(nullptr);
  Tree.reset();  // the tree refers to the canvas and the bars
}

// Positions are pixels of the design size, 333 by 672 for Panel3 with the 26 pixel status bar
// below it. The small lambdas create a control, give it an object name and anchor it, so a new
// control needs a design rectangle and the edges it follows.
void TForm1::CreateControls() {
  StatB = new QStatusBar(this);
  StatB->setObjectName(Utf8("StatB"));
  StatB->setGeometry(0, 672, 333, 26);
  StatB->setSizeGripEnabled(false);
  // The text takes the whole bar, so that two lines fit when one does not.
  Status = new StatusLine(StatB);
  Status->setContentsMargins(4, 0, 4, 0);

  Panel3 = new AnchoredFrame(this);
  Panel3->setObjectName(Utf8("Panel3"));
  Panel3->setGeometry(0, 0, 333, 672);
  Panel3->SetDesignSize(QSize(333, 672));

  auto label = [&](const char* name, const char* text, QRect r, unsigned edges) {
    auto* l = new QLabel(Utf8(text), Panel3);
    l->setObjectName(Utf8(name));
    Panel3->Anchor(l, r, edges);
    return l;
  };
  auto check = [&](const char* name, const QString& text, QRect r) {
    auto* c = new QCheckBox(text, Panel3);
    c->setObjectName(Utf8(name));
    Panel3->Anchor(c, r, kDefaultAnchors);
    return c;
  };
  auto combo = [&](const char* name, QRect r) {
    auto* c = new QComboBox(Panel3);
    c->setObjectName(Utf8(name));
    c->setMaxVisibleItems(12);
    Panel3->Anchor(c, r, kDefaultAnchors);
    return c;
  };
  auto button = [&](const char* name, const char* text, QRect r, unsigned edges) {
    auto* b = new QPushButton(Utf8(text), Panel3);
    b->setObjectName(Utf8(name));
    Panel3->Anchor(b, r, edges);
    return b;
  };

  // Anchored left and bottom, it keeps its size and moves with the lower edge: a panel 100 pixels
  // taller puts it at y = 682.
  Label1 = label("Label1", "Фильтр:", {6, 582, 49, 16}, kLeft | kBottom);
  Label2 = label("Label2", "Отчётный месяц (П-3, П-4)", {16, 105, 159, 16}, kDefaultAnchors);
  Label2->hide();
  Label3 = label("Label3", "Отчётный месяц", {16, 80, 97, 16}, kDefaultAnchors);
  Label4 = label("Label4", "Отчётный год", {16, 57, 81, 16}, kDefaultAnchors);

  // Besides showing progress, the value of G tells ReportResult how many enterprises were made.
  G = new QProgressBar(Panel3);
  G->setObjectName(Utf8("G"));
  G->setTextVisible(false);
  G->setValue(0);
  Panel3->Anchor(G, {6, 634, 217, 32}, kLeft | kRight | kBottom);
  G->hide();

  Label5 = label("Label5", "Формирование:", {130, 614, 93, 16}, kRight | kBottom);

  E = new FilterEdit(Panel3);
  E->setObjectName(Utf8("E"));
  Panel3->Anchor(E, {61, 581, 265, 24}, kLeft | kRight | kBottom);
  E->OnKeyUp = [this] { EKeyUp(); };

  Panel1 = new AnchoredFrame(Panel3);
  Panel1->setObjectName(Utf8("Panel1"));
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1->setLineWidth(1);
  Panel3->Anchor(Panel1, {6, 135, 309, 394}, kAllEdges);
  QRect inner = Panel1->contentsRect();
  int fw = Panel1->frameWidth();
  Panel1->SetDesignSize(QSize(309, 394));
  TreeCanvas = new TreeCanvasWidget(Panel1);
  TreeCanvas->setObjectName(Utf8("TreeCanvas"));
  SBX = new QScrollBar(Qt::Horizontal, Panel1);
  SBX->setObjectName(Utf8("SBX"));
  SBY = new QScrollBar(Qt::Vertical, Panel1);
  SBY->setObjectName(Utf8("SBY"));
  (void)inner;
  // The frame takes fw pixels on each side. With fw = 1 the canvas is 291 by 371 at (1, 1), SBX
  // starts at y = 372 and SBY at x = 292, so the three meet without overlap.
  Panel1->Anchor(TreeCanvas, {fw, fw, 309 - 2 * fw - 16, 394 - 2 * fw - 21}, kAllEdges);
  Panel1->Anchor(SBX, {fw, 394 - fw - 21, 309 - 2 * fw - 16, 21}, kLeft | kRight | kBottom);
  Panel1->Anchor(SBY, {309 - fw - 16, fw, 16, 394 - 2 * fw - 21}, kTop | kRight | kBottom);

  Button1 = button("Button1", "Word", {229, 611, 97, 24}, kRight | kBottom);
  CB1 = check("CB1", ToQString("Информация для \"Обзорника\""_w), {16, 26, 193, 17});
  CB1->setChecked(true);
  CB1->hide();
  CBMp34 = combo("CBMp34", {225, 105, 104, 24});
  CBMp34->setEnabled(false);
  // Hidden but not idle: CB2Click uses its enabled state to decide about CBM.
  CBMp34->hide();
  CBM = combo("CBM", {225, 81, 104, 24});
  CBYear = combo("CBYear", {225, 49, 64, 24});
  for (const char* month : kMonths) {
    CBMp34->addItem(Utf8(month));
    CBM->addItem(Utf8(month));
  }
  CB2 = check("CB2", Utf8("Отчёт на текущую дату"), {16, 9, 225, 16});
  CB2->setToolTip(Utf8("Последняя полученная информация"));
  Button2 = button("Button2", ">", {317, 135, 12, 394}, kTop | kRight | kBottom);
  Button3 = button("Button3", "CSV", {229, 641, 97, 25}, kRight | kBottom);
  CBNir = check("CBNir", Utf8("Мес. НИОКР-ов"), {215, 8, 114, 17});
  CBNir->hide();

  RGPri = new QGroupBox(Utf8("Пренадлежность"), Panel3);
  RGPri->setObjectName(Utf8("RGPri"));
  // Below the tree: it goes down with the tree's lower edge and widens with it.
  Panel3->Anchor(RGPri, {8, 536, 313, 39}, kLeft | kRight | kBottom);
  RGPriItems = new QButtonGroup(RGPri);
  const char* items[] = {"Любая", "Вегаком", "Ладорс"};
  for (int i = 0; i < 3; ++i) {
    auto* radio = new QRadioButton(Utf8(items[i]), RGPri);
    radio->setGeometry(8 + i * 102, 16, 98, 18);
    // The id is the holding number that ReadOptions and NarrowByHolding receive: 0 for any, 1 and
    // 2 for the named ones.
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
  Button3->setToolTip(Utf8("Правый щелчок: выгрузка в XLSX"));
  Button3Menu = new QMenu(Button3);
  Button3Menu->setObjectName(Utf8("Button3Menu"));
  QObject::connect(Button3Menu->addAction(Utf8("CSV")), &QAction::triggered, this,
                   [this] { Button3Click(); });
  QObject::connect(Button3Menu->addAction(Utf8("XLSX (Excel, LibreOffice Calc)")),
                   &QAction::triggered, this, [this] { XlsxClick(); });
  QObject::connect(Button3, &QWidget::customContextMenuRequested, this, [this](QPoint at) {
    // The menu starts commands too, so it stays shut while RunCommand has Button3 disabled. The
    // point comes in button coordinates and popup wants screen ones.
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
    // Click focus keeps the bars out of the tab order set below.
    bar->setFocusPolicy(Qt::ClickFocus);
    QObject::connect(bar, &QScrollBar::valueChanged, TreeCanvas, [this] { TreeCanvas->update(); });
  }
  for (QComboBox* list : {CBYear, CBM, CBMp34}) ShowTwelveItems(list);

  Stop = new QPushButton(Utf8("Стоп"), Panel3);
  Stop->setObjectName(Utf8("Stop"));
  Panel3->Anchor(Stop, {6, 610, 80, 22}, kLeft | kBottom);
  Stop->hide();
  QObject::connect(Stop, &QPushButton::clicked, this, [this] { StopCommand(); });
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  QObject::connect(escape, &QShortcut::activated, this, [this] { StopCommand(); });

  // The tab order follows the screen from top to bottom.
  QWidget* order[] = {CB2,
                      CBYear,
                      CBM,
                      TreeCanvas,
                      Button2,
                      RGPriItems->button(0),
                      RGPriItems->button(1),
                      RGPriItems->button(2),
                      E,
                      Button1,
                      Button3};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

// No layout manages these widgets, so they are placed by hand. A new size for Panel3 triggers its
// own resizeEvent, which moves the anchored controls.
void TForm1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int status_height = 26;
  StatB->setGeometry(0, height() - status_height, width(), status_height);
  Status->setGeometry(StatB->rect());
  Panel3->setGeometry(0, 0, width(), height() - status_height);
}

bool TForm1::TreeCanvasKeyDown(int key) {
  tree::TTree& t = *Tree;
  const std::int64_t row = t.CurrentRow();
  // A page step is one row less than the view, so one row stays in sight: 20 rows give 19. The
  // lower bound of 1 keeps the page keys moving in a tiny view.
  const int page = std::max(1, t.RowsInView() - 1);
  switch (key) {
    case Qt::Key_Up:
      t.SelectRow(row - 1);
      return true;
    case Qt::Key_Down:
      t.SelectRow(row + 1);
      return true;
    case Qt::Key_PageUp:
      t.SelectRow(row - page);
      return true;
    case Qt::Key_PageDown:
      t.SelectRow(row + page);
      return true;
    case Qt::Key_Home:
      t.SelectRow(0);
      return true;
    case Qt::Key_End:
      t.SelectRow(std::int64_t{t.RowCount} - 1);
      return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
      t.ExpandHighlighted(key == Qt::Key_Right);
      return true;
    case Qt::Key_Space:
      t.ClickHighlighted();
      return true;
    default:
      return false;
  }
}

// This only leaves a request, which the running work has to look for. Outside a command the button
// and Esc do nothing.
void TForm1::StopCommand() {
  if (command_running_) ui_->RequestStop();
}

// Builds the tree on the canvas, hands it to LoadInstallation to be filled and takes the parts of
// the result over into the window.
void TForm1::FormCreate() {
  sbx_ = std::make_unique<platform::qt::QtScrollBar>(SBX);
  sby_ = std::make_unique<platform::qt::QtScrollBar>(SBY);
  canvas_height_ = TreeCanvas->height();
  canvas_width_ = TreeCanvas->width();
  auto view = std::make_unique<tree::TTree>(&TreeCanvas->Canvas(), sbx_.get(), sby_.get(),
                                            "%Time% - %Date%");
  // The tree holds pointers to these two members, so they must stay in place as long as it lives;
  // Panel1CanResize keeps them up to date.
  view->HeightRef = &canvas_height_;
  view->WidthRef = &canvas_width_;
  view->OnAfterPaint = [this](tree::TTree&) { TreeCanvas->update(); };

  Installation inst = LoadInstallation(std::move(view));
  // A damaged directory is shown all the same; one too large for the memory leaves the
  // fixed categories. The status bar says which.
  for (const std::string& warning : inst.directory_warnings) ui_->Warn(warning);
  if (!inst.directory_error.empty()) ui_->Warn(inst.directory_error);
  // The tree, directory and settings are moved out; inst.period is not, so the reference taken
  // below stays good until the function ends.
  Tree = std::move(inst.tree);
  Directory = std::move(inst.directory);
  Settings = std::move(inst.settings);
  DefMonth = inst.period.DefMonth;

  const TDefaultPeriod& period = inst.period;
  for (const std::string& year : period.Years) CBYear->addItem(ToQString(year));
  // An index of -1 leaves no year selected, which ReadOptions passes on as an empty string.
  CBYear->setCurrentIndex(period.YearIndex);
  CBM->setCurrentIndex(period.MonthIndex);
  CBMp34->setCurrentIndex(period.MonthIndex);
}

void TForm1::EKeyUp() {
  Tree->Filter(platform::qt::FromQString(E->text()));
  Tree->Repaint();
}

void TForm1::FormMouseWheel(int delta) {
  if (MouseInTree) Tree->WheelScroll(delta);
}

void TForm1::TreeCanvasMouseEnter() {
  MouseInTree = true;
  // The focus goes to the tree's bar unless that would take it from the filter being
  // typed in or from the tree itself.
  QWidget* focus = QApplication::focusWidget();
  if (focus != E && focus != TreeCanvas) SBY->setFocus();
}

void TForm1::TreeCanvasMouseLeave() { MouseInTree = false; }

// Qt reports a double click between two releases. The first release has already been handled as a
// plain click; Tag marks the second, so that TreeCanvasMouseUp does not treat it as another.
void TForm1::TreeCanvasDblClick() {
  Tree->ToggleHighlighted();
  Tag = kDoubleClickPending;
}

// The left button clicks, or after a double click sets a folder's children to 1; the right button
// clicks without propagation; the middle button sets a folder's children to 0. The cast gives null
// when nothing is highlighted or the node is of another type, and then no states are set.
void TForm1::TreeCanvasMouseUp(Qt::MouseButton button, int x, int y) {
  if (button == Qt::LeftButton && Tag == kDoubleClickPending) {
    Tree->SelectAt(x, y);
    if (auto* folder = dynamic_cast<tree::TTreeDirSys*>(Tree->Highlighted))
      tree::SetChildrenState(folder, 1);
    Tree->Repaint();
  } else if (button == Qt::LeftButton) {
    Tree->ClickAt(x, y);
  } else if (button == Qt::RightButton) {
    // The guard must live until ClickAt returns, so it needs a name; a nameless temporary would
    // end at once.
    const tree::ScopedNoPropagation own_mark_only;
    Tree->ClickAt(x, y);
  } else if (button == Qt::MiddleButton) {
    Tree->SelectAt(x, y);
    if (auto* folder = dynamic_cast<tree::TTreeDirSys*>(Tree->Highlighted))
      tree::SetChildrenState(folder, 0);
    Tree->Repaint();
  }
  // Cleared after any button, so the mark counts for one release only.
  Tag = 0;
}

// The sizes are stored first, because the tree reads them through HeightRef and WidthRef. Tree is
// still null while the controls are being created.
void TForm1::Panel1CanResize() {
  canvas_height_ = TreeCanvas->height();
  canvas_width_ = TreeCanvas->width();
  if (Tree) Tree->Repaint();
}

// With CB2 ticked, CBNir is enabled, CBMp34 is not, and CBM depends on CBNir. With CB2 clear,
// CBMp34 and CBM are enabled and CBNir is not. CBM comes last since it reads the state just given
// to CBMp34.
void TForm1::CB2Click() {
  CBNir->setEnabled(CB2->isChecked());
  CBMp34->setEnabled(!CB2->isChecked());
  CBM->setEnabled(CBMp34->isEnabled() || CBNir->isChecked());
}

void TForm1::CBNirClick() { CBM->setEnabled(CBNir->isChecked()); }

// An index or id of -1 means nothing is chosen; it becomes 0, or an empty string for the year, so
// that no negative index reaches the reports.
void TForm1::ReadOptions() {
  indicators::WindowOptions& w = Context().Window;
  w.CB1 = CB1->isChecked();
  w.CB2 = CB2->isChecked();
  w.CBNir = CBNir->isChecked();
  w.CBM = CBM->currentIndex() < 0 ? 0 : CBM->currentIndex();
  w.CBYear =
      CBYear->currentIndex() < 0 ? std::string() : platform::qt::FromQString(CBYear->currentText());
  w.RGPri = RGPriItems->checkedId() < 0 ? 0 : RGPriItems->checkedId();
}

// Runs one command at a time. The buttons, Stop and the flag are restored after the catch, so a
// command that fails with a standard exception leaves the window usable.
void TForm1::RunCommand(const std::function<void()>& command) {
  if (command_running_) return;
  command_running_ = true;
  for (QPushButton* b : {Button1, Button2, Button3}) b->setEnabled(false);
  ReadOptions();
  last_output_.clear();
  // A stop request that belongs to a pending close must survive, or the command would run on to
  // its end.
  if (!close_requested_) ui_->ClearStop();
  Status->Show(QString());
  Stop->setEnabled(true);
  Stop->show();
  ui_->ClearWarnings();
  try {
    command();
  } catch (const std::exception& error) {
    // The exception has to end here, as it may not travel through Qt's event loop.
    QMessageBox::critical(this, QApplication::applicationName(), ToQString(error.what()));
  }
  Stop->hide();
  for (QPushButton* b : {Button1, Button2, Button3}) b->setEnabled(true);
  command_running_ = false;
  // The flag is already false here, so this time closeEvent accepts.
  if (close_requested_) close();
}

// Narrows a copy, since the callers pass the full selection on to the batch and need only the
// count from here.
std::size_t TForm1::EnterprisesToMake(const output::Selection& selection) {
  output::Selection narrowed = selection;
  output::NarrowByHolding(narrowed, RGPriItems->checkedId());
  return narrowed.size();
}

// An empty last_output_ means nothing was saved and leaves the status bar alone. The gauge counts
// from 0: with 10 enterprises a value of 3 means 4 made, and a value of 10 is capped at 10.
void TForm1::ReportResult(std::string_view what, std::size_t total,
                          const output::Selection& selection) {
  if (last_output_.empty()) return;
  // The gauge stands at the last enterprise made.
  const auto made = std::min<std::size_t>(total, static_cast<std::size_t>(G->value()) + 1);
  const std::string saved = platform::DisplayPath(last_output_);  // as the OS writes it
  std::string text;
  if (ui_->StopRequested() && made < total) {
    text = "Остановлено: "_w + std::to_string(made) + " из "_w + std::to_string(total) +
           " предприятий, частичный "_w + std::string(what) + " сохранён: "_w + saved;
  } else {
    text = std::string(what) + " сохранён: "_w + saved + " (предприятий: "_w +
           std::to_string(made) + ")";
  }
  // The warnings of the command (damaged tables) stay in view after the result.
  const QStringList warnings = ui_->Warnings();
  if (!close_requested_ && !ui_->StopRequested()) {
    // Whose forms of the period are missing, for the same selection.
    auto check = output::RunCompletenessCheck(Context(), Settings, selection, DefMonth);
    if (check) text += "; "_w + output::CompletenessSummary(*check);
  }
  QString shown = ToQString(text);
  if (!warnings.isEmpty()) shown += QStringLiteral("; ") + warnings.join(QStringLiteral("; "));
  Status->Show(shown);
  // The window is about to close: the status bar would not be seen.
  if (close_requested_) ui_->ShowMessage(text);
}

void TForm1::Button1Click() {
  RunCommand([this] {
    // The engine quits at the end of the batch, however it ends; so does its window.
    struct CloseDocumentWindow {
      DocumentWindow& window;
      ~CloseDocumentWindow() { window.EngineQuit(); }
    } closer{*document_window_};
    output::Selection selection = output::SelectionOf(Tree->CollectData());
    const std::size_t total = EnterprisesToMake(selection);
    if (!Settings.SplitDir.empty()) {
      // One document per enterprise into the folder of the settings.
      const std::string format = Settings.SplitFormat.empty() ? "doc" : Settings.SplitFormat;
      auto written = output::RunWordSplit(Context(), Settings, selection, DefMonth,
                                          Settings.SplitDir, "." + format);
      // The folder is named as the result only if at least one document was written.
      if (written && !written->empty()) last_output_ = platform::DisplayPath(Settings.SplitDir);
      ReportResult("комплект документов"_w, total, selection);
      return;
    }
    auto saved = output::RunWordBatch(Context(), Settings, selection, DefMonth);
    if (saved) last_output_ = *saved;
    ReportResult("документ"_w, total, selection);
  });
}

void TForm1::Button2Click() {
  RunCommand([this] {
    // Without a highlighted node rec is null, and RunPreview must give no result for it, since the
    // lines after the return use rec->Code.
    const auto* rec = Tree->Highlighted
                          ? static_cast<const directory::TRecPred*>(Tree->Highlighted->Data)
                          : nullptr;
    auto rtf = output::RunPreview(Context(), Settings, rec, DefMonth, &preview_tables_);
    if (!rtf || !preview_) return;
    // Both x() and the frame width include the window border, so the preview starts where the main
    // window ends.
    preview_->move(x() + frameGeometry().width(), y());
    preview_->ShowProfile(*rtf, "(" + rec->Code + ")" + rec->ShortName);
    // Which forms the profile lacks, by the same lookups the profile used.
    auto check = output::RunCompletenessCheck(Context(), Settings, {rec}, DefMonth);
    preview_->ShowNote(check && !check->empty() ? output::MissingFormsNote(check->front()) : "");
  });
}

void TForm1::Button3Click() {
  RunCommand([this] {
    output::Selection selection = output::SelectionOf(Tree->CollectData());
    const std::size_t total = EnterprisesToMake(selection);
    auto written = output::RunCsvExport(Context(), Settings, selection, DefMonth);
    if (written) last_output_ = *written;
    ReportResult("файл CSV"_w, total, selection);
  });
}

void TForm1::XlsxClick() {
  RunCommand([this] {
#ifdef OBZ_HAVE_XLSX
    output::Selection selection = output::SelectionOf(Tree->CollectData());
    const std::size_t total = EnterprisesToMake(selection);
    auto written =
        output::RunXlsxExport(Context(), Settings, selection, DefMonth, {}, "отмечены в дереве"_w);
    if (written) last_output_ = *written;
    ReportResult("файл XLSX"_w, total, selection);
#else
    // RunCommand catches this and shows the text in a message box, so the menu entry can stay in
    // such a build.
    throw std::runtime_error("this build has no XLSX export");
#endif
  });
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (command_running_) {
    // The batch stops after the enterprise in hand; the window closes when it has.
    close_requested_ = true;
    ui_->RequestStop();
    event->ignore();
    return;
  }
  // The preview is a window of its own; left open, it would keep the Qt event loop running after
  // this one closes.
  if (preview_) preview_->close();
  event->accept();
}

}  // namespace shell::gui
