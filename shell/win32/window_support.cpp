/*
 * Keeps child windows attached to the edges of a resizable parent, and registers window classes.
 * Each placement starts from the recorded design rectangle, not the current position, so repeated
 * resizing adds up no error.
 */
#include "shell/win32/window_support.h"

namespace shell::win32 {

void AnchoredChildren::Add(HWND child, window::Rect design, unsigned edges) {
  ::MoveWindow(child, design.left, design.top, design.width, design.height, FALSE);
  entries_.push_back({child, design, edges});
}

void AnchoredChildren::Place(int width, int height) const {
  // Negative below the design size: width 300 against a design width of 320 gives dw = -20.
  const int dw = width - design_size_.width;
  const int dh = height - design_size_.height;
  for (const Entry& e : entries_) {
    const window::Rect r = window::AnchoredRect(e.design, e.edges, dw, dh);
    ::MoveWindow(e.child, r.left, r.top, r.width, r.height, TRUE);
  }
}

void RegisterWindowClass(const wchar_t* name, WNDPROC procedure, UINT style, HBRUSH background) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof(existing);
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  // A name already registered keeps its first procedure, style and brush; the new arguments are
  // ignored.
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

}  // namespace shell::win32
