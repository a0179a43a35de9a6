// The font of the windows, their controls and the tree's canvas.
#pragma once

#include "frontend/win32/win_api.h"

namespace frontend::win32 {

inline constexpr int kWindowFontPixels = 13;

/// The screen's pixels per inch (96 at 100 % scaling, 144 at 150 %, 192 at 200 %): the
/// program declares itself DPI aware, so it draws at the screen's own size.
int ScreenDpi();
/// A length of the window's design (made for 96 pixels per inch) at the screen's DPI.
int Scaled(int pixels);

/// Tahoma of `pixels` design pixels (character height, at the screen's DPI), or the face
/// the font mapper puts in its place; the caller deletes it.
HFONT CreateWindowFont(int pixels = kWindowFontPixels);

}  // namespace frontend::win32
