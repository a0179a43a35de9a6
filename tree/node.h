// The in-memory tree of named nodes: the base node, folders with an ordered list
// of children (an entry may be nil), plain leaves and self-painting folders.
// Nodes never raise errors: lookups that find nothing return nullptr, and a nil
// entry or a missing canvas makes an operation stop quietly.
//
// Ownership: a folder owns the children handed to it as std::unique_ptr and
// keeps them alive for its own lifetime, also after ReplaceAtPath drops them
// from Items. Children added by raw pointer are only referenced (CopyTo shares
// children that way). The root therefore owns the whole tree.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform {
class Canvas;
class Clock;
}  // namespace platform

namespace tree {

class TreeClass;
class TreeDir;
class TTree;

/// Untyped payload pointers; CollectData returns the Data of the checked leaves.
using VPArray = std::vector<void*>;

/// The state message exchanged by GetState and ApplyState (8 bytes).
struct TNodeState {
  std::uint8_t Value = 0;  // 0 clears, nonzero sets
  std::uint8_t Kind = 0;   // kind of the node that built the message
  bool Down = false;       // a folder forwards a setting message to its children
  std::uint8_t Reserved[4] = {0, 0, 0, 0};
  std::uint8_t Excluded = 0;  // nonzero: ignore the message / skip the node
};
static_assert(sizeof(TNodeState) == 8);

/// Paints a node and its displayed subtree: (maximum y, x, y advanced past the
/// node, next row number, selected row, highlight x) -> the next free row number.
using TNodeDrawProc = std::function<std::uint32_t(int max_y, int x, int& y, std::uint32_t next_row,
                                                  std::uint32_t selected_row, int& highlight_x)>;

/// Sort order for SortChildren/SortTree. `after`(a, b) is true when a must move
/// after b. `fixed`, when given, names the nodes that `after` never orders
/// against anything (folders, for a comparison of leaves): they keep their
/// places and nothing passes them, and the runs between them are sorted stably
/// in O(n log n); `after` must then be a strict weak order within a run.
/// Without `fixed` the exact adjacent-exchange (bubble) sort runs, which handles
/// any comparison but is quadratic. An empty `after` sorts by byte order of Text.
struct TNodeCompare {
  using After = std::function<bool(const TreeClass& a, const TreeClass& b)>;
  using Fixed = std::function<bool(const TreeClass& node)>;

  TNodeCompare() = default;
  TNodeCompare(After after_fn, Fixed fixed_fn)
      : after(std::move(after_fn)), fixed(std::move(fixed_fn)) {}
  template <class F>
  requires std::is_invocable_r_v<bool, F, const TreeClass&, const TreeClass&> TNodeCompare(F f)
      : after(std::move(f)) {}  // NOLINT: implicit on purpose

  After after;
  Fixed fixed;
};

/// How a constructor or SetText takes a label: with the "%...%" keyword
/// expansion (labels the program writes itself) or as it stands (labels from data).
enum class LabelMode { kExpand, kVerbatim };

/// Process-wide counter of the keyword AUTO; 0 at start.
extern std::int64_t AutoCounter;

/// The wildcard match of the filter, anchored at the start of the text (text
/// after the pattern is ignored): "*" (the next literal is searched forward, no
/// backtracking), "?" any character, "#" a digit, "@" a letter (A-Z, a-z, bytes
/// 192..255), "\" escapes; other characters match byte for byte.
bool MatchPattern(std::string_view text, std::string_view pattern);

/// The keyword expansion of labels: each "%KEYWORD%" becomes NAME (the class
/// name), AUTO (AutoCounter, then incremented), THIS (the parent's class name,
/// "" without a parent), DATE, TIME (Russian formats, the time of `clock`), or the
/// keyword upper-cased (DATE and TIME too when there is no clock).
std::string ExpandKeywords(std::string_view text, std::string_view class_name,
                           std::string_view parent_class_name, const platform::Clock* clock);

/// ASCII-only upper-casing (a..z); every other byte is unchanged.
std::string UpperAscii(std::string_view text);

class TreeClass {
 public:
  TreeClass(TreeDir* parent, std::string_view text, LabelMode mode = LabelMode::kExpand);
  TreeClass(const TreeClass&) = delete;
  TreeClass& operator=(const TreeClass&) = delete;
  virtual ~TreeClass() = default;

