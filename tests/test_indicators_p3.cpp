// The financial block (П-3).
#include <gtest/gtest.h>

#include <set>

#include "indicators/blocks.h"
#include "indicators/lookup.h"
#include "platform/text.h"
#include "support/indicator_fixtures.h"

namespace {

using namespace platform::literals;
using fixtures::Emitted;
using fixtures::FormRow;
using fixtures::kNbsp;
using fixtures::ValueOf;

// Each test runs the П-3 block against rows of enterprise "9" and compares the list of names and
// values it gives out. The helper builds a fresh rig per run, begins the command with the chosen
// month, loads the rows and returns the recorded calls. The output has a fixed shape that the
// index arithmetic below relies on: five heading values, then two columns for each row, then the
// two values of row 177.
std::vector<Emitted> RunP3(const std::vector<FormRow>& rows, bool detailed, int cbm,
                           bool cb2 = false) {
  fixtures::BlockRig rig;
  rig.Begin(cbm, cb2);
  indicators::EmitP3Indicators(rig.ctx, rig.Load(indicators::sfP3, rows, "9"), detailed);
  return rig.sink.calls;
}

// The list stands at index 0, but cb2 takes the start month from elsewhere, so months after
// January can be reached. October has a value in column 2 only, which does not count, so the block
// goes back to September.
TEST(P3Block, HeadingOfTheLatestMonth) {
  const auto calls = RunP3({{"9", 4, {{"M09_1", 1}}}, {"9", 1, {{"M10_2", 5}}}}, true, 0, true);
  const std::vector<Emitted> expected = {{"мес03"_w, "9"},
                                         {"мес04"_w, "9"},
                                         {"год03"_w, "2008"},
                                         {"год04"_w, "2007"},
                                         {"по_сост"_w, "01.10.2008", true}};
  ASSERT_GE(calls.size(), 5u);
  EXPECT_EQ(std::vector<Emitted>(calls.begin(), calls.begin() + 5), expected);
}

TEST(P3Block, DateOfTheState) {
  const std::pair<int, std::string> cases[] = {
      {6, "01.07.2008"}, {11, "01.12.2008"}, {12, "01.01.2009"}, {1, "01.02.2008"}};
  for (const auto& [month, date] : cases) {
    const std::string cell = indicators::PeriodCellName('M', month, 1);
    // The list index is one below the month number: month 12 is passed as 11 and gives the first
    // of January 2009.
    EXPECT_EQ(ValueOf(RunP3({{"9", 1, {{cell, 1}}}}, false, month - 1), "по_сост"_w), date);
  }
}

// The 82 values are 41 rows of two columns and the short form's 22 are 11 rows. Values here have
// no decimals, so 1234.6 shows as 1 235.
TEST(P3Block, DetailedAndShortRows) {
  const auto detailed = RunP3({{"9", 1, {{"M03_1", 1234.6}}}}, true, 2);
  ASSERT_EQ(detailed.size(), 5u + 82u + 2u);
  EXPECT_EQ(detailed[5], (Emitted{"п3_001_01"_w, "1" + kNbsp + "235"}));
  EXPECT_EQ(detailed[6], (Emitted{"п3_001_02"_w, "0"}));
  EXPECT_EQ(detailed[5 + 81].name, "п3_180_02"_w);
  std::set<std::string> detailed_names;
  for (const Emitted& e : detailed) detailed_names.insert(e.name);
  EXPECT_EQ(detailed_names.size(), detailed.size());
  EXPECT_EQ(detailed_names.count("п3_008_01"_w), 0u);
  EXPECT_EQ(detailed_names.count("п3_163_01"_w), 0u);

  const auto short_calls = RunP3({{"9", 1, {{"M03_1", 1234.6}}}}, false, 2);
  ASSERT_EQ(short_calls.size(), 5u + 22u + 2u);
  std::vector<std::string> short_rows;
  // Takes every second call, the first column of each row, from index 5 to 25.
  for (std::size_t i = 5; i < 27; i += 2) {
    EXPECT_EQ(detailed_names.count(short_calls[i].name), 1u);
    short_rows.push_back(short_calls[i].name);
  }
  const std::vector<std::string> expected_rows = {
      "п3_001_01"_w, "п3_002_01"_w, "п3_003_01"_w, "п3_005_01"_w, "п3_013_01"_w, "п3_015_01"_w,
      "п3_016_01"_w, "п3_018_01"_w, "п3_019_01"_w, "п3_026_01"_w, "п3_027_01"_w};
  EXPECT_EQ(short_rows, expected_rows);
  for (const auto* calls : {&detailed, &short_calls}) {
    EXPECT_EQ((*calls)[calls->size() - 2].name, "п3_177_01"_w);
    EXPECT_EQ(calls->back().name, "п3_177_02"_w);
  }
}

// Row 177 is filled from rows 22 to 24 and falls back to its own cells only when the sums of both
// columns are zero. In the last case the second sum is 7, so column 1 stays at 0 and the stored
// 500 is not used.
TEST(P3Block, Row177) {
  struct Case {
    const char* what;
    std::vector<FormRow> rows;
    std::string col1, col2;
  };
  const Case cases[] = {
      {"sums of rows 22 to 24",
       {{"9", 22, {{"M02_1", 1}, {"M02_2", 10}}},
        {"9", 23, {{"M02_1", 2}}},
        {"9", 24, {{"M02_1", 3}, {"M02_2", 20}}},
        {"9", 177, {{"M02_1", 500}, {"M02_2", 600}}}},
       "6",
       "30"},
      {"row 177 when the sums are zero",
       {{"9", 177, {{"M02_1", 500}, {"M02_2", 600}}}},
       "500",
       "600"},
      {"only column 2 non-zero keeps the sums",
       {{"9", 23, {{"M02_2", 7}}}, {"9", 177, {{"M02_1", 500}}}},
       "0",
       "7"},
  };
  for (const Case& c : cases) {
    std::vector<FormRow> rows = c.rows;
    // Row 1 has to be non-zero in column 1: rows 22 to 24 and 177 do not hold the month, and the
    // block would go back to January and read the wrong cells.
    rows.push_back({"9", 1, {{"M02_1", 1}}});  // keeps the month at February
    const auto calls = RunP3(rows, true, 1);
    EXPECT_EQ(ValueOf(calls, "п3_177_01"_w), c.col1) << c.what;
    EXPECT_EQ(ValueOf(calls, "п3_177_02"_w), c.col2) << c.what;
  }
}

TEST(P3Block, YearBeforeOfNoYear) {
  fixtures::BlockRig rig;
  // Cleared before Begin, since the command works on the options copied at that point. An empty
  // year counts as 0, and the year before it comes out as -1.
  rig.command.Window.CBYear.clear();
  rig.Begin(0);
  // With no rows at all the block still gives out its names: the month falls back to 1 and the
  // cells read as 0.
  indicators::EmitP3Indicators(rig.ctx, {indicators::sfP3, 1, nullptr}, false);  // no table
  EXPECT_EQ(rig.ValueOf("год04"_w), "-1");
  EXPECT_EQ(rig.ValueOf("мес03"_w), "1");
  EXPECT_EQ(rig.ValueOf("п3_001_01"_w), "0");
}

}  // namespace
