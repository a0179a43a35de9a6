#include "platform/regional.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "platform/datetime.h"

namespace platform {
namespace {

constexpr int kMaxDigits = 18;

// A finite value as 0.D x 10^exponent with the decimal digits D (no trailing
// zeros; none for zero) and its sign.
struct Decimal {
  char digits[kMaxDigits + 2] = {};
  int size = 0;
  int exponent = 0;
  bool negative = false;
  void TrimZeros() {
    while (size > 0 && digits[size - 1] == '0') --size;
  }
};

// The digits and exponent of a scientific text "d.ddde+XX" of a positive value.
void ReadScientific(const char* text, const char* end, Decimal& d) {
  d.size = 0;
  const char* p = text;
  for (; p < end && *p != 'e'; ++p)
    if (*p != '.' && d.size < kMaxDigits + 1) d.digits[d.size++] = *p;
  int exp10 = 0;
  bool negative = false;
  if (p < end) ++p;  // the 'e'
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  for (; p < end; ++p) exp10 = exp10 * 10 + (*p - '0');
  d.exponent = (negative ? -exp10 : exp10) + 1;
  d.TrimZeros();
}

// The value's first 18 significant digits, exactly generated.
Decimal DecimalDigits(double value) {
  Decimal d;
  d.negative = std::signbit(value);
  value = std::fabs(value);
  if (value == 0) return d;
  char buf[64];
  const auto res =
      std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, kMaxDigits - 1);
  ReadScientific(buf, res.ptr, d);
  return d;
}

// Keeps `count` leading digits, rounding half away from zero on the next one;
// a count at or below zero keeps nothing (or a carried "1" for count 0).
void RoundDigits(Decimal& d, int count) {
  if (count >= d.size) return;
  if (count < 0) {
    d.size = 0;
    return;
  }
  const bool up = d.digits[count] >= '5';
  d.size = count;
  if (up) {
    int i = count - 1;
    while (i >= 0 && d.digits[i] == '9') --i;
    if (i < 0) {
      d.digits[0] = '1';
      d.size = 1;
      ++d.exponent;
    } else {
      d.size = i + 1;
      ++d.digits[i];
    }
  }
  d.TrimZeros();
}

// The value's digits rounded by RoundDigits to keep(exponent) digits. An integer below
// 2^53 has its exact digits at hand. Otherwise the shortest digits that read back as the
// value (a fast conversion) give the same as its exact digits when there are at most 15 of
// them, at most 15 are kept and the rounding is no tie among them: the value and those
// digits then differ by less than a unit of the 15th digit. A single digit 1 may stand for
// a power of ten the value lies just below; it is generated exactly.
template <class Keep>
Decimal RoundedDigits(double value, Keep keep) {
  constexpr int kSafeDigits = 15;
  Decimal d;
  d.negative = std::signbit(value);
  const double magnitude = std::fabs(value);
  if (magnitude == 0) {
    RoundDigits(d, keep(0));
    return d;
  }
  if (magnitude < 0x1p53 && magnitude == std::trunc(magnitude)) {
    const auto res =
        std::to_chars(d.digits, d.digits + sizeof d.digits, static_cast<std::uint64_t>(magnitude));
    d.size = static_cast<int>(res.ptr - d.digits);
    d.exponent = d.size;
    d.TrimZeros();
    RoundDigits(d, keep(d.exponent));
    return d;
  }
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
  ReadScientific(buf, res.ptr, d);
  const int count = keep(d.exponent);
  const bool tie = count >= 0 && count == d.size - 1 && d.digits[d.size - 1] == '5';
  const bool power_of_ten = d.size == 1 && d.digits[0] == '1';
  if (d.size > kSafeDigits || count > kSafeDigits || tie || power_of_ten) {
    d = DecimalDigits(value);
    RoundDigits(d, keep(d.exponent));
    return d;
  }
  RoundDigits(d, count);
  return d;
}

std::optional<std::string> NonFiniteText(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  return std::nullopt;
}

char DigitAt(const Decimal& d, int pos) { return pos >= 0 && pos < d.size ? d.digits[pos] : '0'; }

// d.ddd "E" exponent: the scientific form of the general number text.
std::string ScientificText(const Decimal& d) {
  std::string out = d.negative ? "-" : "";
  out += d.digits[0];
  if (d.size > 1) {
    out += kDecimalSeparator;
    out.append(d.digits + 1, static_cast<std::size_t>(d.size - 1));
  }
  out += 'E';
  out += std::to_string(d.exponent - 1);
  return out;
}

// The number text without exponent: the integer digits (grouped by three when asked),
// then `count` decimals from the digits past the integer ones.
std::string PlainText(const Decimal& d, bool grouped, int count) {
  char buf[96];
  char* out = buf;
  if (d.negative) *out++ = '-';
  if (d.exponent <= 0) {
    *out++ = '0';
  } else {
    for (int i = 0; i < d.exponent; ++i) {
      if (grouped && i > 0 && (d.exponent - i) % 3 == 0) *out++ = kThousandsSeparator;
      *out++ = DigitAt(d, i);
    }
  }
  if (count > 0) {
    *out++ = kDecimalSeparator;
    for (int i = 0; i < count; ++i) *out++ = DigitAt(d, d.exponent + i);
  }
  return std::string(buf, out);
}

void AppendTwoDigits(std::string& out, int n) {
  out += static_cast<char>('0' + n / 10 % 10);
  out += static_cast<char>('0' + n % 10);
}

}  // namespace

