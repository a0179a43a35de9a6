/*
 * Each resize places the children from their recorded design rectangles, not from their current
 * geometry, so repeated resizes do not add up.
 */
#include "frontend/qt/anchors.h"

namespace frontend::qt {

void AnchoredFrame::Anchor(QWidget* child, QRect design_rect, unsigned edges) {
  child->setGeometry(design_rect);
  entries_.push_back({child, design_rect, edges});
}

void AnchoredFrame::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  // Before SetDesignSize the size is invalid, and the children stay where Anchor put them.
  if (!design_size_.isValid()) return;
  int dw = width() - design_size_.width();
  int dh = height() - design_size_.height();
  for (const Entry& e : entries_) {
    const window::Rect r = window::AnchoredRect(
        {e.rect.left(), e.rect.top(), e.rect.width(), e.rect.height()}, e.edges, dw, dh);
    e.widget->setGeometry(r.left, r.top, r.width, r.height);
  }
}

}  // namespace frontend::qt
