// What the document window of either front end does with the office engine's document,
// apart from its widgets: where each page starts (one page per paste), which page to show
// after a change, how often the latest page is shown again while pages arrive, the page
// the user asked for, and the rich text of one page. Showing a page costs the same however
// long the document gets: only the page shown is made into rich text.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/office/office_engine.h"

namespace frontend::window {

/// The latest page is shown again at most this often while pages arrive.
inline constexpr int kDocumentFollowIntervalMs = 200;

/// What the window does after a change of the document.
struct DocumentStep {
  bool visible = true;         // false: the engine hid its document, so does the window
  bool restarted = false;      // another document: the window empties its view first
  bool count_changed = false;  // a page more: the page box and the count say so
  int show_page = 0;           // the page (1-based) to show now; 0: the view stays
};

class DocumentPages {
 public:
  explicit DocumentPages(int follow_interval_ms = kDocumentFollowIntervalMs)
      : follow_interval_(follow_interval_ms) {}

  /// Takes in a change of the engine's active document.
  DocumentStep Update(const document::office::OfficeView& view);
  /// The rich text (RTF, code page 1251) of a page of the view's document; from then on
  /// that page counts as shown.
  std::string ShowPage(const document::office::OfficeView& view, int page);
  /// The window has drawn the page shown: the follow interval counts from now.
  void PageDrawn() { shown_at_ = Clock::now(); }

  /// Pages pasted so far, and the 1-based page shown (0: none yet).
  int PageCount() const { return static_cast<int>(page_starts_.size()); }
  int ShownPage() const { return shown_page_; }
  /// Asks for a page (1-based); it is shown with the next change of the document. The last
  /// page means following the document as it grows again, from the next change on.
  void GoToPage(int page);
  /// The page the wheel turns to (delta > 0: up) when the view is at the top or the bottom
  /// of the page shown; none when the wheel only scrolls the page.
  std::optional<int> PageForWheel(int delta, bool at_top, bool at_bottom) const;
  /// The engine has quit: forgets the document.
  void Clear();

 private:
  using Clock = std::chrono::steady_clock;

  // Where each page starts in the document body: one page per paste.
  std::vector<std::uint64_t> page_starts_;
  std::uint64_t body_size_ = 0;
  int shown_page_ = 0;
  int wanted_page_ = 0;  // 0: follow the latest page
  std::chrono::milliseconds follow_interval_;
  std::optional<Clock::time_point> shown_at_;
};

}  // namespace frontend::window
