// The progress text of a long command and its time left.
#include "platform/progress.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/text.h"

namespace {

using namespace platform::literals;

TEST(ProgressText, CountPercentageAndTimeLeft) {
  struct Case {
    std::string what;
    std::size_t done, total;
    std::string unit;
    std::optional<double> left;
    std::string expected;
  };
  const Case cases[] = {
      {"Профили"_w, 1234, 2000, "", 2.2, "Профили 1\u00A0234 из 2\u00A0000 (62 %), осталось 3 с"_w},
      {"Преобразование в PDF:"_w, 12, 50, "частей"_w, 31,
       "Преобразование в PDF: 12 из 50 частей (24 %), осталось 31 с"_w},
      {"Профили"_w, 0, 3, "", std::nullopt, "Профили 0 из 3 (0 %)"_w},
      // Not 100 % before the last one, and no time left once all are done.
      {"Профили"_w, 1999, 2000, "", 0.1, "Профили 1\u00A0999 из 2\u00A0000 (99 %), осталось 1 с"_w},
      {"Профили"_w, 2000, 2000, "", 5, "Профили 2\u00A0000 из 2\u00A0000 (100 %)"_w},
      {"", 1, 2, "", std::nullopt, "1 из 2 (50 %)"_w},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::ProgressText(c.what, c.done, c.total, c.unit, c.left), c.expected)
        << platform::Cp1251ToUtf8(c.expected);
}

TEST(ProgressText, DurationsRoundUpToWholeSeconds) {
  const std::pair<double, std::string> cases[] = {
      {0, "0 с"_w},           {0.2, "1 с"_w},         {59, "59 с"_w},
      {60, "1 мин 00 с"_w},   {65.5, "1 мин 06 с"_w}, {3599, "59 мин 59 с"_w},
      {3600, "1 ч 00 мин"_w}, {7380, "2 ч 03 мин"_w}, {-3, "0 с"_w},
  };
  for (const auto& [seconds, expected] : cases)
    EXPECT_EQ(platform::DurationText(seconds), expected) << seconds;
}

TEST(ProgressClock, TheTimeLeftFollowsThePaceSinceTheFirstCountSeen) {
  double now = 10;
  platform::ProgressClock clock([&now] { return now; });
  EXPECT_EQ(clock.SecondsLeft(5, 100), std::nullopt);  // the first count seen
  now = 10.2;
  EXPECT_EQ(clock.SecondsLeft(7, 100), std::nullopt);  // too soon to tell
  now = 12;
  EXPECT_EQ(clock.SecondsLeft(25, 100), 7.5);  // 20 in 2 s: 75 left in 7.5 s
  EXPECT_EQ(clock.SecondsLeft(100, 100), std::nullopt);
  clock.Reset();
  EXPECT_EQ(clock.SecondsLeft(50, 100), std::nullopt);
  now = 13;
  EXPECT_EQ(clock.SecondsLeft(60, 100), 4.0);
  // A count that goes back is a new count.
  EXPECT_EQ(clock.SecondsLeft(1, 100), std::nullopt);
}

}  // namespace
