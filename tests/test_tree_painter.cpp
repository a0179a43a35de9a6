/*
 * Checks where and how the tree view paints its rows, by running it on a canvas that records
 * drawing operations and pixels instead of showing them. Most tests build a small tree through
 * View, paint it with Paint, then compare the recorded shapes, labels and single pixels with exact
 * coordinates. The expected numbers build on one another: rows are 16 pixels apart, a check box
 * moves its label 15 to the right, and children start 20 to the right of their folder's label.
 * Painting also assigns row numbers, and highlighting relies on the numbers left by the previous
 * paint, so several tests depend on how often and in what order the tree is painted.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/scroll_bar.h"
#include "support/recording_canvas.h"
#include "support/tree_view_rig.h"
#include "tree/checkable.h"
#include "tree/painter.h"
#include "tree/tree.h"

namespace {

using testsupport::CanvasOp;
using testsupport::RecordingCanvas;
using tree::ckCheckBox;
using tree::ckNone;
using tree::ckNumber;
using tree::ckRadio;
using tree::LabelMode;
using tree::NewSysNode;
using tree::TreeClass;
using tree::TreeDir;
using tree::TTree;
using Kind = CanvasOp::Kind;

// Enabled glyph outlines and labels are expected in black. A disabled node uses two different
// greys, 153 for its outline and 170 for its label, so the two constants are not interchangeable.
constexpr platform::Color kBlack = platform::Rgb(0, 0, 0);
constexpr platform::Color kGrey153 = platform::Rgb(153, 153, 153);
constexpr platform::Color kGrey170 = platform::Rgb(170, 170, 170);
constexpr platform::Color kMaroon = platform::Rgb(128, 0, 0);
constexpr platform::Color kBlue = platform::Rgb(0, 192, 255);
constexpr platform::Color kWhite = platform::Rgb(255, 255, 255);

// Root label at (2, 2); the first top-level row has its glyph start at (22, 18).
struct View : testsupport::TreeViewRig {
  // Starts without a selected row, so no label gets the highlight brush unless a test picks a row
  // itself.
  View() { tree.SelectedRow = tree::kNoRow; }
  TreeClass* Add(tree::TCheckKind kind, bool folder, const std::string& name,
                 const std::string& path = "", std::uint8_t value = 0) {
    // An empty path puts the node at the top level; a path such as "F" puts it inside the folder
    // of that name, which must have been added before.
    return tree.AddNode(NewSysNode(kind, folder, name, value), path, nullptr);
  }
  // Opens the root, paints once (rows numbered) and keeps only the next paint's operations.
  void Paint() {
    tree.SetExpanded(true);
    tree.Repaint();
    canvas.Clear();
    // The second paint is the one under test: the highlight is matched against row numbers from
    // the paint before, so a single paint of a new tree could not show it reliably.
    tree.Repaint();
  }
  // Leaves out text and filled rectangles, so the tests can address outlines and strokes by index
  // in paint order, whatever labels or backgrounds are drawn between them.
  std::vector<CanvasOp> Shapes() const {
    std::vector<CanvasOp> out;
    for (const CanvasOp& op : canvas.Ops())
      if (op.kind != Kind::kText && op.kind != Kind::kFillRect) out.push_back(op);
    return out;
  }
};

// Two corners for an outline, or the start and end point for a line, so the order of the points
// matters for strokes.
struct Box {
  Kind kind;
  int x1, y1, x2, y2;
};

void ExpectShape(const CanvasOp& op, Box box, platform::Color pen, int pen_width) {
  EXPECT_EQ(op.kind, box.kind);
  EXPECT_EQ(op.x1, box.x1);
  EXPECT_EQ(op.y1, box.y1);
  EXPECT_EQ(op.x2, box.x2);
  EXPECT_EQ(op.y2, box.y2);
  EXPECT_EQ(op.pen_color, pen);
  EXPECT_EQ(op.pen_width, pen_width);
  // A line has no interior, so its brush is not compared. Outlines must have a clear brush, or
  // they would cover the background behind the glyph.
  if (op.kind != Kind::kLine) {
    EXPECT_EQ(op.brush_style, platform::BrushStyle::kClear);
  }
}

// The tick is two joined strokes relative to the glyph start. For (22, 18) they run from (25, 25)
// down to (26, 29), then up to (33, 22). The size assertion leaves only this helper when it fails;
// the calling test goes on.
void ExpectTick(const std::vector<CanvasOp>& shapes, std::size_t first, int x, int y) {
  ASSERT_GE(shapes.size(), first + 2);
  ExpectShape(shapes[first], {Kind::kLine, x + 3, y + 7, x + 4, y + 11}, kMaroon, 2);
  ExpectShape(shapes[first + 1], {Kind::kLine, x + 4, y + 11, x + 11, y + 4}, kMaroon, 2);
}

TEST(Painter, CheckedBoxAndSelectedRadioShowTheMaroonTick) {
  for (tree::TCheckKind kind : {ckCheckBox, ckRadio}) {
    View v;
    v.Add(kind, false, "leaf", "", 1);
    v.Paint();
    std::vector<CanvasOp> shapes = v.Shapes();
    ASSERT_EQ(shapes.size(), 3u);
    // Both kinds share the same 14 by 14 frame and differ only in its shape. The label then starts
    // at 22 + 15 = 37, one pixel past the frame's right edge.
    ExpectShape(shapes[0], {kind == ckRadio ? Kind::kEllipse : Kind::kRectangle, 22, 18, 36, 32},
                kBlack, 1);
    ExpectTick(shapes, 1, 22, 18);
    const CanvasOp* label = v.canvas.FindText("leaf");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->x1, 37);
    EXPECT_EQ(label->y1, 18);
    EXPECT_EQ(label->font_color, kBlack);
    EXPECT_EQ(v.canvas.PixelAt(26, 20), kWhite);   // the glyph is not filled
    EXPECT_EQ(v.canvas.PixelAt(25, 25), kMaroon);  // the tick starts at (x + 3, y + 7)
  }
}

TEST(Painter, DisabledNodeIsGreyButItsTickStaysMaroon) {
  View v;
  v.Add(ckCheckBox, false, "off", "", 1)->Enabled = false;
  v.Paint();
  std::vector<CanvasOp> shapes = v.Shapes();
  ASSERT_EQ(shapes.size(), 3u);
  ExpectShape(shapes[0], {Kind::kRectangle, 22, 18, 36, 32}, kGrey153, 1);
  ExpectTick(shapes, 1, 22, 18);
  EXPECT_EQ(v.canvas.FindText("off")->font_color, kGrey170);
  EXPECT_EQ(v.canvas.PixelAt(22, 25), kGrey153);
}

// One folder state and the sign it should show. The plus depends on whether any child is
// displayed, not on the expanded flag alone: an expanded folder whose only child is hidden shows a
// plus again.
struct FolderCase {
  const char* name;
  bool has_child;
  bool expanded;
  bool child_filtered_out;
  bool plus;  // vertical stroke drawn
};

class FolderGlyphs : public testing::TestWithParam<FolderCase> {};

TEST_P(FolderGlyphs, BoxShowsPlusOrMinusAndEmptyFolderShowsTheDot) {
  const FolderCase& c = GetParam();
  View v;
  auto* folder = static_cast<TreeDir*>(v.Add(ckCheckBox, true, "F"));
  if (c.has_child) v.Add(ckCheckBox, false, "child", "F");
  v.tree.SetExpanded(true);
  if (c.expanded) folder->SetExpanded(true);
  if (c.child_filtered_out) folder->Items()[0]->Visible = false;  // hidden by a filter
  v.Paint();
  std::vector<CanvasOp> shapes = v.Shapes();
  // the folder's glyph start is (22, 18)
  if (!c.has_child) {
    ASSERT_EQ(shapes.size(), 2u);
    // The dot stands to the left of the glyph start: 22 - 10 = 12 across and 18 + 2 = 20 down. The
    // check box position does not depend on whether the folder has children.
    ExpectShape(shapes[0], {Kind::kRoundRect, 12, 20, 17, 25}, kBlack, 1);
    EXPECT_EQ(shapes[0].corner_w, 3);
    EXPECT_EQ(shapes[0].corner_h, 3);
    ExpectShape(shapes[1], {Kind::kRectangle, 22, 18, 36, 32}, kBlack, 1);
    return;
  }
  ExpectShape(shapes[0], {Kind::kRectangle, 10, 20, 20, 30}, kBlack, 1);
  ExpectShape(shapes[1], {Kind::kLine, 12, 25, 17, 25}, kBlack, 2);
  // The plus adds one stroke before the check box, so the check box is shape 3 for a plus and
  // shape 2 for a minus.
  std::size_t next = 2;
  if (c.plus) ExpectShape(shapes[next++], {Kind::kLine, 15, 22, 15, 27}, kBlack, 2);
  ExpectShape(shapes[next], {Kind::kRectangle, 22, 18, 36, 32}, kBlack, 1);
  // (15, 23) lies on the vertical stroke but above the horizontal one at y = 25, so this pixel
  // tells a plus from a minus.
  EXPECT_EQ(v.canvas.PixelAt(15, 23) == kBlack, c.plus);
}

INSTANTIATE_TEST_SUITE_P(Cases, FolderGlyphs,
                         testing::Values(FolderCase{"Collapsed", true, false, false, true},
                                         FolderCase{"Expanded", true, true, false, false},
                                         FolderCase{"ExpandedAllFilteredOut", true, true, true,
                                                    true},
                                         FolderCase{"NoChildren", false, false, false, false}),
                         [](const testing::TestParamInfo<FolderCase>& param_info) {
                           // Names the test instances after the case instead of an index.
                           // GoogleTest needs these names to be unique and made of letters, digits
                           // and underscores.
                           return std::string(param_info.param.name);
                         });

// A row's top edge and whether its label should be drawn there. The cases sit on both sides of
// each limit: -19 and 299 are drawn, -20 and 300 are not.
struct BandCase {
  int row_top;
  bool drawn;
};

class Band : public testing::TestWithParam<BandCase> {};

TEST_P(Band, OnlyRowsFromMinus19ToTheHeightAreDrawnButAllAreNumbered) {
  View v;
  TreeClass* leaf = v.Add(ckCheckBox, false, "L");
  auto* folder = static_cast<TreeDir*>(v.Add(ckCheckBox, true, "F"));
  v.tree.SetExpanded(true);
  // PaintAt takes the origin of the whole tree, so the wanted row top is turned back into an
  // origin. For a row top of -19, L needs -19 - 18 = -37 and F needs -19 - 34 = -53.
  v.canvas.Clear();
  // L's row top is y0 + 18; F's is y0 + 34.
  v.tree.PaintAt(0, GetParam().row_top - 18);
  EXPECT_EQ(v.canvas.FindText("L") != nullptr, GetParam().drawn);
  // Root, L and F are counted even when their labels fall outside the band. Picking and
  // highlighting go by these numbers, so skipping undrawn rows would shift them.
  EXPECT_EQ(v.tree.RowCount, 3u);
  EXPECT_EQ(leaf->Row, 1u);
  EXPECT_EQ(folder->Row, 2u);
  v.canvas.Clear();
  v.tree.PaintAt(0, GetParam().row_top - 34);
  EXPECT_EQ(v.canvas.FindText("F") != nullptr, GetParam().drawn);
}

INSTANTIATE_TEST_SUITE_P(Cases, Band,
                         testing::Values(BandCase{-19, true}, BandCase{-20, false},
                                         BandCase{299, true}, BandCase{300, false},
                                         BandCase{0, true}));

TEST(Painter, HighlightedLabelHasTheBlueBackgroundAndTheGlyphsNoFill) {
  View v;
  v.Add(ckCheckBox, false, "a");
  TreeClass* b = v.Add(ckCheckBox, false, "b");
  v.tree.SelectedRow = 2;
  v.Paint();
  EXPECT_EQ(v.tree.Highlighted, b);
  EXPECT_EQ(v.tree.HighlightX, 22);
  const CanvasOp* label = v.canvas.FindText("b");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->brush_color, kBlue);
  EXPECT_EQ(label->brush_style, platform::BrushStyle::kSolid);
  EXPECT_EQ(v.canvas.PixelAt(40, 40), kBlue);   // inside b's label
  EXPECT_EQ(v.canvas.PixelAt(26, 38), kWhite);  // inside b's check box
  EXPECT_EQ(v.canvas.FindText("a")->brush_color, kWhite);
  // Neither box is ticked, so shape 0 belongs to a and shape 1 to b, whose row top is 18 + 16 =
  // 34. The element is copied because Shapes returns a temporary vector.
  const CanvasOp box = v.Shapes()[1];
  EXPECT_EQ(box.y1, 34);
  EXPECT_EQ(box.brush_style, platform::BrushStyle::kClear);
  EXPECT_EQ(v.canvas.BrushColor(), kWhite);  // restored after the label
}

TEST(Painter, RootRowIsHighlightedWhenRowZeroIsSelected) {
  View v;
  v.tree.SelectedRow = 0;
  v.Paint();
  EXPECT_EQ(v.tree.Highlighted, &v.tree);
  EXPECT_EQ(v.canvas.FindText("root")->brush_color, kBlue);
  EXPECT_EQ(v.canvas.FindText("root")->x1, 2);
}

TEST(Painter, FirstPaintAfterAChangeHighlightsTheNodeOfThePreviousRow) {
  View v;
  v.Add(ckCheckBox, false, "a");
  TreeClass* b = v.Add(ckCheckBox, false, "b");
  v.Paint();
  v.tree.SelectedRow = 2;
  // The new node becomes row 1 and pushes a to row 2 and b to row 3. The next paint still finds 2
  // stored in b and highlights it before renumbering; the paint after that finds 2 in a.
  v.tree.InsertNode(1, NewSysNode(ckCheckBox, false, "front", 0), "", nullptr);
  v.tree.SetExpanded(true);
  v.tree.Repaint();
  EXPECT_EQ(v.tree.Highlighted, b);  // b had row 2 before; now it has row 3
  EXPECT_EQ(b->Row, 3u);
  v.tree.Repaint();
  EXPECT_EQ(v.tree.Highlighted->Text(), "a");
}

TEST(Painter, NumberBadgeAndLabelAfterIt) {
  View v;
  v.Add(ckNumber, false, "n", "", 42);
  v.Paint();
  std::vector<CanvasOp> shapes = v.Shapes();
  ASSERT_EQ(shapes.size(), 1u);
  // The badge grows with its number: two digits of 8 pixels make it 16 wide, from 22 to 38. The
  // label follows after a gap of 2, at 40.
  ExpectShape(shapes[0], {Kind::kRoundRect, 22, 18, 38, 32}, kBlack, 1);
  EXPECT_EQ(shapes[0].corner_w, 5);
  const CanvasOp* number = v.canvas.FindText("42");
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(number->x1, 22);
  EXPECT_EQ(number->brush_style, platform::BrushStyle::kClear);
  EXPECT_EQ(v.canvas.FindText("n")->x1, 22 + 16 + 2);
}

TEST(Painter, ChildrenColumnsAndNilEntries) {
  View v;
  auto* box_folder = static_cast<TreeDir*>(v.Add(ckCheckBox, true, "Box"));
  v.Add(ckCheckBox, false, "boxed", "Box");
  box_folder->AddChild(static_cast<TreeClass*>(nullptr));  // skipped silently
  auto* none_folder = static_cast<TreeDir*>(v.Add(ckNone, true, "None"));
  v.Add(ckCheckBox, false, "plain-child", "None");
  // A plain folder has no glyph, so its label stays at 22 and its children start at 42. Unlike the
  // checkable folder above, it paints a nil entry as an error text that takes up a line: "file"
  // moves down to 114, yet the entry is not counted as a row.
  auto* plain = v.tree.AddNode(std::make_unique<tree::TTreeDir>(nullptr, "Plain"), "", nullptr);
  plain->AddChild(static_cast<TreeClass*>(nullptr));
  plain->AddChild(std::make_unique<tree::TTreeFile>(nullptr, "file"));
  box_folder->SetExpanded(true);
  none_folder->SetExpanded(true);
  plain->SetExpanded(true);
  v.Paint();
  struct Expect {
    const char* text;
    int x;
    int y;
  } expected[] = {
      {"root", 2, 2},          {"Box", 37, 18},   {"boxed", 72, 34},      {"None", 22, 50},
      {"plain-child", 57, 66}, {"Plain", 22, 82}, {"ERROR:NULL", 42, 98}, {"file", 42, 114},
  };
  ASSERT_EQ(v.canvas.Texts().size(), std::size(expected));
  for (const Expect& e : expected) {
    const CanvasOp* op = v.canvas.FindText(e.text);
    ASSERT_NE(op, nullptr) << e.text;
    EXPECT_EQ(op->x1, e.x) << e.text;
    EXPECT_EQ(op->y1, e.y) << e.text;
  }
  EXPECT_EQ(v.tree.RowCount, 7u);  // nil entries get no row
}

// A folder's glyph width sets the column of its children, so it must be taken into account even
// when the folder itself is too far up to be drawn. Each kind is painted once in view and once
// scrolled away, and c1 must keep its x.
TEST(Painter, FolderAboveTheBandKeepsItsChildrenInTheirColumn) {
  struct Case {
    tree::TCheckKind kind;
    int child_label_x;  // child glyph start 20 right of the folder's label, label 15 further
  } cases[] = {{ckCheckBox, 22 + 15 + 20 + 15},
               {ckNone, 22 + 20 + 15},
               {ckNumber, 22 + 8 + 2 + 20 + 15}};  // the badge "7" is 8 wide
  for (const Case& c : cases) {
    View v;
    v.Add(c.kind, true, "F", "", 7);
    for (int i = 0; i < 4; ++i) v.Add(ckCheckBox, false, "c" + std::to_string(i), "F");
    static_cast<TreeDir*>(v.tree.Items()[0])->SetExpanded(true);
    v.Paint();
    EXPECT_EQ(v.canvas.FindText("c1")->x1, c.child_label_x);
    v.canvas.Clear();
    // With F at -40, c0 falls at -24, also outside the band, so c1 at -8 is the first row drawn.
    v.tree.PaintAt(0, -58);  // F's row at -40, c1 at -8
    EXPECT_EQ(v.canvas.FindText("F"), nullptr);
    ASSERT_NE(v.canvas.FindText("c1"), nullptr);
    EXPECT_EQ(v.canvas.FindText("c1")->x1, c.child_label_x) << int{c.kind};
    EXPECT_EQ(v.canvas.FindText("c1")->y1, -8);
  }
}

TEST(Painter, GlyphsNeedACanvas) {
  tree::TGlyphs glyphs;
  glyphs.Kind = ckCheckBox;
  glyphs.IsFolder = true;
  int x = 10;
  // DrawGlyphs advances x past the glyph, here from 10 to 25. Without a canvas it must leave x
  // alone.
  tree::TreeDrawSysInst.DrawGlyphs(nullptr, glyphs, x, 0);
  EXPECT_EQ(x, 10);
  RecordingCanvas canvas;
  tree::TreeDrawSysInst.DrawGlyphs(&canvas, glyphs, x, 0);
  EXPECT_EQ(x, 25);
  EXPECT_EQ(canvas.Ops().size(), 2u);  // the dot of a folder without children and the box
}

TEST(Painter, NodesOutsideATreeHaveNoCanvasAndPaintNothing) {
  auto leaf = NewSysNode(ckCheckBox, false, "lonely", 0);
  int y = 5;
  int highlight_x = 0;
  // The node was never added to a tree, so it has no canvas to reach. The call must return 0 and
  // leave y at 5.
  EXPECT_EQ(leaf->OnDraw(100, 0, y, 7, 0, highlight_x), 0u);
  EXPECT_EQ(y, 5);
}

}  // namespace
