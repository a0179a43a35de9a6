/*
 * Records where each page begins in a growing document body and decides when another page should
 * be shown. Update takes in a change and may name a page; ShowPage makes that page's rich text and
 * notes the page and the time, which the next Update goes by. GoToPage only sets the wish that
 * Update then reads.
 */
#include "frontend/window/document_pages.h"

#include <algorithm>
#include <cstddef>

#include "document/rtf/merge.h"

namespace frontend::window {

DocumentStep DocumentPages::Update(const document::office::OfficeView& view) {
  DocumentStep step;
  if (!view.visible) {
    step.visible = false;
    return step;
  }
  const std::uint64_t size = view.document.body_size();
  if (size < body_size_) {  // another document
    Clear();
    step.restarted = true;
  }
  // Growth since the last call is one page: sizes 500 and then 900 give pages starting at 0 and
  // 500. After Clear the old size is 0, so a new document starts with a page at 0.
  if (size > body_size_) {
    page_starts_.push_back(body_size_);
    step.count_changed = true;
  }
  body_size_ = size;
  if (page_starts_.empty()) return step;

  // A page asked for is named until it is shown. While following, changes within the interval name
  // no page, and the first change after it names the latest, passing over those between.
  if (wanted_page_ > 0) {
    if (wanted_page_ != shown_page_) step.show_page = wanted_page_;
  } else if (shown_page_ == 0 || !shown_at_ || Clock::now() - *shown_at_ >= follow_interval_) {
    if (shown_page_ != PageCount()) step.show_page = PageCount();
  }
  return step;
}

// `page` must be from 1 to PageCount(). The last page has no next start and runs to the end of the
// body.
std::string DocumentPages::ShowPage(const document::office::OfficeView& view, int page) {
  const auto index = static_cast<std::size_t>(page - 1);
  const std::uint64_t begin = page_starts_[index];
  const std::uint64_t end =
      index + 1 < page_starts_.size() ? page_starts_[index + 1] : view.document.body_size();
  std::string part = "{\\rtf1\\ansi\\ansicpg1251 ";
  part += view.document.BodyPart(begin, end);
  part += '}';
  shown_page_ = page;
  shown_at_ = Clock::now();
  return part;
}

void DocumentPages::GoToPage(int page) {
  if (page >= PageCount()) {
    // Following again: the latest page is due with the next change.
    wanted_page_ = 0;
    // With no time noted the interval counts as over, so the next change need not wait for it.
    shown_at_.reset();
  } else {
    wanted_page_ = std::max(page, 1);
  }
}

std::optional<int> DocumentPages::PageForWheel(int delta, bool at_top, bool at_bottom) const {
  if (shown_page_ == 0) return std::nullopt;
  if (delta > 0 && at_top && shown_page_ > 1) return shown_page_ - 1;
  // Forward only while an older page is shown: the latest one follows by itself.
  if (delta < 0 && at_bottom && wanted_page_ > 0) return shown_page_ + 1;
  return std::nullopt;
}

// The follow interval is a setting, not part of the document, and stays.
void DocumentPages::Clear() {
  page_starts_.clear();
  body_size_ = 0;
  shown_page_ = 0;
  wanted_page_ = 0;
  shown_at_.reset();
}

}  // namespace frontend::window
