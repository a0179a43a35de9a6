// The scroll-bar interface over a scroll bar control (class SCROLLBAR): the range rules
// and the change notification are those of MemoryScrollBar; the control mirrors them and
// the parent window hands the user's moves over with HandleScroll.
#pragma once

#include "frontend/win32/win_api.h"
#include "platform/ui/scroll_bar.h"

namespace frontend::win32 {

class Win32ScrollBar final : public platform::ScrollBar {
 public:
  /// Takes over the control: range 0..0, page size 0, position 0.
  explicit Win32ScrollBar(HWND control);
  Win32ScrollBar(const Win32ScrollBar&) = delete;
  Win32ScrollBar& operator=(const Win32ScrollBar&) = delete;

  int Position() const override { return state_.Position(); }
  void SetPosition(int position) override;
  int Max() const override { return state_.Max(); }
  void SetMax(int max) override;
  int PageSize() const override { return state_.PageSize(); }
  void SetPageSize(int page_size) override;
  void SetOnChange(ChangeHandler handler) override { on_change_ = std::move(handler); }

  HWND Control() const { return control_; }
  /// The WPARAM of a WM_HSCROLL or WM_VSCROLL the control sent its parent: a line is 1,
  /// a page the page size (1 without one), the thumb goes where it is dragged, top and
  /// bottom to the ends of the range. True when the position changed (the change
  /// notification has run then).
  bool HandleScroll(WPARAM wparam);

 private:
  void Mirror() const;
  /// Where the thumb is dragged: the 16 bits of the message, or the control's 32-bit
  /// tracking position when the range is wider.
  int ThumbPosition(WPARAM wparam) const;

  HWND control_;
  platform::MemoryScrollBar state_;
  ChangeHandler on_change_;
};

}  // namespace frontend::win32
