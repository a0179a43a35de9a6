/*
 * Checks a scroll bar wrapper against a real Win32 control: its range, page and position, its
 * reaction to scroll messages, and its change handler. A test sets values through the wrapper or
 * sends WM_VSCROLL to the parent window, which passes the message to HandleScroll. The result is
 * then read from both the wrapper and the control, which must agree. Tests build their own rig and
 * skip before touching the bar when no window could be made.
 */
#include "frontend/win32/win32_scroll_bar.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

#include "support/win32_test_window.h"

namespace {

using frontend::win32::Win32ScrollBar;

// A vertical scroll bar control in a hidden window whose WM_VSCROLL goes to HandleScroll,
// as in the main window.
struct ScrollRig {
  testsupport::TestWindow window;
  // Declared after the window, so it is destroyed first, while the window still exists.
  std::unique_ptr<Win32ScrollBar> bar;
  int notifications = 0;
  bool last_handled_changed = false;

  ScrollRig() {
    // Without a window the bar stays null, so a test must run its skip check before using it.
    if (window.Handle() == nullptr) return;
    bar = std::make_unique<Win32ScrollBar>(window.AddChild(L"SCROLLBAR", SBS_VERT, 16, 200));
    bar->SetOnChange([this] { ++notifications; });
    window.OnMessage([this](UINT message, WPARAM wparam, LPARAM lparam) {
      // A scroll bar control names itself in lparam; messages from elsewhere are left unhandled.
      if (message != WM_VSCROLL || reinterpret_cast<HWND>(lparam) != bar->Control()) return false;
      last_handled_changed = bar->HandleScroll(wparam);
      return true;
    });
  }
  // Packs the code into the low word and the thumb position into the high word, as the control
  // does for its parent.
  void Send(WORD code, WORD position = 0) {
    ::SendMessageW(window.Handle(), WM_VSCROLL, MAKEWPARAM(code, position),
                   reinterpret_cast<LPARAM>(bar->Control()));
  }
  // Reads the state the control itself holds, to compare with what the wrapper reports.
  SCROLLINFO ControlInfo() const {
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    ::GetScrollInfo(bar->Control(), SB_CTL, &info);
    return info;
  }
};

TEST(Win32ScrollBar, ControlMirrorsTheRangePageAndPosition) {
  ScrollRig rig;
  OBZ_SKIP_WITHOUT_WINDOWS(rig.window);
  EXPECT_EQ(rig.bar->Max(), 0);
  EXPECT_EQ(rig.bar->Position(), 0);
  rig.bar->SetMax(100);
  rig.bar->SetPageSize(10);
  rig.bar->SetPosition(95);  // kept at Max - PageSize + 1
  EXPECT_EQ(rig.bar->Position(), 91);
  SCROLLINFO info = rig.ControlInfo();
  EXPECT_EQ(info.nMin, 0);
  EXPECT_EQ(info.nMax, 100);
  EXPECT_EQ(info.nPage, 10u);
  EXPECT_EQ(info.nPos, 91);
  // Setting the range and page left the position at 0, so only the move to 91 notified.
  EXPECT_EQ(rig.notifications, 1);
  rig.bar->SetPosition(91);  // no change, no notification
  EXPECT_EQ(rig.notifications, 1);
  rig.bar->SetMax(50);  // re-clamped: 41, notified
  EXPECT_EQ(rig.bar->Position(), 41);
  EXPECT_EQ(rig.ControlInfo().nPos, 41);
  EXPECT_EQ(rig.notifications, 2);
  rig.bar->SetPageSize(0);
  // A negative maximum counts as 0, which pulls the position from 41 back to 0.
  rig.bar->SetMax(-3);
  EXPECT_EQ(rig.bar->Max(), 0);
  EXPECT_EQ(rig.bar->Position(), 0);
  EXPECT_EQ(rig.ControlInfo().nPos, 0);
}

// One message and its outcome over the range 0 to 100. The start must be reachable with the given
// page size, or the test stops before sending.
struct ScrollCase {
  const char* name;
  int page_size;
  int start;
  WORD code;
  WORD thumb;
  int expected;
};

void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.name; }

class Win32ScrollMessages : public testing::TestWithParam<ScrollCase> {};

