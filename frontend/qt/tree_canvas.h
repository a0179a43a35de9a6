// The image control the tree is painted on: it shows the canvas image and hands the
// mouse and key events to the window's handlers. The image has the device's pixel ratio,
// so the tree is drawn as sharp as the other controls; coordinates stay logical pixels.
#pragma once

#include <QWidget>
#include <functional>

#include "frontend/qt/image_canvas.h"

namespace frontend::qt {

class TreeCanvasWidget : public QWidget {
 public:
  explicit TreeCanvasWidget(QWidget* parent);

  frontend::qt::ImageCanvas& Canvas() { return canvas_; }

  std::function<void(Qt::MouseButton, int x, int y)> OnMouseUp;
  std::function<void()> OnDoubleClick;
  std::function<void()> OnMouseEnter;
  std::function<void()> OnMouseLeave;
  std::function<void(int delta)> OnWheel;
  /// A key pressed while the tree has the focus; returns whether it was used.
  std::function<bool(int key)> OnKeyDown;
  /// The control is about to show a new size: the canvas has been resized to it.
  std::function<void()> OnResized;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  /// Gives the canvas the control's size and pixel ratio and tells the window.
  void FitCanvas();

  frontend::qt::ImageCanvas canvas_;
};

}  // namespace frontend::qt
