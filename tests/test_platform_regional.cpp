/*
 * Checks number and date conversions against tables of known results, and fixed-decimal rounding
 * also against a second method that rounds printf's digits as text. A moment is one double, the
 * day number plus a fraction for the time of day, so the expected values of the formatting and
 * parsing tests are sums of EncodeDate and EncodeTime results. The last tests depend on the C
 * library's number locale, which belongs to the whole process; CommaNumberLocale therefore puts
 * back what it found, or later tests would print and read with a comma.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "platform/clock.h"
#include "platform/datetime.h"
#include "platform/regional.h"

namespace platform {
namespace {

// "\xA0" is the thousands separator; "_" in the expected texts stands for it.
std::string Nbsp(std::string text) {
  for (char& c : text)
    if (c == '_') c = kThousandsSeparator;
  return text;
}

// `precision` limits the significant digits and `digits` sets the decimals. 123.456 with 4 and 2
// is first cut to 123.5, then filled up to "123,50". When the integer digits outnumber the
// precision the exponent form is used: 999999.5 with 6 and 0 rounds to 1000000, seven digits,
// hence "1E6".
struct FixedCase {
  double value;
  int precision;
  int digits;
  const char* text;
};

TEST(FormatFixedNumber, Cases) {
  const FixedCase cases[] = {
      {1234.5, 11, 1, "1_234,5"},
      {1234.5, 11, 0, "1_235"},
      {0.0, 11, 1, "0,0"},
      {0.0, 6, 0, "0"},
      {0.05, 6, 1, "0,1"},
      {0.04, 6, 1, "0,0"},
      {-0.04, 6, 1, "0,0"},  // a value rounded to zero has no sign
      {-0.05, 6, 1, "-0,1"},
      {-1234567.25, 11, 1, "-1_234_567,3"},
      {100.0 / 3, 6, 1, "33,3"},
      {2.5, 6, 0, "3"},  // halves away from zero
      {-2.5, 6, 0, "-3"},
      {0.125, 6, 2, "0,13"},
      {999.96, 6, 1, "1_000,0"},
      {12.0, 6, 3, "12,000"},
      {123456.0, 6, 0, "123_456"},
      {1234567.0, 11, 0, "1_234_567"},
      {1000.0, 11, 1, "1_000,0"},
      {100.0, 11, 1, "100,0"},
      {123.456, 4, 2, "123,50"},  // precision digits come first
      {0.000123, 6, 3, "0,000"},
      {0.0005, 6, 3, "0,001"},
      {1.005, 6, 2, "1,00"},  // the double lies just below 1.005
      {2.675, 6, 2, "2,67"},  // and this one below 2.675
      {0.15, 6, 1, "0,1"},    // 0.1499999999999999944...
      {1e15, 18, 0, "1_000_000_000_000_000"},
      {123456789.0, 6, 1, "1,23457E8"},  // more integer digits than precision
      {999999.5, 6, 0, "1E6"},           // rounding carries past the precision
      {-1234567.0, 6, 1, "-1,23457E6"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatFixedNumber(c.value, c.precision, c.digits), Nbsp(c.text))
        << c.value << " " << c.precision << " " << c.digits;
}

// The value rounded as the program rounds it: its first 18 significant digits (printf
// generates them exactly), then half away from zero at `digits` decimals; as plain text
// with a point. The reference for values whose digits fit the precision.
std::string RoundedAsShown(double value, int digits) {
  // 2.675 at two decimals gives "2.67499999999999982e+00": the digits become 267499999999999982,
  // the exponent 0, and the third decimal, a 4, leaves "2.67".
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17e", std::fabs(value));
  // Starting at `buf + 2` skips the separator, whatever character the number locale puts there.
  std::string significant = std::string(1, buf[0]) + std::string(buf + 2, 17);
  const int exponent = std::atoi(std::strchr(buf, 'e') + 1);
  std::string text;
  if (exponent >= 0) {
    // An exponent of 18 or more needs more integer digits than the 18 at hand; without the zeros
    // the second substr below would start past the end and throw.
    significant.resize(
        std::max<std::size_t>(significant.size(), static_cast<std::size_t>(exponent) + 1), '0');
    text = significant.substr(0, static_cast<std::size_t>(exponent) + 1) + "." +
           significant.substr(static_cast<std::size_t>(exponent) + 1);
  } else {
    // The exponent -3 puts two zeros between the point and the first significant digit.
    text = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + significant;
  }
  // The zeros make sure that a digit exists just after the last decimal kept, as that digit
  // decides the rounding.
  text.append(static_cast<std::size_t>(digits) + 1, '0');
  const std::size_t point = text.find('.');
  bool up = text[point + 1 + static_cast<std::size_t>(digits)] >= '5';
  text.resize(point + 1 + static_cast<std::size_t>(digits));
  // With no decimals the text now ends in the point, which goes.
  if (digits == 0) text.pop_back();
  // The carry runs leftwards over nines: 999.96 at one decimal is cut to "999.9", becomes "000.0"
  // and gets a leading 1, "1000.0".
  for (std::size_t i = text.size(); up && i-- > 0;) {
    if (text[i] == '.') continue;
    if (text[i] == '9') {
      text[i] = '0';
      if (i == 0) text.insert(0, 1, '1');
    } else {
      ++text[i];
      up = false;
    }
  }
  // The sign is decided after rounding, so -0.04 at one decimal gives "0.0".
  const bool zero = text.find_first_not_of("0.") == std::string::npos;
  return (value < 0 && !zero ? "-" : "") + text;
}

TEST(FormatFixedNumber, RoundsTheExactValue) {
  // Values as the indicators give them: sums of cells, shares and ratios, and halves
  // just above and below the decimal that is their tie.
  std::mt19937_64 random(5);
  // The seed is fixed, so a failure can be repeated. `i % 4` picks the kind of value and `i % 8`
  // the range of decimals, 0 to 3 or 0 to 8, so that all four kinds meet both ranges.
  for (int i = 0; i < 200000; ++i) {
    // Up to 18 digits in all: the decimals of the smaller values reach past the 15th.
    const int digits = static_cast<int>(random() % (i % 8 < 4 ? 4 : 9));
    double value = 0;
    switch (i % 4) {
      case 0:
        value = static_cast<double>(random() % 10000000) / 100;
        break;
      case 1:
        // The added 1 keeps the divisor between 1 and 997, never zero.
        value = static_cast<double>(random() % 100000) / static_cast<double>(random() % 997 + 1);
        break;
      case 2: {
        // At two decimals 267 gives 2.675. The value tested is the neighbouring double above or
        // below it, or in about a third of the cases the computed tie itself.
        const double tie = (static_cast<double>(random() % 2000000) + 0.5) / std::pow(10, digits);
        value = std::nextafter(tie, random() % 2 ? 1e300 : -1e300);
        if (random() % 3 == 0) value = tie;
        break;
      }
      default:
        // An integer below 2^40 divided by a power of two is held exactly by a double, so its
        // binary fraction is free of rounding error. It can exceed 1e12, which the limit below
        // filters out.
        value = std::ldexp(static_cast<double>(random() % (1ull << 40)),
                           -static_cast<int>(random() % 30));
        break;
    }
    if (random() % 2) value = -value;
    if (std::fabs(value) >= 1e9) continue;  // integer digits and decimals within 18
    std::string text = FormatFixedNumber(value, 18, digits);
    // Brings the text into the form of the reference: no thousands separators, and a point for the
    // decimals.
    std::erase(text, kThousandsSeparator);
    for (char& c : text)
      if (c == kDecimalSeparator) c = '.';
    char shown[40];
    // 17 significant digits identify the double exactly, which the default stream output would
    // not.
    std::snprintf(shown, sizeof shown, "%.17g", value);
    ASSERT_EQ(text, RoundedAsShown(value, digits)) << shown << " digits " << digits;
  }
}

TEST(FormatFixedNumber, NonFinite) {
  EXPECT_EQ(FormatFixedNumber(INFINITY, 11, 1), "INF");
  EXPECT_EQ(FormatFixedNumber(-INFINITY, 11, 1), "-INF");
  EXPECT_EQ(FormatFixedNumber(NAN, 11, 1), "NAN");
}

// At most 15 significant digits are shown, so 0.1 + 0.2 gives "0,3". A 16-digit integer goes over
// to the exponent form, and so does a value below 0.0001.
TEST(FormatGeneralNumber, Cases) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {12.5, "12,5"},
      {-12.5, "-12,5"},
      {12.0, "12"},
      {0.1 + 0.2, "0,3"},
      {1.0 / 3, "0,333333333333333"},
      {2.0 / 3, "0,666666666666667"},
      {123456789012345.0, "123456789012345"},
      {1234567890123456.0, "1,23456789012346E15"},
      {1e20, "1E20"},
      {0.0001, "0,0001"},
      {0.00001, "1E-5"},
      {0.00012, "0,00012"},
      {0.00009, "9E-5"},
      {1.5e-7, "1,5E-7"},
      {-2147483648.0, "-2147483648"},
      {39797.5, "39797,5"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatGeneralNumber(c.value), c.text) << c.value;
}

// Day 0 is 30.12.1899 and earlier dates are negative. Each row is checked in both directions.
TEST(DateTime, EncodeKnownDates) {
  const struct {
    int y, m, d;
    double days;
  } cases[] = {
      {1899, 12, 30, 0},   {1899, 12, 31, 1},       {1900, 1, 1, 2},
      {2000, 1, 1, 36526}, {2008, 12, 15, 39797},   {1899, 12, 29, -1},
      {1, 1, 1, -693593},  {9999, 12, 31, 2958465}, {2000, 2, 29, 36585},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.days) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(DecodeDate(c.days), (DateParts{c.y, c.m, c.d})) << c.days;
  }
}

// The years run from 1 to 9999. 1900 is no leap year, being divisible by 100 but not by 400, while
// 2000 is one.
TEST(DateTime, InvalidDates) {
  const struct {
    int y, m, d;
  } cases[] = {{2008, 2, 30}, {2007, 2, 29}, {1900, 2, 29}, {2008, 13, 1}, {2008, 0, 1},
               {2008, 4, 31}, {2008, 1, 0},  {0, 1, 1},     {10000, 1, 1}};
  for (const auto& c : cases) {
    EXPECT_FALSE(IsValidDate(c.y, c.m, c.d)) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_FALSE(EncodeDate(c.y, c.m, c.d).has_value());
  }
  EXPECT_TRUE(IsValidDate(2000, 2, 29));
}

TEST(DateTime, TimeOfDay) {
  const double t = *EncodeDate(2008, 12, 15) + *EncodeTime(9, 5, 7, 250);
  EXPECT_EQ(DecodeTime(t), (TimeParts{9, 5, 7, 250}));
  EXPECT_EQ(DecodeDate(t), (DateParts{2008, 12, 15}));
  EXPECT_EQ(DecodeTime(0.5), (TimeParts{12, 0, 0, 0}));
  // A fraction a hair below a whole day is midnight of the next day.
  EXPECT_EQ(DecodeTime(36526.9999999999), TimeParts{});
  // The missing 1e-10 of a day is about 9 microseconds, less than the millisecond step. DecodeDate
  // and DecodeTime must carry alike, or midnight would land on the wrong day.
  EXPECT_EQ(DecodeDate(36526.9999999999), (DateParts{2000, 1, 2}));
  // Before the epoch the fraction still counts from midnight.
  EXPECT_EQ(DecodeDate(-1.25), (DateParts{1899, 12, 29}));
  // -1.25 is day -1 plus a quarter day, 6:00; rounding down to day -2 would give 18:00 of the day
  // before.
  EXPECT_EQ(DecodeTime(-1.25), (TimeParts{6, 0, 0, 0}));
  EXPECT_FALSE(EncodeTime(24, 0, 0).has_value());
  EXPECT_FALSE(EncodeTime(0, 60, 0).has_value());
  // A day number that is no date gives default parts instead of an error.
  EXPECT_EQ(DecodeDate(NAN), DateParts{});
  EXPECT_EQ(DecodeDate(1e12), DateParts{});
}

TEST(DateTime, NowIsRecentLocalTime) {
  const double now = SystemClock().Now();
  EXPECT_GT(now, *EncodeDate(2020, 1, 1));
  EXPECT_LT(now, *EncodeDate(2200, 1, 1));
}

TEST(DateTimeText, Formats) {
  const double d = *EncodeDate(2008, 12, 15);
  const double t = d + *EncodeTime(9, 5, 7);
  EXPECT_EQ(FormatShortDate(t), "15.12.2008");
  EXPECT_EQ(FormatLongTime(t), "9:05:07");
  EXPECT_EQ(FormatDateTime(t), "15.12.2008 9:05:07");
  // At midnight the time is left out altogether.
  EXPECT_EQ(FormatDateTime(d), "15.12.2008");
  // Milliseconds are cut off, not rounded, so the last second of a day does not turn into the next
  // day.
  EXPECT_EQ(FormatLongTime(d + *EncodeTime(23, 59, 59, 999)), "23:59:59");
  EXPECT_EQ(FormatShortDate(*EncodeDate(5, 3, 1)), "01.03.0005");
}

// Spaces around the text and a two-digit year are accepted, and seconds may be missing, but an
// hour needs its minutes. Anything else left over makes the whole text invalid.
TEST(ParseDateTime, Cases) {
  const double d2000 = *EncodeDate(2000, 1, 1);
  const struct {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"01.01.2000", d2000},
      {" 1.1.2000 ", d2000},
      {"01.01.00", d2000},
      {"15.12.2008 9:05:07", *EncodeDate(2008, 12, 15) + *EncodeTime(9, 5, 7)},
      {"15.12.2008 09:05", *EncodeDate(2008, 12, 15) + *EncodeTime(9, 5, 0)},
      {"31.02.2008", std::nullopt},
      {"00.00.0000", std::nullopt},
      {"01.13.2000", std::nullopt},
      {"15.12.2008 24:00:00", std::nullopt},
      {"15.12.2008 9", std::nullopt},
      {"15.12.2008x", std::nullopt},
      {"2008-12-15", std::nullopt},
      {"39797,5", std::nullopt},
      {"", std::nullopt},
      {"001.01.2000", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseDateTime(c.text), c.value) << c.text;
}

TEST(ParseDateTime, ReadsWhatFormatDateTimeWrites) {
  const double t = *EncodeDate(1999, 7, 4) + *EncodeTime(18, 0, 1);
  EXPECT_EQ(FormatDateTime(*ParseDateTime(FormatDateTime(t))), FormatDateTime(t));
}

// The C library's number locale set to a comma one, as a toolkit sets it from the
// environment, for the life of the object; skipped where that locale is not installed.
class CommaNumberLocale {
 public:
  // The name is copied into a string because the next setlocale call may overwrite the storage it
  // points to. If the locale is missing, the call returns null and changes nothing.
  CommaNumberLocale() : before_(std::setlocale(LC_NUMERIC, nullptr)) {
    active_ = std::setlocale(LC_NUMERIC, "ru_RU.UTF-8") != nullptr;
  }
  ~CommaNumberLocale() { std::setlocale(LC_NUMERIC, before_.c_str()); }
  bool Active() const { return active_; }

 private:
  std::string before_;
  bool active_ = false;
};

TEST(FormatPointNumber, WritesWhatPrintfWritesInTheCLocale) {
  // printf follows the current number locale, so the comparison holds while that is "C", as it is
  // at program start.
  for (double value :
       {0.0, 2.5, -0.125, 1e20, 1.5e-7, 0.1, 1.0 / 3, 123456789012345678.0, 1e-300}) {
    char printed[64];
    std::snprintf(printed, sizeof printed, "%.15g", value);
    EXPECT_EQ(FormatPointNumber(value), printed);
    for (int decimals : {0, 1, 3}) {
      std::snprintf(printed, sizeof printed, "%.*f", decimals, value);
      EXPECT_EQ(FormatPointFixed(value, decimals), printed);
    }
  }
}

// An empty optional marks a refused text: a comma, surrounding spaces or a value too large for a
// double.
TEST(ReadDouble, ReadsPointTextsWhateverTheNumberLocale) {
  const struct {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"3.743", 3.743}, {"-0.25", -0.25}, {"1.5E-7", 1.5e-7}, {"1e20", 1e20},
      {"42", 42.0},     {"0.1", 0.1},     {"3,743", {}},      {"", {}},
      {" 1", {}},       {"1 ", {}},       {"1e999", {}},      {"abc", {}},
  };
  // Stays in force to the end of the test, so both reading and writing run under the comma locale.
  CommaNumberLocale comma;
  if (!comma.Active()) GTEST_SKIP() << "no ru_RU.UTF-8 locale";
  for (const auto& c : cases) EXPECT_EQ(ReadDouble(c.text), c.value) << c.text;
  // 17 significant digits bring a double back exactly; 15 would lose the end of
  // 123456789012345678.
  for (double value : {2.5, -0.125, 1e20, 1.5e-7, 0.1, 123456789012345678.0, 3.0})
    EXPECT_EQ(ReadDouble(FormatPointNumber(value, 17)), value) << FormatPointNumber(value, 17);
  // What a toolkit's start left behind is set right.
  UseCNumberLocale();
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
}

}  // namespace
}  // namespace platform
