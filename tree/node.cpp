/*
 * Labels, filters, searches, copies and sorts the nodes of the tree. A constructor stores the
 * class name and parent, then runs SetText, which expands keywords with the clock found by
 * climbing to the root. Folders keep two lists: items_ gives the display order and may hold nil or
 * nodes owned elsewhere, while owned_ decides lifetimes, so dropping a node from items_ frees
 * nothing. Filter writes Visible and SetExpanded writes Shown, and a click needs both set to reach
 * a child. Filter, Click, IsDisabled and CollectData recurse by virtual calls, so a derived class
 * can change the outcome for its own subtree.
 */
#include "tree/node.h"

#include <algorithm>
#include <cstddef>

#include "platform/clock.h"
#include "platform/regional.h"
#include "tree/tree.h"

namespace tree {

// Shared by the labels of all trees; it moves only when an AUTO keyword is expanded, so verbatim
// labels and copies use up no number.
std::int64_t AutoCounter = 0;

namespace {

constexpr std::size_t kKeywordLimit = 25;

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

bool IsLetter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 192;
}

std::string KeywordText(const std::string& keyword, std::string_view class_name,
                        std::string_view parent_class_name, const platform::Clock* clock) {
  if (keyword == "NAME") return std::string(class_name);
  if (keyword == "AUTO") {
    // Prints the low 32 bits as a signed number: after 2147483647 the label shows -2147483648,
    // while the counter itself goes on in 64 bits.
    auto low = static_cast<std::int32_t>(static_cast<std::uint32_t>(AutoCounter & 0xFFFFFFFF));
    ++AutoCounter;
    return std::to_string(low);
  }
  if (keyword == "THIS") return std::string(parent_class_name);
  if (keyword == "DATE" && clock) return platform::FormatShortDate(clock->Now());
  if (keyword == "TIME" && clock) return platform::FormatLongTime(clock->Now());
  return keyword;
}

}  // namespace

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// Each pass replaces the first keyword left and then searches again from the start. With
// AutoCounter at 7, "No %AUTO%" loses its first percent sign, the keyword is cut from "No AUTO%"
// at position 3, five characters go (the word and the closing sign) and "7" is inserted, giving
// "No 7". The pair "%%" yields nothing.
std::string ExpandKeywords(std::string_view text, std::string_view class_name,
                           std::string_view parent_class_name, const platform::Clock* clock) {
  std::string out(text);
  for (std::size_t p = out.find('%'); p != std::string::npos; p = out.find('%')) {
    out.erase(p, 1);
    std::size_t close = out.find('%', p);
    std::string keyword = close == std::string::npos ? std::string() : out.substr(p, close - p);
    keyword = UpperAscii(keyword).substr(0, std::min(keyword.size(), kKeywordLimit));
    out.erase(p, keyword.size() + 1);
    out.insert(p, KeywordText(keyword, class_name, parent_class_name, clock));
  }
  return out;
}

// Walks the pattern once, with t as the place in the text. A star is only remembered; the next
// literal spends it by jumping to its first occurrence. So "*Beta" finds "Alpha Beta" by jumping
// to position 6, but "*ab" fails on "aab": the "a" is taken at 0 and the following "b" then meets
// the second "a".
bool MatchPattern(std::string_view text, std::string_view pattern) {
  const std::size_t n = text.size();
  std::size_t t = 0;  // 0-based text position
  bool star = false;
  bool escaped = false;
  // The cast keeps high bytes positive. Where char is signed, bytes 192..255 would otherwise be
  // negative and fail the letter test.
  auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  auto literal = [&](char c) {
    if (star) {
      while (t < n && text[t] != c) ++t;
      star = false;
    }
    return t < n && text[t] == c;
  };
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    bool advance = true;
    if (escaped) {
      if (!literal(c)) return false;
      escaped = false;
    } else if (c == '\\') {
      escaped = true;
      advance = false;
    } else if (c == '*') {
      star = true;
      advance = false;
    } else if (c == '?') {
      // any character, not tested
    } else if (c == '#') {
      // The bound is checked before the text is read. A pending star is not used up here: the
      // digit must stand at the current place, and the star waits for a later literal.
      if (t >= n || !IsDigit(at(t))) return false;
    } else if (c == '@') {
      if (t >= n || !IsLetter(at(t))) return false;
    } else if (!literal(c)) {
      return false;
    }
    // A backslash or a star takes no text, so t stays where it is for the next pattern character.
    if (advance) {
      ++t;
      if (t >= n && i + 1 < pattern.size()) return false;
    }
  }
  return true;
}

