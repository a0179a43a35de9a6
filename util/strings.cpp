/*
 * Text helpers that split and trim strings, read and write numbers, choose a counted noun form and
 * convert text between the DOS and Windows character sets. The number reader checks the syntax
 * itself, computes short numbers with integer arithmetic and a table of powers of ten, and passes
 * longer ones or those with an exponent to the platform's decimal reader. The functions keep no
 * state between calls; the power table is a compile-time constant. Several come in pairs, where
 * the value-returning form wraps one that writes into the caller's string, list or buffer.
 */
#include "util/strings.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/regional.h"

namespace util {

// Yields one part more than there are separators, so empty parts survive: "a,,b" gives "a", "" and
// "b", and an empty text gives one empty part. The list is cleared first, so `text` must not view
// a string held in `parts`.
void SplitString(std::string_view text, std::string_view separator, Ars& parts) {
  parts.clear();
  if (separator.empty()) {
    parts.emplace_back(text);
    return;
  }
  std::size_t p;
  while ((p = text.find(separator)) != std::string_view::npos) {
    parts.emplace_back(text.substr(0, p));
    text.remove_prefix(p + separator.size());
  }
  parts.emplace_back(text);
}

Ars SplitString(std::string_view text, std::string_view separator) {
  Ars parts;
  SplitString(text, separator, parts);
  return parts;
}

void AppendInt(ArInt& list, std::int32_t value) { list.push_back(value); }

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// 10^k for k <= 27 is exact in long double (5^27 < 2^64).
constexpr int kExactPow10 = 27;

constexpr std::array<long double, kExactPow10 + 1> MakePow10() {
  std::array<long double, kExactPow10 + 1> p{};
  p[0] = 1;
  for (int k = 1; k <= kExactPow10; ++k) p[k] = p[k - 1] * 10;
  return p;
}

constexpr auto kPow10 = MakePow10();

}  // namespace

// Malformed text gives 0, which a caller cannot tell from a real zero. Spaces may surround the
// number but not split it, and either a comma or a point may start the decimals.
long double ParseNumber(std::string_view text) {
  // Only the first "." is a decimal separator; a later one makes the text invalid.
  std::size_t point = text.find('.');
  std::size_t i = 0;
  const std::size_t n = text.size();
  // When the text has no point, `point` is npos, which no valid index equals, so only a comma
  // matches.
  auto sep_at = [&](std::size_t k) { return text[k] == ',' || k == point; };

  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::size_t int_begin = i;
  while (i < n && IsDigit(text[i])) ++i;
  const std::size_t int_end = i;
  std::size_t frac_begin = i, frac_end = i;
  bool has_separator = false;
  if (i < n && sep_at(i)) {
    has_separator = true;
    frac_begin = ++i;
    while (i < n && IsDigit(text[i])) ++i;
    frac_end = i;
  }
  const bool has_digits = int_end > int_begin || frac_end > frac_begin;
  if (!has_digits && !has_separator) return 0;
  std::size_t exp_begin = i, exp_end = i;
  if (i < n && (text[i] == 'E' || text[i] == 'e')) {
    exp_begin = ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t exp_digits = i;
    while (i < n && IsDigit(text[i])) ++i;
    // An exponent mark needs at least one digit after it: "5e" and "5e+" both give 0.
    if (i == exp_digits) return 0;
    exp_end = i;
  }
  while (i < n && text[i] == ' ') ++i;
  if (i != n) return 0;
  if (!has_digits) return 0;

  // Fast path, exact and therefore the same as the general one: at most 19
  // significant digits, at most 27 decimals, no exponent.
  std::size_t int_digits = int_end - int_begin, frac_digits = frac_end - frac_begin;
  // Nineteen decimal digits stay below 2^64, so the mantissa cannot overflow. For "-12,50" it
  // becomes 1250, is divided by 10^2 to give 12.5 and is then negated. Leading zeros count towards
  // the 19 too.
  if (exp_begin == exp_end && int_digits + frac_digits <= 19 &&
      frac_digits <= static_cast<std::size_t>(kExactPow10)) {
    std::uint64_t mantissa = 0;
    for (std::size_t k = int_begin; k < int_end; ++k) mantissa = mantissa * 10 + (text[k] - '0');
    for (std::size_t k = frac_begin; k < frac_end; ++k) mantissa = mantissa * 10 + (text[k] - '0');
    if (mantissa == 0) return 0;  // never a negative zero
    long double value = static_cast<long double>(mantissa);
    if (frac_digits > 0) value /= kPow10[frac_digits];
    return negative ? -value : value;
  }

  // General path: rebuild the number in the C form of a decimal text.
  std::string buf;
  // The 4 extra bytes cover the sign, the added zero, the point and the "e".
  buf.reserve(int_digits + frac_digits + (exp_end - exp_begin) + 4);
  if (negative) buf += '-';
  buf.append(text.substr(int_begin, int_digits));
  if (int_digits == 0) buf += '0';
  buf += '.';
  buf.append(text.substr(frac_begin, frac_digits));
  if (exp_end > exp_begin) {
    buf += 'e';
    buf.append(text.substr(exp_begin, exp_end - exp_begin));
  }
  std::optional<long double> read = platform::ReadDecimal(buf);
  // A zero result is returned as plain 0, which drops the sign of a negative zero.
  if (!read || *read == 0) return 0;
  const long double value = *read;
  // Callers store the number as a double: beyond its range there is no value to store.
  if (std::fabs(value) > std::numeric_limits<double>::max()) return 0;
  return value;
}

