/*
 * Works out the places of anchored controls and labels from their design places, each axis by
 * itself and without any state.
 */
#include "frontend/window/anchors.h"

namespace frontend::window {

// With dw = 50, a control at left 10 and 100 wide becomes 150 wide when held at both sides, and
// moves to left 60 when held at the right alone. Held at neither side, it stays.
Rect AnchoredRect(Rect design, unsigned edges, int dw, int dh) {
  Rect r = design;
  if ((edges & kLeft) && (edges & kRight))
    r.width += dw;
  else if (edges & kRight)
    r.left += dw;
  if ((edges & kTop) && (edges & kBottom))
    r.height += dh;
  else if (edges & kBottom)
    r.top += dh;
  return r;
}

Rect LabelRect(Rect design, unsigned edges, int text_width) {
  Rect r = design;
  const int grow = text_width > r.width ? text_width - r.width : 0;
  r.width += grow;
  // Keeps the right edge in place: left 200 and width 100 with a text of 120 give left 180 and
  // width 120, both ending at 300.
  if ((edges & kRight) && !(edges & kLeft)) r.left -= grow;
  return r;
}

}  // namespace frontend::window
