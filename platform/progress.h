// The progress of a long command as a person reads it: what runs, the count done of the
// count asked, a percentage and the time left ("Профили 1 234 из 2 000 (62 %), осталось
// 3 с"). The command line shows it on one line updated in place, the window in its status
// bar.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

/// "Профили 1 234 из 2 000 (62 %), осталось 3 с" (code page 1251): `what`, `done` of
/// `total` (followed by `unit` when given: "12 из 50 частей"), the percentage (below 100
/// until all are done) and, when known, the time left. Counts carry the no-break space
/// between thousands.
std::string ProgressText(std::string_view what, std::size_t done, std::size_t total,
                         std::string_view unit = {},
                         std::optional<double> seconds_left = std::nullopt);

/// A time left in whole seconds, rounded up: "3 с", "1 мин 05 с", "2 ч 03 мин".
std::string DurationText(double seconds);

/// The time left of a count that goes on at the pace it went since it was first seen, and
/// when a new progress line is due.
class ProgressClock {
 public:
  /// `now` gives seconds of a steady clock; by default the system's.
  explicit ProgressClock(std::function<double()> now = {});

  /// Seconds left of `total` with `done` done; nullopt until the count has moved for a
  /// while from where it was first seen.
  std::optional<double> SecondsLeft(std::size_t done, std::size_t total);

  /// True at the first call, when the count is complete, and once `interval` seconds passed
  /// since the last true.
  bool Due(std::size_t done, std::size_t total, double interval = 0.1);

  /// Forgets the count: the next one starts anew.
  void Reset();

 private:
  std::function<double()> now_;
  std::optional<double> start_;
  std::size_t start_done_ = 0;
  std::optional<double> last_shown_;
};

/// The default text of the count of profiles a batch makes.
std::string ProfilesCaption();

}  // namespace platform