namespace {

// The shown digits of a value with few decimals, well within the precision and far from a
// tie, straight from the value times a power of ten rounded to an integer: the product is
// exact to a small part of the margin kept from the tie, so every way of rounding the value
// agrees. False when the value is not one of these.
bool FewDecimalsQuick(double value, int precision, int digits, Decimal& d) {
  static constexpr double kScale[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
  if (digits >= static_cast<int>(std::size(kScale))) return false;
  const double magnitude = std::fabs(value);
  const double scaled = magnitude * kScale[digits];
  if (!(scaled < 0x1p40)) return false;
  const double whole = std::floor(scaled);
  const double fraction = scaled - whole;
  if (std::fabs(fraction - 0.5) < 1e-3) return false;
  // The integer digits and the decimals fit the precision with one to spare: the digits
  // kept are those of the decimals, whatever the rounding carries.
  int integer_digits = 0;
  for (double power = 1; power <= magnitude; power *= 10) ++integer_digits;
  if (integer_digits + digits + 1 > precision) return false;
  d = Decimal{};
  d.negative = std::signbit(value);
  const auto rounded = static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
  if (rounded == 0) return true;
  const auto res = std::to_chars(d.digits, d.digits + sizeof d.digits, rounded);
  d.size = static_cast<int>(res.ptr - d.digits);
  d.exponent = d.size - digits;
  d.TrimZeros();
  return true;
}

}  // namespace

std::string FormatFixedNumber(double value, int precision, int digits) {
  if (auto text = NonFiniteText(value)) return *text;
  precision = std::clamp(precision, 1, kMaxDigits);
  digits = std::clamp(digits, 0, kMaxDigits);
  Decimal d;
  if (!FewDecimalsQuick(value, precision, digits, d))
    d = RoundedDigits(value, [&](int exponent) { return std::min(precision, exponent + digits); });
  if (d.size == 0) {
    d.negative = false;
    d.exponent = 0;
  }
  if (d.exponent > precision) return ScientificText(d);
  return PlainText(d, true, digits);
}

std::string FormatGeneralNumber(double value, int precision) {
  if (auto text = NonFiniteText(value)) return *text;
  precision = std::clamp(precision, 1, kMaxDigits);
  Decimal d = RoundedDigits(value, [&](int) { return precision; });
  if (d.size == 0) return "0";
  if (d.exponent > precision || d.exponent < -3) return ScientificText(d);
  return PlainText(d, false, d.size - d.exponent);
}

std::string FormatShortDate(double date_time) {
  const DateParts date = DecodeDate(date_time);
  std::string out;
  AppendTwoDigits(out, date.day);
  out += '.';
  AppendTwoDigits(out, date.month);
  out += '.';
  char year[8];
  std::snprintf(year, sizeof year, "%04d", date.year);
  out += year;
  return out;
}

std::string FormatLongTime(double date_time) {
  const TimeParts time = DecodeTime(date_time);
  std::string out = std::to_string(time.hour);
  out += ':';
  AppendTwoDigits(out, time.minute);
  out += ':';
  AppendTwoDigits(out, time.second);
  return out;
}

std::string FormatDateTime(double date_time) {
  std::string out = FormatShortDate(date_time);
  if (DecodeTime(date_time) != TimeParts{}) {
    out += ' ';
    out += FormatLongTime(date_time);
  }
  return out;
}

namespace {

// A cursor over the text of a date-time.
class DateTimeScanner {
 public:
  explicit DateTimeScanner(std::string_view text) : text_(text) {}

