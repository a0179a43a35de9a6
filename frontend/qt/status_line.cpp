#include "frontend/qt/status_line.h"

#include <QFontMetrics>
#include <algorithm>

#include "frontend/qt/qt_text.h"
#include "frontend/window/status_fit.h"

namespace shell::gui {
namespace {

// The text on two lines of the width (see frontend/window/status_fit.h); empty when it does
// not fit so.
QString TwoLines(const QString& text, const QFontMetrics& fm, int width) {
  const std::size_t cut = window::TwoLineCut(
      static_cast<std::size_t>(text.size()),
      [&](std::size_t i) { return char32_t{text[static_cast<qsizetype>(i)].unicode()}; },
      [&](std::size_t begin, std::size_t end) {
        return fm.horizontalAdvance(
            text.mid(static_cast<qsizetype>(begin), static_cast<qsizetype>(end - begin)));
      },
      width);
  if (cut == 0) return QString();
  const auto at = static_cast<qsizetype>(cut);
  return text.left(at) + QLatin1Char('\n') + text.mid(at);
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
    setText(text_);
    return;
  }
  for (int size = full_size - 1; size >= window::kSmallestStatusFont; --size) {
    f.setPixelSize(size);
    const QFontMetrics fm(f);
    // Two whole lines, descenders included.
    const int line = std::max(fm.lineSpacing(), platform::qt::WindowsLineHeight(f));
    if (2 * line > room.height()) continue;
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
