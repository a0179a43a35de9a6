// The anchors of the classic Windows form designer as plain arithmetic: a control keeps its
// distances to the anchored edges of its parent when the parent is resized. Both windows
// place their controls through this.
#pragma once

namespace frontend::window {

enum AnchorEdge : unsigned { kLeft = 1, kTop = 2, kRight = 4, kBottom = 8 };
inline constexpr unsigned kDefaultAnchors = kLeft | kTop;
inline constexpr unsigned kAllEdges = kLeft | kTop | kRight | kBottom;

/// A control's place in its parent's client area, in pixels.
struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

/// Where a control designed at `design` goes when its parent is `dw` x `dh` pixels larger
/// (negative: smaller) than its design size: anchored to both edges of an axis it grows,
/// to the far edge alone it moves, to the near edge alone it stays.
Rect AnchoredRect(Rect design, unsigned edges, int dw, int dh);

/// The design place of a label whose text is `text_width` design pixels wide in the
/// window's font: as wide as its text when that is wider than the designer made it (the
/// font a system substitutes may be wider than the designer's), growing leftwards when it
/// is held at the right edge alone.
Rect LabelRect(Rect design, unsigned edges, int text_width);

}  // namespace frontend::window
