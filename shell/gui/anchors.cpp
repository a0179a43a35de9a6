/*
 * Places child widgets at design rectangles and recomputes them from those rectangles on resize,
 * so errors do not add up over many resizes.
 */
#include "shell/gui/anchors.h"

namespace shell::gui {

void AnchoredFrame::Anchor(QWidget* child, QRect design_rect, unsigned edges) {
  child->setGeometry(design_rect);
  entries_.push_back({child, design_rect, edges});
}

void AnchoredFrame::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  if (!design_size_.isValid()) return;
  int dw = width() - design_size_.width();
  int dh = height() - design_size_.height();
  for (const Entry& e : entries_) {
    QRect r = e.rect;
    // Both side edges stretch the child by dw; the right edge alone moves it; otherwise it stays
    // put.
    if ((e.edges & kLeft) && (e.edges & kRight))
      r.setWidth(r.width() + dw);
    else if (e.edges & kRight)
      r.moveLeft(r.left() + dw);
    if ((e.edges & kTop) && (e.edges & kBottom))
      r.setHeight(r.height() + dh);
    else if (e.edges & kBottom)
      r.moveTop(r.top() + dh);
    e.widget->setGeometry(r);
  }
}

}  // namespace shell::gui
