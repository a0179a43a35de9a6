#include "frontend/win32/document_window.h"

#include <commctrl.h>
#include <richedit.h>

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "frontend/win32/win32_command_ui.h"
#include "frontend/win32/win32_text.h"
#include "frontend/win32/window_font.h"
#include "frontend/win32/window_support.h"
#include "frontend/window/main_window_logic.h"
#include "platform/text.h"

namespace frontend::win32 {

using namespace platform::literals;

namespace {

constexpr wchar_t kFormClass[] = L"ObzornikDocument";
constexpr int kIdPage = 1;
// Pages streamed into one RichEdit control before a new one takes its place.
constexpr int kStreamsPerView = 8;
// The bar above the page: "Страница", the page box with its arrows, "из N".
constexpr int kBarHeight = 32;
constexpr RECT kPageLabel{6, 8, 70, 26};
constexpr RECT kPageBox{74, 4, 144, 28};
constexpr RECT kCount{152, 8, 300, 26};

int BarHeight() { return frontend::win32::Scaled(kBarHeight); }

HWND AddChild(HWND parent, const wchar_t* window_class, DWORD style, RECT design, int id = 0,
              DWORD ex_style = 0) {
  const window::Rect at =
      ScaledRect({design.left, design.top, design.right - design.left, design.bottom - design.top});
  return ::CreateWindowExW(ex_style, window_class, L"", WS_CHILD | WS_VISIBLE | style, at.left,
                           at.top, at.width, at.height, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           ::GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

DocumentWindow::DocumentWindow(int follow_interval_ms) : pages_(follow_interval_ms) {
  LoadRichEdit();
  frontend::win32::RegisterCommonControls();
  RegisterWindowClass(kFormClass, FormProc, 0, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  font_ = frontend::win32::CreateWindowFont(frontend::win32::kWindowFontPixels);
  const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  RECT frame{0, 0, frontend::win32::Scaled(820), frontend::win32::Scaled(900)};
  ::AdjustWindowRectEx(&frame, style, FALSE, 0);
  hwnd_ = ::CreateWindowExW(0, kFormClass, L"Word", style, CW_USEDEFAULT, CW_USEDEFAULT,
                            frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                            ::GetModuleHandleW(nullptr), this);
  if (!hwnd_) throw std::runtime_error("cannot open the document window");
  CreateControls();
  RECT client{};
  ::GetClientRect(hwnd_, &client);
  PlaceControls(client.right, client.bottom);
}

DocumentWindow::~DocumentWindow() {
  if (hwnd_) ::DestroyWindow(hwnd_);
  if (font_) ::DeleteObject(font_);
}

void DocumentWindow::CreateControls() {
  HWND label = AddChild(hwnd_, WC_STATICW, SS_LEFTNOWORDWRAP | SS_NOPREFIX, kPageLabel);
  frontend::win32::SetControlText(label, "Страница"_w);
  Page = AddChild(hwnd_, WC_EDITW, ES_NUMBER | ES_RIGHT | WS_TABSTOP, kPageBox, kIdPage,
                  WS_EX_CLIENTEDGE);
  // The arrows sit at the box's right edge and write the page they move to into it.
  PageArrows =
      AddChild(hwnd_, UPDOWN_CLASSW,
               UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS, {0, 0, 0, 0});
  ::SendMessageW(PageArrows, UDM_SETBUDDY, reinterpret_cast<WPARAM>(Page), 0);
  ::SendMessageW(PageArrows, UDM_SETRANGE32, 0, 0);
  Count = AddChild(hwnd_, WC_STATICW, SS_LEFTNOWORDWRAP | SS_NOPREFIX, kCount);
  View = NewView(WS_VISIBLE);
  for (HWND control : {label, Page, Count})
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  // Esc and the wheel reach the controls that have the focus or the pointer.
  ::SetWindowSubclass(Page, ControlProc, 0, reinterpret_cast<DWORD_PTR>(this));
}

HWND DocumentWindow::NewView(DWORD visible) {
  RECT client{};
  ::GetClientRect(hwnd_, &client);
  HWND view = ::CreateWindowExW(
      WS_EX_CLIENTEDGE, MSFTEDIT_CLASS, L"",
      WS_CHILD | visible | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL |
          ES_AUTOHSCROLL | ES_DISABLENOSCROLL,
      0, BarHeight(), std::max<int>(client.right, 1), std::max<int>(client.bottom - BarHeight(), 1),
      hwnd_, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  // Lines as long as the profile makes them: no wrapping at the window's edge.
  ::SendMessageW(view, EM_SETTARGETDEVICE, 0, 1);
  ::SetWindowSubclass(view, ControlProc, 0, reinterpret_cast<DWORD_PTR>(this));
  return view;
}

void DocumentWindow::PlaceControls(int width, int height) {
  ::MoveWindow(View, 0, BarHeight(), width, std::max(height - BarHeight(), 1), TRUE);
}

void DocumentWindow::Update(const document::office::OfficeView& view) {
  const window::DocumentStep step = pages_.Update(view);
  if (!step.visible) {
    ::ShowWindow(hwnd_, SW_HIDE);
    return;
  }
  if (step.restarted) ::SetWindowTextW(View, L"");
  // The main window keeps the focus: Esc there stops the batch as before.
  if (!::IsWindowVisible(hwnd_)) ::ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
  if (step.show_page > 0)
    ShowPage(view, step.show_page);
  else if (step.count_changed && count_clock_.Due(0, 1, window::kMessageInterval))
    ShowCount();
}

// A RichEdit control gets slower with every stream-in (19 ms growing to 300 ms over a
// long batch), a new one does not: every kStreamsPerView pages, and for every batch, the
// page goes into a new control, made hidden and shown in place of the old one once it
// holds the page.
void DocumentWindow::ShowPage(const document::office::OfficeView& view, int page) {
  if (streaming_) return;  // never two at once: the next change shows the latest page
  streaming_ = true;
  const bool fresh = streams_into_view_ >= kStreamsPerView;
  HWND target = fresh ? NewView(0) : View;
  StreamRtfIn(target, pages_.ShowPage(view, page));
  streams_into_view_ = fresh ? 1 : streams_into_view_ + 1;
  // The engine's zoom, where the control can show it (1/64 to 64 times).
  const auto zoom = static_cast<WPARAM>(view.zoom_percent + 0.5);
  if (zoom >= 2 && zoom <= 6400) ::SendMessageW(target, EM_SETZOOM, zoom, 100);
  if (fresh) ReplaceView(target);
  // The latest page is shown again one interval after this one was drawn, not after it
  // was asked for: a slow page never makes the next one due at once.
  pages_.PageDrawn();
  streaming_ = false;
  ShowCount();
}

void DocumentWindow::ReplaceView(HWND fresh) {
  const bool focused = ::GetFocus() == View;
  HWND old = View;
  View = fresh;
  ::ShowWindow(fresh, SW_SHOWNA);
  if (focused) ::SetFocus(fresh);
  ::DestroyWindow(old);
}

void DocumentWindow::ShowCount() {
  showing_count_ = true;
  ::SendMessageW(PageArrows, UDM_SETRANGE32, 1, PageCount());
  ::SendMessageW(PageArrows, UDM_SETPOS32, 0, ShownPage());
  frontend::win32::SetControlText(Page, std::to_string(ShownPage()));
  frontend::win32::SetControlText(Count, "из "_w + std::to_string(PageCount()));
  showing_count_ = false;
}

void DocumentWindow::PageChosen() {
  if (showing_count_) return;
  const std::string text = frontend::win32::ControlText(Page);
  int page = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), page);
  if (error != std::errc() || end != text.data() + text.size() || page < 1) return;
  if (page != ShownPage()) pages_.GoToPage(page);
}

bool DocumentWindow::PageWheel(int delta) {
  SCROLLINFO bar{sizeof(bar), SIF_ALL, 0, 0, 0, 0, 0};
  ::GetScrollInfo(View, SB_VERT, &bar);
  // A page shorter than the view has no room to scroll: it is at its top and bottom at once.
  const bool scrolls = bar.nPage > 0 && bar.nMax - bar.nMin + 1 > static_cast<int>(bar.nPage);
  const bool at_top = !scrolls || bar.nPos <= bar.nMin;
  const bool at_bottom = !scrolls || bar.nPos + static_cast<int>(bar.nPage) > bar.nMax;
  const auto page = pages_.PageForWheel(delta, at_top, at_bottom);
  if (page) pages_.GoToPage(*page);
  return page.has_value();
}

void DocumentWindow::Escape() const {
  if (OnEscape) OnEscape();
}

void DocumentWindow::EngineQuit() {
  ::ShowWindow(hwnd_, SW_HIDE);
  ReplaceView(NewView(WS_VISIBLE));  // the next batch starts on a new control
  streams_into_view_ = 0;
  pages_.Clear();
}

std::string DocumentWindow::ShownText() const { return frontend::win32::ControlText(View); }

LRESULT CALLBACK DocumentWindow::ControlProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam,
                                             UINT_PTR, DWORD_PTR data) {
  auto* window = reinterpret_cast<DocumentWindow*>(data);
  switch (message) {
    case WM_KEYDOWN:
      if (wparam == VK_ESCAPE) {
        window->Escape();
        return 0;
      }
      break;
    case WM_CHAR:
      if (wparam == VK_ESCAPE) return 0;  // handled at WM_KEYDOWN, no beep
      break;
    case WM_MOUSEWHEEL:
      if (hwnd == window->View && window->PageWheel(GET_WHEEL_DELTA_WPARAM(wparam))) return 0;
      break;
    case WM_NCDESTROY:
      ::RemoveWindowSubclass(hwnd, ControlProc, 0);
      break;
    default:
      break;
  }
  return ::DefSubclassProc(hwnd, message, wparam, lparam);
}

LRESULT CALLBACK DocumentWindow::FormProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  DocumentWindow* window = WindowObject<DocumentWindow>(hwnd, message, lparam);
  if (window && window->View) {
    switch (message) {
      case WM_SIZE:
        window->PlaceControls(LOWORD(lparam), HIWORD(lparam));
        return 0;
      case WM_COMMAND:
        if (LOWORD(wparam) == kIdPage && HIWORD(wparam) == EN_CHANGE) window->PageChosen();
        return 0;
      case WM_KEYDOWN:
        if (wparam == VK_ESCAPE) {
          window->Escape();
          return 0;
        }
        break;
      case WM_CLOSE:  // closing hides: the next page shows the window again
        ::ShowWindow(hwnd, SW_HIDE);
        return 0;
      case WM_NCDESTROY:
        window->hwnd_ = nullptr;
        break;
      default:
        break;
    }
  }
  return ::DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace frontend::win32
