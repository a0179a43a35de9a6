// The command UI of a window over its widgets: message boxes with the application title as
// caption, the progress gauge over a QProgressBar, a text in the status bar, the message
// loop and the stay-on-top style. The stop request and the warnings of a command are the
// shared window logic's (frontend/window).
#pragma once

#include <QProgressBar>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "platform/ui/messages.h"

namespace frontend::qt {

/// The gauge over a QProgressBar. A new position is kept and given to the bar with the next
/// round of messages (Show), and painted there with the rest of the window: a bar given its
/// value at once repaints and flushes on its own, about a millisecond each time.
class QtGauge final : public platform::ProgressGauge {
 public:
  explicit QtGauge(QProgressBar* bar) : bar_(bar) {}
  void SetMin(int value) override;
  void SetMax(int value) override;
  void SetPosition(int value) override;
  void SetVisible(bool visible) override;
  int Min() const override { return bar_->minimum(); }
  int Max() const override { return bar_->maximum(); }
  int Position() const override { return pending_ ? *pending_ : bar_->value(); }
  bool Visible() const override { return bar_->isVisible(); }
  /// Gives the bar the position kept since it was last shown.
  void Show();

 private:
  QProgressBar* bar_;
  std::optional<int> pending_;  // the position the bar has not been given yet
};

class QtCommandUi final : public platform::CommandUi {
 public:
  /// `show_status` puts a text into the window's status bar.
  QtCommandUi(QWidget* window, QProgressBar* gauge,
              std::function<void(const QString&)> show_status = {})
      : window_(window), gauge_(gauge), show_status_(std::move(show_status)) {}
  void ShowMessage(std::string_view text) override;
  platform::ProgressGauge& Gauge() override { return gauge_; }
  /// Shows the gauge's latest position, then processes the pending messages once.
  void ProcessMessages() override;
  void SetStayOnTop(bool on) override;
  /// Puts the text into the status bar (the window logic gathers a command's warnings).
  void Warn(std::string_view text) override;

 private:
  QWidget* window_;
  QtGauge gauge_;
  std::function<void(const QString&)> show_status_;
};

}  // namespace frontend::qt
