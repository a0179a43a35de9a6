// Code pages of RTF font charsets and the decoding of 8-bit text bytes
// (internal to the RTF toolkit).
#pragma once

#include <cstdint>

namespace document::rtf {

/// Code pages the toolkit decodes itself; every other single-byte code page
/// is read as 1252.
inline constexpr int kCodePageSymbol = 0;  // bytes are glyph numbers (charset 2)

/// The code page of an RTF \fcharsetN value; ansicpg for charsets without one.
int CodePageOfCharset(int charset, int ansicpg);

/// The code point of a byte in a code page (1251, 1252; others as 1252;
/// kCodePageSymbol gives U+F000 + byte, as Word reads symbol fonts).
char32_t DecodeByte(unsigned char byte, int code_page);

/// The 1251 byte of a code point, or -1 (a fast form of Cp1251ByteOf).
int Cp1251Byte(char32_t cp);

/// True when a character is Cyrillic (it makes its font a Cyrillic one).
constexpr bool IsCyrillic(char32_t cp) { return cp >= 0x0400 && cp <= 0x052F; }

}  // namespace document::rtf