// ---- TreeClass ------------------------------------------------------------

TreeClass::TreeClass(TreeDir* parent, std::string_view text, LabelMode mode)
    : TreeClass("TreeClass", parent, text, mode) {}

// Parent must be set before SetText runs, because the expansion reads it for THIS and for the
// clock. The class name is kept as a view, so it must outlive the node, as a string literal does.
TreeClass::TreeClass(std::string_view class_name, TreeDir* parent, std::string_view text,
                     LabelMode mode)
    : Parent(parent), class_name_(class_name) {
  SetText(text, mode);
}

void TreeClass::SetText(std::string_view text, LabelMode mode) {
  if (mode == LabelMode::kVerbatim) {
    text_ = std::string(text);
    return;
  }
  // FindTree starts at the parent and would miss a root, hence the cast of the node itself. While
  // a root is still being constructed that cast gives nullptr, so DATE and TIME in its constructor
  // label stay as words; a later SetText can use the clock.
  const TTree* tree = Parent ? FindTree() : dynamic_cast<const TTree*>(this);
  text_ = ExpandKeywords(text, class_name_, Parent ? Parent->ClassName() : std::string_view(),
                         tree ? tree->LabelClock : nullptr);
}

// Enabled is stored before the parent is asked, so this node already counts with its new value.
// With two leaves, disabling the first leaves the folder enabled; disabling the second makes its
// IsDisabled true and the change climbs on.
void TreeClass::SetEnabled(bool value) {
  Enabled = value;
  if (!Parent) return;
  if (value)
    Parent->SetEnabled(true);
  else if (Parent->IsDisabled())
    Parent->SetEnabled(false);
}

std::string TreeClass::GetLabel() const { return text_; }

void TreeClass::SetLabel(std::string_view) {}

void TreeClass::Filter(std::string_view pattern) {
  // Without this test a pattern such as "*" would match an empty text and show a nameless node.
  if (text_.empty() && !pattern.empty())
    Visible = false;
  else
    Visible = MatchPattern(text_, pattern);
}

void TreeClass::CopyBaseTo(TreeClass& target) const {
  target.text_ = text_;
  target.Visible = Visible;
  target.Shown = Shown;
  target.Row = Row;
}

void TreeClass::CopyTo(TreeClass& target) const { CopyBaseTo(target); }

std::unique_ptr<TreeClass> TreeClass::CopyTo() const {
  // The text has already been through its expansion or was meant literally, so it is taken
  // verbatim; a percent sign in it must not be read as a keyword.
  auto copy = std::make_unique<TreeClass>(nullptr, text_, LabelMode::kVerbatim);
  CopyTo(*copy);
  return copy;
}

// True means the click was not taken, so the folder's loop goes on to the next child.
bool TreeClass::Click(int, int) { return true; }

void TreeClass::ApplyState(const TNodeState&) {}

TNodeState TreeClass::GetState() const { return TNodeState{}; }

bool TreeClass::AcceptsClick(int) const { return false; }

bool TreeClass::IsDisabled() const { return !Enabled; }

// The climb stops at the first ancestor that is neither a TTree nor a TTreeDir, so a node below a
// plain TreeDir gets nullptr even if a tree stands higher up.
TTree* TreeClass::FindTree() const {
  for (TreeDir* p = Parent; p != nullptr; p = p->Parent) {
    if (auto* root = dynamic_cast<TTree*>(p)) return root;
    if (dynamic_cast<TTreeDir*>(p) == nullptr) return nullptr;
  }
  return nullptr;
}

platform::Canvas* TreeClass::GetCanvas() const {
  TTree* root = FindTree();
  return root ? root->Canvas : nullptr;
}

