/*
 * Converts text between code page 1251, UTF-8 and UTF-16, and finds byte strings. UTF-8 input is
 * read through DecodeUtf8, which reports bad input as kInvalid but still moves its index on, so
 * the callers' loops end. There are two ways into 1251: a lossy one, where ByteFor writes '?', and
 * one for paths, where WalkPathFromOs wraps what 1251 lacks in an escape led by 0x98. PathEscapeAt
 * reads that escape for both Cp1251ToUtf8 and Cp1251ToUtf16, so it and WalkPathFromOs must change
 * together.
 */
#include "platform/text.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace platform {

// The value picks the length, and the payload is cut into groups of six bits from the low end.
// U+0416 takes two bytes: 0xC0 | 0x10 = 0xD0, then 0x80 | 0x16 = 0x96. The range is not checked
// here, so the caller passes a real code point.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

namespace {

constexpr char32_t kInvalid = 0xFFFFFFFF;

// Decodes one UTF-8 character at `i`, advancing it; kInvalid for malformed input.
char32_t DecodeUtf8(std::string_view s, std::size_t& i) {
  // `i` must be inside `s` on entry. This byte is consumed even when it turns out to be malformed.
  auto b = static_cast<unsigned char>(s[i++]);
  if (b < 0x80) return b;
  int extra;
  char32_t cp;
  if ((b & 0xE0) == 0xC0) {
    extra = 1;
    cp = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    extra = 2;
    cp = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    extra = 3;
    cp = b & 0x07;
  } else {
    return kInvalid;
  }
  for (int k = 0; k < extra; ++k) {
    if (i >= s.size()) return kInvalid;
    auto c = static_cast<unsigned char>(s[i]);
    // The offending byte is left unread, so the next call starts on it: for D0 41 the result is
    // kInvalid and the 'A' is still decoded.
    if ((c & 0xC0) != 0x80) return kInvalid;
    cp = (cp << 6) | (c & 0x3F);
    ++i;
  }
  // The smallest code point each length may carry, indexed by `extra`. It rejects overlong forms:
  // C0 80 decodes to 0, which is below 0x80.
  static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kInvalid;
  return cp;
}

char ByteFor(char32_t cp) {
  int b = cp == kInvalid ? -1 : Cp1251ByteOf(cp);
  return b < 0 ? '?' : static_cast<char>(b);
}

constexpr unsigned char kPathEscape = 0x98;  // unassigned in code page 1251
constexpr unsigned char kStrayByte = 0xFF;   // never part of UTF-8

// U+0098 has a byte in the table, but that byte is the escape mark itself, so the character is
// escaped too and cannot be mistaken for a mark.
bool CarriedByEscape(char32_t cp) { return cp == kPathEscape || Cp1251ByteOf(cp) < 0; }

// The character a path escape at `i` (the byte 0x98) stands for: its code point and
// length, or nothing when the 0x98 there is a plain byte of 1251 text.
struct Escape {
  char32_t cp = kInvalid;  // kInvalid with a stray byte
  std::size_t size = 0;
  unsigned char stray = 0;
};
Escape PathEscapeAt(std::string_view text, std::size_t i) {
  if (i + 1 >= text.size()) return {};
  auto next = static_cast<unsigned char>(text[i + 1]);
  if (next == kStrayByte) {
    // An ASCII byte decodes by itself and is never written as a stray, so 98 FF followed by one is
    // plain text.
    if (i + 2 >= text.size() || static_cast<unsigned char>(text[i + 2]) < 0x80) return {};
    return {kInvalid, 3, static_cast<unsigned char>(text[i + 2])};
  }
  // C0 and C1 could only start overlong forms, so C2 is the lowest lead byte of a longer
  // character.
  if (next < 0xC2) return {};
  std::size_t end = i + 1;
  char32_t cp = DecodeUtf8(text, end);
  // WalkPathFromOs escapes only what 1251 cannot carry. 98 D0 96 would spell U+0416, which 1251
  // holds, so those are three plain bytes.
  if (cp == kInvalid || !CarriedByEscape(cp)) return {};
  return {cp, end - i, 0};
}

}  // namespace

