#include "frontend/win32/gdi_canvas.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text.h"
#include "platform/ui/scroll_bar.h"
#include "support/canvas_cases.h"
#include "tree/checkable.h"
#include "tree/painter.h"
#include "tree/tree.h"

namespace {

using namespace platform::literals;

using frontend::win32::GdiCanvas;
using testsupport::CanvasCase;

class GdiCanvasPixels : public testing::TestWithParam<CanvasCase> {};

TEST_P(GdiCanvasPixels, MatchTheWindowsCanvas) {
  GdiCanvas canvas(testsupport::kCaseWidth, testsupport::kCaseHeight);
  testsupport::ExpectCanvasCase(GetParam(), canvas,
                                [&](int x, int y) { return canvas.PixelAt(x, y); });
}

INSTANTIATE_TEST_SUITE_P(Cases, GdiCanvasPixels, testing::ValuesIn(testsupport::CanvasCases()),
                         testsupport::CanvasCaseName);

bool Dark(platform::Color c) {
  return platform::RedOf(c) + platform::GreenOf(c) + platform::BlueOf(c) < 3 * 128;
}

// Rows are as high as the Windows metrics of the font: 16 pixels for Tahoma of 13, and
// the ink of tall and deep letters stays inside the text's box, in the font colour.
TEST(GdiCanvas, TextBoxIsTheFontsWindowsHeightAndHoldsTheInk) {
  GdiCanvas canvas(200, 60);
  RecordProperty("font", canvas.FontFace());
  if (canvas.FontFace() == "Tahoma") {
    EXPECT_EQ(canvas.TextHeight("T"), 16);
  }
  const int h = canvas.TextHeight("T");
  EXPECT_GE(h, 15);  // a 14-pixel box and a pixel between rows
  EXPECT_EQ(canvas.TextHeight(""), 0);
  EXPECT_EQ(canvas.TextWidth(""), 0);
  const std::string text = "ЙДЦЩЁру,g"_w;
  canvas.SetFontColor(platform::Rgb(0, 0, 160));
  canvas.SetBrushStyle(platform::BrushStyle::kClear);
  canvas.TextOut(2, h, text);
  const int w = canvas.TextWidth(text);
  int ink = 0;
  for (int y = 0; y < canvas.Height(); ++y)
    for (int x = 0; x < canvas.Width(); ++x) {
      const platform::Color c = canvas.PixelAt(x, y);
      if (!Dark(c)) continue;
      ++ink;
      ASSERT_GE(y, h) << "ink above the box at " << x;
      ASSERT_LT(y, 2 * h) << "ink below the box at " << x;
      ASSERT_GE(x, 2) << "ink left of the box at " << y;
      ASSERT_LT(x, 2 + w) << "ink right of the box at " << y;
      EXPECT_GT(platform::BlueOf(c), platform::RedOf(c)) << "not the font colour at " << x;
    }
  EXPECT_GT(ink, 20);
}

// Texts are code page 1251: a Cyrillic text comes out as the same letters written
// through the wide-character API.
TEST(GdiCanvas, CyrillicTextIsWrittenAsItsLetters) {
  GdiCanvas ours(80, 20);
  GdiCanvas direct(80, 20);
  ours.TextOut(1, 1, "Жёлтый"_w);
  ::TextOutW(direct.Dc(), 1, 1, L"Жёлтый", 6);
  SIZE size{};
  ::GetTextExtentPoint32W(direct.Dc(), L"Жёлтый", 6, &size);
  EXPECT_EQ(ours.TextWidth("Жёлтый"_w), size.cx);
  bool any_ink = false;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 80; ++x) {
      ASSERT_EQ(ours.PixelAt(x, y), direct.PixelAt(x, y)) << x << ", " << y;
      any_ink = any_ink || Dark(ours.PixelAt(x, y));
    }
  EXPECT_TRUE(any_ink);
}

