/*
 * Draws shapes and text into an in-memory 32-bit image, reading the current pen, brush and font
 * colours anew at each call. Apart from single pixels and thin lines, which are written straight
 * into the image, each drawing call opens its own QPainter, so no painter settings carry over.
 * Boxes exclude their right and bottom edges, and an empty or inverted one draws nothing. Resizing
 * replaces the image and loses what was drawn.
 */
#include "platform/qt/image_canvas.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <cstdlib>

#include "platform/qt/qt_text.h"

namespace platform::qt {
namespace {

QColor ToQColor(Color c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

}  // namespace

// The font file is registered once, at the first call; if it cannot be loaded, the system's
// general font family is used.
QFont WindowFont() {
  static const QString family = [] {
    int id = QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"));
    QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    return families.isEmpty() ? QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()
                              : families.front();
  }();
  QFont font(family);
  font.setPixelSize(13);
  return font;
}

void ImageCanvas::UsePenAndBrush(QPainter& p) const {
  QPen pen(ToQColor(PenColor()));
  pen.setWidth(PenWidth());
  p.setPen(pen);
  if (BrushStyle() == BrushStyle::kSolid)
    p.setBrush(ToQColor(BrushColor()));
  else
    p.setBrush(Qt::NoBrush);
}

ImageCanvas::ImageCanvas(int width, int height, const QFont& font) : font_(font) {
  Resize(width, height);
}

void ImageCanvas::Resize(int width, int height) {
  // Sizes below 1 become 1, because a zero-sized QImage is null and cannot be painted on. New
  // pixels are uninitialised until the fill.
  image_ = QImage(width < 1 ? 1 : width, height < 1 ? 1 : height, QImage::Format_RGB32);
  image_.fill(Qt::white);
}

void ImageCanvas::FillRect(int left, int top, int right, int bottom) {
  if (BrushStyle() != BrushStyle::kSolid || right <= left || bottom <= top) return;
  QPainter p(&image_);
  p.fillRect(QRect(left, top, right - left, bottom - top), ToQColor(BrushColor()));
}

void ImageCanvas::Rectangle(int left, int top, int right, int bottom) {
  if (right <= left || bottom <= top) return;
  FillRect(left, top, right, bottom);
  QPainter p(&image_);
  QPen pen(ToQColor(PenColor()));
  pen.setWidth(PenWidth());
  pen.setJoinStyle(Qt::MiterJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  // Moves the outline inward so a thick pen stays inside the box: for 0 to 10 with width 3, the
  // path runs from 1 to 8 and covers 0 to 9.
  int inset = PenWidth() / 2;
  p.drawRect(
      QRect(left + inset, top + inset, right - left - 1 - 2 * inset, bottom - top - 1 - 2 * inset));
}

void ImageCanvas::RoundRect(int left, int top, int right, int bottom, int corner_w, int corner_h) {
  if (right <= left || bottom <= top) return;
  QPainter p(&image_);
  UsePenAndBrush(p);
  // Qt takes corner radii, so the full corner sizes are halved.
  p.drawRoundedRect(QRectF(left, top, right - left - 1, bottom - top - 1), corner_w / 2.0,
                    corner_h / 2.0);
}

void ImageCanvas::Ellipse(int left, int top, int right, int bottom) {
  if (right <= left || bottom <= top) return;
  QPainter p(&image_);
  UsePenAndBrush(p);
  p.drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
}

void ImageCanvas::Line(int x1, int y1, int x2, int y2) {
  if (PenWidth() > 1) {
    QPainter p(&image_);
    QPen pen(ToQColor(PenColor()));
    pen.setWidth(PenWidth());
    p.setPen(pen);
    p.drawLine(x1, y1, x2, y2);
    return;
  }
  // Bresenham, leaving out the end point as the Windows canvas does.
  int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  // From (0,0) to (3,1), err starts at 2 and the pixels are (0,0), (1,0) and (2,1). Equal end
  // points draw nothing.
  int err = dx + dy;
  int x = x1, y = y1;
  while (x != x2 || y != y2) {
    SetPixel(x, y, PenColor());
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

void ImageCanvas::SetPixel(int x, int y, Color c) {
  // Thin lines may run outside the image; those pixels are dropped here.
  if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) return;
  image_.setPixel(x, y, ToQColor(c).rgb());
}

void ImageCanvas::TextOut(int x, int y, std::string_view text) {
  if (text.empty()) return;
  QPainter p(&image_);
  p.setFont(font_);
  QString s = ToQString(text);
  QFontMetrics fm(font_);
  if (BrushStyle() == BrushStyle::kSolid)
    p.fillRect(QRect(x, y, fm.horizontalAdvance(s), fm.height()), ToQColor(BrushColor()));
  p.setPen(ToQColor(FontColor()));
  // Qt places text by its baseline, so the ascent is added to make y the top.
  p.drawText(x, y + fm.ascent(), s);
}

int ImageCanvas::TextWidth(std::string_view text) const {
  return text.empty() ? 0 : QFontMetrics(font_).horizontalAdvance(ToQString(text));
}

int ImageCanvas::TextHeight(std::string_view text) const {
  // The height is that of one font line, whatever the text holds.
  return text.empty() ? 0 : QFontMetrics(font_).height();
}

}  // namespace platform::qt