  /// "TreeClass", "TreeDir", "TTreeFile", "TTreeDir", "TTree", "TTreeSys" or "TTreeDirSys".
  std::string_view ClassName() const { return class_name_; }
  const std::string& Text() const { return text_; }
  /// Sets Text after keyword expansion (or as it stands with kVerbatim); DATE and TIME
  /// read the clock of the node's tree (FindTree, or the node itself when it is the root).
  void SetText(std::string_view text, LabelMode mode = LabelMode::kExpand);
  /// Number of children; 0 for leaves.
  virtual std::uint32_t Count() const { return 0; }
  virtual bool IsFolder() const { return false; }

  // Virtual operations, in the order of the node model.
  /// Sets Enabled; enabling enables all ancestors, disabling the last enabled
  /// child of a folder disables the folder, recursively.
  virtual void SetEnabled(bool value);
  virtual std::string GetLabel() const;
  virtual void SetLabel(std::string_view text);
  /// Visible := the node (or, for folders, a descendant) matches the pattern.
  virtual void Filter(std::string_view pattern);
  /// Copies this node's fields into the target (only the parts the target's class has).
  virtual void CopyTo(TreeClass& target) const;
  /// A new node of the same class with the same fields (children shared, not copied).
  virtual std::unique_ptr<TreeClass> CopyTo() const;
  virtual bool Click(int dx, int row_in_view);
  virtual void ApplyState(const TNodeState& state);
  virtual TNodeState GetState() const;
  virtual bool AcceptsClick(int dx) const;
  virtual bool IsDisabled() const;

  /// The TTree that owns the node, climbing through TTreeDir parents; nullptr otherwise.
  TTree* FindTree() const;
  /// The canvas of FindTree; nullptr without a tree.
  platform::Canvas* GetCanvas() const;

  bool Visible = true;  // result of the last Filter
  bool Enabled = true;  // false: drawn grey, check glyph clicks ignored
  TreeDir* Parent = nullptr;
  bool Shown = false;     // set by the parent's SetExpanded
  std::uint32_t Row = 0;  // row number of the last paint (root: 0)
  /// The paint of the tree that gave Row; a node hidden or folded away since keeps a stale Row.
  std::uint32_t RowPaint = 0;
  TNodeDrawProc OnDraw;  // paints the node and its subtree; empty for plain nodes
  void* Data = nullptr;  // payload: enterprise leaves point to their record

 protected:
  TreeClass(std::string_view class_name, TreeDir* parent, std::string_view text, LabelMode mode);
  /// The base copy: Text, Visible, Shown and Row (not Enabled, Parent, OnDraw, Data).
  void CopyBaseTo(TreeClass& target) const;

 private:
  std::string_view class_name_;
  std::string text_;
};

class TreeDir : public TreeClass {
 public:
  TreeDir(TreeDir* parent, std::string_view text, LabelMode mode = LabelMode::kExpand);

  std::uint32_t Count() const override { return static_cast<std::uint32_t>(items_.size()); }
  bool IsFolder() const override { return true; }
  /// Children in display order; an entry may be nil.
  const std::vector<TreeClass*>& Items() const { return items_; }

  void Filter(std::string_view pattern) override;
  void CopyTo(TreeClass& target) const override;
  std::unique_ptr<TreeClass> CopyTo() const override;
  bool Click(int dx, int row_in_view) override;
  bool IsDisabled() const override;

  /// The node at a backslash path of names below this folder; nullptr when none.
  /// Sets LastFound. A path continuing past a leaf yields that leaf.
  virtual TreeClass* FindByPath(std::string_view path);
  /// Puts the node in place of the node at the path (its Parent is not changed);
  /// nothing when the path names nothing. The replaced node stays alive.
  virtual void ReplaceAtPath(std::string_view path, TreeClass* node);
  void ReplaceAtPath(std::string_view path, std::unique_ptr<TreeClass> node);
  /// Data pointers of the leaves below, depth-first in display order (nil included).
  virtual VPArray CollectData() const;