  bool Number(int min_len, int max_len, int& value) {
    int len = 0;
    value = 0;
    while (pos_ < text_.size() && len < max_len && text_[pos_] >= '0' && text_[pos_] <= '9') {
      value = value * 10 + (text_[pos_++] - '0');
      ++len;
    }
    last_len_ = len;
    return len >= min_len && !(pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9');
  }
  bool Char(char c) {
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  int SkipBlanks() {
    int n = 0;
    while (pos_ < text_.size() && static_cast<unsigned char>(text_[pos_]) <= 32) ++pos_, ++n;
    return n;
  }
  bool AtEnd() const { return pos_ == text_.size(); }
  int LastLength() const { return last_len_; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  int last_len_ = 0;
};

}  // namespace

std::optional<double> ParseDateTime(std::string_view text) {
  DateTimeScanner s(text);
  s.SkipBlanks();
  int day = 0, month = 0, year = 0;
  if (!s.Number(1, 2, day) || !s.Char('.') || !s.Number(1, 2, month) || !s.Char('.') ||
      !s.Number(1, 4, year))
    return std::nullopt;
  if (s.LastLength() <= 2) year += 2000;
  const auto date = EncodeDate(year, month, day);
  if (!date) return std::nullopt;
  double time = 0;
  if (s.SkipBlanks() > 0 && !s.AtEnd()) {
    int hour = 0, minute = 0, second = 0;
    if (!s.Number(1, 2, hour) || !s.Char(':') || !s.Number(1, 2, minute)) return std::nullopt;
    if (s.Char(':') && !s.Number(1, 2, second)) return std::nullopt;
    const auto t = EncodeTime(hour, minute, second);
    if (!t) return std::nullopt;
    time = *t;
    s.SkipBlanks();
  }
  if (!s.AtEnd()) return std::nullopt;
  return *date >= 0 ? *date + time : *date - time;
}

std::string FormatPointNumber(double value, int precision) {
  char buffer[64];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision);
  return error == std::errc() ? std::string(buffer, end) : std::string();
}

std::string FormatPointFixed(double value, int decimals) {
  char buffer[400];  // the integer digits of the largest double and the decimals
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return error == std::errc() ? std::string(buffer, end) : std::string();
}

void UseCNumberLocale() { std::setlocale(LC_NUMERIC, "C"); }

namespace {

// The whole text as a number of type T, as the C locale writes it; nullopt when any of it
// is not. On Windows the C library reads it (`c_read`: strtod, strtold): MinGW's from_chars
// reads a long double through a double, its strtold keeps the precision, and the program
// never leaves the C locale there.
template <typename T, typename CRead>
std::optional<T> ReadWholeNumber(const std::string& text, [[maybe_unused]] CRead c_read) {
  T value = 0;
#ifdef _WIN32
  if (text.empty() || text[0] == ' ') return std::nullopt;
  char* end = nullptr;
  errno = 0;
  value = c_read(text.c_str(), &end);
  if (end != text.c_str() + text.size() || errno == ERANGE) return std::nullopt;
#else
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
#endif
  return value;
}

}  // namespace

std::optional<long double> ReadDecimal(const std::string& text) {
  return ReadWholeNumber<long double>(
      text, [](const char* begin, char** end) { return std::strtold(begin, end); });
}

std::optional<double> ReadDouble(const std::string& text) {
  return ReadWholeNumber<double>(
      text, [](const char* begin, char** end) { return std::strtod(begin, end); });
}

}  // namespace platform
