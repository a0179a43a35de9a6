/*
 * Builds the table of canvas cases: each pairs a function that draws with one that gives the
 * pixels expected afterwards. ExpectCanvasCase clears the canvas with ClearForCase, draws, and
 * only then asks for the pixels, so the text cases can measure their box on the canvas just used.
 * Small helpers set the brush, make the tree's glyphs and wrap fixed lists. Colours are compared
 * for equality, so the checks sit on pixels that must be exactly one colour, mostly just inside
 * and just outside an edge.
 */
#include "support/canvas_cases.h"

#include "tree/painter.h"

namespace testsupport {
namespace {

using platform::BrushStyle;
using platform::Canvas;
using platform::Color;
using platform::Rgb;

constexpr Color kW = platform::kWhite;
constexpr Color kK = platform::kBlack;
constexpr Color kRed = Rgb(255, 0, 0);
constexpr Color kGreen = Rgb(0, 160, 0);
constexpr Color kBlue = Rgb(0, 0, 255);
constexpr Color kYellow = Rgb(255, 255, 0);

// A fixed list of checks for a case without text.
std::function<std::vector<PixelCheck>(const Canvas&)> Fixed(std::vector<PixelCheck> checks) {
  // The list is captured by copy, because the function outlives the argument and may be called
  // again; the canvas is ignored, as these points don't depend on its metrics.
  return [checks](const Canvas&) { return checks; };
}

void SolidBrush(Canvas& c, Color color) {
  c.SetBrushColor(color);
  c.SetBrushStyle(BrushStyle::kSolid);
}

void ClearBrush(Canvas& c) { c.SetBrushStyle(BrushStyle::kClear); }

// The glyphs of one row drawn with their start at (22, 18), where the tree puts the first
// row under the root.
std::function<void(Canvas&)> Glyphs(tree::TGlyphs glyphs) {
  // The check box or circle spans x 22 to 35 and y 18 to 31 in the cases below, so (36, 25) and
  // (28, 32) are the first pixels outside. A folder's plus or minus lies to the left of it, from x
  // 10 to 19.
  return [glyphs](Canvas& c) {
    int x = 22;
    tree::TreeDrawSysInst.DrawGlyphs(&c, glyphs, x, 18);
  };
}

tree::TGlyphs Leaf(tree::TCheckKind kind, std::uint8_t value, bool enabled = true) {
  tree::TGlyphs g;
  g.Kind = kind;
  g.Value = value;
  g.Enabled = enabled;
  return g;
}

// Starts from an unchecked, enabled box, which is why the collapsed folder case also expects the
// box's left edge at (22, 25).
tree::TGlyphs Folder(bool has_children, bool shown) {
  tree::TGlyphs g = Leaf(tree::ckCheckBox, 0);
  g.IsFolder = true;
  g.HasChildren = has_children;
  g.HasShownChildren = shown;
  return g;
}

// A text's box at (5, 5): its corners inside, the pixels right of it and below it outside.
std::vector<PixelCheck> TextBox(const Canvas& c, std::string_view text, Color inside) {
  // The box is half open: with a width of 12 the last column inside is 5 + 12 - 1 = 16, and 17
  // must still be white. Only corners are checked inside, where the background is expected and not
  // the letters.
  const int w = c.TextWidth(text), h = c.TextHeight(text);
  return {{5, 5, inside},
          {5 + w - 1, 5, inside},
          {5, 5 + h - 1, inside},
          {5 + w - 1, 5 + h - 1, inside},
          {5 + w, 5, kW},
          {5, 5 + h, kW},
          {4, 5, kW},
          {5, 4, kW}};
}

std::vector<CanvasCase> MakeCases() {
  // Both colours are the tree's own constants, so the checks follow if the tree changes them.
  constexpr Color kMaroon = tree::kTickColor;
  constexpr Color kGrey = tree::kGlyphDisabledColor;
  return {
      {"FillRectLeavesOutTheRightAndBottomEdges",
       [](Canvas& c) {
         SolidBrush(c, kRed);
         // Covers x 10 to 19 and y 5 to 14; the checks take both extreme corners and one pixel
         // beyond each side.
         c.FillRect(10, 5, 20, 15);
       },
       Fixed(
           {{10, 5, kRed}, {19, 14, kRed}, {20, 10, kW}, {15, 15, kW}, {9, 10, kW}, {15, 4, kW}})},
      {"FillRectWithAClearBrushPaintsNothing",
       [](Canvas& c) {
         // The red colour is set although nothing may be painted: if the clear style were ignored,
         // the fill would show as red on the white canvas.
         c.SetBrushColor(kRed);
         ClearBrush(c);
         c.FillRect(10, 5, 20, 15);
       },
       Fixed({{15, 10, kW}, {10, 5, kW}})},
      {"RectangleHasThePenOutlineAndTheBrushInside",
       [](Canvas& c) {
         SolidBrush(c, kGreen);
         // The pen is the black one of width 1 from ClearForCase. The right and bottom coordinates
         // are left out, so the outline runs through x 29 and y 19, and the green starts at (11,
         // 11).
         c.Rectangle(10, 10, 30, 20);
       },
       Fixed({{10, 10, kK},
              {29, 15, kK},
              {20, 19, kK},
              {29, 19, kK},
              {30, 15, kW},
              {20, 20, kW},
              {20, 15, kGreen},
              {11, 11, kGreen}})},
      {"RectangleWithAClearBrushKeepsWhatIsInside",
       [](Canvas& c) {
         c.SetPenColor(kBlue);
         ClearBrush(c);
         c.Rectangle(10, 10, 30, 20);
       },
       Fixed({{10, 15, kBlue}, {20, 15, kW}, {30, 15, kW}})},
      {"EachShapeTakesThePenAndBrushOfItsMoment",
       [](Canvas& c) {
         c.SetPenColor(kRed);
         SolidBrush(c, kYellow);
         c.Rectangle(2, 2, 12, 12);
         c.SetPenColor(kBlue);
         SolidBrush(c, kGreen);
         c.Rectangle(20, 2, 30, 12);
         // The state changes once more after the last shape. A canvas that stores its calls and
         // applies the final pen and brush to them would give black outlines and red insides, and
         // fail here.
         c.SetPenColor(kK);
         c.SetBrushColor(kRed);
       },
       Fixed({{2, 6, kRed}, {6, 6, kYellow}, {20, 6, kBlue}, {24, 6, kGreen}})},
      {"LinesLeaveOutTheirEndPoint",
       [](Canvas& c) {
         // Covers x 10 to 19, without 20. The other two lines check the same rule downwards and on
         // a diagonal, where (44, 14) is the last pixel and (45, 15) stays white.
         c.Line(10, 10, 20, 10);
         c.Line(30, 5, 30, 15);
         c.Line(40, 10, 45, 15);
       },
       Fixed({{10, 10, kK},
              {19, 10, kK},
              {20, 10, kW},
              {30, 5, kK},
              {30, 14, kK},
              {30, 15, kW},
              {42, 12, kK},
              {44, 14, kK},
              {45, 15, kW}})},
      {"LineToGoesOnFromTheCurrentPoint",
       [](Canvas& c) {
         c.MoveTo(5, 30);
         // Leaves out its end (15, 30), but the next LineTo starts there and paints it; only the
         // end of the whole path, (15, 40), stays white.
         c.LineTo(15, 30);
         c.LineTo(15, 40);
       },
       Fixed({{5, 30, kK}, {14, 30, kK}, {15, 30, kK}, {15, 39, kK}, {15, 40, kW}})},
      {"WidePenLineIsThickerButNotLonger",
       [](Canvas& c) {
         // A width of 2 can't be centred on a row, so the checks don't say which neighbour of row
         // 25 is painted, only that rows 22 and 28 are not. Likewise x 20, three past the end
         // point, must be white.
         c.SetPenWidth(2);
         c.Line(12, 25, 17, 25);
       },
       Fixed({{12, 25, kK}, {14, 25, kK}, {16, 25, kK}, {14, 22, kW}, {14, 28, kW}, {20, 25, kW}})},
      {"SetPixelSetsOnePixel", [](Canvas& c) { c.SetPixel(7, 7, kRed); },
       Fixed({{7, 7, kRed}, {8, 7, kW}, {7, 8, kW}, {6, 7, kW}})},
      {"EllipseIsInscribedInItsBox",
       [](Canvas& c) {
         // The first ellipse must leave its centre (17, 17) white and the second fill its own at
         // (37, 17). The outline touches the box at x 10 and 23 and at y 10 and 23, while the
         // box's corners stay white.
         ClearBrush(c);
         c.Ellipse(10, 10, 24, 24);
         SolidBrush(c, kRed);
         c.Ellipse(30, 10, 44, 24);
       },
       Fixed({{10, 17, kK},
              {23, 17, kK},
              {17, 10, kK},
              {17, 23, kK},
              {24, 17, kW},
              {17, 24, kW},
              {17, 17, kW},
              {10, 10, kW},
              {37, 17, kRed},
              {30, 10, kW}})},
      {"RoundRectHasRoundedCornersAndLeavesOutItsEdges",
       [](Canvas& c) {
         ClearBrush(c);
         c.RoundRect(22, 18, 38, 32, 5, 5);
       },
       Fixed({{30, 18, kK},
              {30, 31, kK},
              {22, 25, kK},
              {37, 25, kK},
              {38, 25, kW},
              {30, 32, kW},
              {22, 18, kW},
              {30, 25, kW}})},
      {"TextBoxTakesTheBrushColourWhenSolid",
       [](Canvas& c) {
         SolidBrush(c, kBlue);
         c.TextOut(5, 5, "ab");
       },
       [](const Canvas& c) { return TextBox(c, "ab", kBlue); }},
      {"TextWithAClearBrushHasNoBackground",
       [](Canvas& c) {
         // As with the clear fill, blue is set first so that a background painted by mistake would
         // differ from the white expected.
         c.SetBrushColor(kBlue);
         ClearBrush(c);
         c.TextOut(5, 5, "ab");
       },
       [](const Canvas& c) { return TextBox(c, "ab", kW); }},
      {"CheckedBoxShowsTheTickInside", Glyphs(Leaf(tree::ckCheckBox, 1)),
       Fixed({{22, 25, kK},
              {35, 25, kK},
              {28, 18, kK},
              {28, 31, kK},
              {36, 25, kW},
              {28, 32, kW},
              {26, 20, kW},
              {25, 25, kMaroon}})},
      {"SelectedRadioShowsTheTickInTheCircle", Glyphs(Leaf(tree::ckRadio, 1)),
       Fixed({{22, 25, kK}, {35, 25, kK}, {36, 25, kW}, {22, 18, kW}, {25, 25, kMaroon}})},
      {"DisabledBoxIsGreyAndItsTickMaroon", Glyphs(Leaf(tree::ckCheckBox, 1, false)),
       Fixed({{22, 25, kGrey}, {35, 25, kGrey}, {25, 25, kMaroon}})},
      {"CollapsedFolderShowsThePlus", Glyphs(Folder(true, false)),
       Fixed({{10, 22, kK},
              {19, 22, kK},
              {20, 22, kW},
              {12, 29, kK},
              {12, 30, kW},
              {15, 23, kK},
              {14, 25, kK},
              {22, 25, kK}})},
      {"OpenFolderShowsTheMinus", Glyphs(Folder(true, true)),
       Fixed({{10, 22, kK}, {15, 23, kW}, {14, 25, kK}})},
      {"FolderWithoutChildrenShowsTheDot", Glyphs(Folder(false, false)),
       Fixed({{14, 20, kK}, {14, 24, kK}, {12, 22, kK}, {16, 22, kK}, {17, 22, kW}, {14, 25, kW}})},
  };
}

}  // namespace

const std::vector<CanvasCase>& CanvasCases() {
  // Built on the first call and kept until the program ends, so the reference stays valid and
  // every caller gets the same list.
  static const std::vector<CanvasCase> cases = MakeCases();
  return cases;
}

void ClearForCase(Canvas& canvas) {
  canvas.SetPenColor(kK);
  canvas.SetPenWidth(1);
  // The brush must be solid again before FillRect, since a case may leave it clear, and a clear
  // brush paints nothing. The pen, font colour and current point are reset too, so that no case
  // depends on the one before it.
  SolidBrush(canvas, kW);
  canvas.SetFontColor(kK);
  canvas.FillRect(0, 0, kCaseWidth, kCaseHeight);
  canvas.MoveTo(0, 0);
}

}  // namespace testsupport
