// The drawing surface the tree paints on, with the semantics of the classic
// Windows GUI canvas: pen, brush and font colours are state that the drawing
// calls read; rectangles and ellipses exclude their right and bottom edges;
// TextOut fills the text's background with the brush when the brush is solid.
// The Qt window paints into an image behind this interface; tests record.
#pragma once

#include <cstdint>
#include <string_view>

// windows.h maps TextOut to TextOutW; included before this header it would rename the
// canvas's TextOut (frontend/win32/win_api.h drops the macro after windows.h too).
#ifdef TextOut
#undef TextOut
#endif

namespace platform {

/// A colour as 0x00BBGGRR (red in the low byte), like the Windows GUI's colours.
using Color = std::uint32_t;

constexpr Color Rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return Color{red} | (Color{green} << 8) | (Color{blue} << 16);
}
constexpr std::uint8_t RedOf(Color c) { return static_cast<std::uint8_t>(c & 0xFF); }
constexpr std::uint8_t GreenOf(Color c) { return static_cast<std::uint8_t>((c >> 8) & 0xFF); }
constexpr std::uint8_t BlueOf(Color c) { return static_cast<std::uint8_t>((c >> 16) & 0xFF); }

inline constexpr Color kBlack = Rgb(0, 0, 0);
inline constexpr Color kWhite = Rgb(255, 255, 255);

/// Solid: shapes are filled and text gets a background; clear: neither.
enum class BrushStyle : std::uint8_t { kSolid, kClear };

/// Usage: set the pen, brush and font state, then draw; every call reads the
/// state as it is at that moment. Coordinates are pixels, y grows downwards.
class Canvas {
 public:
  virtual ~Canvas() = default;

  Color PenColor() const { return pen_color_; }
  void SetPenColor(Color c) { pen_color_ = c; }
  int PenWidth() const { return pen_width_; }
  void SetPenWidth(int width) { pen_width_ = width < 1 ? 1 : width; }
  Color BrushColor() const { return brush_color_; }
  void SetBrushColor(Color c) { brush_color_ = c; }
  platform::BrushStyle BrushStyle() const { return brush_style_; }
  void SetBrushStyle(platform::BrushStyle s) { brush_style_ = s; }
  Color FontColor() const { return font_color_; }
  void SetFontColor(Color c) { font_color_ = c; }

  /// Fills [left, right) x [top, bottom) with the brush (nothing when clear).
  virtual void FillRect(int left, int top, int right, int bottom) = 0;
  /// Outline with the pen, inside with the brush when solid; [left, right) x [top, bottom).
  virtual void Rectangle(int left, int top, int right, int bottom) = 0;
  /// As Rectangle with corners rounded by an ellipse of corner_w x corner_h.
  virtual void RoundRect(int left, int top, int right, int bottom, int corner_w, int corner_h) = 0;
  /// The ellipse inscribed in [left, right) x [top, bottom), pen outline, brush inside.
  virtual void Ellipse(int left, int top, int right, int bottom) = 0;
  /// A line with the pen from (x1, y1) up to, not including, (x2, y2).
  virtual void Line(int x1, int y1, int x2, int y2) = 0;
  virtual void SetPixel(int x, int y, Color c) = 0;
  /// Writes the text with its top-left corner at (x, y) in the font colour; the
  /// box TextWidth x TextHeight behind it takes the brush colour when the brush is solid.
  virtual void TextOut(int x, int y, std::string_view text) = 0;
  /// Pixel width and height of a text (code page 1251) in the current font; 0 for "".
  virtual int TextWidth(std::string_view text) const = 0;
  virtual int TextHeight(std::string_view text) const = 0;

  /// The current point of MoveTo/LineTo.
  int PenX() const { return pen_x_; }
  int PenY() const { return pen_y_; }
  void MoveTo(int x, int y) {
    pen_x_ = x;
    pen_y_ = y;
  }
  /// Draws from the current point to (x, y), excluding it, which becomes the current point.
  void LineTo(int x, int y) {
    Line(pen_x_, pen_y_, x, y);
    MoveTo(x, y);
  }

 private:
  Color pen_color_ = kBlack;
  int pen_width_ = 1;
  Color brush_color_ = kWhite;
  platform::BrushStyle brush_style_ = platform::BrushStyle::kSolid;
  Color font_color_ = kBlack;
  int pen_x_ = 0;
  int pen_y_ = 0;
};

}  // namespace platform
