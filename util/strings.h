// Text and number helpers: splitting a list, collecting integers, reading a
// decimal number, zero padding, repetition and the 866 <-> 1251 conversions.
// Texts are 8-bit code page 1251 unless said otherwise.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace util {

/// Dynamic array of string.
using Ars = std::vector<std::string>;
/// Dynamic array of 32-bit signed integers.
using ArInt = std::vector<std::int32_t>;

/// The pieces of `text` between the occurrences of `separator`: k occurrences
/// give k + 1 pieces, empty ones included, untrimmed. An empty separator gives
/// one piece holding all of `text`.
void SplitString(std::string_view text, std::string_view separator, Ars& parts);
Ars SplitString(std::string_view text, std::string_view separator);

/// `text` without its leading and trailing characters of codes 0 to 32 (a trimmed text).
std::string_view TrimmedView(std::string_view text);

/// `list` grows by one element holding `value`.
void AppendInt(ArInt& list, std::int32_t value);

/// Reads a decimal number written with "." or "," (only the first "." counts as
/// the separator): spaces, optional sign, digits, optional "," and digits,
/// optional exponent, spaces. Any other text, the empty one included, gives 0;
/// so does a number beyond the range of double (callers store doubles).
long double ParseNumber(std::string_view text);

/// Decimal text of `value`, "0" put in front (of the sign too) up to `width` characters.
std::string ZeroPadInt(std::uint8_t width, std::int64_t value);
/// ZeroPadInt(width, value) appended to `out`.
void AppendZeroPadInt(std::string& out, std::uint8_t width, std::int64_t value);

/// `s` written `count` times.
std::string RepeatStr(std::string_view s, std::uint16_t count);

/// `n` and the Russian noun form that goes with it: `one` after 1, 21, 31 ..., `few` after
/// 2-4, 22-24 ..., `many` after the others (11-14 included): "1 запись", "3 записи",
/// "12 записей". The forms are 1251 texts.
std::string CountOf(std::uint64_t n, std::string_view one, std::string_view few,
                    std::string_view many);

namespace detail {

struct ByteMap {
  std::array<unsigned char, 256> to{};
};

// Code page 866 bytes of the characters code page 1251 also holds, beside the
// letters: Ё ё Є є Ї ї Ў ў ° · № ¤ no-break space.
inline constexpr unsigned char kShared866[] = {0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6,
                                               0xF7, 0xF8, 0xFA, 0xFC, 0xFD, 0xFF};
inline constexpr unsigned char kShared1251[] = {0xA8, 0xB8, 0xAA, 0xBA, 0xAF, 0xBF, 0xA1,
                                                0xA2, 0xB0, 0xB7, 0xB9, 0xA4, 0xA0};

consteval ByteMap MakeDosToWin() {
  ByteMap m;
  for (int b = 0; b < 256; ++b) m.to[b] = static_cast<unsigned char>(b);
  for (int b = 0x80; b <= 0xAF; ++b) m.to[b] = static_cast<unsigned char>(b + 0x40);
  for (int b = 0xE0; b <= 0xEF; ++b) m.to[b] = static_cast<unsigned char>(b + 0x10);
  for (std::size_t i = 0; i < sizeof kShared866; ++i) m.to[kShared866[i]] = kShared1251[i];
  return m;
}

consteval ByteMap MakeWinToDos() {
  ByteMap m;
  for (int b = 0; b < 256; ++b) m.to[b] = static_cast<unsigned char>(b);
  for (int b = 0xC0; b <= 0xEF; ++b) m.to[b] = static_cast<unsigned char>(b - 0x40);
  for (int b = 0xF0; b <= 0xFF; ++b) m.to[b] = static_cast<unsigned char>(b - 0x10);
  for (std::size_t i = 0; i < sizeof kShared1251; ++i) m.to[kShared1251[i]] = kShared866[i];
  return m;
}

inline constexpr ByteMap kDosToWin = MakeDosToWin();
inline constexpr ByteMap kWinToDos = MakeWinToDos();

}  // namespace detail

/// One code page 866 byte as code page 1251: the letters and every other
/// character both code pages hold ("№", "°", the no-break space...) are mapped,
/// the rest (box drawing among it) stays as it is.
inline char DosToWinChar(char c) {
  return static_cast<char>(detail::kDosToWin.to[static_cast<unsigned char>(c)]);
}
/// The inverse of DosToWinChar on the characters both code pages hold.
inline char WinToDosChar(char c) {
  return static_cast<char>(detail::kWinToDos.to[static_cast<unsigned char>(c)]);
}

/// Converts `size` bytes in place (the DBF reader's hot path).
void DosToWinInPlace(char* data, std::size_t size);
void WinToDosInPlace(char* data, std::size_t size);

/// A new string of the same length, converted byte by byte.
std::string DosToWin(std::string_view text);
std::string WinToDos(std::string_view text);

}  // namespace util
