/*
 * Converts between the program's code page 1251 texts and the UTF-16 of the Windows calls. The
 * control and message box functions go through ToWide and FromWide, which copy unit by unit
 * between wchar_t and char16_t and so need both to have the same size.
 */
#include "frontend/win32/win32_text.h"

#include "platform/text.h"

namespace frontend::win32 {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "the wide-character API is UTF-16");

std::wstring ToWide(std::string_view text1251) {
  const std::u16string utf16 = platform::Cp1251ToUtf16(text1251);
  return std::wstring(utf16.begin(), utf16.end());
}

std::string FromWide(std::wstring_view wide) {
  const std::u16string utf16(wide.begin(), wide.end());
  return platform::Utf16ToCp1251(utf16);
}

std::string ControlText(HWND control) {
  const int length = ::GetWindowTextLengthW(control);
  if (length <= 0) return {};
  // One character more for the terminating null. The length reported may exceed the real one, so
  // the string is then cut to the count copied.
  std::wstring wide(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = ::GetWindowTextW(control, wide.data(), length + 1);
  wide.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  return FromWide(wide);
}

void SetControlText(HWND control, std::string_view text1251) {
  ::SetWindowTextW(control, ToWide(text1251).c_str());
}

int ShowMessageBox(HWND owner, std::string_view text1251, UINT style) {
  return ::MessageBoxW(owner, ToWide(text1251).c_str(), kApplicationTitle, style);
}

}  // namespace frontend::win32
