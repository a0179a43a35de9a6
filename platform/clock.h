// The time of day and the pauses of the program, as one object handed to whatever needs
// them: the program's start hands in the system's clock, a test a clock set to the day it
// needs. Nothing else reads the time or sleeps.
#pragma once

#include <atomic>
#include <cstdint>

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;
  /// The current local date and time (a date-time, platform/datetime.h).
  virtual double Now() const = 0;
  /// Waits `milliseconds` (nothing for 0 or less).
  virtual void Pause(int milliseconds) const = 0;
};

/// The system's clock in local time, with real pauses.
const Clock& SystemClock();

/// A clock standing at one date-time: a pause returns at once and moves the clock on by
/// its length. Safe to share between threads.
class FixedClock final : public Clock {
 public:
  explicit FixedClock(double now) : start_(now) {}
  double Now() const override;
  void Pause(int milliseconds) const override;
  /// The pauses asked of it so far, and their milliseconds in all.
  int Pauses() const { return pauses_.load(); }
  std::int64_t PausedMs() const { return paused_ms_.load(); }

 private:
  double start_;
  mutable std::atomic<int> pauses_{0};
  mutable std::atomic<std::int64_t> paused_ms_{0};
};

}  // namespace platform
