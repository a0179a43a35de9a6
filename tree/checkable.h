// Checkable nodes: categories (TTreeDirSys) and enterprises (TTreeSys) carry a
// check kind and value. A click on a node's glyph changes its value, and the
// change travels as a TNodeState message up to the ancestors and, for folders,
// down the subtree, so radio siblings stay exclusive and the ancestors of a
// checked node are checked.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "tree/node.h"

namespace tree {

enum TCheckKind : std::uint8_t { ckNone = 0, ckRadio = 1, ckCheckBox = 2, ckNumber = 3 };

/// Process-wide: check-mark changes of a folder pass down to its subtree.
/// Cleared only while the main window handles a right-button click on the tree.
extern bool PropagateDown;

/// Clears PropagateDown while it lives and gives it back its value however the scope
/// ends: a right-button click changes a folder's own mark only.
class ScopedNoPropagation {
 public:
  ScopedNoPropagation() : saved_(PropagateDown) { PropagateDown = false; }
  ~ScopedNoPropagation() { PropagateDown = saved_; }
  ScopedNoPropagation(const ScopedNoPropagation&) = delete;
  ScopedNoPropagation& operator=(const ScopedNoPropagation&) = delete;

 private:
  bool saved_;
};

/// The check fields shared by both checkable classes.
class Checkable {
 public:
  std::uint8_t CheckValue = 0;  // radio/check box: 0 off, 1 on; number: the number
  TCheckKind CheckKind = ckNone;

 protected:
  ~Checkable() = default;
};

/// A checkable leaf; Data points to its enterprise record.
class TTreeSys : public TTreeFile, public Checkable {
 public:
  TTreeSys(TreeDir* parent, std::string_view text, LabelMode mode = LabelMode::kExpand);

  std::string GetLabel() const override;
  void SetLabel(std::string_view text) override;
  void CopyTo(TreeClass& target) const override;
  std::unique_ptr<TreeClass> CopyTo() const override;
  bool Click(int dx, int row_in_view) override;
  void ApplyState(const TNodeState& state) override;
  TNodeState GetState() const override;

  /// The checkable leaf painting (TNodeDrawProc).
  std::uint32_t PaintCheckLeaf(int max_y, int x, int& y, std::uint32_t next_row,
                               std::uint32_t selected_row, int& highlight_x);
};

/// A checkable folder: a category of the classification.
class TTreeDirSys : public TTreeDir, public Checkable {
 public:
  TTreeDirSys(TreeDir* parent, std::string_view text, LabelMode mode = LabelMode::kExpand);

  std::string GetLabel() const override;
  void SetLabel(std::string_view text) override;
  void CopyTo(TreeClass& target) const override;
  std::unique_ptr<TreeClass> CopyTo() const override;
  /// dx -14..-3 opens or closes the folder, otherwise as the leaf.
  bool Click(int dx, int row_in_view) override;
  void ApplyState(const TNodeState& state) override;
  TNodeState GetState() const override;
  /// True when dx > -14: the expand box left of the glyph takes clicks.
  bool AcceptsClick(int dx) const override;
  /// Empty unless checked; then the Data of the checked leaves below, in display order.
  VPArray CollectData() const override;

  /// The checkable folder painting (TNodeDrawProc).
  std::uint32_t PaintCheckFolder(int max_y, int x, int& y, std::uint32_t next_row,
                                 std::uint32_t selected_row, int& highlight_x);
};

/// The check fields of a node, or nullptr for a node that is not checkable.
Checkable* AsCheckable(TreeClass* node);
const Checkable* AsCheckable(const TreeClass* node);

/// A TTreeDirSys (folder) or TTreeSys with no parent, the given kind and value.
/// The text is keyword-expanded unless mode is kVerbatim (labels from data).
std::unique_ptr<TreeClass> NewSysNode(TCheckKind kind, bool folder, std::string_view text,
                                      std::uint8_t value, LabelMode mode = LabelMode::kExpand);

/// Applies a value to the check-box children (and the selected radio children)
/// of a folder, one level deep, with Down := PropagateDown; nothing goes upwards.
void SetChildrenState(TreeDir* folder, std::uint8_t value);

}  // namespace tree
