/*
 * Clicks on check box, radio and number nodes or sends them state messages, then reads back which
 * marks are set and which records are collected. One group of tests shares a small two-branch
 * tree, with helpers that find nodes by name and turn collected pointers back into names. Marks
 * spread downwards only while the global PropagateDown is true, so a test that changes it must put
 * it back. The other tests build single nodes or tiny trees to check values, labels and copies.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/recording_canvas.h"
#include "tree/checkable.h"
#include "tree/tree.h"

namespace {

using tree::Checkable;
using tree::ckCheckBox;
using tree::ckNumber;
using tree::ckRadio;
using tree::LabelMode;
using tree::NewSysNode;
using tree::TNodeState;
using tree::TreeClass;
using tree::TreeDir;
using tree::TTree;

// root
//   A (radio)   A1 (box): a1, a2    A2 (box): a3
//   B (radio)   b1
class CheckTree : public testing::Test {
 protected:
  // Parents are added before their children, because a path must already lead to its folder when a
  // node is put under it.
  CheckTree() {
    Add(ckRadio, true, "A", "");
    Add(ckCheckBox, true, "A1", "A");
    Add(ckCheckBox, false, "a1", "A\\A1");
    Add(ckCheckBox, false, "a2", "A\\A1");
    Add(ckCheckBox, true, "A2", "A");
    Add(ckCheckBox, false, "a3", "A\\A2");
    Add(ckRadio, true, "B", "");
    Add(ckCheckBox, false, "b1", "B");
  }
  // PropagateDown is global, so a test that leaves it false would change the clicks of the tests
  // after it in the same process.
  ~CheckTree() override { tree::PropagateDown = true; }

  // The name is the label, the map key and the last step of the path, so it must be unique in this
  // tree.
  void Add(tree::TCheckKind kind, bool folder, const std::string& name, const std::string& path) {
    // Categories carry no Data; enterprises point to their record.
    nodes_[name] =
        root_.AddNode(NewSysNode(kind, folder, name, 0), path, folder ? nullptr : &records_[name]);
  }
  TreeClass* N(const std::string& name) { return nodes_.at(name); }
  std::uint8_t Value(const std::string& name) { return tree::AsCheckable(N(name))->CheckValue; }

  std::set<std::string> Checked() {
    std::set<std::string> out;
    for (auto& [name, node] : nodes_)
      if (tree::AsCheckable(node)->CheckValue != 0) out.insert(name);
    return out;
  }
  // Translates addresses into names in the order they were collected. A record collected twice
  // appears twice, and a null pointer matches no record and is left out.
  std::vector<std::string> Collected() {
    std::vector<std::string> out;
    for (void* p : root_.CollectData())
      for (auto& [name, record] : records_)
        if (p == &record) out.push_back(name);
    return out;
  }

  TTree root_{nullptr, nullptr, nullptr, "root", LabelMode::kVerbatim};
  std::map<std::string, TreeClass*> nodes_;
  // The nodes keep addresses of these values. A std::map does not move its elements when others
  // are added, so the addresses stay good while the tree is being built.
  std::map<std::string, int> records_;
};

struct ClickStep {
  const char* node;
  int dx;
  bool right = false;  // right button: PropagateDown is false during the click
};

struct ClickCase {
  const char* name;
  std::vector<ClickStep> steps;
  std::set<std::string> checked;
};

class Clicks : public CheckTree, public testing::WithParamInterface<ClickCase> {};

TEST_P(Clicks, PropagateAsTheMarksRequire) {
  for (const ClickStep& step : GetParam().steps) {
    // Created anew for each step, so the propagation is back before the next click even when a
    // right click comes first.
    std::optional<tree::ScopedNoPropagation> right_button;
    if (step.right) right_button.emplace();
    EXPECT_TRUE(N(step.node)->Click(step.dx, 0));
  }
  EXPECT_TRUE(tree::PropagateDown);
  EXPECT_EQ(Checked(), GetParam().checked);
}

// Ticking goes up to the ancestors and, from a category, down to its subtree; unticking touches
// just the node. A top-level radio clears its rival but not the marks below it: after a1 and then
// b1, A is off while A1 and a1 stay on. In SelectedRadioIgnoresClicks, a1 is unticked between two
// clicks on A; the second click does nothing, so a1 stays off.
INSTANTIATE_TEST_SUITE_P(
    Cases, Clicks,
    testing::Values(
        ClickCase{"LeafTickChecksAncestors", {{"a1", 5}}, {"A", "A1", "a1"}},
        ClickCase{
            "LeafInOtherTopLevelSwitchesTheRadio", {{"a1", 5}, {"b1", 5}}, {"B", "b1", "A1", "a1"}},
        ClickCase{"TopLevelChecksItsSubtree", {{"A", 5}}, {"A", "A1", "a1", "a2", "A2", "a3"}},
        ClickCase{"OtherTopLevelDeselectsButKeepsSubtree",
                  {{"A", 5}, {"B", 5}},
                  {"B", "b1", "A1", "a1", "a2", "A2", "a3"}},
        ClickCase{"CategoryLeftClickGoesDownAndUp", {{"A1", 5}}, {"A", "A1", "a1", "a2"}},
        ClickCase{"CategoryRightClickStaysAtItsLevel", {{"A1", 5, true}}, {"A", "A1"}},
        ClickCase{"UntickClearsOnlyTheNode", {{"A1", 5}, {"A1", 5}}, {"A", "a1", "a2"}},
        ClickCase{"UntickLeafKeepsAncestors", {{"a1", 5}, {"a1", 5}}, {"A", "A1"}},
        ClickCase{"SelectedRadioIgnoresClicks",
                  {{"A", 5}, {"a1", 5}, {"A", 5}},
                  {"A", "A1", "a2", "A2", "a3"}},
        ClickCase{"LeafZoneStartsAt1", {{"a1", 1}}, {"A", "A1", "a1"}},
        ClickCase{"LeafZoneEndsAt14", {{"a1", 14}}, {"A", "A1", "a1"}},
        ClickCase{"LeafRightOfZone", {{"a1", 15}}, {}},
        ClickCase{"FolderZoneStartsAtMinus2", {{"A1", -2}}, {"A", "A1", "a1", "a2"}},
        ClickCase{"FolderExpandZoneIsNoTick", {{"A1", -3}, {"A1", -14}}, {}},
        ClickCase{"FolderRightOfZone", {{"A1", 15}}, {}}),
    [](const testing::TestParamInfo<ClickCase>& param_info) {
      // The name becomes part of the test's name, so it must be unique and made of letters, digits
      // or underscores.
      return std::string(param_info.param.name);
    });

// The offsets -3 and -14 are the two ends of the expand zone: one click opens the folder, the
// other closes it.
TEST_F(CheckTree, ExpandZoneTogglesTheFolder) {
  auto* a1 = static_cast<TreeDir*>(N("A1"));
  a1->Click(-3, 0);
  EXPECT_TRUE(a1->Expanded);
  EXPECT_TRUE(N("a1")->Shown);
  a1->Click(-14, 0);
  EXPECT_FALSE(a1->Expanded);
  // AcceptsClick begins one pixel further right than the zone Click itself honours: -14 has just
  // toggled the folder, yet it is refused here.
  EXPECT_FALSE(a1->AcceptsClick(-14));
  EXPECT_TRUE(a1->AcceptsClick(-13));
  EXPECT_FALSE(N("a1")->AcceptsClick(5));  // a leaf takes only clicks right of its glyph start
}

TEST_F(CheckTree, DisabledNodeIgnoresItsGlyphButExpands) {
  N("a1")->Enabled = false;
  N("A1")->Enabled = false;
  N("a1")->Click(5, 0);
  N("A1")->Click(5, 0);
  EXPECT_TRUE(Checked().empty());
  // An offset of -5 falls in the expand zone, which does not depend on Enabled; 5 falls on the
  // glyph, which does.
  N("A1")->Click(-5, 0);
  EXPECT_TRUE(static_cast<TreeDir*>(N("A1"))->Expanded);
}

TEST_F(CheckTree, RetickingInsideAnUntickedCategoryCollectsEarlierMarksToo) {
  N("a1")->Click(5, 0);
  N("A1")->Click(5, 0);  // untick the category: a1 keeps its mark
  EXPECT_EQ(Value("a1"), 1);
  // The mark on a1 is not enough: collection does not enter a category that is unticked.
  EXPECT_TRUE(Collected().empty());
  N("a2")->Click(5, 0);
  // The tick on a2 went up and marked A1 again, which reopens the branch for a1 as well.
  EXPECT_EQ(Value("A1"), 1);
  EXPECT_EQ(Collected(), (std::vector<std::string>{"a1", "a2"}));
}

TEST_F(CheckTree, CollectionIsDepthFirstKeepsDuplicatesAndAppendsFolderData) {
  // The new leaf shares the record of a1, so one address is reached by two paths. A2 gets data of
  // its own, which is expected after that of its children.
  root_.AddNode(NewSysNode(ckCheckBox, false, "dup", 0), "A\\A2", &records_["a1"]);
  N("A2")->Data = &records_["A2"];
  static_cast<TreeDir*>(N("A1"))->AddChild(
      static_cast<TreeClass*>(nullptr));  // contributes nothing
  N("A")->Click(5, 0);
  EXPECT_EQ(Collected(), (std::vector<std::string>{"a1", "a2", "a3", "a1", "A2"}));
  N("B")->Click(5, 0);
  EXPECT_EQ(Collected(), (std::vector<std::string>{"b1"}));
}

TEST_F(CheckTree, SetChildrenStateGoesOneLevelAndNeverUp) {
  N("A")->Click(5, 0);
  tree::SetChildrenState(static_cast<TreeDir*>(N("A")), 0);
  // Clearing reaches A1 and A2 but not their leaves, and A keeps its mark although both its
  // children lost theirs.
  EXPECT_EQ(Checked(), (std::set<std::string>{"A", "a1", "a2", "a3"}));
  // With a1 cleared first, its mark in the next check can only come from the new state spreading
  // down.
  N("a1")->Click(5, 0);  // untick a1
  tree::SetChildrenState(static_cast<TreeDir*>(N("A")), 1);
  EXPECT_EQ(Checked(), (std::set<std::string>{"A", "A1", "a1", "a2", "A2", "a3"}));
  // On the root: only the selected radio child is cleared, its subtree stays.
  tree::SetChildrenState(&root_, 0);
  EXPECT_EQ(Checked(), (std::set<std::string>{"A1", "a1", "a2", "A2", "a3"}));
  tree::SetChildrenState(nullptr, 1);  // no folder: nothing
}

TEST_F(CheckTree, SetChildrenStateWithoutPropagationChecksOnlyTheChildren) {
  tree::PropagateDown = false;
  tree::SetChildrenState(static_cast<TreeDir*>(N("A")), 1);
  // A is missing as well as the leaves: the change goes neither up nor down.
  EXPECT_EQ(Checked(), (std::set<std::string>{"A1", "A2"}));
}

TEST(ScopedNoPropagation, GivesThePropagationBackHoweverTheScopeEnds) {
  ASSERT_TRUE(tree::PropagateDown);
  try {
    const tree::ScopedNoPropagation right_button;
    EXPECT_FALSE(tree::PropagateDown);
    {
      const tree::ScopedNoPropagation nested;
      EXPECT_FALSE(tree::PropagateDown);
    }
    // Each scope must restore the value it found. If the inner one simply set true, propagation
    // would return too early.
    EXPECT_FALSE(tree::PropagateDown);  // the outer scope still holds it
    throw std::runtime_error("a click handler failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(tree::PropagateDown);
}

TEST(CheckMessages, ExcludedMessagesAndParentlessRadiosChangeNothing) {
  auto radio = NewSysNode(ckRadio, true, "r", 0);
  auto* folder = static_cast<TreeDir*>(radio.get());
  auto* child = folder->AddChild(NewSysNode(ckCheckBox, false, "c", 0));
  TNodeState set;
  // The value 255 stands for "checked" and is stored as 1, as the child shows below.
  set.Value = 255;
  set.Down = true;
  radio->ApplyState(set);
  EXPECT_EQ(tree::AsCheckable(radio.get())->CheckValue, 0);  // no parent: unchanged
  EXPECT_EQ(tree::AsCheckable(child)->CheckValue, 1);        // but forwarded down
  TNodeState excluded = set;
  excluded.Value = 0;
  excluded.Excluded = 1;
  child->ApplyState(excluded);
  // The message carried 0, so a child still at 1 shows that it was dropped and not applied.
  EXPECT_EQ(tree::AsCheckable(child)->CheckValue, 1);
}

TEST(CheckMessages, NumberNodesTakeTheValueAnd255MeansOne) {
  auto n = NewSysNode(ckNumber, false, "n", 0);
  Checkable* c = tree::AsCheckable(n.get());
  TNodeState s;
  // One node takes the values in turn, so the 0 after 7 also proves that a number can be cleared.
  for (auto [value, expected] : {std::pair{255, 1}, {7, 7}, {0, 0}, {254, 254}}) {
    s.Value = static_cast<std::uint8_t>(value);
    n->ApplyState(s);
    EXPECT_EQ(c->CheckValue, expected) << value;
  }
}

TEST(CheckMessages, NumberClickTogglesWithinTheBadgeWidth) {
  // Declared before the tree so that it is destroyed after it, since the tree is given its
  // address.
  testsupport::RecordingCanvas canvas;
  TTree root(&canvas, nullptr, nullptr, "root");
  auto* n = root.AddNode(NewSysNode(ckNumber, false, "n", 0), "", nullptr);
  Checkable* c = tree::AsCheckable(n);
  n->Click(8, 0);  // the badge "0" is 8 pixels wide
  EXPECT_EQ(c->CheckValue, 0);
  // The last pixel inside the badge is 7, as offsets count from 0. The click turns 0 into 1, and
  // the next one turns it back.
  n->Click(7, 0);
  EXPECT_EQ(c->CheckValue, 1);
  n->Click(3, 0);
  EXPECT_EQ(c->CheckValue, 0);
}

TEST(CheckLabels, GetAndSetLabelRoundTrip) {
  auto leaf = NewSysNode(ckCheckBox, false, "X", 1);
  // The suffix holds the kind, # for a check box and * for a radio, and then t or f for the mark.
  EXPECT_EQ(leaf->GetLabel(), "X(#t)");
  leaf->SetLabel("Y(*t)");
  EXPECT_EQ(leaf->Text(), "Y");
  EXPECT_EQ(tree::AsCheckable(leaf.get())->CheckKind, ckRadio);
  EXPECT_EQ(leaf->GetLabel(), "Y(*t)");
  // The letter x is not t, so the node is read as unchecked and reports f.
  leaf->SetLabel("Z(#x)");
  EXPECT_EQ(leaf->GetLabel(), "Z(#f)");
  // Without a bracket the call changes nothing, and the text stays Z. An open bracket with nothing
  // after it does set the text, but the kind becomes ckNone and the suffix disappears.
  leaf->SetLabel("no brackets");
  EXPECT_EQ(leaf->Text(), "Z");
  leaf->SetLabel("W(");
  EXPECT_EQ(tree::AsCheckable(leaf.get())->CheckKind, tree::ckNone);
  EXPECT_EQ(leaf->GetLabel(), "W");
}

TEST(CheckCopy, CopiesKindAndValueIntoTheSameClass) {
  auto folder = NewSysNode(ckRadio, true, "F", 1);
  std::unique_ptr<TreeClass> copy = folder->CopyTo();
  // Copying through the base class must not lose the derived type, or the kind and the mark would
  // have nowhere to go.
  ASSERT_NE(dynamic_cast<tree::TTreeDirSys*>(copy.get()), nullptr);
  EXPECT_EQ(copy->GetLabel(), "F(*t)");
  EXPECT_TRUE(static_cast<bool>(copy->OnDraw));
}

}  // namespace