std::string Cp1251ToUtf8(std::string_view text) {
  std::string out;
  // A starting guess, not a limit: byte 0x88 (U+20AC) takes three bytes in UTF-8.
  out.reserve(text.size() * 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte == kPathEscape) {
      if (Escape e = PathEscapeAt(text, i); e.size) {
        if (e.cp == kInvalid)
          out += static_cast<char>(e.stray);
        else
          AppendUtf8(out, e.cp);
        // The loop's own ++i adds the last step.
        i += e.size - 1;
        continue;
      }
    }
    AppendUtf8(out, Cp1251CodePoint(byte));
  }
  return out;
}

namespace {

// The bytes of PathFromOs(os_path), one at a time, to `take`; stops when it returns false.
template <typename Take>
bool WalkPathFromOs(std::string_view os_path, Take take) {
  std::size_t i = 0;
  while (i < os_path.size()) {
    const std::size_t start = i;
    char32_t cp = DecodeUtf8(os_path, i);
    if (cp == kInvalid) {
      // Goes back so that one byte is carried and the rest are decoded afresh. A path ending in E2
      // 82 gives 98 FF E2 98 FF 82; without this the 82 would be lost.
      i = start + 1;
      if (!take(static_cast<char>(kPathEscape)) || !take(static_cast<char>(kStrayByte)) ||
          !take(os_path[start]))
        return false;
    } else if (CarriedByEscape(cp)) {
      if (!take(static_cast<char>(kPathEscape))) return false;
      // The source bytes are copied as they are: U+00E9 arrives as C3 A9 and leaves as 98 C3 A9.
      for (std::size_t k = start; k < i; ++k)
        if (!take(os_path[k])) return false;
    } else if (!take(static_cast<char>(Cp1251ByteOf(cp)))) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string PathFromOs(std::string_view os_path) {
  std::string out;
  out.reserve(os_path.size());
  WalkPathFromOs(os_path, [&out](char c) {
    out += c;
    return true;
  });
  return out;
}

bool PathFromOsEquals(std::string_view os_path, std::string_view path1251, char (*fold)(char)) {
  std::size_t at = 0;
  const bool same = WalkPathFromOs(
      os_path, [&](char c) { return at < path1251.size() && fold(c) == fold(path1251[at++]); });
  // The walk also succeeds when `path1251` is longer and merely starts with the same bytes, so the
  // end must be reached as well.
  return same && at == path1251.size();
}

// A malformed run gives one '?' for the bytes DecodeUtf8 consumed, so a cut-off E2 82 at the end
// becomes a single '?'.
std::string Utf8ToCp1251(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) out += ByteFor(DecodeUtf8(utf8, i));
  return out;
}

std::u16string Cp1251ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte == kPathEscape) {
      if (Escape e = PathEscapeAt(text, i); e.size) {
        if (e.cp == kInvalid) {
          out += u'\uFFFD';
        } else if (e.cp >= 0x10000) {
          // Above U+FFFF the character needs a surrogate pair: U+1F600 less 0x10000 is 0xF600,
          // which gives D83D and DE00.
          out += static_cast<char16_t>(0xD800 + ((e.cp - 0x10000) >> 10));
          out += static_cast<char16_t>(0xDC00 + ((e.cp - 0x10000) & 0x3FF));
        } else {
          out += static_cast<char16_t>(e.cp);
        }
        i += e.size - 1;
        continue;
      }
    }
    out += static_cast<char16_t>(Cp1251CodePoint(byte));
  }
  return out;
}

std::string Utf16ToCp1251(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size()) {
      ++i;  // a surrogate pair is never in 1251
      cp = kInvalid;
    }
    out += ByteFor(cp);
  }
  return out;
}

bool IsValidUtf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size())
    if (DecodeUtf8(bytes, i) == kInvalid) return false;
  return true;
}

std::size_t FindBytes(std::string_view text, std::string_view what) {
  if (what.empty()) return 0;
#ifdef _WIN32
  auto hit = std::search(text.begin(), text.end(),
                         std::boyer_moore_horspool_searcher(what.begin(), what.end()));
  return hit == text.end() ? std::string_view::npos : static_cast<std::size_t>(hit - text.begin());
#else
  const void* hit = ::memmem(text.data(), text.size(), what.data(), what.size());
  return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text.data())
             : std::string_view::npos;
#endif
}

}  // namespace platform
