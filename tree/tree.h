// The root of the tree, which is also the view: it paints the whole tree on a
// canvas, numbers the displayed rows, keeps the vertical scroll range, turns a
// mouse position into the selected row and hands clicks to the node drawn there.
// Hit-testing is done by painting. The canvas and scroll bars must outlive it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "tree/node.h"

namespace platform {
class Canvas;
class Clock;
class ScrollBar;
}  // namespace platform

namespace tree {

inline constexpr std::uint32_t kNoRow = 0xFFFFFFFF;   // SelectedRow: nothing selected
inline constexpr std::uint32_t kAppend = 0xFFFFFFFF;  // InsertNode: past the end
/// The blank pixels above the root's row: row r is drawn at kTopMargin + r x row height.
inline constexpr int kTopMargin = 2;

class TTree : public TreeDir {
 public:
  using Notify = std::function<void(TTree& sender)>;

  /// Sets pixel (0, 0) of the canvas white; binds both bars' change
  /// notification to ScrollChanged and sets the horizontal maximum to 2048. The labels'
  /// DATE and TIME keywords (the root's among them) read `label_clock`.
  TTree(platform::Canvas* canvas, platform::ScrollBar* sbx, platform::ScrollBar* sby,
        std::string_view label, LabelMode mode = LabelMode::kExpand,
        const platform::Clock* label_clock = nullptr);
  ~TTree() override;

  // Model side.
  /// The root's path syntax: names joined by "\", or positions after ">"
  /// (">2>1": the first child of the second top-level node); "" is the root.
  TreeClass* FindByPath(std::string_view path) override;
  /// Replaces the node the root's FindByPath finds, at its place in its folder;
  /// nothing when the path finds nothing or the root.
  void ReplaceAtPath(std::string_view path, TreeClass* node) override;
  using TreeDir::ReplaceAtPath;
  /// Inserts the node below the folder the path names (beside a leaf it names;
  /// at the top level when the path finds nothing); sets Data when data is given.
  TreeClass* InsertNode(std::uint32_t position, TreeClass* node, std::string_view path, void* data);
  /// As above, and the folder the node goes to owns it (the root when it goes nowhere).
  template <class T>
  T* InsertNode(std::uint32_t position, std::unique_ptr<T> node, std::string_view path,
                void* data) {
    T* raw = node.get();
    InsertOwned(position, std::move(node), path, data);
    return raw;
  }
  TreeClass* AddNode(TreeClass* node, std::string_view path, void* data) {
    return InsertNode(kAppend, node, path, data);
  }
  template <class T>
  T* AddNode(std::unique_ptr<T> node, std::string_view path, void* data) {
    return InsertNode(kAppend, std::move(node), path, data);
  }

  void CopyTo(TreeClass& target) const override;
  std::unique_ptr<TreeClass> CopyTo() const override;

  // View side.
  /// OnBeforePaint, the paint at the scroll positions, OnAfterPaint.
  void Repaint();
  /// Paints at (-SBX position, -(SBY position x width of "T")).
  void ScrollChanged();
  /// Paints the whole tree with the origin at (x0, y0); sets the vertical range.
  void PaintAt(int x0, int y0);
  /// Picks the row under the mouse and repaints.
  void SelectAt(int x, int y);
  /// Picks the row, repaints and passes the click to the node drawn on it.
  void ClickAt(int x, int y);
  /// One step of the vertical bar: up for a positive delta, down for a negative one.
  void WheelScroll(int delta);
  /// Opens or closes the highlighted node when it is a folder; does not repaint.
  void ToggleHighlighted();
  /// After the rows were numbered anew (a filter change): the highlight stays on the node
  /// the user chose last while it is displayed, and there is none (Highlighted null,
  /// SelectedRow kNoRow) while it is not; it comes back when the node shows again. Repaints.
  void FollowChosen();

  /// Pixel height and width of the drawing surface, read at every paint (0 when unset).
  int SurfaceHeight() const { return HeightRef ? *HeightRef : 0; }
  int SurfaceWidth() const { return WidthRef ? *WidthRef : 0; }
  /// True when the last paint drew a node on SelectedRow.
  bool PaintedSelectedRow() const { return painted_selected_; }
  /// Called by the paintings when they highlight a node.
  void NoteHighlighted(TreeClass* node);
  /// The number of the paint in progress (or of the last one); it grows with every paint.
  std::uint32_t PaintSerial() const { return paint_serial_; }
  /// Gives a node its row number in the paint in progress.
  void NumberRow(TreeClass& node, std::uint32_t row) const {
    node.Row = row;
    node.RowPaint = paint_serial_;
  }
  /// The highlight rule of the node paintings: the node had the selected row in the
  /// previous paint (a node not numbered then keeps a stale row and does not count) and
  /// no other node of this paint is highlighted yet.
  bool HadSelectedRow(const TreeClass& node) const {
    return node.Row == SelectedRow && node.RowPaint + 1 == paint_serial_ && !painted_selected_;
  }

  // Keyboard side: each moves or acts on the highlighted row and repaints.
  /// Selects the row (clamped to the displayed rows), scrolls it into view and repaints.
  void SelectRow(std::int64_t row);
  /// The row the keyboard moves from: that of the highlighted node when the last paint
  /// numbered it, otherwise the selected row (0 when none).
  std::uint32_t CurrentRow() const;
  /// Rows that fit in the surface.
  int RowsInView() const;
  /// Scrolls the vertical bar so that the row is wholly in view.
  void ScrollRowIntoView(std::uint32_t row);
  /// Opens (true) or closes the highlighted folder and repaints.
  void ExpandHighlighted(bool expanded);
  /// The left click on the check glyph of the highlighted row, scrolled into view first.
  void ClickHighlighted();

  platform::ScrollBar* SBX = nullptr;
  platform::ScrollBar* SBY = nullptr;
  std::uint32_t RowCount = 0;  // displayed rows of the last paint, root included
  int HighlightX = 0;          // glyph start of the highlighted node (root: 0)
  const int* HeightRef = nullptr;
  const int* WidthRef = nullptr;
  std::uint32_t SelectedRow = 0;     // kNoRow: none
  TreeClass* Highlighted = nullptr;  // the node a paint drew on SelectedRow
  platform::Canvas* Canvas = nullptr;
  const platform::Clock* LabelClock = nullptr;
  Notify OnAfterPaint;
  Notify OnBeforePaint;
  TreeClass* LastInserted = nullptr;

 private:
  /// The row the paint draws under y: SelectedRow := (y - kTopMargin + P x s) div h, kNoRow
  /// above the root; returns the row in view.
  int PickRow(int y);
  /// Finds the folder holding the node at a root path and its 0-based place there.
  bool LocateEntry(std::string_view path, TreeDir*& folder, std::size_t& place);
  TreeDir* InsertionTarget(std::string_view path, bool& nowhere);
  void InsertOwned(std::uint32_t position, std::unique_ptr<TreeClass> node, std::string_view path,
                   void* data);
  void BindScrollBars();
  /// The vertical range: the shown rows in steps of the width of "T".
  int VerticalSteps(const platform::Canvas& canvas) const;

  std::shared_ptr<TTree*> alive_ = std::make_shared<TTree*>(this);
  // The node a paint last highlighted: the user's choice, which FollowChosen keeps.
  TreeClass* chosen_ = nullptr;
  bool painted_selected_ = false;
  // Starts past the RowPaint of nodes never painted, so their Row 0 never counts.
  std::uint32_t paint_serial_ = 1;
};

}  // namespace tree
