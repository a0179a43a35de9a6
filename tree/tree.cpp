#include "tree/tree.h"

#include <algorithm>
#include <charconv>

#include "platform/ui/canvas.h"
#include "platform/ui/scroll_bar.h"
#include "tree/painter.h"

namespace tree {

namespace {

constexpr int kHorizontalMax = 2048;

// A path segment read as a decimal position; anything that is not a number is 0.
std::uint32_t SegmentNumber(std::string_view segment) {
  std::uint32_t value = 0;
  auto [end, ec] = std::from_chars(segment.data(), segment.data() + segment.size(), value);
  // The whole segment must be digits: "12a", "-1", an empty segment and a value beyond 32 bits all
  // give 0, which WalkPath treats as not found.
  if (ec != std::errc() || end != segment.data() + segment.size()) return 0;
  return value;
}

// Walks the root's path syntax. Returns the node found (nullptr for none) and,
// when the last step went into a folder, that folder and the 0-based place.
struct Walk {
  TreeClass* node = nullptr;
  TreeDir* folder = nullptr;
  std::size_t place = 0;
};

// The separator before a segment decides how it is read: after ">" it is a 1-based position, after
// a backslash a name. For "A>2" the child named A is looked up first, then its second entry, which
// gives place 1. A trailing separator adds no step, and a path of separators alone, such as ">",
// yields the root without a folder.
Walk WalkPath(TTree& root, std::string_view path) {
  Walk walk{&root, nullptr, 0};
  if (path.empty()) return walk;
  bool numeric = false;
  if (path.front() == '>') {
    numeric = true;
    path.remove_prefix(1);
  }
  if (!path.empty() && path.front() == '\\') path.remove_prefix(1);
  while (!path.empty()) {
    std::size_t cut = path.find_first_of(">\\");
    std::string_view segment = path.substr(0, cut);
    char separator = cut == std::string_view::npos ? '\0' : path[cut];
    path.remove_prefix(cut == std::string_view::npos ? path.size() : cut + 1);
    // Reached with path text left over: a leaf ends the walk and is the result, and a nil entry or
    // a position past the end gives a null node.
    if (!walk.node || !walk.node->IsFolder()) return walk;
    auto* folder = static_cast<TreeDir*>(walk.node);
    std::uint32_t position = numeric ? SegmentNumber(segment) : folder->IndexOfName(segment);
    if (position == 0) return Walk{};
    walk = Walk{folder->Child(position), folder, position - 1};
    if (separator != '\0') numeric = separator == '>';
  }
  return walk;
}

}  // namespace

TTree::TTree(platform::Canvas* canvas, platform::ScrollBar* sbx, platform::ScrollBar* sby,
             std::string_view label, LabelMode mode, const platform::Clock* label_clock)
    : TreeDir("TTree", nullptr, label, LabelMode::kVerbatim),
      SBX(sbx),
      SBY(sby),
      Canvas(canvas),
      LabelClock(label_clock) {
  SetText(label, mode);  // now that the tree has its clock
  if (Canvas) Canvas->SetPixel(0, 0, platform::kWhite);
  BindScrollBars();
}

// Clears the shared pointer that the bar callbacks look through, so a late notification finds null
// and does nothing.
TTree::~TTree() { *alive_ = nullptr; }

void TTree::BindScrollBars() {
  // The notification checks that this tree still exists: a bar may outlive it,
  // and a copy of the tree rebinds the bars to itself.
  auto notify = [alive = std::weak_ptr<TTree*>(alive_)] {
    if (auto tree = alive.lock(); tree && *tree) (*tree)->ScrollChanged();
  };
  if (SBX) {
    SBX->SetOnChange(notify);
    // The horizontal range is fixed, whereas the vertical one is set anew at the end of each
    // paint.
    SBX->SetMax(kHorizontalMax);
  }
  if (SBY) SBY->SetOnChange(notify);
}

// ---- model side -----------------------------------------------------------

TreeClass* TTree::FindByPath(std::string_view path) { return WalkPath(*this, path).node; }

bool TTree::LocateEntry(std::string_view path, TreeDir*& folder, std::size_t& place) {
  Walk walk = WalkPath(*this, path);
  // The root has no place in a folder and a nil entry has no node, so neither can be replaced
  // through a path. The output arguments are then left untouched.
  if (!walk.node || walk.node == this || !walk.folder) return false;
  folder = walk.folder;
  place = walk.place;
  return true;
}

void TTree::ReplaceAtPath(std::string_view path, TreeClass* node) {
  TreeDir* folder = nullptr;
  std::size_t place = 0;
  // Replaced in the folder the walk ended in; the new node's Parent stays as it is.
  if (LocateEntry(path, folder, place))
    folder->SetChild(static_cast<std::uint32_t>(place + 1), node);
}

// An empty or unknown path means the root, a folder means itself, and a leaf means its Parent.
// ReplaceAtPath leaves Parent alone, so a listed leaf can have none; then nowhere is set and the
// result is null, which callers must check before use.
TreeDir* TTree::InsertionTarget(std::string_view path, bool& nowhere) {
  nowhere = false;
  if (path.empty()) return this;
  TreeClass* found = FindByPath(path);
  if (!found) return this;
  if (found->IsFolder()) return static_cast<TreeDir*>(found);
  if (!found->Parent) nowhere = true;
  return found->Parent;
}

TreeClass* TTree::InsertNode(std::uint32_t position, TreeClass* node, std::string_view path,
                             void* data) {
  // A null data argument keeps whatever payload the node already carries.
  if (data && node) node->Data = data;
  LastInserted = node;
  bool nowhere = false;
  TreeDir* target = InsertionTarget(path, nowhere);
  if (!nowhere) target->InsertChild(position, node);
  return node;
}

void TTree::InsertOwned(std::uint32_t position, std::unique_ptr<TreeClass> node,
                        std::string_view path, void* data) {
  // Taken before the move, because node is empty once Adopt has received it.
  TreeClass* raw = node.get();
  if (data && raw) raw->Data = data;
  LastInserted = raw;
  bool nowhere = false;
  TreeDir* target = InsertionTarget(path, nowhere);
  if (nowhere) {
    Adopt(std::move(node));  // kept alive, listed nowhere
    return;
  }
  target->Adopt(std::move(node));
  target->InsertChild(position, raw);
}

void TTree::CopyTo(TreeClass& target) const {
  // A target of another class gets only the folder part from CopyDirTo. Canvas and bars are not
  // copied here; the other overload passes them to the constructor.
  if (auto* other = dynamic_cast<TTree*>(&target)) {
    other->RowCount = RowCount;
    other->HeightRef = HeightRef;
    other->WidthRef = WidthRef;
    other->SelectedRow = SelectedRow;
    other->Highlighted = Highlighted;
    other->OnAfterPaint = OnAfterPaint;
    other->OnBeforePaint = OnBeforePaint;
  }
  CopyDirTo(target);
}

std::unique_ptr<TreeClass> TTree::CopyTo() const {
  auto copy = std::make_unique<TTree>(Canvas, SBX, SBY, Text(), LabelMode::kVerbatim, LabelClock);
  CopyTo(*copy);
  return copy;
}

// ---- view side ------------------------------------------------------------

void TTree::Repaint() {
  if (OnBeforePaint) OnBeforePaint(*this);
  ScrollChanged();
  if (OnAfterPaint) OnAfterPaint(*this);
}

// Also called directly by the bars, in which case OnBeforePaint and OnAfterPaint do not run. A
// vertical step is the width of "T": at width 7, position 10 moves the tree up by 70 pixels.
void TTree::ScrollChanged() {
  if (!Canvas) return;
  const int horizontal = SBX ? SBX->Position() : 0;
  const int vertical = SBY ? SBY->Position() : 0;
  PaintAt(-horizontal, -(vertical * Canvas->TextWidth("T")));
}

void TTree::NoteHighlighted(TreeClass* node) {
  Highlighted = node;
  chosen_ = node;
  painted_selected_ = true;
}

void TTree::FollowChosen() {
  // A paint without a selected row numbers the rows; the chosen node's new row is then
  // selected and the next paint highlights it there.
  TreeClass* chosen = chosen_;
  SelectedRow = kNoRow;
  Repaint();
  chosen_ = chosen;
  if (chosen && chosen->RowPaint == paint_serial_) {
    SelectedRow = chosen->Row;
    Repaint();
  } else {
    Highlighted = nullptr;
  }
}

void TTree::PaintAt(int x0, int y0) {
  if (!Canvas) return;
  platform::Canvas& canvas = *Canvas;
  const int height = SurfaceHeight();
  painted_selected_ = false;
  ++paint_serial_;

  canvas.SetBrushStyle(platform::BrushStyle::kSolid);
  canvas.SetBrushColor(kBackgroundColor);
  canvas.FillRect(0, 0, SurfaceWidth(), height);

  int x = x0 + 2;
  int y = y0 + kTopMargin;
  if (y > kBandTop - 1) {
    if (SelectedRow == 0) {
      canvas.SetBrushColor(kHighlightColor);
      NoteHighlighted(this);
      HighlightX = 0;
    }
    if (!Enabled) canvas.SetFontColor(kTextDisabledColor);
    canvas.TextOut(x, y, Text());
    canvas.SetFontColor(kTextColor);
    canvas.SetBrushColor(kBackgroundColor);
  }
  y += RowHeight(canvas, Text());
  x += 20;
  NumberRow(*this, 0);
  RowCount = PaintChildren(*this, this, &canvas, height, x, y, 1, SelectedRow, HighlightX,
                           NilChild::kShowError);
  if (SBY) SBY->SetMax(VerticalSteps(canvas));
}

int TTree::VerticalSteps(const platform::Canvas& canvas) const {
  // One step is the width of "T"; the range covers every shown row of the height of "T".
  const std::int64_t rows = CountShown();
  const std::int64_t h = canvas.TextHeight("T");
  const std::int64_t s = canvas.TextWidth("T");
  // Rounds up so the last partial step is reachable: 30 rows of height 16 with a step of 7 give
  // (480 + 6) / 7 = 69.
  const std::int64_t steps = s > 0 ? (rows * h + s - 1) / s : 2 * rows;
  return static_cast<int>(std::min<std::int64_t>(steps, 0x7FFFFFFF));
}

int TTree::PickRow(int y) {
  const std::int64_t h = Canvas->TextHeight("T");
  const std::int64_t s = Canvas->TextWidth("T");
  const std::int64_t top = static_cast<std::int64_t>(SBY ? SBY->Position() : 0) * s;
  if (h <= 0) {
    SelectedRow = 0;
    return 0;
  }
  // The paint puts row r at kTopMargin + r * h - top: the row under y is the one drawn
  // there, and the margin above the root is no row.
  const std::int64_t from_first = y - kTopMargin + top;
  if (from_first < 0) {
    SelectedRow = kNoRow;
    return -1;
  }
  const std::int64_t row = from_first / h;
  SelectedRow = static_cast<std::uint32_t>(std::min<std::int64_t>(row, kNoRow - 1));
  const std::int64_t first_in_view = std::max<std::int64_t>(0, top - kTopMargin) / h;
  return static_cast<int>(row - first_in_view);
}

void TTree::SelectAt(int /*x*/, int y) {
  if (!Canvas) return;
  PickRow(y);
  Repaint();
}

void TTree::ClickAt(int x, int y) {
  if (!Canvas) return;
  const int row_in_view = PickRow(y);
  Repaint();
  // The click fell on no painted row, for instance below the last one, so the selection is
  // dropped.
  if (!painted_selected_ || !Highlighted) {
    SelectedRow = kNoRow;
    return;
  }
  TreeClass* node = Highlighted;
  const int dx = x - HighlightX;
  // Left of the glyph start, where the expand box is drawn, the node itself decides: with
  // HighlightX = 50 and x = 42 it is asked about dx = -8.
  if (x > HighlightX || node->AcceptsClick(dx)) {
    node->Click(dx, row_in_view);
    Repaint();
  }
}

void TTree::WheelScroll(int delta) {
  if (!SBY || delta == 0) return;
  // Moves one step whatever the size of delta. Painting is left to the bar's change notification.
  SBY->SetPosition(SBY->Position() + (delta > 0 ? -1 : 1));
}

std::uint32_t TTree::CurrentRow() const {
  // The row number of the last paint is preferred, because SelectedRow may still hold the number
  // from before rows opened or closed above the node.
  if (Highlighted && Highlighted->RowPaint == paint_serial_) return Highlighted->Row;
  return SelectedRow == kNoRow ? 0 : SelectedRow;
}

int TTree::RowsInView() const {
  const int h = Canvas ? Canvas->TextHeight("T") : 0;
  return h > 0 ? std::max(1, SurfaceHeight() / h) : 1;
}

void TTree::ScrollRowIntoView(std::uint32_t row) {
  if (!Canvas || !SBY) return;
  const std::int64_t h = Canvas->TextHeight("T");
  const std::int64_t s = Canvas->TextWidth("T");
  if (h <= 0 || s <= 0) return;
  // The paint puts row r at kTopMargin + r * h - position * s.
  const std::int64_t top = kTopMargin + static_cast<std::int64_t>(row) * h;
  const std::int64_t shown_top = static_cast<std::int64_t>(SBY->Position()) * s;
  std::int64_t position = SBY->Position();
  if (top < shown_top)
    position = (top - kTopMargin) / s;
  else if (top + h > shown_top + SurfaceHeight())
    position = (top + h - SurfaceHeight() + s - 1) / s;
  SBY->SetPosition(static_cast<int>(std::clamp<std::int64_t>(position, 0, 0x7FFFFFFF)));
}

void TTree::SelectRow(std::int64_t row) {
  if (!Canvas) return;
  // Based on the last paint. Row -1 becomes 0, a row past the end becomes the last one, and a
  // count of 0 leaves only row 0.
  const std::int64_t last = RowCount > 0 ? RowCount - 1 : 0;
  const auto picked = static_cast<std::uint32_t>(std::clamp<std::int64_t>(row, 0, last));
  SelectedRow = picked;
  // Scrolls first so that the repaint already uses the new bar position.
  ScrollRowIntoView(picked);
  Repaint();
}

void TTree::ExpandHighlighted(bool expanded) {
  if (!Highlighted || !Highlighted->IsFolder()) return;
  auto* folder = static_cast<TreeDir*>(Highlighted);
  // Nothing would change, so the repaint is saved.
  if (folder->Expanded == expanded) return;
  folder->SetExpanded(expanded);
  Repaint();
}

void TTree::ClickHighlighted() {
  // Only a node the last paint numbered is on a row now.
  if (!Canvas || !SBY || !Highlighted || Highlighted->RowPaint != paint_serial_) return;
  const std::uint32_t row = Highlighted->Row;
  ScrollRowIntoView(row);
  // The middle of the row in view, 4 pixels into the check glyph.
  const std::int64_t h = Canvas->TextHeight("T");
  const std::int64_t shown_top =
      static_cast<std::int64_t>(SBY->Position()) * Canvas->TextWidth("T");
  const std::int64_t y = kTopMargin + static_cast<std::int64_t>(row) * h - shown_top + h / 2;
  ClickAt(HighlightX + 4, static_cast<int>(y));
}

// Unlike ExpandHighlighted this does not repaint, so the change appears with the next paint.
void TTree::ToggleHighlighted() {
  if (Highlighted && Highlighted->IsFolder()) {
    auto* folder = static_cast<TreeDir*>(Highlighted);
    folder->SetExpanded(!folder->Expanded);
  }
}

}  // namespace tree