// ---- TreeDir --------------------------------------------------------------

TreeDir::TreeDir(TreeDir* parent, std::string_view text, LabelMode mode)
    : TreeDir("TreeDir", parent, text, mode) {}

TreeDir::TreeDir(std::string_view class_name, TreeDir* parent, std::string_view text,
                 LabelMode mode)
    : TreeClass(class_name, parent, text, mode) {}

// A folder whose own name matches shows its whole subtree. Otherwise it starts hidden and becomes
// visible when a child does; the loop does not stop at the first match, since the remaining
// children need their Visible updated too.
void TreeDir::Filter(std::string_view pattern) {
  TreeClass::Filter(pattern);
  if (Visible) {
    ShowAll();
    return;
  }
  for (TreeClass* child : items_) {
    if (!child) continue;
    child->Filter(pattern);
    if (child->Visible) Visible = true;
  }
}

void TreeDir::CopyDirTo(TreeClass& target) const {
  if (auto* dir = dynamic_cast<TreeDir*>(&target)) {
    // Copies pointers without ownership, and the children's Parent still names the source folder.
    // The owner of the children must therefore outlive the copy.
    dir->items_ = items_;
    dir->LastFound = LastFound;
    dir->Expanded = Expanded;
  }
  CopyBaseTo(target);
}

void TreeDir::CopyTo(TreeClass& target) const { CopyDirTo(target); }

std::unique_ptr<TreeClass> TreeDir::CopyTo() const {
  auto copy = std::make_unique<TreeDir>(nullptr, Text(), LabelMode::kVerbatim);
  CopyTo(*copy);
  return copy;
}

bool TreeDir::Click(int dx, int row_in_view) {
  for (TreeClass* child : items_) {
    if (!child || !child->Shown || !child->Visible) continue;
    if (!child->Click(dx, row_in_view)) return false;
  }
  return true;
}

// Judged from the children alone: the folder's own Enabled is not read, nil entries count as
// disabled, and an empty folder is disabled.
bool TreeDir::IsDisabled() const {
  return std::all_of(items_.begin(), items_.end(),
                     [](const TreeClass* child) { return !child || child->IsDisabled(); });
}

namespace {

struct PathSplit {
  std::string_view head;
  std::string_view rest;
};

// "A\B\C" gives "A" and "B\C". A trailing backslash leaves rest empty, so "A\" means the same as
// "A". Both views point into the caller's path.
PathSplit SplitAtBackslash(std::string_view path) {
  std::size_t cut = path.find('\\');
  if (cut == std::string_view::npos) return {path, {}};
  return {path.substr(0, cut), path.substr(cut + 1)};
}

}  // namespace

TreeClass* TreeDir::FindByPath(std::string_view path) {
  auto [head, rest] = SplitAtBackslash(path);
  // Each folder passed on the way down records its own LastFound, not just the one where the
  // search began; a failed lookup leaves 0.
  LastFound = static_cast<std::int32_t>(IndexOfName(head));
  if (LastFound == 0) return nullptr;
  TreeClass* child = items_[LastFound - 1];
  if (!child) return nullptr;
  if (!rest.empty() && child->IsFolder()) return static_cast<TreeDir*>(child)->FindByPath(rest);
  return child;
}

void TreeDir::ReplaceAtPath(std::string_view path, TreeClass* node) {
  auto [head, rest] = SplitAtBackslash(path);
  LastFound = static_cast<std::int32_t>(IndexOfName(head));
  if (LastFound == 0) return;
  TreeClass* child = items_[LastFound - 1];
  if (!child) return;
  if (!rest.empty() && child->IsFolder()) {
    static_cast<TreeDir*>(child)->ReplaceAtPath(rest, node);
    return;
  }
  // Only the slot in the folder that lists the old node changes, so a caller who needs a correct
  // Parent must set it on the new node.
  SetChild(static_cast<std::uint32_t>(LastFound), node);
}

