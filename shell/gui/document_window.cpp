/*
 * Shows one page of a growing RTF document and lets the user move between pages. Update receives
 * each new state of the document, notes where a page begins and decides which page to render;
 * ShowPage cuts that page out and turns it into HTML. The page box and the wheel only store a wish
 * in wanted_page_ through GoToPage, because the window keeps no copy of the document and must wait
 * for the next Update.
 */
#include "shell/gui/document_window.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <string_view>

#include "platform/qt/qt_text.h"
#include "platform/rtf/merge.h"
#include "shell/gui/preview_window.h"

namespace shell::gui {
DocumentWindow::DocumentWindow(int follow_interval_ms) : follow_interval_ms_(follow_interval_ms) {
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
  // Typing 12 then asks for page 12 once, not for page 1 first.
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
    if (page != shown_page_) GoToPage(page);
  });
}

void DocumentWindow::GoToPage(int page) {
  // The last page means following the document as it grows again.
  wanted_page_ = page >= PageCount() ? 0 : std::max(page, 1);
}

void DocumentWindow::Update(const platform::OfficeView& view) {
  if (!view.visible) {
    hide();
    return;
  }
  const std::uint64_t size = view.document.body_size();
  if (size < body_size_) {  // another document
    page_starts_.clear();
    shown_page_ = 0;
    wanted_page_ = 0;
    View->clear();
  }
  // Growth of the body counts as one new page that starts at the old size: sizes 0, 500 and 900
  // give starts 0 and 500.
  if (size > body_size_) page_starts_.push_back(body_size_);
  body_size_ = size;
  if (!isVisible()) show();
  if (page_starts_.empty()) return;

  if (wanted_page_ > 0) {
    if (wanted_page_ != shown_page_) ShowPage(view, wanted_page_);
  } else if (shown_page_ == 0 || !since_shown_.isValid() ||
             since_shown_.elapsed() >= follow_interval_ms_) {
    if (shown_page_ != PageCount()) ShowPage(view, PageCount());
  }
}

void DocumentWindow::ShowPage(const platform::OfficeView& view, int page) {
  const auto index = static_cast<std::size_t>(page - 1);
  const std::uint64_t begin = page_starts_[index];
  const std::uint64_t end =
      index + 1 < page_starts_.size() ? page_starts_[index + 1] : view.document.body_size();
  // The slice is taken from the body without the RTF header, so it is wrapped in a small document
  // of its own.
  std::string part = "{\\rtf1\\ansi\\ansicpg1251 ";
  part += view.document.BodyPart(begin, end);
  part += '}';
  View->setHtml(RichTextHtml(part, view.zoom_percent / 100.0));
  shown_page_ = page;
  since_shown_.start();
  ShowCount();
}

void DocumentWindow::ShowCount() {
  // Without the blocker, setRange could change the value and raise valueChanged, which would call
  // GoToPage and end the following of the latest page.
  const QSignalBlocker quiet(Page);
  Page->setRange(1, PageCount());
  Page->setValue(shown_page_);
  Count->setText(QString::fromUtf8("из %1").arg(PageCount()));
}

bool DocumentWindow::eventFilter(QObject* watched, QEvent* event) {
  // The wheel past the top of a page goes back a page, past the bottom forward.
  if (watched == View->viewport() && event->type() == QEvent::Wheel && shown_page_ > 0) {
    const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
    QScrollBar* bar = View->verticalScrollBar();
    if (delta > 0 && bar->value() == bar->minimum() && shown_page_ > 1) {
      GoToPage(shown_page_ - 1);
      return true;
    }
    // While the latest page is followed (wanted_page_ is 0), the wheel down is left to the view.
    if (delta < 0 && bar->value() == bar->maximum() && wanted_page_ > 0) {
      GoToPage(shown_page_ + 1);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// With the state back at zero, the first page of the next document is shown at once, whatever
// since_shown_ says.
void DocumentWindow::EngineQuit() {
  close();
  View->clear();
  page_starts_.clear();
  body_size_ = 0;
  shown_page_ = 0;
  wanted_page_ = 0;
}

}  // namespace shell::gui
