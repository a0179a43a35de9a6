// Pixel checks every canvas with the Windows canvas semantics passes, whatever draws its
// pixels: edges, text boxes, pen and brush state, and the tree's glyphs. Each case draws
// on a white canvas of kCaseWidth x kCaseHeight and names pixels with the colour they must
// have (where a text is involved, at points worked out from the canvas's own metrics).
// The recording canvas, the Qt image canvas and the GDI canvas run the same table.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/ui/canvas.h"

namespace testsupport {

inline constexpr int kCaseWidth = 64;
inline constexpr int kCaseHeight = 48;

struct PixelCheck {
  int x;
  int y;
  platform::Color color;
};

struct CanvasCase {
  std::string name;
  std::function<void(platform::Canvas&)> draw;
  std::function<std::vector<PixelCheck>(const platform::Canvas&)> pixels;
};

/// A case prints as its name in test output.
inline void PrintTo(const CanvasCase& c, std::ostream* os) { *os << c.name; }

/// The cases, each with a name fit for a test name.
const std::vector<CanvasCase>& CanvasCases();

/// Fills the canvas white with a solid white brush and restores the default state.
void ClearForCase(platform::Canvas& canvas);

/// Draws the case on a cleared canvas and checks its pixels through pixel_at(x, y).
template <class PixelAt>
void ExpectCanvasCase(const CanvasCase& c, platform::Canvas& canvas, PixelAt pixel_at) {
  ClearForCase(canvas);
  c.draw(canvas);
  for (const PixelCheck& p : c.pixels(canvas))
    EXPECT_EQ(pixel_at(p.x, p.y), p.color) << c.name << " at (" << p.x << ", " << p.y << ")";
}

/// The test name of a case in a parameterised suite over CanvasCases().
inline std::string CanvasCaseName(const testing::TestParamInfo<CanvasCase>& info) {
  return info.param.name;
}

}  // namespace testsupport
