#include "frontend/qt/document_window.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "frontend/qt/preview_window.h"
#include "frontend/qt/qt_text.h"

namespace frontend::qt {
DocumentWindow::DocumentWindow(int follow_interval_ms) : pages_(follow_interval_ms) {
  setWindowTitle(QStringLiteral("Word"));
  resize(820, 900);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(6, 4, 6, 0);
  bar->addWidget(new QLabel(QString::fromUtf8("Страница"), this));
  Page = new QSpinBox(this);
  Page->setObjectName(QStringLiteral("DocumentPage"));
  Page->setRange(0, 0);
  Page->setKeyboardTracking(false);
  bar->addWidget(Page);
  Count = new QLabel(this);
  Count->setObjectName(QStringLiteral("DocumentPages"));
  bar->addWidget(Count);
  bar->addStretch();
  layout->addLayout(bar);
  View = new QTextEdit(this);
  View->setObjectName(QStringLiteral("DocumentView"));
  View->setReadOnly(true);
  View->setLineWrapMode(QTextEdit::NoWrap);
  View->viewport()->installEventFilter(this);
  layout->addWidget(View);
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  QObject::connect(escape, &QShortcut::activated, this, [this] {
    if (OnEscape) OnEscape();
  });
  QObject::connect(Page, &QSpinBox::valueChanged, this, [this](int page) {
    if (page != ShownPage()) GoToPage(page);
  });
}

void DocumentWindow::Update(const document::office::OfficeView& view) {
  const window::DocumentStep step = pages_.Update(view);
  if (!step.visible) {
    hide();
    return;
  }
  if (step.restarted) View->clear();
  if (!isVisible()) show();
  if (step.show_page > 0) {
    ShowPage(view, step.show_page);
  } else if (step.count_changed && !count_due_) {
    // A page arrives with every profile: the page box and the count are set once a round
    // of messages, when they are painted, not once a page.
    count_due_ = true;
    QTimer::singleShot(0, this, [this] {
      if (count_due_) ShowCount();
    });
  }
}

void DocumentWindow::ShowPage(const document::office::OfficeView& view, int page) {
  View->setHtml(RichTextHtml(pages_.ShowPage(view, page), view.zoom_percent / 100.0));
  ShowCount();
  // The latest page is shown again one interval after this one was made, not after it was
  // asked for: a slow page never takes the whole interval from the batch.
  pages_.PageDrawn();
}

void DocumentWindow::ShowCount() {
  count_due_ = false;
  const QSignalBlocker quiet(Page);
  Page->setRange(1, PageCount());
  Page->setValue(ShownPage());
  Count->setText(QString::fromUtf8("из %1").arg(PageCount()));
}

bool DocumentWindow::eventFilter(QObject* watched, QEvent* event) {
  // The wheel past the top of a page goes back a page, past the bottom forward.
  if (watched == View->viewport() && event->type() == QEvent::Wheel) {
    const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
    const QScrollBar* bar = View->verticalScrollBar();
    if (const auto page = pages_.PageForWheel(delta, bar->value() == bar->minimum(),
                                              bar->value() == bar->maximum())) {
      GoToPage(*page);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void DocumentWindow::EngineQuit() {
  count_due_ = false;
  close();
  View->clear();
  pages_.Clear();
}

}  // namespace frontend::qt
