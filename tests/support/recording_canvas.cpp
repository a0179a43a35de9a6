/*
 * Handles each drawing call twice: it appends an operation with a snapshot of the current pen,
 * brush and font, then paints the same shape into a pixel array. Outlined shapes share one painter
 * that asks a predicate whether a pixel belongs to the shape, so a new shape needs little more
 * than its own predicate. Queries about texts search the operation list, while queries about
 * colours read the pixels.
 */
#include "recording_canvas.h"

#include <algorithm>
#include <cstdlib>

namespace testsupport {

using platform::Color;

// Negative sizes become 0, giving an empty raster. The raster's size uses width_ and height_, so
// those members must stay declared before it.
RecordingCanvas::RecordingCanvas(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      raster_(static_cast<std::size_t>(width_) * height_, kUnpainted) {}

void RecordingCanvas::SetTextMetrics(int char_width, int char_height) {
  char_width_ = char_width;
  char_height_ = char_height;
}

// Copies the state now, so later pen, brush or font changes do not alter operations already
// recorded. Coordinates and text are left for the caller to fill in.
CanvasOp RecordingCanvas::NewOp(CanvasOp::Kind kind) const {
  CanvasOp op;
  op.kind = kind;
  op.pen_color = PenColor();
  op.pen_width = PenWidth();
  op.brush_color = BrushColor();
  op.brush_style = BrushStyle();
  op.font_color = FontColor();
  return op;
}

// Points outside the raster are dropped, so shapes may overhang it; their operations keep the full
// coordinates.
void RecordingCanvas::Plot(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  raster_[static_cast<std::size_t>(y) * width_ + x] = c;
}

Color RecordingCanvas::PixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return kUnpainted;
  return raster_[static_cast<std::size_t>(y) * width_ + x];
}

// A pixel is outline if a step of 1 to w pixels left, right, up or down leaves the shape. A 4 x 4
// rectangle with pen width 1 thus has a 12-pixel outline and a 2 x 2 inside. The predicate is also
// asked about points outside the box and must return false there. With pen width 0 nothing counts
// as outline and the brush covers the whole shape.
template <class Inside>
void RecordingCanvas::PaintShape(int left, int top, int right, int bottom, Inside inside) {
  const int w = PenWidth();
  const bool fill = BrushStyle() == platform::BrushStyle::kSolid;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      if (!inside(x, y)) continue;
      bool edge = false;
      for (int k = 1; k <= w && !edge; ++k)
        edge = !inside(x - k, y) || !inside(x + k, y) || !inside(x, y - k) || !inside(x, y + k);
      if (edge)
        Plot(x, y, PenColor());
      else if (fill)
        Plot(x, y, BrushColor());
    }
  }
}

namespace {

// Is the centre of pixel (x, y) inside the ellipse inscribed in [l, r) x [t, b)?
bool InEllipse(double l, double t, double r, double b, int x, int y) {
  const double rx = (r - l) / 2, ry = (b - t) / 2;
  // An empty or inverted box contains nothing, and the divisions below need radii above 0.
  if (rx <= 0 || ry <= 0) return false;
  // Offsets from the centre, in radii. In a 4 x 4 box pixel (0, 0) gives -0.75 twice, a sum of
  // 1.125, so it is outside; (0, 1) gives 0.625 and is inside.
  const double dx = (x + 0.5 - (l + rx)) / rx, dy = (y + 0.5 - (t + ry)) / ry;
  return dx * dx + dy * dy <= 1.0;
}

}  // namespace

void RecordingCanvas::FillRect(int left, int top, int right, int bottom) {
  CanvasOp op = NewOp(CanvasOp::Kind::kFillRect);
  op.x1 = left, op.y1 = top, op.x2 = right, op.y2 = bottom;
  ops_.push_back(op);
  // Without a solid brush no pixel changes, though the operation has already been recorded.
  if (BrushStyle() != platform::BrushStyle::kSolid) return;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) Plot(x, y, BrushColor());
}

void RecordingCanvas::Rectangle(int left, int top, int right, int bottom) {
  CanvasOp op = NewOp(CanvasOp::Kind::kRectangle);
  op.x1 = left, op.y1 = top, op.x2 = right, op.y2 = bottom;
  ops_.push_back(op);
  PaintShape(left, top, right, bottom,
             [&](int x, int y) { return x >= left && x < right && y >= top && y < bottom; });
}

void RecordingCanvas::RoundRect(int left, int top, int right, int bottom, int corner_w,
                                int corner_h) {
  CanvasOp op = NewOp(CanvasOp::Kind::kRoundRect);
  op.x1 = left, op.y1 = top, op.x2 = right, op.y2 = bottom;
  op.corner_w = corner_w, op.corner_h = corner_h;
  ops_.push_back(op);
  // Corners larger than the box shrink to it: a corner width of 20 on a box 10 wide becomes 10,
  // two halves of 5 that meet in the middle. The operation keeps the width asked for.
  const int cw = std::min(corner_w, right - left), ch = std::min(corner_h, bottom - top);
  PaintShape(left, top, right, bottom, [&](int x, int y) {
    if (x < left || x >= right || y < top || y >= bottom) return false;
    // In a corner square, the pixel must lie inside that corner's ellipse.
    const bool in_left = x < left + cw / 2, in_right = x >= right - cw / 2;
    const bool in_top = y < top + ch / 2, in_bottom = y >= bottom - ch / 2;
    if (!(in_left || in_right) || !(in_top || in_bottom)) return true;
    // The ellipse's box is twice as wide as the corner square. With right = 100 and cw = 20 it
    // spans 80 to 100, while the square starts at 90.
    const int ex = in_left ? left : right - cw, ey = in_top ? top : bottom - ch;
    return InEllipse(ex, ey, ex + cw, ey + ch, x, y);
  });
}