TEST_P(Win32ScrollMessages, MoveThePositionAndNotifyOnlyOnChange) {
  const ScrollCase& c = GetParam();
  ScrollRig rig;
  OBZ_SKIP_WITHOUT_WINDOWS(rig.window);
  rig.bar->SetMax(100);
  rig.bar->SetPageSize(c.page_size);
  rig.bar->SetPosition(c.start);
  ASSERT_EQ(rig.bar->Position(), c.start);
  // Moving to the start may have notified already; only the message's own effect is to be counted.
  rig.notifications = 0;
  rig.Send(c.code, c.thumb);
  EXPECT_EQ(rig.bar->Position(), c.expected);
  EXPECT_EQ(rig.ControlInfo().nPos, c.expected);
  EXPECT_EQ(rig.notifications, c.expected != c.start ? 1 : 0);
  EXPECT_EQ(rig.last_handled_changed, c.expected != c.start);
}

// With a page of 10 the last position is 100 - 10 + 1 = 91, so a page down from 85 gives 95 and is
// held at 91.
INSTANTIATE_TEST_SUITE_P(
    Cases, Win32ScrollMessages,
    testing::Values(ScrollCase{"LineDown", 0, 10, SB_LINEDOWN, 0, 11},
                    ScrollCase{"LineUp", 0, 10, SB_LINEUP, 0, 9},
                    ScrollCase{"LineUpAtTheTop", 0, 0, SB_LINEUP, 0, 0},
                    ScrollCase{"LineDownAtTheBottom", 10, 91, SB_LINEDOWN, 0, 91},
                    ScrollCase{"PageDownByThePageSize", 10, 10, SB_PAGEDOWN, 0, 20},
                    ScrollCase{"PageUpByThePageSize", 10, 10, SB_PAGEUP, 0, 0},
                    ScrollCase{"PageDownWithoutAPageSizeIsOne", 0, 10, SB_PAGEDOWN, 0, 11},
                    ScrollCase{"PageDownStopsAtTheLastPage", 10, 85, SB_PAGEDOWN, 0, 91},
                    ScrollCase{"ThumbTrack", 10, 0, SB_THUMBTRACK, 42, 42},
                    ScrollCase{"ThumbPosition", 0, 0, SB_THUMBPOSITION, 77, 77},
                    ScrollCase{"ThumbPastTheEndIsKeptInRange", 10, 0, SB_THUMBTRACK, 99, 91},
                    ScrollCase{"Top", 0, 50, SB_TOP, 0, 0},
                    ScrollCase{"BottomIsTheLastPage", 10, 0, SB_BOTTOM, 0, 91},
                    ScrollCase{"EndScrollKeepsThePosition", 0, 30, SB_ENDSCROLL, 0, 30}),
    [](const testing::TestParamInfo<ScrollCase>& param_info) {
      // Becomes part of the test's name, so case names must be unique and free of blanks and
      // punctuation.
      return std::string(param_info.param.name);
    });

// A thumb dragged by the mouse over a range wider than the 16 bits of the message lands
// where the control tracked it. The button and the moves are queued before the press: the
// control's tracking loop takes them from the queue.
TEST(Win32ScrollBar, DraggedThumbKeepsAllThirtyTwoBitsOfAWideRange) {
  ScrollRig rig;
  OBZ_SKIP_WITHOUT_WINDOWS(rig.window);
  constexpr int kMax = 1000000;
  rig.bar->SetMax(kMax);
  std::vector<int> tracked;
  rig.bar->SetOnChange([&] { tracked.push_back(rig.bar->Position()); });
  const HWND control = rig.bar->Control();
  const int arrow = ::GetSystemMetrics(SM_CYVSCROLL);
  // The position is still 0, so the thumb begins right below the top arrow button.
  const int grab = arrow + 3;  // inside the thumb at the top
  const int drop = 100;        // about halfway down the 200-pixel bar
  ::PostMessageW(control, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(8, drop));
  ::PostMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(8, drop));
  ::SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, grab));
  ASSERT_FALSE(tracked.empty()) << "the control did not track the thumb";
  // Halfway is near 500000; a position taken from the message's 16 bits could not exceed 65535.
  EXPECT_GT(rig.bar->Position(), 0xFFFF);
  EXPECT_LT(rig.bar->Position(), kMax);
  EXPECT_EQ(rig.ControlInfo().nPos, rig.bar->Position());
}

TEST(Win32ScrollBar, HandlerMayBeReplacedOrRemoved) {
  ScrollRig rig;
  OBZ_SKIP_WITHOUT_WINDOWS(rig.window);
  rig.bar->SetMax(10);
  int other = 0;
  rig.bar->SetOnChange([&] { ++other; });
  rig.Send(SB_LINEDOWN);
  // An empty handler turns notification off, yet the second line down still moves the position
  // from 1 to 2.
  rig.bar->SetOnChange({});
  rig.Send(SB_LINEDOWN);
  EXPECT_EQ(other, 1);
  EXPECT_EQ(rig.notifications, 0);
  EXPECT_EQ(rig.bar->Position(), 2);
}

}  // namespace
