// What the windows share over the Windows API: child windows placed by their anchors
// (frontend/window/anchors.h) when the parent's client area changes size, the registration of a
// window class, the object behind a window, and the RichEdit control reading RTF.
#pragma once

#include <string_view>
#include <vector>

#include "frontend/win32/win_api.h"
#include "frontend/window/anchors.h"

namespace frontend::win32 {

/// A place or a size of the design (96 pixels per inch) at the screen's DPI; the edges are
/// scaled, so neighbours stay neighbours.
window::Rect ScaledRect(window::Rect design);
window::Size ScaledSize(window::Size design);

/// Children placed by their design places (scaled to the screen's DPI) and anchors.
class AnchoredChildren {
 public:
  /// The client size the design places were measured in.
  explicit AnchoredChildren(window::Size design_size) : design_size_(ScaledSize(design_size)) {}
  /// Places the child at its design place and keeps it anchored from now on.
  void Add(HWND child, window::Rect design, unsigned edges);
  /// Moves every child for a client area of width x height pixels.
  void Place(int width, int height) const;

 private:
  struct Entry {
    HWND child;
    window::Rect design;
    unsigned edges;
  };
  window::Size design_size_;
  std::vector<Entry> entries_;
};

/// Registers a window class of this program once (the later calls find it registered).
void RegisterWindowClass(const wchar_t* name, WNDPROC procedure, UINT style = 0,
                         HBRUSH background = nullptr);

/// The object behind a window of this program, kept in its user data from WM_NCCREATE
/// (the creation parameter) on; null before.
template <class T>
T* WindowObject(HWND window, UINT message, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* object = static_cast<T*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
    return object;
  }
  return reinterpret_cast<T*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

/// Loads the RichEdit 4.1 control (MSFTEDIT_CLASS, of Msftedit.dll) for the process once;
/// throws std::runtime_error when it cannot.
void LoadRichEdit();

/// Replaces the contents of a RichEdit control with the RTF document `rtf`, read as RTF.
void StreamRtfIn(HWND rich_edit, std::string_view rtf);

}  // namespace frontend::win32
