/*
 * Scales design places, moves anchored children, registers window classes, and loads and fills
 * RichEdit controls. AnchoredChildren scales a place once in Add and works out each later layout
 * from that place, not from the last layout, so rounding and shrinking do not add up. StreamRtfIn
 * passes the control a callback that hands out the text in pieces while EM_STREAMIN runs.
 */
#include "frontend/win32/window_support.h"

#include <richedit.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "frontend/win32/window_font.h"

namespace frontend::win32 {

namespace {

// The bytes of the RTF handed to the control piece by piece.
struct RtfSource {
  // What is still to be handed over; only a view, so the text must outlive the streaming.
  std::string_view rest;
};

// Hands over at most `size` bytes per call, and a count of 0 marks the end. With 10000 bytes and a
// buffer of 4096, the calls give 4096, 4096, 1808 and then 0.
DWORD CALLBACK ReadRtf(DWORD_PTR cookie, LPBYTE buffer, LONG size, LONG* read) {
  auto* source = reinterpret_cast<RtfSource*>(cookie);
  const auto n = static_cast<LONG>(std::min<std::size_t>(source->rest.size(), size));
  std::memcpy(buffer, source->rest.data(), static_cast<std::size_t>(n));
  source->rest.remove_prefix(static_cast<std::size_t>(n));
  *read = n;
  // Zero means no error; another value would stop the streaming.
  return 0;
}

}  // namespace

window::Rect ScaledRect(window::Rect design) {
  using frontend::win32::Scaled;
  const int left = Scaled(design.left);
  const int top = Scaled(design.top);
  // At 120 DPI, left 1 and width 1 become left 1 and width 2: the right edge 2 scales to 3, where
  // a neighbour starting at 2 also goes. Scaling the width by itself would give 1 and leave a gap.
  return {left, top, Scaled(design.left + design.width) - left,
          Scaled(design.top + design.height) - top};
}

window::Size ScaledSize(window::Size design) {
  return {frontend::win32::Scaled(design.width), frontend::win32::Scaled(design.height)};
}

void AnchoredChildren::Add(HWND child, window::Rect design, unsigned edges) {
  const window::Rect at = ScaledRect(design);
  ::MoveWindow(child, at.left, at.top, at.width, at.height, FALSE);
  entries_.push_back({child, at, edges});
}

void AnchoredChildren::Place(int width, int height) const {
  // Both sizes are in screen pixels, as the constructor has scaled the design size.
  const int dw = width - design_size_.width;
  const int dh = height - design_size_.height;
  for (const Entry& e : entries_) {
    const window::Rect r = window::AnchoredRect(e.design, e.edges, dw, dh);
    // Without the old pixels: a control copied along shows what lay under it before.
    ::SetWindowPos(e.child, nullptr, r.left, r.top, r.width, r.height,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
  }
}

void RegisterWindowClass(const wchar_t* name, WNDPROC procedure, UINT style, HBRUSH background) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof(existing);
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  // The first registration stays in force: the procedure, style and brush of a later call with the
  // same name are ignored.
  if (::GetClassInfoExW(instance, name, &existing)) return;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = style;
  wc.lpfnWndProc = procedure;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  ::RegisterClassExW(&wc);
}

void LoadRichEdit() {
  // The library is loaded at the first call and its handle kept, so the control class stays
  // registered. A failed load is kept too, and later calls throw again.
  static const HMODULE rich_edit = ::LoadLibraryW(L"Msftedit.dll");
  if (!rich_edit) throw std::runtime_error("Msftedit.dll cannot be loaded");
}

void StreamRtfIn(HWND rich_edit, std::string_view rtf) {
  ::SetWindowTextW(rich_edit, L"");
  // May live on the stack, because SendMessageW returns only when the streaming is over.
  RtfSource source{rtf};
  EDITSTREAM stream{};
  stream.dwCookie = reinterpret_cast<DWORD_PTR>(&source);
  stream.pfnCallback = ReadRtf;
  ::SendMessageW(rich_edit, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&stream));
}

}  // namespace frontend::win32
