#include "shell/gui/status_line.h"

#include <QFontMetrics>
#include <climits>

namespace shell::gui {
namespace {

// The text with a break chance after every slash, so a path can wrap.
QString Breakable(const QString& text) {
  QString out;
  out.reserve(text.size() + text.size() / 8);
  for (QChar c : text) {
    out += c;
    if (c == QLatin1Char('/') || c == QLatin1Char('\\')) out += QChar(0x200B);
  }
  return out;
}

}  // namespace

StatusLine::StatusLine(QWidget* parent) : QLabel(parent) {
  setObjectName(QStringLiteral("StatusText"));
  setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  setMinimumWidth(1);
}

void StatusLine::Show(const QString& text) {
  text_ = text;
  Fit();
}

void StatusLine::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  Fit();
}

void StatusLine::Fit() {
  const QRect room = contentsRect();
  QFont f = parentWidget() ? parentWidget()->font() : font();
  const int full_size = f.pixelSize() > 0 ? f.pixelSize() : 13;
  setToolTip(QString());
  f.setPixelSize(full_size);
  if (QFontMetrics(f).horizontalAdvance(text_) <= room.width()) {
    setFont(f);
    setWordWrap(false);
    setText(text_);
    return;
  }
  const QString breakable = Breakable(text_);
  for (int size = full_size - 1; size >= 9; --size) {
    f.setPixelSize(size);
    const QRect needed = QFontMetrics(f).boundingRect(QRect(0, 0, room.width(), INT_MAX),
                                                      Qt::TextWordWrap, breakable);
    if (needed.height() <= room.height() && needed.width() <= room.width()) {
      setFont(f);
      setWordWrap(true);
      setText(breakable);
      return;
    }
  }
  f.setPixelSize(full_size);
  setFont(f);
  setWordWrap(false);
  setText(QFontMetrics(f).elidedText(text_, Qt::ElideMiddle, room.width()));
  setToolTip(text_);
}

}  // namespace shell::gui
