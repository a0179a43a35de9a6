#include <gtest/gtest.h>

#include <algorithm>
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

using testsupport::RecordingCanvas;
using tree::ckCheckBox;
using tree::ckRadio;
using tree::LabelMode;
using tree::NewSysNode;
using tree::TreeClass;
using tree::TreeDir;
using tree::TTree;

std::uint8_t ValueOf(const TreeClass* node) { return tree::AsCheckable(node)->CheckValue; }

// A tree view over a 400 x 300 recording canvas; the root label is "root".
struct View : testsupport::TreeViewRig {
  TreeClass* Leaf(const std::string& name, const std::string& path = "") {
    return tree.AddNode(NewSysNode(ckCheckBox, false, name, 0), path, nullptr);
  }
  TreeDir* Folder(tree::TCheckKind kind, const std::string& name, const std::string& path = "") {
    return static_cast<TreeDir*>(tree.AddNode(NewSysNode(kind, true, name, 0), path, nullptr));
  }
  // Opens the root and paints once, as the directory load does: checkable
  // nodes are highlighted by the row they received in the previous paint.
  void Ready() {
    tree.SetExpanded(true);
    tree.Repaint();
  }
  // n top-level leaves "L1".."Ln", displayed.
  std::vector<TreeClass*> Leaves(int n) {
    std::vector<TreeClass*> out;
    for (int i = 1; i <= n; ++i) out.push_back(Leaf("L" + std::to_string(i)));
    Ready();
    return out;
  }
  // The top of the row where the label was written in the last paint.
  int TopOf(const std::string& label) {
    const testsupport::CanvasOp* op = canvas.FindText(label);
    return op ? op->y1 : -1000;
  }
};

TEST(TreeView, ConstructorWhitensTheFirstPixelAndSetsTheHorizontalRange) {
  View v;
  EXPECT_EQ(v.canvas.PixelAt(0, 0), platform::kWhite);
  EXPECT_EQ(v.sbx.Max(), 2048);
  v.sbx.SetPosition(10);  // a scroll notification repaints with the origin moved left
  ASSERT_NE(v.canvas.FindText("root"), nullptr);
  EXPECT_EQ(v.canvas.FindText("root")->x1, -8);
}

struct PickCase {
  int position;
  int y;
  std::uint32_t row;
};

class RowPick : public testing::TestWithParam<PickCase> {};

TEST_P(RowPick, MatchesTheRowExamplesWithHeight16) {
  View v;
  v.Leaves(30);
  v.tree.Repaint();
  v.sby.SetPosition(GetParam().position);
  v.tree.SelectAt(50, GetParam().y);
  EXPECT_EQ(v.tree.SelectedRow, GetParam().row);
}

INSTANTIATE_TEST_SUITE_P(Cases, RowPick,
                         testing::Values(PickCase{3, 20, 2}, PickCase{0, 31, 1}, PickCase{0, 2, 0},
                                         PickCase{0, 17, 0}, PickCase{0, 18, 1}, PickCase{1, 9, 0},
                                         PickCase{1, 10, 1}, PickCase{2, 0, 0}, PickCase{2, 2, 1},
                                         PickCase{5, 41, 4}, PickCase{5, 42, 5},
                                         // the blank margin above the root is no row
                                         PickCase{0, 0, tree::kNoRow},
                                         PickCase{0, 1, tree::kNoRow}));

struct Metrics {
  int char_width;
  int char_height;
};

class RowPickAnyFont : public testing::TestWithParam<Metrics> {};

