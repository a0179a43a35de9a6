#include "frontend/win32/win32_command_ui.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "frontend/win32/win32_text.h"
#include "platform/text.h"
#include "support/win32_test_window.h"

namespace {

using namespace platform::literals;

using frontend::win32::Win32CommandUi;
using frontend::win32::Win32Gauge;

struct UiRig {
  testsupport::TestWindow window;
  HWND progress = nullptr;
  std::vector<std::string> statuses;

  UiRig() {
    frontend::win32::RegisterCommonControls();
    if (window.Handle() != nullptr) progress = window.AddChild(PROGRESS_CLASSW, 0, 200, 20);
  }
  Win32CommandUi Ui() {
    return Win32CommandUi(window.Handle(), progress,
                          [this](std::string_view text) { statuses.emplace_back(text); });
  }
};

TEST(Win32Gauge, KeepsItsRangeAndPositionInTheControl) {
  UiRig rig;
  OBZ_SKIP_WITHOUT_WINDOWS(rig.window);
  ASSERT_NE(rig.progress, nullptr);
  Win32Gauge gauge(rig.progress);
  gauge.SetMin(0);
  gauge.SetMax(250);
  gauge.SetPosition(120);
  EXPECT_EQ(gauge.Max(), 250);
  EXPECT_EQ(::SendMessageW(rig.progress, PBM_GETPOS, 0, 0), 120);
  gauge.SetPosition(400);
  EXPECT_EQ(gauge.Position(), 250);
  gauge.SetPosition(-4);
  EXPECT_EQ(gauge.Position(), 0);
  gauge.SetPosition(200);
  gauge.SetMax(100);  // the position comes into the new range
  EXPECT_EQ(gauge.Position(), 100);
  gauge.SetMin(150);  // the maximum follows a minimum above it
  EXPECT_EQ(gauge.Min(), 150);
  EXPECT_EQ(gauge.Max(), 150);
  EXPECT_EQ(gauge.Position(), 150);
  gauge.SetMax(40);  // and the minimum a maximum below it
  EXPECT_EQ(gauge.Min(), 40);
  EXPECT_EQ(gauge.Max(), 40);
  gauge.SetVisible(false);
  EXPECT_FALSE(gauge.Visible());
  gauge.SetVisible(true);
  EXPECT_TRUE(gauge.Visible());  // shown, though its window is hidden
}

TEST(Win32CommandUi, WarningGoesToTheStatusBar) {
  UiRig rig;
  OBZ_SKIP_WITHOUT_WINDOWS(rig.window);
  Win32CommandUi ui = rig.Ui();
  ui.Warn("таблица повреждена"_w);
  EXPECT_EQ(rig.statuses, std::vector<std::string>{"таблица повреждена"_w});
  Win32CommandUi(rig.window.Handle(), rig.progress).Warn("no status bar: nothing happens");
}

TEST(Win32CommandUi, StayOnTopSetsAndClearsTheTopmostStyle) {
  UiRig rig;
  OBZ_SKIP_WITHOUT_WINDOWS(rig.window);
  Win32CommandUi ui = rig.Ui();
  const auto topmost = [&] {
    return (::GetWindowLongPtrW(rig.window.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  };
  ui.SetStayOnTop(true);
  EXPECT_TRUE(topmost());
  ui.SetStayOnTop(false);
  EXPECT_FALSE(topmost());
}

// ProcessMessages dispatches what is waiting and returns; a quit request stays for the
// main loop.
TEST(Win32CommandUi, ProcessMessagesDispatchesWhatWaitsAndKeepsTheQuit) {
  UiRig rig;
  OBZ_SKIP_WITHOUT_WINDOWS(rig.window);
  int seen = 0;
  rig.window.OnMessage([&](UINT message, WPARAM, LPARAM) {
    if (message != WM_APP) return false;
    ++seen;
    return true;
  });
  Win32CommandUi ui = rig.Ui();
  ::PostMessageW(rig.window.Handle(), WM_APP, 0, 0);
  ::PostMessageW(rig.window.Handle(), WM_APP, 0, 0);
  ui.ProcessMessages();
  EXPECT_EQ(seen, 2);
  // Keys go to the window as in a dialog box: Esc in a control is the command IDCANCEL.
  int cancels = 0;
  rig.window.OnMessage([&](UINT message, WPARAM wparam, LPARAM) {
    if (message != WM_COMMAND || LOWORD(wparam) != IDCANCEL) return false;
    ++cancels;
    return true;
  });
  HWND edit = rig.window.AddChild(L"EDIT", WS_TABSTOP, 100, 20);
  ::PostMessageW(edit, WM_KEYDOWN, VK_ESCAPE, 0);
  ui.ProcessMessages();
  EXPECT_EQ(cancels, 1);
  ::PostQuitMessage(3);
  ui.ProcessMessages();
  MSG message{};
  ASSERT_TRUE(::PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(message.wParam, 3u);
}

// The message box has the application title as caption and the text in Cyrillic; a
// helper thread reads it and presses OK.
TEST(Win32CommandUi, MessageBoxHasTheApplicationTitleAndTheText) {
  UiRig rig;
  OBZ_SKIP_WITHOUT_WINDOWS(rig.window);
  Win32CommandUi ui = rig.Ui();
  std::atomic<bool> found{false};
  std::wstring text;
  std::thread closer([&] {
    // Up to a minute for a machine under load (the box shows within a second here).
    for (int attempt = 0; attempt < 1200 && !found; ++attempt) {
      HWND box = ::FindWindowW(L"#32770", frontend::win32::kApplicationTitle);
      if (box != nullptr) {
        wchar_t buffer[256] = {};
        ::GetDlgItemTextW(box, 0xFFFF, buffer, 256);  // the static text of a message box
        text = buffer;
        found = true;
        ::PostMessageW(box, WM_COMMAND, IDOK, 0);
      }
      ::Sleep(50);
    }
  });
  ui.ShowMessage("Невыбранно не одного предприятия"_w);
  closer.join();
  EXPECT_TRUE(found);
  EXPECT_EQ(text, L"Невыбранно не одного предприятия");
}

TEST(Win32Text, ControlTextsAreCodePage1251) {
  UiRig rig;
  OBZ_SKIP_WITHOUT_WINDOWS(rig.window);
  HWND edit = rig.window.AddChild(L"EDIT", 0, 100, 20);
  frontend::win32::SetControlText(edit, "Отрасль №1"_w);
  wchar_t buffer[64] = {};
  ::GetWindowTextW(edit, buffer, 64);
  EXPECT_EQ(std::wstring(buffer), L"Отрасль №1");
  EXPECT_EQ(frontend::win32::ControlText(edit), "Отрасль №1"_w);
  frontend::win32::SetControlText(edit, "");
  EXPECT_EQ(frontend::win32::ControlText(edit), "");
  EXPECT_EQ(frontend::win32::FromWide(L"a€\u4e00"), "a\x88?");
}

}  // namespace
