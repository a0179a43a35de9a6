// Date-times as doubles: days counted from 30 December 1899, the fraction being
// the time of day (0.5 is noon). Dates before the epoch are negative; their
// fraction still counts forward from midnight (-1.25 is 29 December 1899, 6:00).
#pragma once

#include <ctime>
#include <optional>

namespace platform {

struct DateParts {
  int year = 0;   // 1..9999
  int month = 0;  // 1..12
  int day = 0;    // 1..31
  friend bool operator==(const DateParts&, const DateParts&) = default;
};

struct TimeParts {
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  friend bool operator==(const TimeParts&, const TimeParts&) = default;
};

/// True for a calendar date of the proleptic Gregorian calendar, years 1..9999.
bool IsValidDate(int year, int month, int day);
/// The date-time of midnight of a date; nullopt when it is not a calendar date.
std::optional<double> EncodeDate(int year, int month, int day);
/// The fraction of a time of day; nullopt unless 0..23, 0..59, 0..59, 0..999.
std::optional<double> EncodeTime(int hour, int minute, int second, int millisecond = 0);
/// The calendar date of a date-time (its day part); a value outside years 1..9999
/// (or NaN) gives {0, 0, 0}.
DateParts DecodeDate(double date_time);
/// The time of day of a date-time, rounded to the nearest millisecond.
TimeParts DecodeTime(double date_time);
/// The local calendar time of a system time (datetime_posix.cpp / datetime_win32.cpp); the
/// current time comes from a platform::Clock (platform/clock.h).
std::tm LocalTime(std::time_t seconds);

}  // namespace platform