// The row under the mouse is the row the paint drew there, whatever the ratio
// of the width of "T" (one vertical step) to its height: every pixel line of a row,
// its first and its last included, picks that row.
TEST_P(RowPickAnyFont, ALabelSelectsItsNodeAtAnyScrollPosition) {
  View v;
  v.canvas.SetTextMetrics(GetParam().char_width, GetParam().char_height);
  const int h = GetParam().char_height;
  std::vector<TreeClass*> leaves = v.Leaves(25);
  v.tree.Repaint();
  for (int position : {0, 1, 2, 3, 7}) {
    v.sby.SetPosition(position);
    v.canvas.Clear();
    v.tree.Repaint();
    std::vector<std::pair<TreeClass*, int>> rows;
    for (TreeClass* leaf : leaves) rows.emplace_back(leaf, v.TopOf(leaf->Text()));
    for (auto [leaf, top] : rows) {
      if (top < 0 || top + h > v.height) continue;
      for (int y = top; y < top + h; ++y) {
        v.tree.SelectAt(60, y);
        EXPECT_EQ(v.tree.Highlighted, leaf)
            << "position " << position << " y " << y << " wanted " << leaf->Text();
      }
    }
  }
}

TEST_P(RowPickAnyFont, VerticalRangeReachesTheLastRow) {
  View v;
  v.canvas.SetTextMetrics(GetParam().char_width, GetParam().char_height);
  const int s = GetParam().char_width, h = GetParam().char_height;
  std::vector<TreeClass*> leaves = v.Leaves(40);
  v.tree.Repaint();
  const int shown = static_cast<int>(v.tree.CountShown());
  EXPECT_EQ(v.sby.Max(), (shown * h + s - 1) / s);
  if (s * 2 == h) {
    EXPECT_EQ(v.sby.Max(), 2 * shown);
  }
  bool fully_visible = false;
  for (int p = 0; p <= v.sby.Max(); ++p) {
    v.sby.SetPosition(p);
    v.canvas.Clear();
    v.tree.Repaint();
    const int top = v.TopOf(leaves.back()->Text());
    fully_visible = fully_visible || (top >= 0 && top + h <= v.height);
  }
  EXPECT_TRUE(fully_visible);
  EXPECT_NE(v.canvas.FindText(leaves.back()->Text()), nullptr);  // still drawn at the maximum
}

INSTANTIATE_TEST_SUITE_P(Fonts, RowPickAnyFont,
                         testing::Values(Metrics{8, 16}, Metrics{7, 16}, Metrics{9, 13},
                                         Metrics{6, 20}, Metrics{11, 15}));

TEST(TreeView, ClickOnTheRootRowSelectsEachTopLevelRadioInTurn) {
  View v;
  TreeDir* a = v.Folder(ckRadio, "A");
  TreeDir* b = v.Folder(ckRadio, "B");
  TreeDir* c = v.Folder(ckRadio, "C");
  TreeClass* a1 = v.Leaf("a1", "A");
  v.Ready();
  v.tree.ClickAt(5, 5);
  EXPECT_EQ(v.tree.Highlighted, &v.tree);
  EXPECT_EQ(v.tree.HighlightX, 0);
  EXPECT_EQ(ValueOf(a), 0);
  EXPECT_EQ(ValueOf(b), 0);
  EXPECT_EQ(ValueOf(c), 1);
  EXPECT_EQ(ValueOf(a1), 1);  // A was selected on the way and checked its subtree
}

TEST(TreeView, DoubleClickOnTheRootCollapsesAndExpandsIt) {
  View v;
  v.Leaves(3);
  v.tree.SelectAt(5, 5);
  v.tree.ToggleHighlighted();
  v.canvas.Clear();
  v.tree.Repaint();
  EXPECT_EQ(v.canvas.Texts(), (std::vector<std::string>{"root"}));
  v.tree.ToggleHighlighted();
  v.canvas.Clear();
  v.tree.Repaint();
  EXPECT_EQ(v.canvas.Texts(), (std::vector<std::string>{"root", "L1", "L2", "L3"}));
}

