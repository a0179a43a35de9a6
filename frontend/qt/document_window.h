// The window of the office engine's document: while a Word batch runs with the engine
// visible, it shows the latest page of the document as it grows and the number of pages.
// frontend::window::DocumentPages, shared with the native window, decides which page it shows
// and when; here are the widgets: the page box, the count and the rich text view.
#pragma once

#include <QLabel>
#include <QSpinBox>
#include <QTextEdit>
#include <QWidget>
#include <functional>

#include "document/office/office_engine.h"
#include "frontend/window/document_pages.h"

namespace frontend::qt {

class DocumentWindow : public QWidget {
 public:
  /// The latest page is shown again at most every follow_interval_ms while pages arrive.
  explicit DocumentWindow(int follow_interval_ms = window::kDocumentFollowIntervalMs);

  /// Called by the engine after every change of its active document.
  void Update(const document::office::OfficeView& view);
  /// The engine has quit: the window closes and forgets the document.
  void EngineQuit();

  /// Pages pasted so far, and the 1-based page shown (0: none yet).
  int PageCount() const { return pages_.PageCount(); }
  int ShownPage() const { return pages_.ShownPage(); }
  /// Asks for a page (1-based); it is shown with the next change of the document.
  void GoToPage(int page) { pages_.GoToPage(page); }

  /// Esc pressed in this window: the main window stops its batch.
  std::function<void()> OnEscape;

  QTextEdit* View;
  QSpinBox* Page;
  QLabel* Count;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowPage(const document::office::OfficeView& view, int page);
  void ShowCount();

  window::DocumentPages pages_;
  bool count_due_ = false;  // pages arrived since the page box and the count were set
};

}  // namespace frontend::qt
