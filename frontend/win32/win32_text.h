// Texts of the window's controls: the program's code page 1251 texts as the UTF-16 of
// the wide-character API and back, the text of a control, and the message box with the
// application title as its caption.
#pragma once

#include <string>
#include <string_view>

#include "frontend/win32/win_api.h"

namespace frontend::win32 {

/// The application title, the caption of every message box.
inline constexpr wchar_t kApplicationTitle[] = L"Зорвиль";

/// A code page 1251 text as UTF-16.
std::wstring ToWide(std::string_view text1251);
/// UTF-16 as code page 1251; characters the code page lacks become "?".
std::string FromWide(std::wstring_view wide);

/// The text of a window or control, in code page 1251.
std::string ControlText(HWND control);
/// Sets the text of a window or control from code page 1251.
void SetControlText(HWND control, std::string_view text1251);

/// A message box over the owner (none: of the whole application) with the application
/// title as caption; returns the button pressed (IDOK, IDYES...).
int ShowMessageBox(HWND owner, std::string_view text1251, UINT style = MB_OK | MB_ICONINFORMATION);

}  // namespace frontend::win32
