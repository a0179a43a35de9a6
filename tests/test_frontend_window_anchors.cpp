// The anchor arithmetic both windows place their controls with.
#include "frontend/window/anchors.h"

#include <gtest/gtest.h>

#include "frontend/window/form_design.h"

namespace {

using namespace frontend::window;

TEST(Anchors, EachEdgeCombinationMovesOrGrowsTheControl) {
  const Rect design{10, 20, 100, 50};
  struct Case {
    unsigned edges;
    Rect want;
  } cases[] = {
      {kDefaultAnchors, {10, 20, 100, 50}},
      {kLeft | kRight, {10, 20, 130, 50}},
      {kRight, {40, 20, 100, 50}},
      {kTop | kBottom, {10, 20, 100, 45}},
      {kBottom, {10, 15, 100, 50}},
      {kRight | kBottom, {40, 15, 100, 50}},
      {kAllEdges, {10, 20, 130, 45}},
      {0, {10, 20, 100, 50}},
      {kLeft | kRight | kBottom, {10, 15, 130, 50}},
  };
  for (const Case& c : cases) EXPECT_EQ(AnchoredRect(design, c.edges, 30, -5), c.want) << c.edges;
}

// A label takes its text's width when that is wider than its design; held at the right edge
// alone, it grows leftwards so that its right end stays where it was designed.
TEST(Anchors, ALabelGrowsToItsTextTowardsTheFreeSide) {
  const Rect design{130, 614, 93, 16};
  struct Case {
    unsigned edges;
    int text_width;
    Rect want;
  } cases[] = {
      {kDefaultAnchors, 80, {130, 614, 93, 16}},  // narrower text: the design stays
      {kDefaultAnchors, 93, {130, 614, 93, 16}},   {kDefaultAnchors, 101, {130, 614, 101, 16}},
      {kLeft | kBottom, 101, {130, 614, 101, 16}}, {kRight | kBottom, 101, {122, 614, 101, 16}},
      {kLeft | kRight, 101, {130, 614, 101, 16}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LabelRect(design, c.edges, c.text_width), c.want) << c.edges << " " << c.text_width;
}

TEST(Anchors, AtTheMinimumSizeTheTreeAndTheControlsBelowItStayApart) {
  const int dw = form1::kMinimumSize.width - form1::kDesignSize.width;
  const int dh = form1::kMinimumSize.height - form1::kDesignSize.height;
  const Rect panel = AnchoredRect(form1::kPanel1.rect, form1::kPanel1.edges, dw, dh);
  const Rect group = AnchoredRect(form1::kRGPri.rect, form1::kRGPri.edges, dw, dh);
  EXPECT_GT(panel.height, 0);
  EXPECT_LE(panel.top + panel.height, group.top);
  // The controls at the top keep their places above the tree.
  EXPECT_LE(form1::kCBM.rect.top + form1::kCBM.rect.height, panel.top);
}

}  // namespace
