// The font of the windows, their controls and the tree's canvas.
#pragma once

#include "frontend/win32/win_api.h"

namespace platform::win32 {

inline constexpr int kWindowFontPixels = 13;

/// Tahoma of `pixels` pixels (character height), or the face the font mapper puts in its
/// place; the caller deletes it.
HFONT CreateWindowFont(int pixels = kWindowFontPixels);

}  // namespace platform::win32
