#include "platform/datetime.h"

#include <cmath>
#include <cstdint>
#include <ctime>

namespace platform {
namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;
// Day number of 30 December 1899 counted from 1 January 1970.
constexpr std::int64_t kEpochFromUnix = -25'569;
// Day numbers of 1 January 0001 and 31 December 9999 from 30 December 1899.
constexpr double kFirstDay = -693'593;
constexpr double kLastDay = 2'958'465;

// Days from 1 January 1970 of a proleptic Gregorian date (H. Hinnant's algorithm).
constexpr std::int64_t DaysFromCivil(int y, int m, int d) {
  // The year is taken to start in March, so January and February belong to the year before and a
  // leap day comes last.
  y -= m <= 2;
  // Division truncates toward zero, so a negative year is lowered first to round the era down: -1
  // gives era -1, not 0.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // With March as month 0, (153 * month + 2) / 5 is the number of days before the month: 31 for
  // April, 61 for May.
  const unsigned doy = (153 * static_cast<unsigned>(m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil: it splits off eras of 400 years (146097 days), then the year, the
// month from March and the day.
constexpr DateParts CivilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February close the March-based year, so they get the next calendar year.
  const int y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
  return {y, m, d};
}

static_assert(DaysFromCivil(1899, 12, 30) == kEpochFromUnix);

constexpr bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

struct DayAndMs {
  std::int64_t day = 0;  // calendar day number from the epoch
  std::int64_t ms = 0;   // milliseconds since midnight
};

// The calendar day is the integer part (toward zero); the time of day is the
// absolute fraction, rounded to the millisecond. A fraction that rounds to a
// whole day moves to midnight of the next calendar day.
std::optional<DayAndMs> Split(double date_time) {
  // One day wider than the valid range, because times of the last day lie above kLastDay and those
  // of the first lie below kFirstDay. Written as a negated "inside" test so that NaN, which fails
  // every comparison, is rejected before the integer conversion.
  if (!(date_time >= kFirstDay - 1 && date_time <= kLastDay + 1)) return std::nullopt;
  const double whole = std::trunc(date_time);
  // -1.25 gives day -1 and 0.25 * 86,400,000 = 21,600,000 ms, which is 6:00.
  DayAndMs r{static_cast<std::int64_t>(whole),
             std::llround(std::fabs(date_time - whole) * static_cast<double>(kMsPerDay))};
  // The day goes up for negative values too, since their time also runs forward: just short of
  // -2.0 from above, day -1 becomes day 0.
  if (r.ms >= kMsPerDay) {
    r.ms = 0;
    ++r.day;
  }
  // Checked again, since the wider test lets through kLastDay + 1 itself and rounding can push the
  // last day over its end.
  if (r.day < kFirstDay || r.day > kLastDay) return std::nullopt;
  return r;
}

}  // namespace

bool IsValidDate(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int last = kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
  return day <= last;
}

// 1 January 1970 has day number 0 there, so it gives 0 + 25,569.
std::optional<double> EncodeDate(int year, int month, int day) {
  if (!IsValidDate(year, month, day)) return std::nullopt;
  return static_cast<double>(DaysFromCivil(year, month, day) - kEpochFromUnix);
}

// The result stays below 1, so adding it to a date cannot change the day; 6:00 gives 21,600,000 /
// 86,400,000 = 0.25.
std::optional<double> EncodeTime(int hour, int minute, int second, int millisecond) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
      millisecond < 0 || millisecond > 999)
    return std::nullopt;
  const std::int64_t ms = ((hour * 60LL + minute) * 60 + second) * 1000 + millisecond;
  return static_cast<double>(ms) / static_cast<double>(kMsPerDay);
}

DateParts DecodeDate(double date_time) {
  const auto parts = Split(date_time);
  if (!parts) return {};
  return CivilFromDays(parts->day + kEpochFromUnix);
}

// An out-of-range value gives all zeros, the same as midnight; only DecodeDate tells the two
// apart.
TimeParts DecodeTime(double date_time) {
  const auto parts = Split(date_time);
  if (!parts) return {};
  std::int64_t ms = parts->ms;
  TimeParts t;
  t.millisecond = static_cast<int>(ms % 1000);
  ms /= 1000;
  t.second = static_cast<int>(ms % 60);
  ms /= 60;
  t.minute = static_cast<int>(ms % 60);
  t.hour = static_cast<int>(ms / 60);
  return t;
}

}  // namespace platform
