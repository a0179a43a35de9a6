/*
 * Draws every canvas call with GDI into a 32-bit bitmap that stays selected in a private memory
 * device context. The constructor makes the context, puts the font into it for good, reads the
 * font's metrics and then has Resize make the first bitmap. Shapes take their pen and brush from
 * the canvas state at each call, select them for that call only and put the earlier ones back.
 * Nothing reaches a window until PaintTo copies the finished picture.
 */
#include "frontend/win32/gdi_canvas.h"

#include <algorithm>
#include <stdexcept>

#include "frontend/win32/win32_text.h"
#include "frontend/win32/window_font.h"

namespace frontend::win32 {
namespace {

// Selects a GDI object into the DC for one drawing call; puts the one before back and
// deletes the object when it was made for the call.
class Selection {
 public:
  // The members are set in the order they are declared, so before_ comes last and holds what
  // SelectObject took out of the DC.
  Selection(HDC dc, HGDIOBJ object, bool owned)
      : dc_(dc), object_(object), owned_(owned), before_(::SelectObject(dc, object)) {}
  // A copy would put the old object back and delete the selected one twice.
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;
  // The earlier object goes back first: GDI does not delete a pen or brush that is still selected
  // into a DC.
  ~Selection() {
    ::SelectObject(dc_, before_);
    if (owned_) ::DeleteObject(object_);
  }

 private:
  HDC dc_;
  HGDIOBJ object_;
  bool owned_;
  HGDIOBJ before_;
};

// The pen and the brush of the canvas's state selected for one shape.
struct PenAndBrush {
  // The hollow brush is a stock object and is passed as not owned; the pen and a solid brush are
  // made here and deleted with their Selection.
  PenAndBrush(HDC dc, const platform::Canvas& canvas)
      : pen(dc, ::CreatePen(PS_SOLID, canvas.PenWidth(), canvas.PenColor()), true),
        brush(dc,
              canvas.BrushStyle() == platform::BrushStyle::kSolid
                  ? ::CreateSolidBrush(canvas.BrushColor())
                  : ::GetStockObject(NULL_BRUSH),
              canvas.BrushStyle() == platform::BrushStyle::kSolid) {}
  Selection pen;
  Selection brush;
};

}  // namespace

GdiCanvas::GdiCanvas(int width, int height) : dc_(::CreateCompatibleDC(nullptr)) {
  if (!dc_) throw std::runtime_error("no memory device context for the canvas");
  font_.reset(CreateWindowFont());
  // The font stays selected as long as the DC lives. Without a font the DC keeps its default one,
  // and the metrics below describe that one.
  if (font_) ::SelectObject(dc_.get(), font_.get());
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc_.get(), &metrics);
  ascent_ = metrics.tmAscent;
  height_of_text_ = metrics.tmHeight;
  Resize(width, height);
}

void GdiCanvas::Resize(int width, int height) {
  // An empty size becomes one pixel, as a bitmap cannot be 0 wide: Resize(0, 40) makes a 1 x 40
  // picture.
  width = std::max(width, 1);
  height = std::max(height, 1);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down rows, as the canvas counts them
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  // The new bitmap is made before the old one is touched, so a failure throws with the old picture
  // and size still in place.
  ObjectHandle bitmap(::CreateDIBSection(dc_.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap) throw std::runtime_error("no bitmap of the canvas's size");
  ::SelectObject(dc_.get(), bitmap.get());
  bitmap_ = std::move(bitmap);  // the old bitmap is no longer selected: deleted here
  width_ = width;
  height_ = height;
  ::PatBlt(dc_.get(), 0, 0, width_, height_, WHITENESS);
}

platform::Color GdiCanvas::PixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return kOutside;
  return ::GetPixel(dc_.get(), x, y);
}

void GdiCanvas::PaintTo(HDC target, int x, int y) const {
  ::BitBlt(target, x, y, width_, height_, dc_.get(), 0, 0, SRCCOPY);
}

std::string GdiCanvas::FontFace() const {
  wchar_t face[LF_FACESIZE] = {};
  const int length = ::GetTextFaceW(dc_.get(), LF_FACESIZE, face);
  // The length counts the closing null: "Tahoma" gives 7 and 6 characters are kept. A failed call
  // gives 0, and max keeps that from becoming -1.
  return FromWide(std::wstring_view(face, static_cast<std::size_t>(std::max(length - 1, 0))));
}

void GdiCanvas::FillRect(int left, int top, int right, int bottom) {
  if (BrushStyle() != platform::BrushStyle::kSolid) return;
  const RECT box{left, top, right, bottom};
  // ::FillRect takes the brush as an argument, so it is not selected into the DC and needs no
  // Selection.
  ObjectHandle brush(::CreateSolidBrush(BrushColor()));
  ::FillRect(dc_.get(), &box, static_cast<HBRUSH>(brush.get()));
}

void GdiCanvas::Rectangle(int left, int top, int right, int bottom) {
  PenAndBrush tools(dc_.get(), *this);
  ::Rectangle(dc_.get(), left, top, right, bottom);
}

void GdiCanvas::RoundRect(int left, int top, int right, int bottom, int corner_w, int corner_h) {
  PenAndBrush tools(dc_.get(), *this);
  ::RoundRect(dc_.get(), left, top, right, bottom, corner_w, corner_h);
}

void GdiCanvas::Ellipse(int left, int top, int right, int bottom) {
  PenAndBrush tools(dc_.get(), *this);
  ::Ellipse(dc_.get(), left, top, right, bottom);
}

void GdiCanvas::Line(int x1, int y1, int x2, int y2) {
  Selection pen(dc_.get(), ::CreatePen(PS_SOLID, PenWidth(), PenColor()), true);
  ::MoveToEx(dc_.get(), x1, y1, nullptr);
  ::LineTo(dc_.get(), x2, y2);
}

void GdiCanvas::SetPixel(int x, int y, platform::Color c) { ::SetPixelV(dc_.get(), x, y, c); }

void GdiCanvas::TextOut(int x, int y, std::string_view text) {
  if (text.empty()) return;
  const std::wstring wide = ToWide(text);
  ::SetTextColor(dc_.get(), FontColor());
  if (BrushStyle() == platform::BrushStyle::kSolid) {
    ::SetBkMode(dc_.get(), OPAQUE);
    ::SetBkColor(dc_.get(), BrushColor());
  } else {
    ::SetBkMode(dc_.get(), TRANSPARENT);
  }
  ::TextOutW(dc_.get(), x, y, wide.data(), static_cast<int>(wide.size()));
}

int GdiCanvas::TextWidth(std::string_view text) const {
  if (text.empty()) return 0;
  const std::wstring wide = ToWide(text);
  SIZE size{};
  ::GetTextExtentPoint32W(dc_.get(), wide.data(), static_cast<int>(wide.size()), &size);
  return size.cx;
}

int GdiCanvas::TextHeight(std::string_view text) const {
  // The font's line height, whatever the letters; only an empty text has none.
  return text.empty() ? 0 : height_of_text_;
}

}  // namespace frontend::win32