void TreeDir::ReplaceAtPath(std::string_view path, std::unique_ptr<TreeClass> node) {
  TreeClass* raw = node.get();
  // Ownership goes to the folder the call started from, not to the one found by the path, and is
  // taken even when the path names nothing; the node then lives unlisted as long as this folder.
  Adopt(std::move(node));
  ReplaceAtPath(path, raw);
}

VPArray TreeDir::CollectData() const {
  VPArray out;
  for (const TreeClass* child : items_) {
    if (!child) continue;
    if (child->IsFolder()) {
      // The call is virtual, so a checkable folder below applies its own rule and may contribute
      // nothing.
      VPArray sub = static_cast<const TreeDir*>(child)->CollectData();
      out.insert(out.end(), sub.begin(), sub.end());
    } else {
      out.push_back(child->Data);
    }
  }
  return out;
}

TreeClass* TreeDir::Child(std::uint32_t position) {
  if (position == 0) return this;
  if (position <= items_.size()) return items_[position - 1];
  return nullptr;
}

std::uint32_t TreeDir::IndexOfName(std::string_view name) const {
  // Compared in place: a folder of many leaves is searched without a copy of each name.
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  auto same = [&upper](std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k)
      if (upper(a[k]) != upper(b[k])) return false;
    return true;
  };
  // Nil entries are skipped but keep their place in the count: with nil first and "A" second, the
  // name "a" gives 2.
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i] && same(items_[i]->Text(), name)) return static_cast<std::uint32_t>(i + 1);
  return 0;
}

// Shown is left alone, so a new child of an already expanded folder stays unshown until
// SetExpanded runs again.
void TreeDir::AddChild(TreeClass* node) {
  items_.push_back(node);
  if (node) node->Parent = this;
}

void TreeDir::InsertChild(std::uint32_t position, TreeClass* node) {
  // With three entries, position 3 inserts before the last one and position 4 appends.
  if (position > items_.size()) {
    AddChild(node);
    return;
  }
  std::size_t place = position == 0 ? 0 : position - 1;  // callers never pass 0
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(place), node);
  if (node) node->Parent = this;
}

void TreeDir::SetChild(std::uint32_t position, TreeClass* node) {
  if (position >= 1 && position <= items_.size()) items_[position - 1] = node;
}

void TreeDir::Adopt(std::unique_ptr<TreeClass> node) {
  if (node) owned_.push_back(std::move(node));
}

// Only direct children change. Deeper nodes keep their flags, so closing and reopening a folder
// brings back the open subfolders as they were.
void TreeDir::SetExpanded(bool value) {
  Expanded = value;
  for (TreeClass* child : items_)
    if (child) child->Shown = value;
}

void TreeDir::ShowAll() {
  Visible = true;
  for (TreeClass* child : items_) {
    if (!child) continue;
    if (child->IsFolder())
      static_cast<TreeDir*>(child)->ShowAll();
    else
      child->Visible = true;
  }
}

// An unshown child hides its whole subtree from the count, whatever flags lie below. Three shown
// children, one of them a folder with two shown children, give 5; this folder is not included.
std::uint32_t TreeDir::CountShown() const {
  std::uint32_t n = 0;
  for (const TreeClass* child : items_) {
    if (!child || !child->Shown) continue;
    ++n;
    if (child->IsFolder()) n += static_cast<const TreeDir*>(child)->CountShown();
  }
  return n;
}

std::uint32_t TreeDir::CountAll() const {
  // Counts entries, so nil ones are included here, unlike in CountShown.
  std::uint32_t n = Count();
  for (const TreeClass* child : items_)
    if (child && child->IsFolder()) n += static_cast<const TreeDir*>(child)->CountAll();
  return n;
}

