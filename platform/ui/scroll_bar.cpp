/*
 * Keeps a scroll position in range; the setters all end in SetPosition, which alone stores the
 * position and notifies.
 */
#include "platform/ui/scroll_bar.h"

#include <algorithm>

namespace platform {

MemoryScrollBar::MemoryScrollBar(int max, int page_size)
    : max_(std::max(max, 0)), page_size_(std::max(page_size, 0)) {}

int MemoryScrollBar::HighestPosition() const {
  // With max 100 and page size 10 the highest position is 91; a page larger than the range gives
  // 0.
  return page_size_ > 0 ? std::max(0, max_ - page_size_ + 1) : max_;
}

void MemoryScrollBar::SetPosition(int position) {
  int kept = std::clamp(position, 0, HighestPosition());
  if (kept == position_) return;
  // Stored before the call, so the handler reads the new position.
  position_ = kept;
  if (on_change_) on_change_();
}

void MemoryScrollBar::SetMax(int max) {
  max_ = std::max(max, 0);
  Reclamp();
}

void MemoryScrollBar::SetPageSize(int page_size) {
  page_size_ = std::max(page_size, 0);
  Reclamp();
}

void MemoryScrollBar::Reclamp() { SetPosition(position_); }

}  // namespace platform
