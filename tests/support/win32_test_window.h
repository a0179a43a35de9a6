// A hidden top-level window for the tests of the Win32 controls (Windows builds only):
// its children are real controls and get real messages, and what reaches the window
// goes to the test's handler. Wine makes windows only with a display (the test command
// gives it a virtual one); without one the window is null and the tests skip.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "frontend/win32/win_api.h"

namespace testsupport {

class TestWindow {
 public:
  /// Gets every message of the window; returns true when it handled it.
  using Handler = std::function<bool(UINT message, WPARAM wparam, LPARAM lparam)>;

  TestWindow() {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = &TestWindow::Procedure;
    window_class.hInstance = ::GetModuleHandleW(nullptr);
    window_class.lpszClassName = kClassName;
    ::RegisterClassW(&window_class);  // fails harmlessly once the class is there
    handle_ = ::CreateWindowExW(0, kClassName, L"test", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300,
                                nullptr, nullptr, window_class.hInstance, this);
  }
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;
  ~TestWindow() {
    if (handle_ != nullptr) ::DestroyWindow(handle_);
  }

  HWND Handle() const { return handle_; }
  void OnMessage(Handler handler) { handler_ = std::move(handler); }
  /// A child control of the class, visible within the hidden window.
  HWND AddChild(const wchar_t* class_name, DWORD style, int width, int height) {
    return ::CreateWindowExW(0, class_name, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, width, height,
                             handle_, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  }

 private:
  static constexpr const wchar_t* kClassName = L"ObzornikTestWindow";

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
      ::SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<TestWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr && self->handler_ && self->handler_(message, wparam, lparam)) return 0;
    return ::DefWindowProcW(window, message, wparam, lparam);
  }

  HWND handle_ = nullptr;
  Handler handler_;
};

}  // namespace testsupport

/// Skips the test when Wine could not make the window (no display).
#define OBZ_SKIP_WITHOUT_WINDOWS(window)                                                     \
  if ((window).Handle() == nullptr)                                                          \
  GTEST_SKIP() << "Wine makes windows only with a display (the test command runs this test " \
                  "under xvfb-run)"
