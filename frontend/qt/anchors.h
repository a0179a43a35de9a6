// Keeps child controls at their distances to the parent's edges when the parent
// is resized, like the anchors of the classic Windows form designer.
#pragma once

#include <QFrame>
#include <QRect>
#include <QWidget>
#include <vector>

#include "frontend/window/anchors.h"

namespace frontend::qt {

using window::kAllEdges;
using window::kBottom;
using window::kDefaultAnchors;
using window::kLeft;
using window::kRight;
using window::kTop;

/// A frame whose children keep their anchors on resize. Place the children at their
/// design positions with the frame at its design size, then Anchor each one.
class AnchoredFrame : public QFrame {
 public:
  explicit AnchoredFrame(QWidget* parent = nullptr) : QFrame(parent) {}
  void Anchor(QWidget* child, QRect design_rect, unsigned edges);
  /// The design size the anchored distances are measured from.
  void SetDesignSize(QSize size) { design_size_ = size; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Entry {
    QWidget* widget;
    QRect rect;
    unsigned edges;
  };
  std::vector<Entry> entries_;
  QSize design_size_;
};

}  // namespace frontend::qt