// The width is a minimum: 7 at width 3 appends "007", while 1234 at width 3 is appended whole.
void AppendZeroPadInt(std::string& out, std::uint8_t width, std::int64_t value) {
  if (value >= 0 && value < 1000) {  // the row and column numbers of the names
    const int v = static_cast<int>(value);
    const std::size_t size = v < 10 ? 1 : v < 100 ? 2 : 3;
    if (size < width) out.append(width - size, '0');
    if (size == 3) out += static_cast<char>('0' + v / 100);
    if (size >= 2) out += static_cast<char>('0' + v / 10 % 10);
    out += static_cast<char>('0' + v % 10);
    return;
  }
  // The longest 64-bit value takes 20 characters with its sign, so the buffer suffices. to_chars
  // writes no terminator, hence the explicit size.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  const auto size = static_cast<std::size_t>(end - digits);
  if (size < width) out.append(width - size, '0');
  out.append(digits, size);
}

std::string ZeroPadInt(std::uint8_t width, std::int64_t value) {
  std::string text;
  AppendZeroPadInt(text, width, value);
  return text;
}

std::string RepeatStr(std::string_view s, std::uint16_t count) {
  std::string out;
  out.reserve(s.size() * count);
  for (std::uint16_t i = 0; i < count; ++i) out.append(s);
  return out;
}

std::string CountOf(std::uint64_t n, std::string_view one, std::string_view few,
                    std::string_view many) {
  // The last two digits are tested before the last one because 11 to 14 take `many` whatever their
  // final digit: 12 and 112 use `many`, but 22 uses `few` and 21 uses `one`.
  const std::uint64_t tens = n % 100;
  const std::uint64_t units = n % 10;
  const std::string_view noun = tens >= 11 && tens <= 14   ? many
                                : units == 1               ? one
                                : units >= 2 && units <= 4 ? few
                                                           : many;
  std::string out = std::to_string(n);
  out += ' ';
  out += noun;
  return out;
}

// Each byte maps to exactly one byte, so the length stays the same and fixed-size buffers can be
// converted where they lie.
void DosToWinInPlace(char* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) data[i] = DosToWinChar(data[i]);
}

void WinToDosInPlace(char* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) data[i] = WinToDosChar(data[i]);
}

std::string DosToWin(std::string_view text) {
  std::string out(text);
  DosToWinInPlace(out.data(), out.size());
  return out;
}

std::string WinToDos(std::string_view text) {
  std::string out(text);
  WinToDosInPlace(out.data(), out.size());
  return out;
}

// The result points into the caller's text and is valid only as long as that text is.
std::string_view TrimmedView(std::string_view text) {
  // Without the unsigned cast, bytes from 128 up would be negative where char is signed, and
  // letters of the national code pages would be trimmed as blanks.
  auto is_trimmed = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  while (!text.empty() && is_trimmed(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_trimmed(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace util
