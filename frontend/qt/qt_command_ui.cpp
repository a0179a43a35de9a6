#include "frontend/qt/qt_command_ui.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include "frontend/qt/qt_text.h"
#include "frontend/qt/x11_window_state.h"

namespace frontend::qt {

void QtGauge::SetMin(int value) {
  Show();
  bar_->setMinimum(value);
}

void QtGauge::SetMax(int value) {
  Show();
  bar_->setMaximum(value);
}

void QtGauge::SetPosition(int value) {
  if (value < bar_->minimum()) value = bar_->minimum();
  if (value > bar_->maximum()) value = bar_->maximum();
  pending_ = value;
}

void QtGauge::SetVisible(bool visible) {
  Show();
  bar_->setVisible(visible);
}

void QtGauge::Show() {
  if (!pending_) return;
  // setValue would repaint at once; the update goes with the round of messages instead.
  bar_->setUpdatesEnabled(false);
  bar_->setValue(*pending_);
  bar_->setUpdatesEnabled(true);
  pending_.reset();
}

void QtCommandUi::ShowMessage(std::string_view text) {
  QMessageBox::information(window_, QApplication::applicationName(), ToQString(text));
}

void QtCommandUi::Warn(std::string_view text) {
  if (show_status_) show_status_(ToQString(text));
}

void QtCommandUi::ProcessMessages() {
  gauge_.Show();
  QApplication::processEvents();
}

void QtCommandUi::SetStayOnTop(bool on) {
  // On X11 the window manager keeps the window above, and the window stays as it is.
  if (SetX11StaysAbove(window_, on)) return;
  bool visible = window_->isVisible();
  // Changing the flags hides a shown window and clears its focus, which the window would
  // then give to the first control of its tab order: the focus goes back where it was.
  const QPointer<QWidget> focus = window_->focusWidget();
  const bool active = window_->isActiveWindow();
  window_->setWindowFlag(Qt::WindowStaysOnTopHint, on);
  if (visible) window_->show();
  if (active) window_->activateWindow();
  if (focus) focus->setFocus();
}

}  // namespace frontend::qt
