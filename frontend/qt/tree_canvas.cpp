/*
 * Paints a stored image and passes mouse, wheel and key events to optional callbacks; an unset one
 * is skipped. FitCanvas does the resizing of the image, both after a resize and when painting
 * finds another pixel ratio, and then calls OnResized so that the owner can draw the picture anew.
 */
#include "frontend/qt/tree_canvas.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "frontend/qt/qt_text.h"

namespace frontend::qt {

TreeCanvasWidget::TreeCanvasWidget(QWidget* parent)
    : QWidget(parent), canvas_(1, 1, frontend::qt::WindowFont()) {
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  // Qt no longer clears the background, so paintEvent has to cover the whole rectangle itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TreeCanvasWidget::paintEvent(QPaintEvent*) {
  // Moved to a screen of another scale: the picture is made again at its ratio.
  if (canvas_.DevicePixelRatio() != devicePixelRatioF()) FitCanvas();
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  p.drawImage(0, 0, canvas_.Image());
  if (hasFocus()) {
    p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
    // A one-pixel outline reaches one pixel past the rectangle's width and height; without the -1
    // its right and bottom edges would be clipped.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

void TreeCanvasWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (OnMouseUp)
    OnMouseUp(event->button(), static_cast<int>(event->position().x()),
              static_cast<int>(event->position().y()));
}

void TreeCanvasWidget::mouseDoubleClickEvent(QMouseEvent*) {
  if (OnDoubleClick) OnDoubleClick();
}

void TreeCanvasWidget::enterEvent(QEnterEvent*) {
  if (OnMouseEnter) OnMouseEnter();
}

void TreeCanvasWidget::leaveEvent(QEvent*) {
  if (OnMouseLeave) OnMouseLeave();
}

void TreeCanvasWidget::wheelEvent(QWheelEvent* event) {
  if (OnWheel) OnWheel(event->angleDelta().y());
  event->ignore();  // the window sees the wheel too
}

void TreeCanvasWidget::keyPressEvent(QKeyEvent* event) {
  // Keys with a modifier, which includes those of the numeric keypad, skip the handler and take
  // QWidget's default path, as do keys it returns false for.
  if (OnKeyDown && event->modifiers() == Qt::NoModifier && OnKeyDown(event->key())) {
    update();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TreeCanvasWidget::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  // The dotted frame depends on the focus, so both focus events must repaint.
  update();
}

void TreeCanvasWidget::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

void TreeCanvasWidget::FitCanvas() {
  canvas_.Resize(width(), height(), devicePixelRatioF());
  if (OnResized) OnResized();
}

void TreeCanvasWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FitCanvas();
}

}  // namespace frontend::qt
