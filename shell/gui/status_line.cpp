#include "shell/gui/status_line.h"

#include <QFontMetrics>

namespace shell::gui {
namespace {

bool BreakAfter(QChar c) {
  return c == QLatin1Char(' ') || c == QLatin1Char('/') || c == QLatin1Char('\\');
}

// The text on two lines of the width, broken after a blank or a slash (the blank stays at
// the end of the first line); empty when it does not fit so.
QString TwoLines(const QString& text, const QFontMetrics& fm, int width) {
  qsizetype cut = 0;
  for (qsizetype i = 1; i < text.size(); ++i)
    if (BreakAfter(text[i - 1]) && fm.horizontalAdvance(text.left(i)) <= width) cut = i;
  if (cut == 0 || fm.horizontalAdvance(text.mid(cut)) > width) return QString();
  return text.left(cut) + QLatin1Char('\n') + text.mid(cut);
}

}  // namespace

StatusLine::StatusLine(QWidget* parent) : QLabel(parent) {
  setObjectName(QStringLiteral("StatusText"));
  setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Overrides the label's own minimum, which follows its text and would keep the window from
  // getting narrower.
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
    setText(text_);
    return;
  }
  for (int size = full_size - 1; size >= 9; --size) {
    f.setPixelSize(size);
    const QFontMetrics fm(f);
    if (2 * fm.lineSpacing() > room.height()) continue;
    const QString two = TwoLines(text_, fm, room.width());
    if (two.isEmpty()) continue;
    setFont(f);
    setText(two);
    return;
  }
  f.setPixelSize(full_size);
  setFont(f);
  setText(QFontMetrics(f).elidedText(text_, Qt::ElideMiddle, room.width()));
  setToolTip(text_);
}

}  // namespace shell::gui
