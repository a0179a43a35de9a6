// Text conversions at the program's edges. Inside the program every text is an
// 8-bit std::string in code page 1251; file names go to the OS as UTF-8, texts
// to Qt as UTF-16 and messages to the terminal as UTF-8.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

/// Unicode code points of the bytes 0x80..0xFF of code page 1251
/// (0x98, unassigned, maps to U+0098 so that every byte round-trips).
inline constexpr std::array<char16_t, 128> kCp1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F};

/// The 1251 byte of a code point, or -1 when code page 1251 lacks it.
constexpr int Cp1251ByteOf(char32_t cp) {
  if (cp < 0x80) return static_cast<int>(cp);
  for (std::size_t i = 0; i < kCp1251High.size(); ++i)
    if (kCp1251High[i] == cp) return static_cast<int>(0x80 + i);
  return -1;
}

constexpr char32_t Cp1251CodePoint(unsigned char byte) {
  return byte < 0x80 ? char32_t{byte} : char32_t{kCp1251High[byte - 0x80]};
}

/// A UTF-8 source literal turned into code page 1251 at compile time; a
/// character that 1251 lacks is a compile error.
template <std::size_t N>
struct Cp1251Literal {
  char bytes[N]{};
  std::size_t size = 0;

  consteval Cp1251Literal(const char (&utf8)[N]) {
    std::size_t i = 0;
    while (i + 1 < N) {
      auto b = static_cast<unsigned char>(utf8[i]);
      char32_t cp = 0;
      int extra = 0;
      if (b < 0x80) {
        cp = b;
      } else if ((b & 0xE0) == 0xC0) {
        cp = b & 0x1F;
        extra = 1;
      } else if ((b & 0xF0) == 0xE0) {
        cp = b & 0x0F;
        extra = 2;
      } else {
        throw "not a UTF-8 character code page 1251 can hold";
      }
      for (int k = 1; k <= extra; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
      i += 1 + extra;
      int out = Cp1251ByteOf(cp);
      if (out < 0) throw "character missing from code page 1251";
      bytes[size++] = static_cast<char>(out);
    }
  }
};

namespace literals {
/// "Отрасль"_w: a std::string in code page 1251.
template <Cp1251Literal L>
inline std::string operator""_w() {
  return std::string(L.bytes, L.size);
}
/// "Отрасль"_wv: a view of static 1251 bytes, usable in constant tables.
template <Cp1251Literal L>
constexpr std::string_view operator""_wv() {
  return std::string_view(L.bytes, L.size);
}
}  // namespace literals

/// 1251 bytes to UTF-8. A path escape (see PathFromOs) gives back the OS bytes it carries.
std::string Cp1251ToUtf8(std::string_view text);
/// A path of the OS (UTF-8 on Linux) in the program's 1251 form, so that any path can be
/// carried: a character 1251 holds becomes its byte; any other character is carried as
/// the byte 0x98 (unassigned in 1251) followed by its UTF-8 bytes, and a byte that is not
/// UTF-8 as 0x98 0xFF and that byte. Cp1251ToUtf8 (and OsPath) turn it back exactly.
/// Only paths take this form; texts for data and documents use Utf8ToCp1251.
std::string PathFromOs(std::string_view os_path);
/// Whether PathFromOs(os_path) and `path1251` are the same bytes once each is passed through
/// `fold` (a case folding, say), found without making the path: names mostly differ early.
bool PathFromOsEquals(std::string_view os_path, std::string_view path1251, char (*fold)(char));
/// UTF-8 to 1251; characters 1251 lacks and malformed bytes become '?'.
std::string Utf8ToCp1251(std::string_view utf8);
/// 1251 bytes to UTF-16; a path escape gives its character (U+FFFD for a stray byte).
std::u16string Cp1251ToUtf16(std::string_view text);
/// UTF-16 to 1251; characters 1251 lacks become '?'.
std::string Utf16ToCp1251(std::u16string_view text);
/// True when the bytes form valid UTF-8 (pure ASCII included).
bool IsValidUtf8(std::string_view bytes);
/// The position of the first occurrence of `what` in `text` (0 for an empty `what`);
/// npos when there is none. memmem where the C library has it: it hashes pairs of
/// bytes, which skips well through RTF.
std::size_t FindBytes(std::string_view text, std::string_view what);
/// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace platform