namespace {

bool TextAfter(const TreeClass& a, const TreeClass& b) {
  // std::string compares as unsigned bytes (char_traits<char>::compare uses memcmp semantics).
  return a.Text().compare(b.Text()) > 0;
}

// The adjacent-exchange sort: handles any comparison, quadratic.
void BubbleSort(std::vector<TreeClass*>& items, const TNodeCompare::After& after) {
  const std::size_t count = items.size();
  for (std::size_t k = 1; k < count; ++k) {
    for (std::size_t j = 0; j + k < count; ++j) {
      TreeClass* a = items[j];
      TreeClass* b = items[j + 1];
      // Equal neighbours are not exchanged and keep their order. A nil entry never moves, so no
      // node crosses it.
      if (a && b && after(*a, *b)) std::swap(items[j], items[j + 1]);
    }
  }
}

// Stable sort of each run between barriers (nil entries, and fixed nodes when
// given). This is exactly what the exchange sort gives, as nothing passes a
// barrier and the comparison is a strict weak order within a run.
void RunSort(std::vector<TreeClass*>& items, const TNodeCompare::After& after,
             const TNodeCompare::Fixed& fixed) {
  auto is_barrier = [&](const TreeClass* node) { return !node || (fixed && fixed(*node)); };
  // stable_sort asks whether a goes first, while `after` tells whether its first argument goes
  // last, so the arguments are swapped.
  auto before = [&](const TreeClass* a, const TreeClass* b) { return after(*b, *a); };
  auto run_begin = items.begin();
  while (run_begin != items.end()) {
    while (run_begin != items.end() && is_barrier(*run_begin)) ++run_begin;
    // The entry at run_begin is no barrier here, so each run holds at least one node and the loop
    // advances. The texts c, a, nil, b become a, c, nil, b.
    auto run_end = std::find_if(run_begin, items.end(), is_barrier);
    std::stable_sort(run_begin, run_end, before);
    run_begin = run_end;
  }
}

}  // namespace

// An empty `after` selects byte order and ignores `fixed`. A comparison without `fixed` goes to
// the quadratic sort, as it may leave some pairs unordered, which stable_sort does not allow.
void TreeDir::SortChildren(const TNodeCompare& compare) {
  if (items_.size() < 2) return;
  if (!compare.after)
    RunSort(items_, TextAfter, {});
  else if (compare.fixed)
    RunSort(items_, compare.after, compare.fixed);
  else
    BubbleSort(items_, compare.after);
}

void TreeDir::SortTree(const TNodeCompare& compare) {
  SortChildren(compare);
  for (TreeClass* child : items_)
    if (child && child->IsFolder()) static_cast<TreeDir*>(child)->SortTree(compare);
}

// ---- TTreeFile, TTreeDir --------------------------------------------------

TTreeFile::TTreeFile(TreeDir* parent, std::string_view text, LabelMode mode)
    : TTreeFile("TTreeFile", parent, text, mode) {}

TTreeFile::TTreeFile(std::string_view class_name, TreeDir* parent, std::string_view text,
                     LabelMode mode)
    : TreeClass(class_name, parent, text, mode) {}

// The class is named in make_unique, so a derived leaf needs its own override or its copy would be
// a plain TTreeFile.
std::unique_ptr<TreeClass> TTreeFile::CopyTo() const {
  auto copy = std::make_unique<TTreeFile>(nullptr, Text(), LabelMode::kVerbatim);
  CopyTo(*copy);
  return copy;
}

TTreeDir::TTreeDir(TreeDir* parent, std::string_view text, LabelMode mode)
    : TTreeDir("TTreeDir", parent, text, mode) {}

TTreeDir::TTreeDir(std::string_view class_name, TreeDir* parent, std::string_view text,
                   LabelMode mode)
    : TreeDir(class_name, parent, text, mode) {
  // The lambda holds this node's address. That is why the base copy leaves OnDraw out: a copied
  // one would paint the source node, whereas each new folder gets its own here.
  OnDraw = [this](int max_y, int x, int& y, std::uint32_t next_row, std::uint32_t selected_row,
                  int& highlight_x) {
    return PaintPlainFolder(max_y, x, y, next_row, selected_row, highlight_x);
  };
}

std::unique_ptr<TreeClass> TTreeDir::CopyTo() const {
  auto copy = std::make_unique<TTreeDir>(nullptr, Text(), LabelMode::kVerbatim);
  CopyTo(*copy);
  return copy;
}

bool IsFileNode(const TreeClass& node) { return dynamic_cast<const TTreeFile*>(&node) != nullptr; }

}  // namespace tree
