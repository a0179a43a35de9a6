#include "frontend/window/anchors.h"

namespace frontend::window {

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

}  // namespace frontend::window
