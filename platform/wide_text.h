// UTF-8 and UTF-16 at the edge of the Windows API (Windows builds only).
#pragma once

#include <string>
#include <string_view>

namespace platform {

/// UTF-8 to the UTF-16 of the wide-character API; malformed bytes become U+FFFD.
std::wstring WideFromUtf8(std::string_view utf8);
/// UTF-16 of the wide-character API to UTF-8.
std::string Utf8FromWide(std::wstring_view wide);

}  // namespace platform
