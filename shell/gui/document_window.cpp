#include "shell/gui/document_window.h"

#include <QTextCursor>
#include <QVBoxLayout>

#include "platform/qt/qt_text.h"
#include "platform/rtf/merge.h"
#include "shell/gui/preview_window.h"

namespace shell::gui {

DocumentWindow::DocumentWindow() {
  setWindowTitle(QStringLiteral("Word"));
  resize(820, 900);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  View = new QTextEdit(this);
  View->setObjectName(QStringLiteral("DocumentView"));
  View->setReadOnly(true);
  View->setLineWrapMode(QTextEdit::NoWrap);
  layout->addWidget(View);
}

void DocumentWindow::Update(const platform::OfficeView& view) {
  if (!view.visible) {
    hide();
    return;
  }
  const std::string& body = view.document.body();
  if (body.size() < shown_bytes_) {  // another document
    View->clear();
    shown_bytes_ = 0;
  }
  if (body.size() > shown_bytes_) {
    // Only the part pasted since the last update is converted, so a long batch stays linear.
    std::string part = "{\\rtf1\\ansi\\ansicpg1251 " + body.substr(shown_bytes_) + "}";
    QTextCursor end(View->document());
    end.movePosition(QTextCursor::End);
    end.insertHtml(RichTextHtml(part, view.zoom_percent / 100.0));
    shown_bytes_ = body.size();
  }
  if (!isVisible()) show();
}

void DocumentWindow::EngineQuit() {
  close();
  View->clear();
  shown_bytes_ = 0;
}

}  // namespace shell::gui
