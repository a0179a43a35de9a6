/*
 * Maps RTF font charsets to code pages, bytes of those pages to code points, and code points back
 * to 1251 bytes. The page that CodePageOfCharset gives for a font picks the branch DecodeByte
 * takes for its bytes. The way back, Cp1251Byte, searches a table sorted at compile time, so no
 * state changes between calls.
 */
#include "document/rtf/charset.h"

#include <array>

#include "platform/text.h"

namespace document::rtf {
namespace {

// Code points of the bytes 0x80..0x9F of code page 1252 (0 where unassigned:
// the byte then stands for itself).
constexpr std::array<char16_t, 32> kCp1252Low = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Code points of the 1251 bytes 0x80..0xBF, with the bytes, sorted by code point.
struct HighEntry {
  char16_t cp;
  unsigned char byte;
};

constexpr std::array<HighEntry, 64> SortedHigh() {
  std::array<HighEntry, 64> entries{};
  for (int i = 0; i < 64; ++i)
    entries[i] = {platform::kCp1251High[i], static_cast<unsigned char>(0x80 + i)};
  // The bytes 0x80..0xBF do not follow code point order, but the binary search in Cp1251Byte needs
  // ascending code points.
  for (int i = 1; i < 64; ++i)
    for (int k = i; k > 0 && entries[k - 1].cp > entries[k].cp; --k) {
      const HighEntry t = entries[k];
      entries[k] = entries[k - 1];
      entries[k - 1] = t;
    }
  return entries;
}

constexpr std::array<HighEntry, 64> kSortedHigh = SortedHigh();

}  // namespace

int Cp1251Byte(char32_t cp) {
  if (cp < 0x80) return static_cast<int>(cp);
  // These letters stand in the same order as the bytes 0xC0..0xFF: U+0416 gives 0x06 + 0xC0 =
  // 0xC6.
  if (cp >= 0x0410 && cp <= 0x044F) return static_cast<int>(cp - 0x0410 + 0xC0);
  std::size_t lo = 0, hi = kSortedHigh.size();
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    if (kSortedHigh[mid].cp < cp) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  // lo may equal the size when cp is above every entry, so the bound is tested before the read.
  return lo < kSortedHigh.size() && kSortedHigh[lo].cp == cp ? kSortedHigh[lo].byte : -1;
}

int CodePageOfCharset(int charset, int ansicpg) {
  switch (charset) {
    case 0:
      return 1252;
    case 2:
      return kCodePageSymbol;
    case 204:
      return 1251;
    case 1:
    default:
      return ansicpg;
  }
}

char32_t DecodeByte(unsigned char byte, int code_page) {
  if (code_page == kCodePageSymbol) return byte < 0x20 ? char32_t{byte} : char32_t{0xF000u + byte};
  if (byte < 0x80) return byte;
  if (code_page == 1251) return platform::Cp1251CodePoint(byte);
  if (byte < 0xA0) {
    const char16_t cp = kCp1252Low[byte - 0x80];
    // Byte 0x80 gives U+20AC; 0x81 has a 0 entry and gives U+0081.
    return cp != 0 ? char32_t{cp} : char32_t{byte};
  }
  return byte;
}

}  // namespace document::rtf
