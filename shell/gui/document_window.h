// The window of the office engine's document: while a Word batch runs with the engine
// visible, it shows the latest page of the document as it grows and the number of pages.
// It costs the same per page however long the document gets: a page is made into rich
// text only when it is shown, the latest one at most a few times a second, and an older
// one only when the user goes back to it (the page box, or the wheel at the top of the
// page).
#pragma once

#include <QElapsedTimer>
#include <QLabel>
#include <QSpinBox>
#include <QTextEdit>
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/office/office_engine.h"

namespace shell::gui {

class DocumentWindow : public QWidget {
 public:
  /// The latest page is shown again at most every follow_interval_ms while pages arrive.
  explicit DocumentWindow(int follow_interval_ms = 200);

  /// Called by the engine after every change of its active document.
  void Update(const platform::OfficeView& view);
  /// The engine has quit: the window closes and forgets the document.
  void EngineQuit();

  /// Pages pasted so far, and the 1-based page shown (0: none yet).
  int PageCount() const { return static_cast<int>(page_starts_.size()); }
  int ShownPage() const { return shown_page_; }
  /// Asks for a page (1-based); it is shown with the next change of the document.
  void GoToPage(int page);

  /// Esc pressed in this window: the main window stops its batch.
  std::function<void()> OnEscape;

  QTextEdit* View;
  QSpinBox* Page;
  QLabel* Count;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowPage(const platform::OfficeView& view, int page);
  void ShowCount();

  // Where each page starts in the document body: one page per paste.
  std::vector<std::uint64_t> page_starts_;
  std::uint64_t body_size_ = 0;
  int shown_page_ = 0;
  int wanted_page_ = 0;  // 0: follow the latest page
  int follow_interval_ms_;
  QElapsedTimer since_shown_;
};

}  // namespace shell::gui
