// The preview window `TForm2`: one read-only RichEdit control `RE` showing the profile of
// the highlighted enterprise as Windows reads its RTF, and the note of the forms it lacks.
#pragma once

#include <string>
#include <string_view>

#include "frontend/win32/win_api.h"
#include "frontend/win32/window_support.h"

namespace frontend::win32 {

class TForm2 {
 public:
  /// Creates the window, hidden.
  TForm2();
  ~TForm2();
  TForm2(const TForm2&) = delete;
  TForm2& operator=(const TForm2&) = delete;

  HWND Handle() const { return hwnd_; }
  /// Empties RE, shows the RTF profile in it, sets the caption (code page 1251) and shows
  /// the window with its top-left corner at (x, y).
  void ShowProfile(std::string_view rtf, std::string_view caption1251, int x, int y);
  /// The line under the profile naming the forms it lacks; hidden when empty.
  void ShowNote(std::string_view note1251);
  /// The text RE shows, code page 1251.
  std::string ShownText() const;

  HWND RE = nullptr;
  HWND Note = nullptr;

 private:
  static LRESULT CALLBACK FormProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  void PlaceControls(int width, int height);

  HWND hwnd_ = nullptr;
  HFONT font_ = nullptr;
};

}  // namespace frontend::win32
