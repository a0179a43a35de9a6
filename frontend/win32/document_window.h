// The window of the office engine's document over standard Windows controls: while a Word
// batch runs with the engine visible, it shows the latest page of the document as it grows
// in a RichEdit control, the page box (an edit with up-down arrows) and the number of
// pages. frontend::window::DocumentPages, shared with the Qt window, decides which page it
// shows and when.
#pragma once

#include <functional>
#include <string>

#include "document/office/office_engine.h"
#include "frontend/win32/win_api.h"
#include "frontend/window/document_pages.h"
#include "platform/progress.h"

namespace frontend::win32 {

class DocumentWindow {
 public:
  /// Creates the window, hidden. The latest page is shown again at most every
  /// follow_interval_ms while pages arrive.
  explicit DocumentWindow(int follow_interval_ms = window::kDocumentFollowIntervalMs);
  ~DocumentWindow();
  DocumentWindow(const DocumentWindow&) = delete;
  DocumentWindow& operator=(const DocumentWindow&) = delete;

  HWND Handle() const { return hwnd_; }
  /// Called by the engine after every change of its active document.
  void Update(const document::office::OfficeView& view);
  /// The engine has quit: the window hides and forgets the document.
  void EngineQuit();

  /// Pages pasted so far, and the 1-based page shown (0: none yet).
  int PageCount() const { return pages_.PageCount(); }
  int ShownPage() const { return pages_.ShownPage(); }
  /// The text the RichEdit shows, code page 1251.
  std::string ShownText() const;

  /// Esc pressed in this window: the main window stops its batch.
  std::function<void()> OnEscape;

  HWND View = nullptr;        // the RichEdit with the page
  HWND Page = nullptr;        // the page box: an edit...
  HWND PageArrows = nullptr;  // ...and its up-down arrows
  HWND Count = nullptr;       // "из N"

 private:
  static LRESULT CALLBACK FormProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK ControlProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam,
                                      UINT_PTR id, DWORD_PTR data);
  void CreateControls();
  /// A new RichEdit for the page, filling the space below the bar; WS_VISIBLE or 0.
  HWND NewView(DWORD visible);
  /// Shows `fresh` in place of the view, which goes.
  void ReplaceView(HWND fresh);
  void PlaceControls(int width, int height);
  void ShowPage(const document::office::OfficeView& view, int page);
  void ShowCount();
  /// The page box changed: typed in, or moved by its arrows.
  void PageChosen();
  /// The wheel over the page; true when it turned to another page.
  bool PageWheel(int delta);
  void Escape() const;

  HWND hwnd_ = nullptr;
  HFONT font_ = nullptr;
  window::DocumentPages pages_;
  bool showing_count_ = false;  // the page box is being set, not chosen
  bool streaming_ = false;      // a page is being streamed into a view
  int streams_into_view_ = 0;   // pages streamed into the view so far
  // Setting the page box and the count costs about 0.4 ms under Wine, a paste far less:
  // a page more between two shown pages is counted at most this clock's interval apart.
  platform::ProgressClock count_clock_;
};

}  // namespace frontend::win32
