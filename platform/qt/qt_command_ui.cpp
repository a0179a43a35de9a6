/*
 * Passes gauge positions, messages and window changes on to Qt; dialog and status texts go through
 * ToQString first.
 */
#include "platform/qt/qt_command_ui.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/qt/qt_text.h"

namespace platform::qt {

void QtGauge::SetPosition(int value) {
  // In a range of 0 to 100, -5 becomes 0 and 130 becomes 100.
  if (value < bar_->minimum()) value = bar_->minimum();
  if (value > bar_->maximum()) value = bar_->maximum();
  bar_->setValue(value);
}

void QtCommandUi::ShowMessage(std::string_view text) {
  QMessageBox::information(window_, QApplication::applicationName(), ToQString(text));
}

void QtCommandUi::Warn(std::string_view text) {
  // With no callback set, the text is dropped.
  if (show_status_) show_status_(ToQString(text));
}

// Handlers of pending events run inside this call, so the caller's state may differ afterwards.
void QtCommandUi::ProcessMessages() { QApplication::processEvents(); }

void QtCommandUi::SetStayOnTop(bool on) {
  // Read before the flag changes, so that a window hidden until now stays hidden.
  bool visible = window_->isVisible();
  window_->setWindowFlag(Qt::WindowStaysOnTopHint, on);
  if (visible) window_->show();  // changing the flags hides a shown window
}

}  // namespace platform::qt