// The tree painted on the GDI canvas: rows as high as the font's text box, every check
// box whole with its bottom edge, a white pixel row between the boxes of adjacent rows,
// the ticks of the ticked rows inside their boxes.
TEST(GdiCanvas, TreeRowsKeepTheirGlyphsApart) {
  GdiCanvas canvas(300, 400);
  platform::MemoryScrollBar sbx;
  platform::MemoryScrollBar sby;
  int width = canvas.Width();
  int height = canvas.Height();
  tree::TTree view(&canvas, &sbx, &sby, "root", tree::LabelMode::kVerbatim);
  view.WidthRef = &width;
  view.HeightRef = &height;
  view.SelectedRow = tree::kNoRow;
  constexpr int kRows = 12;
  for (int i = 0; i < kRows; ++i)
    view.AddNode(tree::NewSysNode(tree::ckCheckBox, false, "Предприятие " + std::to_string(i),
                                  static_cast<std::uint8_t>(i % 2)),
                 "", nullptr);
  view.SetExpanded(true);
  view.Repaint();
  const int h = canvas.TextHeight("T");
  ASSERT_GE(h, 15);
  for (int row = 1; row <= kRows; ++row) {
    const int top = 2 + row * h;
    for (int x = 22; x < 36; ++x) {
      EXPECT_EQ(canvas.PixelAt(x, top), tree::kGlyphColor) << "row " << row << " top at " << x;
      EXPECT_EQ(canvas.PixelAt(x, top + 13), tree::kGlyphColor) << "row " << row << " bottom";
      for (int y = top + 14; y < top + h; ++y)
        EXPECT_EQ(canvas.PixelAt(x, y), platform::kWhite) << "row " << row << " gap at " << x;
    }
    EXPECT_EQ(canvas.PixelAt(25, top + 7) == tree::kTickColor, row % 2 == 0) << "row " << row;
  }
}

TEST(GdiCanvas, ResizeGivesAWhiteBitmapOfTheNewSize) {
  GdiCanvas canvas(10, 10);
  canvas.SetBrushColor(platform::kBlack);
  canvas.FillRect(0, 0, 10, 10);
  canvas.Resize(30, 20);
  EXPECT_EQ(canvas.Width(), 30);
  EXPECT_EQ(canvas.Height(), 20);
  EXPECT_EQ(canvas.PixelAt(0, 0), platform::kWhite);
  EXPECT_EQ(canvas.PixelAt(29, 19), platform::kWhite);
  EXPECT_EQ(canvas.PixelAt(30, 19), GdiCanvas::kOutside);
  EXPECT_EQ(canvas.PixelAt(-1, 0), GdiCanvas::kOutside);
  canvas.Resize(0, -5);  // never an empty bitmap
  EXPECT_EQ(canvas.Width(), 1);
  EXPECT_EQ(canvas.Height(), 1);
  // Drawing outside the bitmap is clipped, not a fault.
  canvas.SetBrushStyle(platform::BrushStyle::kClear);
  canvas.Rectangle(-100, -100, 100, 100);
  canvas.TextOut(-200, -3, "outside");
  EXPECT_EQ(canvas.PixelAt(0, 0), platform::kWhite);
}

TEST(GdiCanvas, PaintToCopiesThePictureToTheTargetsPlace) {
  GdiCanvas picture(4, 3);
  picture.SetPixel(0, 0, platform::Rgb(255, 0, 0));
  picture.SetPixel(3, 2, platform::Rgb(0, 0, 255));
  GdiCanvas target(20, 20);
  picture.PaintTo(target.Dc(), 5, 7);
  EXPECT_EQ(target.PixelAt(5, 7), platform::Rgb(255, 0, 0));
  EXPECT_EQ(target.PixelAt(8, 9), platform::Rgb(0, 0, 255));
  EXPECT_EQ(target.PixelAt(6, 8), platform::kWhite);
  EXPECT_EQ(target.PixelAt(9, 9), platform::kWhite);
}

}  // namespace
