/*
 * Shows a status text as large as its room allows and opens the folder of the result it names.
 * Show and SetResultPath store their argument and call Fit, as does every resize; Fit starts from
 * the stored full text each time, so a widened line gets its text back. Show drops the path, so
 * SetResultPath has to come after it.
 */
#include "frontend/qt/status_line.h"

#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <algorithm>

#include "frontend/qt/qt_text.h"
#include "frontend/window/status_fit.h"

namespace frontend::qt {
namespace {

// The text on two lines of the width (see frontend/window/status_fit.h); empty when it does
// not fit so.
QString TwoLines(const QString& text, const QFontMetrics& fm, int width) {
  // The cut is found through two callbacks: the UTF-16 unit at an index, and the pixel width of
  // the range from begin up to but not including end.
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
  // The character before the cut stays on the first line: "abcd efgh" cut at 5 gives "abcd " and
  // "efgh".
  return text.left(at) + QLatin1Char('\n') + text.mid(at);
}

}  // namespace

StatusLine::StatusLine(QWidget* parent) : QLabel(parent) {
  setObjectName(QStringLiteral("StatusText"));
  setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Lets a layout make the label narrower than its text, which would otherwise set the minimum
  // width; Fit then deals with the lack of room.
  setMinimumWidth(1);
  OpenUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
}

void StatusLine::Show(const QString& text) {
  text_ = text;
  path_.clear();
  Fit();
}

void StatusLine::SetResultPath(const QString& path) {
  path_ = path;
  Fit();
}

QUrl StatusLine::ResultFolder() const {
  if (path_.isEmpty()) return {};
  const QFileInfo info(path_);
  // For /a/b.txt this is /a, for a folder /a/b it is /a/b itself. A path that no longer exists is
  // not a folder, so its parent is taken.
  return QUrl::fromLocalFile(info.isDir() ? info.absoluteFilePath() : info.absolutePath());
}

void StatusLine::OpenResultFolder() {
  if (!path_.isEmpty() && OpenUrl) OpenUrl(ResultFolder());
}

void StatusLine::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && !path_.isEmpty()) {
    OpenResultFolder();
    return;
  }
  QLabel::mouseReleaseEvent(event);
}

void StatusLine::contextMenuEvent(QContextMenuEvent* event) {
  if (path_.isEmpty()) return;
  QMenu menu(this);
  menu.setObjectName(QStringLiteral("StatusMenu"));
  QObject::connect(menu.addAction(QString::fromUtf8(window::kOpenFolderCommand)),
                   &QAction::triggered, this, [this] { OpenResultFolder(); });
  menu.exec(event->globalPos());
}

void StatusLine::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  Fit();
}

void StatusLine::Fit() {
  const QRect room = contentsRect();
  // Starts from the parent's font because Fit changes the label's own: taking that one would make
  // each fit start from the last shrunken size. A font set in points reports a pixel size of -1,
  // hence the 13.
  QFont f = parentWidget() ? parentWidget()->font() : font();
  const int full_size = f.pixelSize() > 0 ? f.pixelSize() : 13;
  // A result's tip is its whole path; a click on the line opens its folder.
  setToolTip(path_);
  setCursor(path_.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
  f.setPixelSize(full_size);
  if (QFontMetrics(f).horizontalAdvance(text_) <= room.width()) {
    setFont(f);
    setText(text_);
    return;
  }
  // Goes down one pixel at a time, so the first size that fits is the largest. With a line height
  // of 11 both lines need 22 pixels, and a room 20 high skips that size.
  for (int size = full_size - 1; size >= window::kSmallestStatusFont; --size) {
    f.setPixelSize(size);
    const QFontMetrics fm(f);
    // Two whole lines, descenders included.
    const int line = std::max(fm.lineSpacing(), frontend::qt::WindowsLineHeight(f));
    if (2 * line > room.height()) continue;
    const QString two = TwoLines(text_, fm, room.width());
    if (two.isEmpty()) continue;
    setFont(f);
    setText(two);
    return;
  }
  // Too long even for two lines: two lines cut at the end, so what comes first (a result's
  // file name and count) stays readable; the tip holds the whole text.
  setToolTip(path_.isEmpty() ? text_ : text_ + QLatin1Char('\n') + path_);
  for (int size = full_size; size >= window::kSmallestStatusFont; --size) {
    f.setPixelSize(size);
    const QFontMetrics fm(f);
    const int line = std::max(fm.lineSpacing(), frontend::qt::WindowsLineHeight(f));
    if (2 * line > room.height()) continue;
    for (int budget = 2 * room.width(); budget > room.width() / 2; budget -= room.width() / 16) {
      const QString two = TwoLines(fm.elidedText(text_, Qt::ElideRight, budget), fm, room.width());
      if (two.isEmpty()) continue;
      setFont(f);
      setText(two);
      return;
    }
  }
  // Reached when no size gave two lines that fit, for instance in a room too low for them: one
  // line at full size, cut at the end.
  f.setPixelSize(full_size);
  setFont(f);
  setText(QFontMetrics(f).elidedText(text_, Qt::ElideRight, room.width()));
}

}  // namespace frontend::qt
