/*
 * Converts design lengths, made for 96 pixels per inch, to screen pixels and creates the window
 * font at that scale.
 */
#include "frontend/win32/window_font.h"

namespace frontend::win32 {

int ScreenDpi() {
  HDC screen = ::GetDC(nullptr);
  const int dpi = screen != nullptr ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen != nullptr) ::ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

int Scaled(int pixels) {
  // Read once per process, so all lengths share one scale. MulDiv rounds to the nearest: at 144
  // DPI, 13 becomes 20.
  static const int dpi = ScreenDpi();
  return ::MulDiv(pixels, dpi, 96);
}

HFONT CreateWindowFont(int pixels) {
  // A negative height asks for the character height, not the cell height.
  return ::CreateFontW(-Scaled(pixels), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_SWISS, L"Tahoma");
}

}  // namespace frontend::win32
