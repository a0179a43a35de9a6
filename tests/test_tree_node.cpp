/*
 * Exercises the tree nodes without a canvas or scroll bars: label keywords, wildcard filtering,
 * child positions, enabling, paths, copying and sorting. The trees are small and built in the
 * tests, which then compare labels, node pointers and flags. Child positions count from 1
 * throughout, and 0 means either the folder itself or nothing found, depending on the call. Labels
 * with Cyrillic letters are Windows-1251 bytes, which decides both the sort order and which
 * letters a pattern accepts. The sorting tests end with a comparison of two library sorts against
 * a separate bubble sort on random input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/datetime.h"
#include "platform/text.h"
#include "tree/checkable.h"
#include "tree/node.h"
#include "tree/tree.h"

namespace {

using namespace platform::literals;
using tree::LabelMode;
using tree::TreeClass;
using tree::TreeDir;
using tree::TTree;
using tree::TTreeDir;
using tree::TTreeFile;

std::vector<std::string> TextsOf(const TreeDir& folder) {
  std::vector<std::string> out;
  // A folder may hold null children; they appear as "<nil>" so that an expected list can show
  // their place.
  for (const TreeClass* child : folder.Items()) out.push_back(child ? child->Text() : "<nil>");
  return out;
}

// ---- keyword expansion ----------------------------------------------------

struct ExpandCase {
  const char* text;
  const char* expected;
};

class KeywordExpansion : public testing::TestWithParam<ExpandCase> {};

TEST_P(KeywordExpansion, ExpandsLikeTheLabelsOfTheProgram) {
  // The counter is global and goes up with each %AUTO%. Resetting it makes the cases independent
  // of their order: "%AUTO%%AUTO%" gives 0 and then 1, so "01".
  tree::AutoCounter = 0;
  TTreeDir node(nullptr, GetParam().text);
  EXPECT_EQ(node.Text(), GetParam().expected);
}

// An unknown keyword becomes its own name in upper case, and a percent sign without a partner
// drops the rest of the text, so "a%x" gives "a". In the last case the letters a to y fill the 25
// places and z is swallowed. The 0 is then plain text, and the final percent sign opens a keyword
// that has no end and adds nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeywordExpansion,
    testing::Values(ExpandCase{"%Foo%", "FOO"}, ExpandCase{"abc%", "abc"}, ExpandCase{"a%x", "a"},
                    ExpandCase{"%AUTO%%AUTO%", "01"}, ExpandCase{"%name%", "TTreeDir"},
                    ExpandCase{"x%THIS%y", "xy"},  // no parent: empty
                    ExpandCase{"%%", ""}, ExpandCase{"no keyword", "no keyword"},
                    ExpandCase{"%Ab1%-%cd%", "AB1-CD"},
                    // a keyword longer than 25 characters is cut, and one more character goes
                    ExpandCase{"%abcdefghijklmnopqrstuvwxyz0%", "ABCDEFGHIJKLMNOPQRSTUVWXY0"}));

TEST(KeywordExpansionClock, DateAndTimeAreTheTreesClockInTheRussianFormats) {
  // The date and the time of day are encoded separately and added to give one moment. The hour 9
  // shows that hours have no leading zero, while minutes and seconds do.
  const platform::FixedClock clock(*platform::EncodeDate(2031, 1, 1) +
                                   *platform::EncodeTime(9, 5, 7));
  TTree root(nullptr, nullptr, nullptr, "%Time% - %Date%", LabelMode::kExpand, &clock);
  EXPECT_EQ(root.Text(), "9:05:07 - 01.01.2031");
  TTreeDir folder(&root, "%date%");
  EXPECT_EQ(folder.Text(), "01.01.2031");
  // The leaf is two levels below the tree, so the clock has to be found through the chain of
  // parents.
  TTreeFile leaf(&folder, "%TIME%");
  EXPECT_EQ(leaf.Text(), "9:05:07");
  // The copy refers to the same clock object, so the clock must outlive the copies as well as the
  // tree.
  EXPECT_EQ(static_cast<TTree&>(*root.CopyTo()).LabelClock, &clock);
  // A node of no tree has no clock: the keyword stays, upper-cased as an unknown one.
  TTreeDir loose(nullptr, "%date%");
  EXPECT_EQ(loose.Text(), "DATE");
}

TEST(KeywordExpansionClock, NameAndThisNameTheClasses) {
  TreeDir parent(nullptr, "p");
  // %NAME% gives the class of the node itself and %THIS% the class of its parent, which is why the
  // parent here is a plain TreeDir.
  TTreeFile leaf(&parent, "%NAME% in %THIS%");
  EXPECT_EQ(leaf.Text(), "TTreeFile in TreeDir");
  auto sys = tree::NewSysNode(tree::ckCheckBox, true, "%NAME%", 0);
  EXPECT_EQ(sys->Text(), "TTreeDirSys");
  EXPECT_EQ(TTree(nullptr, nullptr, nullptr, "%NAME%").Text(), "TTree");
}

TEST(KeywordExpansionClock, VerbatimLabelsKeepTheirPercentSigns) {
  auto leaf = tree::NewSysNode(tree::ckCheckBox, false, "A%B", 0, LabelMode::kVerbatim);
  EXPECT_EQ(leaf->Text(), "A%B");
  // The default mode expands: the lone percent sign cuts "A%B" down to "A". Labels that come from
  // data and may hold a percent sign therefore need kVerbatim.
  EXPECT_EQ(tree::NewSysNode(tree::ckCheckBox, false, "A%B", 0)->Text(), "A");
  TTreeFile f(nullptr, "x");
  f.SetText("50% %DATE%", LabelMode::kVerbatim);
  EXPECT_EQ(f.Text(), "50% %DATE%");
}

// ---- wildcard match and filter ---------------------------------------------

struct MatchCase {
  std::string text;
  std::string pattern;
  bool matches;
};

class Match : public testing::TestWithParam<MatchCase> {};

TEST_P(Match, FollowsTheWildcardRules) {
  const MatchCase& c = GetParam();
  // The strings are Windows-1251 and are converted only so that a failure message is readable.
  EXPECT_EQ(tree::MatchPattern(c.text, c.pattern), c.matches)
      << platform::Cp1251ToUtf8(c.text) << " / " << platform::Cp1251ToUtf8(c.pattern);
}

// A pattern has to match only the start of the text, and case counts. A star stops at the first
// place where the next pattern character fits and does not try again: "*lo" fails on "Hello"
// because the first l is followed by another l. A star with no text left fails too, as "ab*" does
// on "ab". "?" takes one character, "#" a digit, "@" a letter but not Ё or ё, and a backslash
// makes the next character literal.
INSTANTIATE_TEST_SUITE_P(
    Cases, Match,
    testing::Values(MatchCase{"Газпром"_w, "газ"_w, false}, MatchCase{"Газпром"_w, "Газ"_w, true},
                    MatchCase{"Газпром"_w, "*пром"_w, true}, MatchCase{"ab", "ab*", false},
                    MatchCase{"Hello", "*lo", false}, MatchCase{"Hello", "*l", true},
                    MatchCase{"Hello", "", true}, MatchCase{"", "", true},
                    MatchCase{"", "a", false}, MatchCase{"ab", "ab", true},
                    MatchCase{"abc", "a?c", true}, MatchCase{"ab", "a??", false},
                    MatchCase{"a1", "a#", true}, MatchCase{"ab", "a#", false},
                    MatchCase{"zЖ"_w, "z@"_w, true}, MatchCase{"zЁ"_w, "z@"_w, false},
                    MatchCase{"zё"_w, "z@"_w, false}, MatchCase{"z_", "z@", false},
                    MatchCase{"a*b", "a\\*b", true}, MatchCase{"axb", "a\\*b", false},
                    MatchCase{"a?", "a\\?", true}, MatchCase{"ab", "ab\\", false},
                    MatchCase{"abcabd", "*d", true}, MatchCase{"xyz", "*q", false}));

TEST(Filter, EmptyPatternShowsAllAndEmptyLeafIsHiddenByAnyPattern) {
  TreeDir root(nullptr, "root");
  auto* cat = root.AddChild(std::make_unique<TreeDir>(nullptr, "Cat"));
  auto* empty = cat->AddChild(std::make_unique<TTreeFile>(nullptr, ""));
  auto* ab = cat->AddChild(std::make_unique<TTreeFile>(nullptr, "ab"));
  auto* xy = cat->AddChild(std::make_unique<TTreeFile>(nullptr, "xy"));

  // "Cat" and "root" do not start with "a", so both stay visible only because of the leaf "ab".
  root.Filter("a");
  EXPECT_FALSE(empty->Visible);
  EXPECT_TRUE(ab->Visible);
  EXPECT_FALSE(xy->Visible);
  EXPECT_TRUE(cat->Visible);  // a descendant matches
  EXPECT_TRUE(root.Visible);

  root.Filter("");
  for (TreeClass* n : std::vector<TreeClass*>{cat, empty, ab, xy}) EXPECT_TRUE(n->Visible);
}

TEST(Filter, MatchingFolderShowsItsWholeSubtree) {
  TreeDir root(nullptr, "root");
  auto* cat = root.AddChild(std::make_unique<TreeDir>(nullptr, "Cat"));
  auto* leaf = cat->AddChild(std::make_unique<TTreeFile>(nullptr, "zzz"));
  auto* other = root.AddChild(std::make_unique<TTreeFile>(nullptr, "other"));
  root.Filter("zz");
  ASSERT_TRUE(leaf->Visible);
  // "zzz" does not match "Ca" itself; it is shown because its folder matches. Each call works out
  // visibility afresh, so nothing is left of the filter before.
  root.Filter("Ca");
  EXPECT_TRUE(cat->Visible);
  EXPECT_TRUE(leaf->Visible);
  EXPECT_FALSE(other->Visible);
  root.Filter("r");  // the root label matches: everything becomes visible
  EXPECT_TRUE(other->Visible);
  EXPECT_TRUE(leaf->Visible);
}

// ---- children, names and counts ---------------------------------------------

TEST(Children, InsertChildPositionsAndChildLookup) {
  TreeDir dir(nullptr, "d");
  // The list grows as b; a b; a b c; a b c d; a a2 b c d. An insertion moves the node at that
  // position and those after it one place on.
  dir.AddChild(std::make_unique<TTreeFile>(nullptr, "b"));
  dir.InsertChild(1, std::make_unique<TTreeFile>(nullptr, "a"));   // front
  dir.InsertChild(3, std::make_unique<TTreeFile>(nullptr, "c"));   // Count + 1: appended
  dir.InsertChild(99, std::make_unique<TTreeFile>(nullptr, "d"));  // beyond: appended
  dir.InsertChild(2, std::make_unique<TTreeFile>(nullptr, "a2"));
  EXPECT_EQ(TextsOf(dir), (std::vector<std::string>{"a", "a2", "b", "c", "d"}));
  EXPECT_EQ(dir.Count(), 5u);
  // Child(0) is the folder itself, the children are 1 to Count(), and a number beyond that gives
  // null.
  EXPECT_EQ(dir.Child(0), &dir);
  EXPECT_EQ(dir.Child(5)->Text(), "d");
  EXPECT_EQ(dir.Child(6), nullptr);
  for (const TreeClass* child : dir.Items()) EXPECT_EQ(child->Parent, &dir);
}

TEST(Children, IndexOfNameUpperCasesAsciiOnly) {
  TreeDir dir(nullptr, "d");
  // The cast selects the overload that takes a raw pointer. The null child still takes position 1,
  // so "ABC" is at 2 and the Cyrillic label at 3.
  dir.AddChild(static_cast<TreeClass*>(nullptr));
  dir.AddChild(std::make_unique<TTreeFile>(nullptr, "ABC"));
  dir.AddChild(std::make_unique<TTreeFile>(nullptr, "АБВ"_w));
  EXPECT_EQ(dir.IndexOfName("abc"), 2u);
  // The first letter is a small Cyrillic one. It is not upper-cased, so the name is not found and
  // the result is 0.
  EXPECT_EQ(dir.IndexOfName("аБВ"_w), 0u);
  EXPECT_EQ(dir.IndexOfName("АБВ"_w), 3u);
  EXPECT_EQ(dir.IndexOfName("none"), 0u);
}

TEST(Children, CountShownIgnoresVisibleAndCountAllCountsEverything) {
  TreeDir root(nullptr, "root");
  auto* cat = root.AddChild(std::make_unique<TreeDir>(nullptr, "cat"));
  cat->AddChild(std::make_unique<TTreeFile>(nullptr, "x"));
  cat->AddChild(std::make_unique<TTreeFile>(nullptr, "y"));
  root.AddChild(std::make_unique<TTreeFile>(nullptr, "z"));
  root.AddChild(static_cast<TreeClass*>(nullptr));
  EXPECT_EQ(root.CountAll(), 5u);
  // A closed root shows none of its children. Once open it counts cat and z but not the null
  // child, which makes 2. Opening cat adds x and y for 4, even though the filter has hidden them.
  EXPECT_EQ(root.CountShown(), 0u);
  root.SetExpanded(true);
  EXPECT_EQ(root.CountShown(), 2u);
  cat->SetExpanded(true);
  root.Filter("nothing matches");
  EXPECT_EQ(root.CountShown(), 4u);
}

TEST(Enabled, LastDisabledChildDisablesAncestorsAndEnablingEnablesThem) {
  TreeDir root(nullptr, "root");
  auto* cat = root.AddChild(std::make_unique<TreeDir>(nullptr, "cat"));
  auto* a = cat->AddChild(std::make_unique<TTreeFile>(nullptr, "a"));
  auto* b = cat->AddChild(std::make_unique<TTreeFile>(nullptr, "b"));
  // One enabled child is enough to keep a folder enabled, so disabling a alone changes nothing
  // above it. Disabling b leaves cat without an enabled child, and then root as well. Enabling a
  // travels back up to the root but does not touch its sibling b.
  a->SetEnabled(false);
  EXPECT_TRUE(cat->Enabled);
  b->SetEnabled(false);
  EXPECT_FALSE(cat->Enabled);
  EXPECT_FALSE(root.Enabled);
  a->SetEnabled(true);
  EXPECT_TRUE(cat->Enabled);
  EXPECT_TRUE(root.Enabled);
  EXPECT_FALSE(b->Enabled);
}

// ---- paths, insertion and replacement ---------------------------------------

class PathTree : public testing::Test {
 protected:
  // Builds Cat with the children Sub, third and x, a leaf inside Sub, and Other beside Cat. The
  // order matters twice: a folder must exist before a path names it, because an unknown path puts
  // the node at the top level, and the order fixes the numbers used in paths such as ">1>2".
  PathTree() {
    cat_ = root_.AddNode(std::make_unique<TTreeDir>(nullptr, "Cat"), "", nullptr);
    sub_ = root_.AddNode(std::make_unique<TTreeDir>(nullptr, "Sub"), "Cat", nullptr);
    leaf_ = root_.AddNode(std::make_unique<TTreeFile>(nullptr, "leaf"), "Cat\\Sub", nullptr);
    third_ = root_.AddNode(std::make_unique<TTreeFile>(nullptr, "third"), "Cat", nullptr);
    root_.AddNode(std::make_unique<TTreeFile>(nullptr, "x"), "Cat", nullptr);
    other_ = root_.AddNode(std::make_unique<TTreeDir>(nullptr, "Other"), "", nullptr);
  }
  TTree root_{nullptr, nullptr, nullptr, "root", LabelMode::kVerbatim};
  // These pointers do not own the nodes; they serve to check identity. Tests that need the
  // children cast them to TreeDir.
  TreeClass* cat_;
  TreeClass* sub_;
  TreeClass* leaf_;
  TreeClass* third_;
  TreeClass* other_;
};

// A backslash comes before a name and ">" before a child number counted from 1, and one path may
// mix them: "Cat>2" is third. Names ignore ASCII case, and a separator at either end does no harm.
// A path that goes on below a leaf stops at the leaf, while an unknown name, a number out of range
// or a part that is not a number gives null.
TEST_F(PathTree, RootLookupInBothModes) {
  struct Case {
    const char* path;
    TreeClass* expected;
  } cases[] = {
      {"", &root_},           {"Cat", cat_},
      {"cat\\sub", sub_},     {"Cat\\Sub\\leaf", leaf_},
      {">2", other_},         {">1>1", sub_},
      {">1>2", third_},       {"Cat>2", third_},
      {">1\\Sub", sub_},      {"\\Cat", cat_},
      {"Cat\\", cat_},        {"Cat\\Sub\\leaf\\more", leaf_},
      {">0", nullptr},        {">9", nullptr},
      {">x", nullptr},        {"Nope", nullptr},
      {"Cat\\Nope", nullptr}, {">1>9>1", nullptr},
      {">1>1>1>", leaf_},
  };
  for (const Case& c : cases) EXPECT_EQ(root_.FindByPath(c.path), c.expected) << c.path;
}

TEST_F(PathTree, FolderLookupSetsLastFound) {
  auto* cat = static_cast<TreeDir*>(cat_);
  EXPECT_EQ(cat->FindByPath("third"), third_);
  // LastFound is the position of the match among the folder's own children. third comes after Sub,
  // so it is 2, and a failed search sets it to 0.
  EXPECT_EQ(cat->LastFound, 2);
  EXPECT_EQ(cat->FindByPath("Sub\\leaf\\deeper"), leaf_);
  EXPECT_EQ(cat->FindByPath("none"), nullptr);
  EXPECT_EQ(cat->LastFound, 0);
}

TEST_F(PathTree, InsertionFallsBackToTheTopLevelOrBesideALeaf) {
  int record = 7;
  // Cat exists but Missing does not, and the node goes to the end of the top level rather than
  // into Cat.
  auto* lost = root_.AddNode(std::make_unique<TTreeFile>(nullptr, "lost"), "Cat\\Missing", &record);
  EXPECT_EQ(lost->Parent, &root_);
  EXPECT_EQ(root_.Items().back(), lost);
  EXPECT_EQ(lost->Data, &record);
  EXPECT_EQ(root_.LastInserted, lost);

  // The path ends on a leaf, which cannot hold children, so the node goes into the leaf's folder.
  // It is added at the end, after x, and not directly after third.
  auto* beside =
      root_.AddNode(std::make_unique<TTreeFile>(nullptr, "beside"), "Cat\\third", nullptr);
  EXPECT_EQ(beside->Parent, cat_);
  EXPECT_EQ(static_cast<TreeDir*>(cat_)->Items().back(), beside);

  auto* front = root_.InsertNode(1, std::make_unique<TTreeFile>(nullptr, "front"), "Cat", nullptr);
  EXPECT_EQ(static_cast<TreeDir*>(cat_)->Items().front(), front);
}

TEST_F(PathTree, ReplacementKeepsThePlaceAndIgnoresUnknownPaths) {
  auto* cat = static_cast<TreeDir*>(cat_);
  root_.ReplaceAtPath("Cat\\third", std::make_unique<TTreeFile>(nullptr, "new"));
  EXPECT_EQ(TextsOf(*cat), (std::vector<std::string>{"Sub", "new", "x"}));
  EXPECT_EQ(third_->Text(), "third");  // the replaced node is still alive
  root_.ReplaceAtPath(">1>1", std::make_unique<TTreeFile>(nullptr, "byNumber"));
  EXPECT_EQ(TextsOf(*cat), (std::vector<std::string>{"byNumber", "new", "x"}));
  // An unknown path and the empty path, which FindByPath resolves to the tree itself, both leave
  // the children as they were.
  root_.ReplaceAtPath("Nope", std::make_unique<TTreeFile>(nullptr, "ignored"));
  root_.ReplaceAtPath("", std::make_unique<TTreeFile>(nullptr, "ignored"));
  EXPECT_EQ(TextsOf(root_), (std::vector<std::string>{"Cat", "Other"}));

  // Called on a folder, the path starts from that folder, and LastFound is set as in a search: x
  // was the third child.
  cat->ReplaceAtPath("x", std::make_unique<TTreeFile>(nullptr, "folderWay"));
  EXPECT_EQ(cat->LastFound, 3);
  EXPECT_EQ(TextsOf(*cat), (std::vector<std::string>{"byNumber", "new", "folderWay"}));
}

TEST_F(PathTree, CollectDataIsDepthFirstWithNilData) {
  int a = 1, b = 2;
  leaf_->Data = &a;
  other_->Data = &b;  // folders contribute their leaves, not their own Data
  // The three entries are leaf, third and x in that order. Other has no leaves and adds nothing,
  // although its own Data is set.
  EXPECT_EQ(root_.CollectData(), (tree::VPArray{&a, nullptr, nullptr}));
}

TEST(Copy, FolderCopySharesChildrenAndSkipsEnabledAndData) {
  TTreeDir dir(nullptr, "dir");
  auto* child = dir.AddChild(std::make_unique<TTreeFile>(nullptr, "c"));
  int payload = 0;
  dir.Data = &payload;
  dir.Enabled = false;
  dir.Expanded = true;
  dir.Row = 5;
  std::unique_ptr<TreeClass> copy = dir.CopyTo();
  auto* copied = dynamic_cast<TTreeDir*>(copy.get());
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->Text(), "dir");
  // The copy lists the same child object, not a copy of it, and the child's Parent still names the
  // original folder. Walking up from a shared child therefore does not lead to the copy.
  EXPECT_EQ(copied->Items(), (std::vector<TreeClass*>{child}));
  EXPECT_EQ(child->Parent, &dir);
  EXPECT_TRUE(copied->Expanded);
  EXPECT_EQ(copied->Row, 5u);
  EXPECT_TRUE(copied->Enabled);
  EXPECT_EQ(copied->Data, nullptr);
  EXPECT_TRUE(static_cast<bool>(copied->OnDraw));
}

// ---- sorting ------------------------------------------------------------------

bool LeafAfter(const TreeClass& a, const TreeClass& b) {
  // Any pair with a folder in it gives false, so a folder is never exchanged with a neighbour.
  // Equal labels give false too, which keeps their order. The comparison treats bytes as unsigned,
  // so Cyrillic letters come after ASCII ones.
  return tree::IsFileNode(a) && tree::IsFileNode(b) && a.Text().compare(b.Text()) > 0;
}

TEST(Sort, EqualLabelsKeepInsertionOrderAndByteOrderPutsYoBeforeA) {
  TreeDir dir(nullptr, "d");
  std::vector<TTreeFile*> same;
  for (const std::string& text : {"б"_w, "А"_w, "ё"_w, "Ё"_w, "а"_w, "А"_w, "Я"_w}) {
    auto* leaf = dir.AddChild(std::make_unique<TTreeFile>(nullptr, text));
    if (text == "А"_w) same.push_back(leaf);
  }
  // The second argument marks the nodes that stay in place and split the list into separately
  // sorted runs. In Windows-1251 the order is Ё (A8), ё (B8), А (C0), Я (DF), а (E0), б (E1).
  dir.SortChildren(tree::TNodeCompare(LeafAfter, tree::IsFolderNode));
  EXPECT_EQ(TextsOf(dir),
            (std::vector<std::string>{"Ё"_w, "ё"_w, "А"_w, "А"_w, "Я"_w, "а"_w, "б"_w}));
  // The two equal labels can be told apart only by pointer, so the nodes are compared with the
  // order in which they were added.
  EXPECT_EQ(dir.Items()[2], same[0]);
  EXPECT_EQ(dir.Items()[3], same[1]);
}

TEST(Sort, WithoutComparisonFoldersMoveButNotPastNil) {
  TreeDir dir(nullptr, "d");
  for (const char* t : {"c", "B", "a"}) dir.AddChild(std::make_unique<TreeDir>(nullptr, t));
  dir.AddChild(static_cast<TreeClass*>(nullptr));
  for (const char* t : {"z", "y"}) dir.AddChild(std::make_unique<TTreeFile>(nullptr, t));
  // The default order compares folders with each other as well, and "B" comes before "a" by byte
  // value. The null child keeps the fourth place and both sides are sorted separately.
  dir.SortChildren();
  EXPECT_EQ(TextsOf(dir), (std::vector<std::string>{"B", "a", "c", "<nil>", "y", "z"}));
}

TEST(Sort, SortTreeSortsEveryLevelAndFoldersStayInPlace) {
  TreeDir root(nullptr, "root");
  root.AddChild(std::make_unique<TTreeFile>(nullptr, "b"));
  root.AddChild(std::make_unique<TTreeFile>(nullptr, "a"));
  auto* f = root.AddChild(std::make_unique<TreeDir>(nullptr, "0folder"));
  root.AddChild(std::make_unique<TTreeFile>(nullptr, "d"));
  root.AddChild(std::make_unique<TTreeFile>(nullptr, "c"));
  f->AddChild(std::make_unique<TTreeFile>(nullptr, "y"));
  f->AddChild(std::make_unique<TTreeFile>(nullptr, "x"));
  root.SortTree(tree::TNodeCompare(LeafAfter, tree::IsFolderNode));
  // "0folder" would come first by its bytes, but it keeps the third place; b, a and d, c are
  // sorted on either side of it.
  EXPECT_EQ(TextsOf(root), (std::vector<std::string>{"a", "b", "0folder", "c", "d"}));
  EXPECT_EQ(TextsOf(*f), (std::vector<std::string>{"x", "y"}));
}

// The literal adjacent-exchange sort, written out independently of the library.
void ReferenceBubble(std::vector<TreeClass*>& items) {
  // After pass k the last k places of a run without gaps are settled, so each pass is one step
  // shorter. Writing the bound as j + k avoids an unsigned subtraction and also keeps j + 1 inside
  // the vector.
  for (std::size_t k = 1; k < items.size(); ++k)
    for (std::size_t j = 0; j + k < items.size(); ++j)
      if (items[j] && items[j + 1] && LeafAfter(*items[j], *items[j + 1]))
        std::swap(items[j], items[j + 1]);
}

TEST(Sort, RunSortEqualsTheLiteralBubbleSortOnRandomTrees) {
  // The fixed seed makes a failing round repeatable.
  std::mt19937 rng(12345);
  for (int round = 0; round < 200; ++round) {
    TreeDir fast(nullptr, "fast");
    TreeDir slow(nullptr, "slow");
    std::vector<TreeClass*> expected;
    // The size runs from 0 to 39, so empty and single-child folders are covered too.
    const int n = static_cast<int>(rng() % 40);
    for (int i = 0; i < n; ++i) {
      const unsigned kind = rng() % 10;
      std::string text(1 + rng() % 2, ' ');
      // Labels of one or two characters from eight bytes produce many duplicates, which tests
      // stability, and the bytes above 7F test the unsigned comparison.
      for (char& c : text) c = static_cast<char>("aAbB\xA8\xB8\xC0\xE0"[rng() % 8]);
      TreeClass* node = nullptr;
      if (kind == 0)
        node = fast.AddChild(std::make_unique<TreeDir>(nullptr, text, LabelMode::kVerbatim));
      else if (kind == 1)
        fast.AddChild(static_cast<TreeClass*>(nullptr));
      else
        node = fast.AddChild(std::make_unique<TTreeFile>(nullptr, text, LabelMode::kVerbatim));
      // Both folders and the vector hold the same node objects. The results are compared by
      // pointer, so an exchange of two equal labels is noticed as well.
      slow.AddChild(node);
      expected.push_back(node);
    }
    fast.SortChildren(tree::TNodeCompare(LeafAfter, tree::IsFolderNode));
    slow.SortChildren(tree::TNodeCompare(LeafAfter));  // the library's exchange sort
    ReferenceBubble(expected);
    ASSERT_EQ(fast.Items(), expected) << "round " << round;
    ASSERT_EQ(slow.Items(), expected) << "round " << round;
  }
}

}  // namespace
