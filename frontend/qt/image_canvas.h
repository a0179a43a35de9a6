// The canvas painted into a QImage, with the Windows canvas semantics: right and
// bottom edges excluded, text background from a solid brush, state colours. The image
// may have a device pixel ratio above 1: drawing stays in logical pixels and comes out
// at the device's resolution. Text is measured as the Windows canvas measures it: the
// height is the font's Windows ascent plus descent (16 for Tahoma of 13 pixels), not
// the typographic line height.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>

#include "platform/ui/canvas.h"

namespace frontend::qt {

class ImageCanvas final : public platform::Canvas {
 public:
  ImageCanvas(int width, int height, const QFont& font);

  /// Resizes the image to width x height logical pixels at the device pixel ratio (its
  /// content is cleared to white).
  void Resize(int width, int height, double device_pixel_ratio = 1.0);
  const QImage& Image() const { return image_; }
  double DevicePixelRatio() const { return image_.devicePixelRatio(); }
  /// The distance from the top of a text's box to its baseline.
  int TextAscent() const { return ascent_; }

  void FillRect(int left, int top, int right, int bottom) override;
  void Rectangle(int left, int top, int right, int bottom) override;
  void RoundRect(int left, int top, int right, int bottom, int corner_w, int corner_h) override;
  void Ellipse(int left, int top, int right, int bottom) override;
  void Line(int x1, int y1, int x2, int y2) override;
  void SetPixel(int x, int y, platform::Color c) override;
  void TextOut(int x, int y, std::string_view text) override;
  int TextWidth(std::string_view text) const override;
  int TextHeight(std::string_view text) const override;

 private:
  /// The painter draws with the pen, and fills with the brush when it is solid.
  void UsePenAndBrush(QPainter& p) const;

  QImage image_;
  QFont font_;
  int ascent_ = 0;
  int height_ = 0;
};

}  // namespace frontend::qt
