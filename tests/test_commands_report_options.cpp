// The options of the report commands: the period the window proposes as the default, the
// range of every value, the ticks in order, and the texts carried in code page 1251.
#include "commands/report_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text.h"

namespace {

using namespace platform::literals;
using shell::CommandArgs;
using shell::ReportOptions;

shell::TDefaultPeriod Period(int year_index, int month_index) {
  shell::TDefaultPeriod period;
  period.Years = {"2007", "2008", "2009"};
  period.YearIndex = year_index;
  period.MonthIndex = month_index;
  return period;
}

TEST(ReportOptions, WithoutOptionsThePeriodIsTheOneTheWindowProposes) {
  struct Case {
    int year_index, month_index;
    std::string year;
  };
  const Case cases[] = {{1, 4, "2008"}, {2, 0, "2009"}, {-1, 11, ""}, {3, 6, ""}};
  for (const Case& c : cases) {
    ReportOptions options;
    EXPECT_EQ(shell::ParseReportOptions({}, Period(c.year_index, c.month_index), options),
              std::nullopt);
    EXPECT_EQ(options.window.CBYear, c.year) << c.year_index;
    EXPECT_EQ(options.window.CBM, c.month_index);
    // The window's own defaults: the detailed blocks, the month list, any holding.
    EXPECT_TRUE(options.window.CB1);
    EXPECT_FALSE(options.window.CB2);
    EXPECT_FALSE(options.window.CBNir);
    EXPECT_EQ(options.window.RGPri, 0);
    EXPECT_TRUE(options.ticks.empty());
    EXPECT_EQ(options.out, "");
  }
}

std::string Shown(const CommandArgs& args) {
  std::string shown;
  for (const std::string& a : args) shown += a + " ";
  return shown;
}

TEST(ReportOptions, ValuesAtTheEdgesOfTheirRangesAreTaken) {
  struct Case {
    CommandArgs args;
    std::string year;
    int month_index;
    int holding;
  };
  const Case cases[] = {
      {{"--year", "1000", "--month", "1"}, "1000", 0, 0},
      {{"--year", "9999", "--month", "12"}, "9999", 11, 0},
      {{"--year", "2008", "--year", "2009"}, "2009", 4, 0},  // the last one counts
      {{"--holding", "any"}, "2008", 4, 0},
      {{"--holding", "vegakom"}, "2008", 4, 1},
      {{"--holding", "ladors"}, "2008", 4, 2},
  };
  for (const Case& c : cases) {
    ReportOptions options;
    const auto error = shell::ParseReportOptions(c.args, Period(1, 4), options);
    ASSERT_EQ(error, std::nullopt) << Shown(c.args) << *error;
    EXPECT_EQ(options.window.CBYear, c.year) << Shown(c.args);
    EXPECT_EQ(options.window.CBM, c.month_index) << Shown(c.args);
    EXPECT_EQ(options.window.RGPri, c.holding) << Shown(c.args);
  }
}

TEST(ReportOptions, ValuesPastTheirRangesOrMisspeltAreRefused) {
  const CommandArgs cases[] = {
      {"--year", "999"}, {"--year", "10000"}, {"--year", "2008x"},      {"--year", " 2008"},
      {"--year", ""},    {"--month", "0"},    {"--month", "13"},        {"--month", "-1"},
      {"--month", "+5"}, {"--month", "5.0"},  {"--holding", "Vegakom"}, {"--holding", ""},
  };
  for (const CommandArgs& args : cases) {
    ReportOptions options;
    EXPECT_NE(shell::ParseReportOptions(args, Period(1, 4), options), std::nullopt) << Shown(args);
  }
}

TEST(ReportOptions, AValueOptionAtTheEndWithoutItsValueIsRefused) {
  for (const char* option : {"--year", "--month", "--holding", "--tick", "--code", "--out"}) {
    ReportOptions options;
    EXPECT_NE(shell::ParseReportOptions({"--short", option}, Period(1, 4), options), std::nullopt)
        << option;
  }
}

TEST(ReportOptions, SwitchesSetTheirControls) {
  ReportOptions options;
  ASSERT_EQ(shell::ParseReportOptions({"--short", "--current-date", "--nir-months", "--text"},
                                      Period(1, 4), options),
            std::nullopt);
  EXPECT_FALSE(options.window.CB1);
  EXPECT_TRUE(options.window.CB2);
  EXPECT_TRUE(options.window.CBNir);
  EXPECT_TRUE(options.text);
}

TEST(ReportOptions, TicksKeepTheirOrderAndKindAndTextsComeInCodePage1251) {
  ReportOptions options;
  ASSERT_EQ(shell::ParseReportOptions({"--tick", "Регионы\\Центральный ФО", "--code", "00042",
                                       "--tick", "Отрасль", "--out", "Отчёт.csv"},
                                      Period(1, 4), options),
            std::nullopt);
  ASSERT_EQ(options.ticks.size(), 3u);
  EXPECT_FALSE(options.ticks[0].by_code);
  EXPECT_EQ(options.ticks[0].value, "Регионы\\Центральный ФО"_w);
  EXPECT_TRUE(options.ticks[1].by_code);
  EXPECT_EQ(options.ticks[1].value, "00042");
  EXPECT_FALSE(options.ticks[2].by_code);
  EXPECT_EQ(options.ticks[2].value, "Отрасль"_w);
  EXPECT_EQ(options.out, "Отчёт.csv"_w);
}

}  // namespace
