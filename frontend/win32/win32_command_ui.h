// The command UI of a window over its controls: message boxes with the application title
// as caption, the progress gauge over a progress bar control (PROGRESS_CLASS), a text in
// the status bar, the message loop and the stay-on-top style. The stop request and the
// warnings of a command are the shared window logic's (frontend/window).
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "frontend/win32/win_api.h"
#include "platform/ui/messages.h"

namespace frontend::win32 {

/// Registers the common control classes the windows use (progress bar, status bar).
void RegisterCommonControls();

/// Hands one message of the thread's queue on, as the main loop and ProcessMessages do:
/// the window's dialog keys first (Tab and the arrows between its controls, Esc as the
/// command IDCANCEL), everything else translated and dispatched. No window: only the latter.
void DispatchWindowMessage(HWND window, MSG& message);

/// The gauge over a progress bar control; the range and position are the control's, the
/// visibility its WS_VISIBLE style (so it reads back what was set, also in a hidden window).
class Win32Gauge final : public platform::ProgressGauge {
 public:
  explicit Win32Gauge(HWND control) : control_(control) {}
  /// A maximum below the new minimum moves up to it, and the position into the range.
  void SetMin(int value) override;
  /// A minimum above the new maximum moves down to it, and the position into the range.
  void SetMax(int value) override;
  void SetPosition(int value) override;
  void SetVisible(bool visible) override;
  int Min() const override;
  int Max() const override;
  int Position() const override;
  bool Visible() const override;
  HWND Control() const { return control_; }

 private:
  void SetRange(int min, int max);
  /// The control's width filled at `position` of the range min..max, in pixels.
  int FilledWidth(int position, int min, int max) const;

  HWND control_;
  // A position not yet given to the control: it would fill the same pixels as the one drawn.
  std::optional<int> pending_;
};

class Win32CommandUi final : public platform::CommandUi {
 public:
  /// `show_status` puts a text (code page 1251) into the window's status bar.
  Win32CommandUi(HWND window, HWND progress, std::function<void(std::string_view)> show_status = {})
      : window_(window), gauge_(progress), show_status_(std::move(show_status)) {}
  Win32CommandUi(const Win32CommandUi&) = delete;
  Win32CommandUi& operator=(const Win32CommandUi&) = delete;

  void ShowMessage(std::string_view text) override;
  platform::ProgressGauge& Gauge() override { return gauge_; }
  /// Dispatches the messages waiting in the thread's queue (DispatchWindowMessage), then
  /// returns; a WM_QUIT is put back for the main loop.
  void ProcessMessages() override;
  void SetStayOnTop(bool on) override;
  /// Puts the text into the status bar (the window logic gathers a command's warnings).
  void Warn(std::string_view text) override;

 private:
  HWND window_;
  Win32Gauge gauge_;
  std::function<void(std::string_view)> show_status_;
};

}  // namespace frontend::win32
