// The command UI of a window over its widgets: message boxes with the application title as
// caption, the progress gauge over a QProgressBar, a text in the status bar, the message
// loop and the stay-on-top style. The stop request and the warnings of a command are the
// shared window logic's (frontend/window).
#pragma once

#include <QProgressBar>
#include <QString>
#include <QWidget>
#include <functional>

#include "platform/ui/messages.h"

namespace frontend::qt {

class QtGauge final : public platform::ProgressGauge {
 public:
  explicit QtGauge(QProgressBar* bar) : bar_(bar) {}
  void SetMin(int value) override { bar_->setMinimum(value); }
  void SetMax(int value) override { bar_->setMaximum(value); }
  void SetPosition(int value) override;
  void SetVisible(bool visible) override { bar_->setVisible(visible); }
  int Min() const override { return bar_->minimum(); }
  int Max() const override { return bar_->maximum(); }
  int Position() const override { return bar_->value(); }
  bool Visible() const override { return bar_->isVisible(); }

 private:
  QProgressBar* bar_;
};

class QtCommandUi final : public platform::CommandUi {
 public:
  /// `show_status` puts a text into the window's status bar.
  QtCommandUi(QWidget* window, QProgressBar* gauge,
              std::function<void(const QString&)> show_status = {})
      : window_(window), gauge_(gauge), show_status_(std::move(show_status)) {}
  void ShowMessage(std::string_view text) override;
  platform::ProgressGauge& Gauge() override { return gauge_; }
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