TEST(TreeView, ClicksOnGlyphsTickAndExpand) {
  View v;
  TreeDir* cat = v.Folder(ckCheckBox, "Cat");
  TreeClass* leaf = v.Leaf("leaf", "Cat");
  TreeClass* top = v.Leaf("top");
  v.Ready();
  v.tree.ClickAt(22 - 8, 20);  // the expand box of Cat (glyph start 22, row 1)
  EXPECT_TRUE(cat->Expanded);
  EXPECT_EQ(ValueOf(cat), 0);
  v.tree.ClickAt(57 + 5, 36);  // leaf's check box: glyph start 22 + 15 + 20, row 2
  EXPECT_EQ(ValueOf(leaf), 1);
  EXPECT_EQ(ValueOf(cat), 1);
  v.tree.ClickAt(10, 52);  // left of top's glyphs: selected, nothing else
  EXPECT_EQ(v.tree.Highlighted, top);
  EXPECT_EQ(v.tree.SelectedRow, 3u);
  EXPECT_EQ(ValueOf(top), 0);
}

TEST(TreeView, ClickBelowTheLastRowClearsTheSelectionOnly) {
  View v;
  std::vector<TreeClass*> leaves = v.Leaves(2);
  v.tree.ClickAt(30, 20);
  ASSERT_EQ(ValueOf(leaves[0]), 1);
  v.tree.ClickAt(30, 200);
  EXPECT_EQ(v.tree.SelectedRow, tree::kNoRow);
  EXPECT_EQ(v.tree.Highlighted, leaves[0]);
  EXPECT_EQ(ValueOf(leaves[0]), 1);
  EXPECT_EQ(ValueOf(leaves[1]), 0);
}

TEST(TreeView, GlyphScrolledPartlyOutOfViewStillTakesClicks) {
  View v;
  TreeClass* leaf = v.Leaves(1)[0];
  v.sbx.SetPosition(30);  // glyph start 22 - 30 = -8
  v.tree.ClickAt(2, 20);  // dx = 10: inside the check box
  EXPECT_EQ(v.tree.HighlightX, -8);
  EXPECT_EQ(ValueOf(leaf), 1);
}

TEST(TreeView, WheelMovesOneStepWhateverTheDelta) {
  View v;
  v.Leaves(20);
  v.tree.Repaint();
  v.sby.SetPosition(5);
  struct Case {
    int delta;
    int position;
  } cases[] = {{120, 4}, {360, 3}, {-120, 4}, {0, 4}, {-1, 5}};
  for (const Case& c : cases) {
    v.canvas.Clear();
    v.tree.WheelScroll(c.delta);
    EXPECT_EQ(v.sby.Position(), c.position) << c.delta;
    EXPECT_EQ(v.canvas.Ops().empty(), c.delta == 0) << "a change repaints";
  }
  v.sby.SetPosition(0);
  v.canvas.Clear();
  v.tree.WheelScroll(120);  // already at the top: no change, no paint
  EXPECT_TRUE(v.canvas.Ops().empty());
}

TEST(TreeView, FilterKeepsTheRangeAndHighlightsByThePreviousRowOnce) {
  View v;
  TreeClass* xa = v.Leaf("xa");
  TreeClass* yb = v.Leaf("yb");
  TreeClass* yc = v.Leaf("yc");
  v.Ready();
  v.tree.SelectAt(30, 36);  // row 2: yb
  ASSERT_EQ(v.tree.Highlighted, yb);
  const int range = v.sby.Max();
  v.tree.Filter("y");
  EXPECT_FALSE(xa->Visible);
  v.tree.Repaint();
  EXPECT_EQ(v.sby.Max(), range);
  EXPECT_EQ(v.tree.Highlighted, yb);  // it had row 2 in the previous paint
  EXPECT_EQ(yb->Row, 1u);
  v.tree.Repaint();
  EXPECT_EQ(v.tree.Highlighted, yc);
  EXPECT_EQ(v.tree.RowCount, 3u);
}

// The labels written on the highlight brush in the last paint.
std::vector<std::string> HighlightedLabels(const RecordingCanvas& canvas) {
  std::vector<std::string> labels;
  for (const testsupport::CanvasOp& op : canvas.OpsOf(testsupport::CanvasOp::Kind::kText))
    if (op.brush_color == tree::kHighlightColor && op.brush_style == platform::BrushStyle::kSolid)
      labels.push_back(op.text);
  return labels;
}

