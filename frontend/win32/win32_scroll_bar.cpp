/*
 * Keeps the range, page size and position in `state_` and copies them to the scroll bar control. A
 * user's move enters through HandleScroll, becomes a target position and takes the same path
 * through the state as a move by the program. The state's change callback updates the control
 * first and then calls the owner's handler.
 */
#include "frontend/win32/win32_scroll_bar.h"

#include <algorithm>
#include <climits>

namespace frontend::win32 {

Win32ScrollBar::Win32ScrollBar(HWND control) : control_(control), state_(0, 0) {
  // The callback holds `this`, so the object must stay where it was built; the deleted copy
  // operations see to that.
  state_.SetOnChange([this] {
    Mirror();
    if (on_change_) on_change_();
  });
  Mirror();
}

void Win32ScrollBar::SetPosition(int position) { state_.SetPosition(position); }

void Win32ScrollBar::SetMax(int max) {
  state_.SetMax(max);
  // Mirrors whether or not the state reports a change, as the range itself has to reach the
  // control.
  Mirror();
}

void Win32ScrollBar::SetPageSize(int page_size) {
  state_.SetPageSize(page_size);
  Mirror();
}

// The control keeps the same rule as the state: with a page size its position goes up to
// Max - PageSize + 1.
void Win32ScrollBar::Mirror() const {
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  info.nMax = state_.Max();
  info.nPage = static_cast<UINT>(state_.PageSize());
  info.nPos = state_.Position();
  ::SetScrollInfo(control_, SB_CTL, &info, TRUE);
}

int Win32ScrollBar::ThumbPosition(WPARAM wparam) const {
  // The message has room for 16 bits only: a thumb at 70000 would arrive as 4464.
  if (state_.HighestPosition() <= 0xFFFF) return HIWORD(wparam);
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_TRACKPOS;
  if (!::GetScrollInfo(control_, SB_CTL, &info)) return state_.Position();
  return info.nTrackPos;
}

bool Win32ScrollBar::HandleScroll(WPARAM wparam) {
  const int before = state_.Position();
  // 64-bit, so that a step near the limits of int cannot overflow before the clamp below.
  const long long page = state_.PageSize() > 0 ? state_.PageSize() : 1;
  long long target = before;
  switch (LOWORD(wparam)) {
    case SB_LINEUP:  // also SB_LINELEFT
      target = before - 1LL;
      break;
    case SB_LINEDOWN:  // also SB_LINERIGHT
      target = before + 1LL;
      break;
    case SB_PAGEUP:
      target = before - page;
      break;
    case SB_PAGEDOWN:
      target = before + page;
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      target = ThumbPosition(wparam);
      break;
    case SB_TOP:
      target = 0;
      break;
    case SB_BOTTOM:
      target = state_.HighestPosition();
      break;
    // The target stays the old position, so nothing moves, but the control is still mirrored.
    default:  // SB_ENDSCROLL
      break;
  }
  state_.SetPosition(static_cast<int>(std::clamp<long long>(target, INT_MIN, INT_MAX)));
  Mirror();  // the control shows the kept position once the thumb is let go
  return state_.Position() != before;
}

}  // namespace frontend::win32