void RecordingCanvas::Ellipse(int left, int top, int right, int bottom) {
  CanvasOp op = NewOp(CanvasOp::Kind::kEllipse);
  op.x1 = left, op.y1 = top, op.x2 = right, op.y2 = bottom;
  ops_.push_back(op);
  PaintShape(left, top, right, bottom,
             [&](int x, int y) { return InEllipse(left, top, right, bottom, x, y); });
}

void RecordingCanvas::Line(int x1, int y1, int x2, int y2) {
  CanvasOp op = NewOp(CanvasOp::Kind::kLine);
  op.x1 = x1, op.y1 = y1, op.x2 = x2, op.y2 = y2;
  ops_.push_back(op);
  // Bresenham, the end point excluded; a wider pen stamps a square centred on each point.
  const int w = PenWidth();
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  // err tells which axis is due for a step, and both may move in one turn. From (0, 0) to (4, 2)
  // it starts at 4 - 2 = 2 and the points are (0, 0), (1, 1), (2, 1) and (3, 2). Equal ends draw
  // nothing.
  int err = dx + dy;
  int x = x1, y = y1;
  while (x != x2 || y != y2) {
    // Width 3 covers y - 1 to y + 1; an even width leans up and left, so 2 covers y - 1 and y.
    for (int py = y - w / 2; py < y - w / 2 + w; ++py)
      for (int px = x - w / 2; px < x - w / 2 + w; ++px) Plot(px, py, PenColor());
    const int e2 = 2 * err;
    if (e2 >= dy) err += dy, x += sx;
    if (e2 <= dx) err += dx, y += sy;
  }
}

void RecordingCanvas::SetPixel(int x, int y, Color c) {
  CanvasOp op = NewOp(CanvasOp::Kind::kPixel);
  op.x1 = x, op.y1 = y, op.x2 = x + 1, op.y2 = y + 1;
  op.pixel_color = c;
  ops_.push_back(op);
  Plot(x, y, c);
}

void RecordingCanvas::TextOut(int x, int y, std::string_view text) {
  CanvasOp op = NewOp(CanvasOp::Kind::kText);
  // With the default metrics "ab" at (10, 20) gets the box [10, 26) x [20, 36), which TextAt
  // searches later.
  op.x1 = x, op.y1 = y, op.x2 = x + TextWidth(text), op.y2 = y + TextHeight(text);
  op.text = std::string(text);
  ops_.push_back(op);
  if (BrushStyle() != platform::BrushStyle::kSolid) return;
  for (int py = op.y1; py < op.y2; ++py)
    for (int px = op.x1; px < op.x2; ++px) Plot(px, py, BrushColor());
}

int RecordingCanvas::TextWidth(std::string_view text) const {
  // Counts bytes, so a character takes one cell only in a single-byte encoding.
  return static_cast<int>(text.size()) * char_width_;
}

int RecordingCanvas::TextHeight(std::string_view text) const {
  return text.empty() ? 0 : char_height_;
}

std::vector<CanvasOp> RecordingCanvas::OpsOf(CanvasOp::Kind kind) const {
  std::vector<CanvasOp> out;
  for (const CanvasOp& op : ops_)
    if (op.kind == kind) out.push_back(op);
  return out;
}

// The raster size and the text metrics stay as they were.
void RecordingCanvas::Clear() {
  ops_.clear();
  std::fill(raster_.begin(), raster_.end(), kUnpainted);
}

const CanvasOp* RecordingCanvas::TextAt(int x, int y) const {
  // Searches from the newest operation back, so the text drawn last wins where boxes overlap. The
  // pointer refers into ops_ and is good only until the next drawing call or Clear().
  for (auto it = ops_.rbegin(); it != ops_.rend(); ++it)
    if (it->kind == CanvasOp::Kind::kText && x >= it->x1 && x < it->x2 && y >= it->y1 && y < it->y2)
      return &*it;
  return nullptr;
}

const CanvasOp* RecordingCanvas::FindText(std::string_view text) const {
  for (auto it = ops_.rbegin(); it != ops_.rend(); ++it)
    if (it->kind == CanvasOp::Kind::kText && it->text == text) return &*it;
  return nullptr;
}

std::vector<std::string> RecordingCanvas::Texts() const {
  std::vector<std::string> out;
  for (const CanvasOp& op : ops_)
    if (op.kind == CanvasOp::Kind::kText) out.push_back(op.text);
  return out;
}

}  // namespace testsupport
