/*
 * Shows a rich text document in a read-only RichEdit control, with an optional note line below it.
 * The constructor builds the hidden top-level window and then its two children, which ShowProfile
 * and ShowNote fill later. Messages come back through FormProc, which finds the object in the
 * window's user data. A size change and a change of the note both end in PlaceControls, which
 * takes the note's height off the room for RE.
 */
#include "frontend/win32/preview_window.h"

#include <commctrl.h>
#include <richedit.h>

#include <stdexcept>

#include "frontend/win32/win32_text.h"
#include "frontend/win32/window_font.h"
#include "frontend/window/form_design.h"
#include "platform/wide_text.h"

namespace frontend::win32 {

namespace form2 = window::form2;

namespace {

constexpr wchar_t kFormClass[] = L"ObzornikTForm2";
constexpr int kNoteHeight = 40;

}  // namespace

// The RichEdit library and the window class must be there before the windows that need them. RE is
// null until its own creation returns, so FormProc leaves the messages sent while the frame is
// created to DefWindowProcW.
TForm2::TForm2() {
  LoadRichEdit();
  // A window class takes a system colour index plus one as its brush; the one added keeps colour 0
  // apart from "no brush".
  RegisterWindowClass(kFormClass, FormProc, 0, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  font_ = frontend::win32::CreateWindowFont(frontend::win32::kWindowFontPixels);
  const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  const window::Size design = ScaledSize(form2::kDesignSize);
  // The design size is that of the client area, so the borders and the caption are added around
  // it.
  RECT frame{0, 0, design.width, design.height};
  ::AdjustWindowRectEx(&frame, style, FALSE, 0);
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  hwnd_ = ::CreateWindowExW(0, kFormClass, platform::WideFromUtf8(form2::kCaption).c_str(), style,
                            CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                            frame.bottom - frame.top, nullptr, nullptr, instance, this);
  if (!hwnd_) throw std::runtime_error("cannot open the preview window");
  const window::Rect r = ScaledRect(form2::kRE.rect);
  RE = ::CreateWindowExW(WS_EX_CLIENTEDGE, MSFTEDIT_CLASS, L"",
                         WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE |
                             ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_DISABLENOSCROLL,
                         r.left, r.top, r.width, r.height, hwnd_, nullptr, instance, nullptr);
  // Lines as long as the profile makes them: no wrapping at the window's edge.
  ::SendMessageW(RE, EM_SETTARGETDEVICE, 0, 1);
  // Created without WS_VISIBLE and with a token size; PlaceControls gives it a real place once it
  // is shown.
  Note = ::CreateWindowExW(0, WC_STATICW, L"", WS_CHILD | SS_LEFT | SS_NOPREFIX, 0, 0, 1, 1, hwnd_,
                           nullptr, instance, nullptr);
  ::SendMessageW(Note, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  RECT client{};
  ::GetClientRect(hwnd_, &client);
  PlaceControls(client.right, client.bottom);
}

// The window goes before the font, which its note still uses. hwnd_ is null when the window has
// already been destroyed, as FormProc clears it.
TForm2::~TForm2() {
  if (hwnd_) ::DestroyWindow(hwnd_);
  if (font_) ::DeleteObject(font_);
}

void TForm2::PlaceControls(int width, int height) {
  using frontend::win32::Scaled;
  const int note = ::IsWindowVisible(Note) ? Scaled(kNoteHeight) : 0;
  const window::Size design = ScaledSize(form2::kDesignSize);
  // The note's height counts as if the client area were that much lower. At 96 DPI, with the note
  // visible and the client area 40 pixels higher than the design, the vertical change is 0.
  const window::Rect r = window::AnchoredRect(ScaledRect(form2::kRE.rect), form2::kRE.edges,
                                              width - design.width, height - note - design.height);
  ::MoveWindow(RE, r.left, r.top, r.width, r.height, TRUE);
  // Leaves 8 design pixels at either side of the note and 6 below it.
  if (note)
    ::MoveWindow(Note, Scaled(8), height - note, width - Scaled(16), note - Scaled(6), TRUE);
}

void TForm2::ShowProfile(std::string_view rtf, std::string_view caption1251, int x, int y) {
  // The contents and the caption are set before the window is shown, so it opens with the new
  // profile. The size stays as it was left.
  StreamRtfIn(RE, rtf);
  frontend::win32::SetControlText(hwnd_, caption1251);
  ::SetWindowPos(hwnd_, HWND_TOP, x, y, 0, 0, SWP_NOSIZE);
  ::ShowWindow(hwnd_, SW_SHOWNORMAL);
}

void TForm2::ShowNote(std::string_view note1251) {
  frontend::win32::SetControlText(Note, note1251);
  ::ShowWindow(Note, note1251.empty() ? SW_HIDE : SW_SHOW);
  // Showing or hiding a child sends the form no WM_SIZE, so the layout is run here.
  RECT client{};
  ::GetClientRect(hwnd_, &client);
  PlaceControls(client.right, client.bottom);
}

std::string TForm2::ShownText() const { return frontend::win32::ControlText(RE); }

LRESULT CALLBACK TForm2::FormProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  TForm2* form = WindowObject<TForm2>(hwnd, message, lparam);
  if (form && form->RE) {
    if (message == WM_SIZE) {
      form->PlaceControls(LOWORD(lparam), HIWORD(lparam));
      return 0;
    }
    if (message == WM_CLOSE) {  // closing hides: ">" shows the window again
      ::ShowWindow(hwnd, SW_HIDE);
      // DefWindowProcW would destroy the window on WM_CLOSE; returning here keeps it and its
      // contents.
      return 0;
    }
    // The handle ends with this message, so the destructor must not destroy it again.
    if (message == WM_NCDESTROY) form->hwnd_ = nullptr;
  }
  return ::DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace frontend::win32
