// A canvas for tests: keeps every drawing operation with the pen, brush and font
// state it was made with, and rasterises them into a simple pixel buffer so a
// test can ask what colour ended up at a point and which text covers it.
// Text metrics are fixed: every character is 8 pixels wide and 16 high unless
// the test sets other metrics; the empty text measures 0 x 0.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/canvas.h"

namespace testsupport {

struct CanvasOp {
  enum class Kind { kFillRect, kRectangle, kRoundRect, kEllipse, kLine, kPixel, kText };

  Kind kind = Kind::kPixel;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // box [x1, x2) x [y1, y2), line ends, pixel at (x1, y1)
  int corner_w = 0, corner_h = 0;      // RoundRect
  std::string text;                    // TextOut
  platform::Color pen_color = 0;
  int pen_width = 1;
  platform::Color brush_color = 0;
  platform::BrushStyle brush_style = platform::BrushStyle::kSolid;
  platform::Color font_color = 0;
  platform::Color pixel_color = 0;  // SetPixel
};

class RecordingCanvas : public platform::Canvas {
 public:
  /// The colour of a pixel nothing was drawn on (not a valid 0x00BBGGRR colour).
  static constexpr platform::Color kUnpainted = 0xFF000000;

  explicit RecordingCanvas(int width = 640, int height = 480);

  void SetTextMetrics(int char_width, int char_height);
  int CharWidth() const { return char_width_; }
  int CharHeight() const { return char_height_; }

  void FillRect(int left, int top, int right, int bottom) override;
  void Rectangle(int left, int top, int right, int bottom) override;
  void RoundRect(int left, int top, int right, int bottom, int corner_w, int corner_h) override;
  void Ellipse(int left, int top, int right, int bottom) override;
  void Line(int x1, int y1, int x2, int y2) override;
  void SetPixel(int x, int y, platform::Color c) override;
  void TextOut(int x, int y, std::string_view text) override;
  int TextWidth(std::string_view text) const override;
  int TextHeight(std::string_view text) const override;

  const std::vector<CanvasOp>& Ops() const { return ops_; }
  std::vector<CanvasOp> OpsOf(CanvasOp::Kind kind) const;
  /// Forgets the operations and blanks the raster.
  void Clear();

  /// The colour at a point; kUnpainted outside the raster or where nothing was drawn.
  /// Texts paint only their background (when the brush was solid); see TextAt.
  platform::Color PixelAt(int x, int y) const;
  /// The last text whose box (TextWidth x TextHeight) contains the point; nullptr if none.
  const CanvasOp* TextAt(int x, int y) const;
  /// The last text operation that wrote exactly this text; nullptr if none.
  const CanvasOp* FindText(std::string_view text) const;
  /// Every text written, in order.
  std::vector<std::string> Texts() const;

 private:
  CanvasOp NewOp(CanvasOp::Kind kind) const;
  void Plot(int x, int y, platform::Color c);
  /// Outline with the pen (pen width pixels thick, inwards) and inside with the brush.
  template <class Inside>
  void PaintShape(int left, int top, int right, int bottom, Inside inside);

  int width_;
  int height_;
  int char_width_ = 8;
  int char_height_ = 16;
  std::vector<platform::Color> raster_;
  std::vector<CanvasOp> ops_;
};

}  // namespace testsupport
