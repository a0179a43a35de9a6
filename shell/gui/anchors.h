// Keeps child controls at their distances to the parent's edges when the parent
// is resized, like the anchors of the classic Windows form designer.
#pragma once

#include <QFrame>
#include <QRect>
#include <QWidget>
#include <vector>

namespace shell::gui {

enum AnchorEdge : unsigned { kLeft = 1, kTop = 2, kRight = 4, kBottom = 8 };
inline constexpr unsigned kDefaultAnchors = kLeft | kTop;
inline constexpr unsigned kAllEdges = kLeft | kTop | kRight | kBottom;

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

}  // namespace shell::gui
