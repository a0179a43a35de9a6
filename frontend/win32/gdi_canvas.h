// The canvas painted into a device-independent bitmap through its own memory device
// context. The canvas interface was modelled on the Windows device context, so every
// call maps to its GDI call: rectangles and ellipses leave out their right and bottom
// edges, lines their end point, and TextOut fills the text's box with the brush colour
// when the brush is solid (an opaque background mode). The font is Tahoma of 13 pixels,
// or the face the font mapper puts in its place, measured by its Windows metrics.
#pragma once

#include <memory>
#include <string>
#include <type_traits>

#include "frontend/win32/win_api.h"
#include "platform/ui/canvas.h"

namespace frontend::win32 {

class GdiCanvas final : public platform::Canvas {
 public:
  /// What PixelAt answers outside the bitmap (not a valid 0x00BBGGRR colour).
  static constexpr platform::Color kOutside = 0xFFFFFFFF;

  /// A white bitmap of width x height pixels (at least 1 x 1).
  GdiCanvas(int width, int height);
  GdiCanvas(const GdiCanvas&) = delete;
  GdiCanvas& operator=(const GdiCanvas&) = delete;

  /// A new white bitmap of width x height pixels (at least 1 x 1); the picture is lost.
  void Resize(int width, int height);
  HDC Dc() const { return dc_.get(); }
  int Width() const { return width_; }
  int Height() const { return height_; }
  /// The colour of a pixel; kOutside outside the bitmap.
  platform::Color PixelAt(int x, int y) const;
  /// Copies the whole picture to the target with its top-left corner at (x, y).
  void PaintTo(HDC target, int x, int y) const;
  /// The distance from the top of a text's box to its baseline.
  int TextAscent() const { return ascent_; }
  /// The face the font mapper chose (code page 1251): "Tahoma" where it is installed.
  std::string FontFace() const;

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
  struct DcDeleter {
    void operator()(HDC dc) const { ::DeleteDC(dc); }
  };
  struct ObjectDeleter {
    void operator()(HGDIOBJ object) const { ::DeleteObject(object); }
  };
  using DcHandle = std::unique_ptr<std::remove_pointer_t<HDC>, DcDeleter>;
  using ObjectHandle = std::unique_ptr<std::remove_pointer_t<HGDIOBJ>, ObjectDeleter>;

  // The DC is deleted first (declared last), then the bitmap and the font it held.
  ObjectHandle font_;
  ObjectHandle bitmap_;
  DcHandle dc_;
  int width_ = 0;
  int height_ = 0;
  int ascent_ = 0;
  int height_of_text_ = 0;
};

}  // namespace frontend::win32
