/*
 * Paints shapes and text into a QImage, with a painter that lives for one call and colours read
 * from the current pen, brush and font state. The constructor measures the font once, and the
 * stored ascent and height then place and size the text. Resize makes a new image, so earlier
 * drawing is lost and has to be painted again. Right and bottom edges arrive exclusive, and each
 * shape adapts them to Qt's own drawing rules.
 */
#include "frontend/qt/image_canvas.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QRawFont>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "frontend/qt/qt_text.h"

namespace frontend::qt {
namespace {

QColor ToQColor(platform::Color c) {
  return QColor(platform::RedOf(c), platform::GreenOf(c), platform::BlueOf(c));
}

// Font tables store the high byte first. The casts keep bytes from 0x80 up from turning negative,
// and the caller must make sure that offset + 1 lies inside the table.
int BigEndian16(const QByteArray& table, int offset) {
  return (static_cast<unsigned char>(table[offset]) << 8) |
         static_cast<unsigned char>(table[offset + 1]);
}

struct LineMetrics {
  int ascent;
  int height;
};

// The Windows text metrics: ascent and descent from the usWinAscent and usWinDescent of
// the font's OS/2 table, scaled to the pixel size; the typographic metrics when the
// font has no such table.
LineMetrics WindowsLineMetrics(const QFont& font) {
  QFontMetrics fm(font);
  LineMetrics typographic{fm.ascent(), fm.height()};
  // A font sized in points reports a pixel size of -1, which gives no scale.
  if (font.pixelSize() <= 0) return typographic;
  QRawFont raw = QRawFont::fromFont(font);
  const QByteArray os2 = raw.fontTable("OS/2");
  const QByteArray head = raw.fontTable("head");
  // The reads below end at byte 77 of OS/2 and byte 19 of head, so shorter tables are refused
  // first.
  if (os2.size() < 78 || head.size() < 20) return typographic;
  const int units_per_em = BigEndian16(head, 18);
  if (units_per_em <= 0) return typographic;
  const double scale = static_cast<double>(font.pixelSize()) / units_per_em;
  // At 13 pixels and 2048 units per em, an ascent of 2049 units gives 13.006, so 13; a descent of
  // 424 gives 2.69, so 3; the line is 16 high.
  const int ascent = static_cast<int>(std::lround(BigEndian16(os2, 74) * scale));
  const int descent = static_cast<int>(std::lround(BigEndian16(os2, 76) * scale));
  if (ascent <= 0 || descent < 0) return typographic;
  return {ascent, ascent + descent};
}

}  // namespace

int WindowsLineHeight(const QFont& font) { return WindowsLineMetrics(font).height; }

QFont WindowFont() {
  // The font file is loaded once, on the first call; a failed load gives a negative id and the
  // system's general font family is used.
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
  if (BrushStyle() == platform::BrushStyle::kSolid)
    p.setBrush(ToQColor(BrushColor()));
  else
    p.setBrush(Qt::NoBrush);
}

ImageCanvas::ImageCanvas(int width, int height, const QFont& font) : font_(font) {
  const LineMetrics metrics = WindowsLineMetrics(font_);
  ascent_ = metrics.ascent;
  height_ = metrics.height;
  Resize(width, height);
}

void ImageCanvas::Resize(int width, int height, double device_pixel_ratio) {
  if (device_pixel_ratio <= 0) device_pixel_ratio = 1.0;
  const auto device = [&](int logical) {
    // Rounding up keeps the last logical pixel covered: 101 at a ratio of 1.5 is 151.5, so 152.
    // The minimum of 1 avoids a null image, which cannot be painted on.
    return std::max(1, static_cast<int>(std::ceil(logical * device_pixel_ratio)));
  };
  image_ = QImage(device(width), device(height), QImage::Format_RGB32);
  image_.setDevicePixelRatio(device_pixel_ratio);
  image_.fill(Qt::white);
}

void ImageCanvas::FillRect(int left, int top, int right, int bottom) {
  if (BrushStyle() != platform::BrushStyle::kSolid || right <= left || bottom <= top) return;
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
  // The pen straddles its path, so the path moves inwards. For 0 to 10 with a pen of 3, the inset
  // is 1 and the size 7: the sides run at 1 and 8 and cover 0 to 2 and 7 to 9.
  int inset = PenWidth() / 2;
  p.drawRect(
      QRect(left + inset, top + inset, right - left - 1 - 2 * inset, bottom - top - 1 - 2 * inset));
}

void ImageCanvas::RoundRect(int left, int top, int right, int bottom, int corner_w, int corner_h) {
  if (right <= left || bottom <= top) return;
  QPainter p(&image_);
  UsePenAndBrush(p);
  // Qt takes corner radii, while the corner arguments are full widths and heights, hence the
  // halves.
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
  // From (0,0) to (3,1), err starts at 3 - 1 = 2 and the pixels are (0,0), (1,0) and (2,1). Both
  // tests must use the same e2, taken before either step changes err. Equal end points draw
  // nothing.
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

void ImageCanvas::SetPixel(int x, int y, platform::Color c) {
  // At another ratio a logical pixel is not one device pixel, so a logical unit square is filled
  // instead.
  if (image_.devicePixelRatio() != 1.0) {
    QPainter p(&image_);
    p.fillRect(QRectF(x, y, 1, 1), ToQColor(c));
    return;
  }
  // Writing straight into the image has no painter to clip it, so points outside are dropped here.
  if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) return;
  image_.setPixel(x, y, ToQColor(c).rgb());
}

void ImageCanvas::TextOut(int x, int y, std::string_view text) {
  if (text.empty()) return;
  QPainter p(&image_);
  p.setFont(font_);
  QString s = ToQString(text);
  QFontMetrics fm(font_);
  if (BrushStyle() == platform::BrushStyle::kSolid)
    p.fillRect(QRect(x, y, fm.horizontalAdvance(s), height_), ToQColor(BrushColor()));
  p.setPen(ToQColor(FontColor()));
  // The painter wants the baseline, while y is the top of the text's box.
  p.drawText(x, y + ascent_, s);
}

int ImageCanvas::TextWidth(std::string_view text) const {
  return text.empty() ? 0 : QFontMetrics(font_).horizontalAdvance(ToQString(text));
}

int ImageCanvas::TextHeight(std::string_view text) const { return text.empty() ? 0 : height_; }

}  // namespace frontend::qt
