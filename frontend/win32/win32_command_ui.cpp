/*
 * Gives a running command its message box, progress bar and status text, and keeps the windows
 * responsive while it works. The gauge reads its range from the control, but holds back a position
 * that would not change the drawn width, and Position() answers with that held value first.
 * ProcessMessages empties the thread's queue through DispatchWindowMessage, so window handlers can
 * run in the middle of a command that calls it.
 */
#include "frontend/win32/win32_command_ui.h"

#include <commctrl.h>

#include <algorithm>

#include "frontend/win32/win32_text.h"

namespace frontend::win32 {

void RegisterCommonControls() {
  INITCOMMONCONTROLSEX classes{};
  classes.dwSize = sizeof(classes);
  classes.dwICC = ICC_PROGRESS_CLASS | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS;
  ::InitCommonControlsEx(&classes);
}

void DispatchWindowMessage(HWND window, MSG& message) {
  // A message IsDialogMessageW accepts has been processed already; dispatching it as well would
  // deliver it twice.
  if (window != nullptr && ::IsDialogMessageW(window, &message)) return;
  ::TranslateMessage(&message);
  ::DispatchMessageW(&message);
}

// Needs min <= max, which std::clamp demands and both callers see to. The position is read first,
// so that a held one is carried into the new range.
void Win32Gauge::SetRange(int min, int max) {
  const int position = std::clamp(Position(), min, max);
  ::SendMessageW(control_, PBM_SETRANGE32, static_cast<WPARAM>(min), static_cast<LPARAM>(max));
  ::SendMessageW(control_, PBM_SETPOS, static_cast<WPARAM>(position), 0);
  pending_.reset();
}

// With the range 0..100, SetMin(150) gives 150..150 and moves the position to 150.
void Win32Gauge::SetMin(int value) { SetRange(value, std::max(value, Max())); }

void Win32Gauge::SetMax(int value) { SetRange(std::min(value, Min()), value); }

// The progress bar repaints at once whenever its position changes (under Wine about 1.5 ms,
// more than a profile takes): a position that fills the same pixels as the one drawn is only
// kept, and goes to the control with the next one that fills more or fewer.
void Win32Gauge::SetPosition(int value) {
  const int min = Min();
  const int max = Max();
  const int position = std::clamp(value, min, max);
  const int drawn = static_cast<int>(::SendMessageW(control_, PBM_GETPOS, 0, 0));
  // The two ends go to the control at once. In a bar 200 pixels wide with the range 0..1000 and
  // 500 drawn, 501 to 504 also fill 100 pixels and are held; 505 fills 101 and is sent.
  if (position != min && position != max &&
      FilledWidth(position, min, max) == FilledWidth(drawn, min, max)) {
    pending_ = position;
    return;
  }
  ::SendMessageW(control_, PBM_SETPOS, static_cast<WPARAM>(position), 0);
  pending_.reset();
}

int Win32Gauge::FilledWidth(int position, int min, int max) const {
  // An empty range fills nothing, and would divide by zero below.
  if (max <= min) return 0;
  RECT client{};
  ::GetClientRect(control_, &client);
  // The product is taken in 64 bits, since a long range times the width can exceed an int.
  return static_cast<int>(static_cast<long long>(position - min) * client.right / (max - min));
}

void Win32Gauge::SetVisible(bool visible) { ::ShowWindow(control_, visible ? SW_SHOW : SW_HIDE); }

int Win32Gauge::Min() const {
  // TRUE asks for the low limit; FALSE, as in Max(), for the high one.
  return static_cast<int>(::SendMessageW(control_, PBM_GETRANGE, TRUE, 0));
}

int Win32Gauge::Max() const {
  return static_cast<int>(::SendMessageW(control_, PBM_GETRANGE, FALSE, 0));
}

int Win32Gauge::Position() const {
  if (pending_) return *pending_;
  return static_cast<int>(::SendMessageW(control_, PBM_GETPOS, 0, 0));
}

bool Win32Gauge::Visible() const {
  return (::GetWindowLongPtrW(control_, GWL_STYLE) & WS_VISIBLE) != 0;
}

void Win32CommandUi::ShowMessage(std::string_view text) { ShowMessageBox(window_, text); }

void Win32CommandUi::ProcessMessages() {
  MSG message{};
  // The null window takes in the messages of all the thread's windows, and PeekMessageW does not
  // wait when none is left.
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    // PM_REMOVE has taken the WM_QUIT off the queue, so it is posted again with its exit code.
    // Going on with the loop would only take it off once more.
    if (message.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    DispatchWindowMessage(window_, message);
  }
}

void Win32CommandUi::SetStayOnTop(bool on) {
  ::SetWindowPos(window_, on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Win32CommandUi::Warn(std::string_view text) {
  // Without a status callback the text is dropped.
  if (show_status_) show_status_(text);
}

}  // namespace frontend::win32
