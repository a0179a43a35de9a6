/*
 * Shows an off-screen canvas image in a widget and passes mouse, wheel and resize events to
 * optional callbacks, skipping those left unset. A resize fits the canvas to the widget before its
 * callback runs, so that callback can draw at the new size.
 */
#include "shell/gui/tree_canvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "platform/qt/qt_text.h"

namespace shell::gui {

TreeCanvasWidget::TreeCanvasWidget(QWidget* parent)
    : QWidget(parent), canvas_(1, 1, platform::qt::WindowFont()) {
  // Without tracking, Qt delivers move events only while a button is held.
  setMouseTracking(true);
}

void TreeCanvasWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  // Drawn unscaled from the origin, so white remains wherever the image does not reach.
  p.drawImage(0, 0, canvas_.Image());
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

void TreeCanvasWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  canvas_.Resize(width(), height());
  if (OnResized) OnResized();
}

}  // namespace shell::gui