// A node hidden by the filter or folded away keeps the row of its last paint; when it is
// shown again that stale row must not highlight it beside the node that has the row now.
TEST(TreeView, OneRowIsHighlightedAfterNodesComeBack) {
  struct Case {
    const char* name;
    void (*hide)(View&, TreeDir*);
    void (*show)(View&, TreeDir*);
  };
  const Case cases[] = {
      {"filter", [](View& v, TreeDir*) { v.tree.Filter("y*"); },
       [](View& v, TreeDir*) { v.tree.Filter(""); }},
      {"fold", [](View&, TreeDir* f) { f->SetExpanded(false); },
       [](View&, TreeDir* f) { f->SetExpanded(true); }},
  };
  for (const Case& c : cases) {
    View v;
    TreeDir* folder = v.Folder(ckCheckBox, "f");
    for (const char* name : {"xa", "xb", "xc"}) v.Leaf(name, "f");
    for (const char* name : {"ya", "yb", "yc", "yd"}) v.Leaf(name);
    folder->SetExpanded(true);
    v.Ready();
    v.tree.Repaint();
    v.tree.SelectAt(60, 3 * 16 + 8);  // row 3: "xb"
    ASSERT_EQ(v.tree.Highlighted->Text(), "xb") << c.name;
    c.hide(v, folder);
    for (int i = 0; i < 3; ++i) v.tree.Repaint();  // a few key releases
    c.show(v, folder);
    for (int i = 0; i < 3; ++i) {
      v.canvas.Clear();
      v.tree.Repaint();
      std::vector<std::string> lit = HighlightedLabels(v.canvas);
      ASSERT_LE(lit.size(), 1u) << c.name << " paint " << i << ": " << lit.front() << ", "
                                << lit.back();
      if (!lit.empty()) {
        EXPECT_EQ(lit.front(), v.tree.Highlighted->Text()) << c.name;
      }
    }
  }
}

// After a filter change the highlight stays on the node the user picked, at its new row,
// or there is none while that node is filtered away; clearing the filter brings it back.
TEST(TreeView, TheHighlightFollowsThePickedNodeThroughFilterChanges) {
  View v;
  for (const char* name : {"ab", "xa", "ac", "xb", "ad"}) v.Leaf(name);
  v.Ready();
  v.tree.Repaint();
  v.tree.SelectAt(60, 4 * 16 + 8);  // row 4: "xb"
  TreeClass* picked = v.tree.Highlighted;
  ASSERT_EQ(picked->Text(), "xb");
  struct Step {
    const char* filter;
    bool shown;
  };
  for (const Step& step : {Step{"x", true}, Step{"a", false}, Step{"", true}, Step{"xb", true},
                           Step{"q", false}, Step{"", true}}) {
    v.tree.Filter(step.filter);
    v.tree.FollowChosen();
    for (int paint = 0; paint < 3; ++paint) {  // key releases and wheel notches repaint
      v.canvas.Clear();
      v.tree.Repaint();
      const std::vector<std::string> lit = HighlightedLabels(v.canvas);
      if (step.shown) {
        EXPECT_EQ(v.tree.Highlighted, picked) << step.filter << " paint " << paint;
        EXPECT_EQ(lit, std::vector<std::string>{"xb"}) << step.filter << " paint " << paint;
      } else {
        EXPECT_EQ(v.tree.Highlighted, nullptr) << step.filter << " paint " << paint;
        EXPECT_TRUE(lit.empty()) << step.filter << " paint " << paint << ": " << lit.front();
      }
    }
  }
}

