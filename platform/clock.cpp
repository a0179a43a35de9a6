/*
 * Builds the date-time from calendar and time-of-day parts for a clock that really sleeps; the
 * fixed clock instead sums its pauses and adds them to its start.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

#include "platform/datetime.h"

namespace platform {
namespace {

constexpr double kMsPerDay = 86'400'000;

// The local date-time of the system clock, to the millisecond.
double NowDateTime() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch());
  const std::tm local = LocalTime(seconds);
  const double date = EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday).value_or(0);
  // EncodeTime refuses 60, and the fallback to 0 would then give midnight.
  const int second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second
  // Before 1970 the millisecond remainder can be negative: -1 becomes 999.
  const double time = EncodeTime(local.tm_hour, local.tm_min, second,
                                 static_cast<int>((ms.count() % 1000 + 1000) % 1000))
                          .value_or(0);
  // Before 30 December 1899 the fraction is subtracted, since DecodeTime reads its absolute value:
  // -1.25 is 06:00 on the 29th.
  return date >= 0 ? date + time : date - time;
}

class SystemClockImpl final : public Clock {
 public:
  double Now() const override { return NowDateTime(); }
  void Pause(int milliseconds) const override {
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
};

}  // namespace

const Clock& SystemClock() {
  static const SystemClockImpl clock;
  return clock;
}

double FixedClock::Now() const {
  return start_ + static_cast<double>(paused_ms_.load()) / kMsPerDay;
}

void FixedClock::Pause(int milliseconds) const {
  // Pauses of 0 or less are counted too, but leave the time unchanged.
  ++pauses_;
  if (milliseconds > 0) paused_ms_ += milliseconds;
}

}  // namespace platform
