#include "platform/progress.h"

#include <chrono>
#include <cmath>

#include "platform/regional.h"
#include "platform/text.h"

namespace platform {

using namespace platform::literals;

namespace {

// Seconds since the program's steady clock began.
double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string Count(std::size_t n) { return FormatFixedNumber(static_cast<double>(n), 15, 0); }

// Texts are built by appending: a literal put before a temporary string makes GCC 12 warn
// (-Wrestrict) about the insert it inlines in a Release build, though the copy is sound.
std::string TwoDigits(long n) {
  std::string text = n < 10 ? "0" : "";
  text += std::to_string(n);
  return text;
}

// Before this many seconds of a moving count its pace says too little.
constexpr double kSettleSeconds = 0.5;

}  // namespace

std::string DurationText(double seconds) {
  const long s = seconds > 0 ? static_cast<long>(std::ceil(seconds)) : 0;
  if (s < 60) return std::to_string(s) + " с"_w;
  if (s < 3600) return std::to_string(s / 60) + " мин "_w + TwoDigits(s % 60) + " с"_w;
  return std::to_string(s / 3600) + " ч "_w + TwoDigits(s % 3600 / 60) + " мин"_w;
}

std::string ProgressText(std::string_view what, std::size_t done, std::size_t total,
                         std::string_view unit, std::optional<double> seconds_left) {
  std::size_t percent = total == 0 ? 100 : (done * 200 + total) / (total * 2);
  if (percent >= 100 && done < total) percent = 99;
  std::string text(what);
  if (!text.empty()) text += " ";
  text += Count(done) + " из "_w + Count(total);
  if (!unit.empty()) {
    text += ' ';
    text += unit;
  }
  text += " (";
  text += std::to_string(percent);
  text += " %)";
  if (seconds_left && done < total) text += ", осталось "_w + DurationText(*seconds_left);
  return text;
}

ProgressClock::ProgressClock(std::function<double()> now)
    : now_(now ? std::move(now) : std::function<double()>(SteadySeconds)) {}

std::optional<double> ProgressClock::SecondsLeft(std::size_t done, std::size_t total) {
  const double now = now_();
  if (!start_ || done < start_done_) {
    start_ = now;
    start_done_ = done;
    return std::nullopt;
  }
  const double elapsed = now - *start_;
  if (done == start_done_ || elapsed < kSettleSeconds || done >= total) return std::nullopt;
  const double per_item = elapsed / static_cast<double>(done - start_done_);
  return per_item * static_cast<double>(total - done);
}

bool ProgressClock::Due(std::size_t done, std::size_t total, double interval) {
  const double now = now_();
  if (last_shown_ && done < total && now - *last_shown_ < interval) return false;
  last_shown_ = now;
  return true;
}

void ProgressClock::Reset() {
  start_.reset();
  start_done_ = 0;
  last_shown_.reset();
}

std::string ProfilesCaption() { return "Профили"_w; }

}  // namespace platform