TEST(TreeView, KeyboardMovesTheHighlightAndKeepsItInView) {
  View v;
  std::vector<TreeClass*> leaves = v.Leaves(60);  // 61 rows of 16 in a surface of 300
  v.tree.Repaint();
  v.tree.SelectRow(0);
  EXPECT_EQ(v.tree.Highlighted, &v.tree);
  v.tree.SelectRow(v.tree.CurrentRow() + 1);
  EXPECT_EQ(v.tree.Highlighted, leaves[0]);
  for (std::int64_t row : {40, 60, 61, 1000, 25, -5, 59}) {
    v.tree.SelectRow(row);
    v.canvas.Clear();
    v.tree.Repaint();
    const std::int64_t want = std::clamp<std::int64_t>(row, 0, 60);
    ASSERT_EQ(v.tree.CurrentRow(), want) << row;
    const std::string label = want == 0 ? "root" : leaves[want - 1]->Text();
    EXPECT_EQ(v.tree.Highlighted->Text(), label) << row;
    // Drawn wholly inside the surface, on the highlight brush.
    const int top = v.TopOf(label);
    EXPECT_GE(top, 0) << row;
    EXPECT_LE(top + 16, v.height) << row;
    EXPECT_EQ(HighlightedLabels(v.canvas), std::vector<std::string>{label}) << row;
  }
  // The keyboard's click ticks the highlighted row, scrolled away or not.
  v.sby.SetPosition(0);
  v.tree.ClickHighlighted();
  EXPECT_EQ(ValueOf(leaves[58]), 1);
  EXPECT_EQ(v.tree.Highlighted, leaves[58]);
  v.tree.ClickHighlighted();
  EXPECT_EQ(ValueOf(leaves[58]), 0);
}

TEST(TreeView, KeyboardOpensAndClosesTheHighlightedFolder) {
  View v;
  TreeDir* folder = v.Folder(ckCheckBox, "f");
  v.Leaf("inside", "f");
  v.Ready();
  v.tree.SelectRow(1);
  ASSERT_EQ(v.tree.Highlighted, folder);
  v.tree.ExpandHighlighted(true);
  EXPECT_TRUE(folder->Expanded);
  EXPECT_EQ(v.tree.RowCount, 3u);
  v.tree.ExpandHighlighted(false);
  EXPECT_FALSE(folder->Expanded);
  EXPECT_EQ(v.tree.RowCount, 2u);
}

TEST(TreeView, RepaintCallsTheNotificationsAroundThePaint) {
  View v;
  std::vector<std::string> events;
  v.tree.OnBeforePaint = [&](TTree& sender) {
    EXPECT_EQ(&sender, &v.tree);
    events.push_back("before:" + std::to_string(v.canvas.Ops().size()));
  };
  v.tree.OnAfterPaint = [&](TTree&) { events.push_back("after"); };
  v.canvas.Clear();
  v.tree.Repaint();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0], "before:0");
  EXPECT_EQ(events[1], "after");
}

TEST(TreeView, WithoutCanvasOrBarsNothingHappens) {
  TTree bare(nullptr, nullptr, nullptr, "bare");
  bare.AddNode(NewSysNode(ckCheckBox, false, "x", 0), "", nullptr);
  bare.SetExpanded(true);
  bare.Repaint();
  bare.SelectAt(1, 1);
  bare.ClickAt(30, 20);
  bare.WheelScroll(120);
  EXPECT_EQ(bare.SelectedRow, 0u);
  EXPECT_EQ(bare.Highlighted, nullptr);

  RecordingCanvas canvas;
  int height = 100;
  TTree no_bars(&canvas, nullptr, nullptr, "nb");
  no_bars.HeightRef = &height;
  TreeClass* leaf = no_bars.AddNode(NewSysNode(ckCheckBox, false, "x", 0), "", nullptr);
  no_bars.SetExpanded(true);
  no_bars.Repaint();
  no_bars.ClickAt(27, 20);
  EXPECT_EQ(ValueOf(leaf), 1);
}

TEST(TreeView, ScrollBarOutlivingTheTreeNotifiesNobody) {
  platform::MemoryScrollBar bar;
  {
    RecordingCanvas canvas;
    TTree t(&canvas, nullptr, &bar, "t");
  }
  bar.SetPosition(3);  // must not reach the destroyed tree
  EXPECT_EQ(bar.Position(), 3);
}

}  // namespace