  /// 0: the folder itself; 1..Count: that entry (maybe nil); beyond: nullptr.
  TreeClass* Child(std::uint32_t position);
  /// 1-based place of the first child whose Text equals the name (ASCII letters
  /// compared case-insensitively); 0 when none.
  std::uint32_t IndexOfName(std::string_view name) const;

  /// Appends the node (nil allowed) and sets its Parent; only referenced.
  void AddChild(TreeClass* node);
  /// Appends and owns the node; returns it.
  template <class T>
  T* AddChild(std::unique_ptr<T> node) {
    T* raw = node.get();
    Adopt(std::move(node));
    AddChild(static_cast<TreeClass*>(raw));
    return raw;
  }
  /// 1-based; a position past Count appends, 1 inserts at the front.
  void InsertChild(std::uint32_t position, TreeClass* node);
  template <class T>
  T* InsertChild(std::uint32_t position, std::unique_ptr<T> node) {
    T* raw = node.get();
    Adopt(std::move(node));
    InsertChild(position, static_cast<TreeClass*>(raw));
    return raw;
  }
  /// Puts the node at 1-based place position (Parent unchanged); nothing beyond Count.
  void SetChild(std::uint32_t position, TreeClass* node);
  /// Keeps the node alive as long as this folder without listing it.
  void Adopt(std::unique_ptr<TreeClass> node);

  /// Expanded := value and every child's Shown := value.
  void SetExpanded(bool value);
  /// Visible := true on the folder and its whole subtree.
  void ShowAll();
  /// Children with Shown set, counted with their own CountShown (Visible not consulted).
  std::uint32_t CountShown() const;
  /// All descendants.
  std::uint32_t CountAll() const;
  void SortChildren(const TNodeCompare& compare = {});
  /// SortChildren, then SortTree on each folder child in the new order.
  void SortTree(const TNodeCompare& compare = {});

  std::int32_t LastFound = 0;  // 1-based place found by the last name lookup
  bool Expanded = false;

 protected:
  TreeDir(std::string_view class_name, TreeDir* parent, std::string_view text, LabelMode mode);
  /// The TreeDir copy: Items shared, LastFound, Expanded, then the base copy.
  void CopyDirTo(TreeClass& target) const;
  std::vector<TreeClass*>& MutableItems() { return items_; }

 private:
  std::vector<TreeClass*> items_;
  std::vector<std::unique_ptr<TreeClass>> owned_;
};

/// A plain leaf; the leaf comparison of the directory recognises leaves by this class.
class TTreeFile : public TreeClass {
 public:
  TTreeFile(TreeDir* parent, std::string_view text, LabelMode mode = LabelMode::kExpand);
  std::unique_ptr<TreeClass> CopyTo() const override;
  using TreeClass::CopyTo;

 protected:
  TTreeFile(std::string_view class_name, TreeDir* parent, std::string_view text, LabelMode mode);
};

/// A folder that paints itself with the plain folder painting.
class TTreeDir : public TreeDir {
 public:
  TTreeDir(TreeDir* parent, std::string_view text, LabelMode mode = LabelMode::kExpand);
  std::unique_ptr<TreeClass> CopyTo() const override;
  using TreeDir::CopyTo;

  /// The plain folder painting (TNodeDrawProc).
  std::uint32_t PaintPlainFolder(int max_y, int x, int& y, std::uint32_t next_row,
                                 std::uint32_t selected_row, int& highlight_x);

 protected:
  TTreeDir(std::string_view class_name, TreeDir* parent, std::string_view text, LabelMode mode);
};

/// True for folders (TreeDir and every class derived from it).
inline bool IsFolderNode(const TreeClass& node) { return node.IsFolder(); }
/// True for TTreeFile and its descendants.
bool IsFileNode(const TreeClass& node);

}  // namespace tree
