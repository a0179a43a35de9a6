// The production block (П-1) on small tables built in code.
#include <gtest/gtest.h>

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

// Runs the block for enterprise "7" with the month index cbm (CB2 as given).
std::vector<Emitted> RunP1(const std::vector<FormRow>& rows, int cbm, bool cb2 = false,
                           int* month = nullptr) {
  // A new rig for each call keeps the emitted values of one run out of the next.
  fixtures::BlockRig rig;
  // The month index is zero-based: 5 means June, and the block then emits 6 as the month.
  rig.Begin(cbm, cb2);
  const int m = indicators::EmitP1Indicators(rig.ctx, rig.Load(indicators::sfP1, rows, "7"));
  if (month) *month = m;
  return rig.sink.calls;
}

TEST(P1Block, WholeSequence) {
  // Row 2 is 250 / 1000 = 25,0 of row 1, and exports are (30 + 20) / 1000 = 5,000. Growth is
  // column 4 over column 5: row 31 gives 120 / 100, row 32 has no base and is empty, row 33 is 0 /
  // 50 = 0,0, and rows 35 and 37 are added first, 40 / 40 = 100,0.
  const std::vector<FormRow> rows = {
      {"7", 1, {{"M06_1", 100}, {"M07_2", 105}, {"M06_4", 1000}, {"M06_5", 900}}},
      {"7", 2, {{"M06_1", 50}, {"M06_4", 250}}},
      {"7", 3, {{"M06_1", 10}}},
      {"7", 5, {{"M06_4", 30}}},
      {"7", 7, {{"M06_4", 20}}},
      {"7", 31, {{"M06_4", 120}, {"M06_5", 100}}},
      {"7", 32, {{"M06_4", 5}}},
      {"7", 33, {{"M06_5", 50}}},
      {"7", 35, {{"M06_4", 10}, {"M06_5", 20}}},
      {"7", 37, {{"M06_4", 30}, {"M06_5", 20}}},
      {"8", 1, {{"M06_4", 1}}},  // another enterprise
  };
  const std::vector<Emitted> expected = {
      {"мес01"_w, "6"},
      {"год01"_w, "2008"},
      {"_п1_01_01"_w, "105,0"},  // revised by the July report's column 2
      {"_п1_01_02"_w, "0,0"},
      {"_п1_01_03"_w, "0,0"},
      {"_п1_01_04"_w, "1" + kNbsp + "000,0"},
      {"_п1_01_05"_w, "900,0"},
      {"_п1_02_01"_w, "50,0"},
      {"_п1_02_02"_w, "0,0"},
      {"_п1_02_03"_w, "0,0"},
      {"_п1_02_04"_w, "250,0"},
      {"_п1_02_05"_w, "0,0"},
      {"_п1_03_01"_w, "10,0"},
      {"_п1_03_02"_w, "0,0"},
      {"_п1_03_03"_w, "0,0"},
      {"_п1_03_04"_w, "0,0"},
      {"_п1_03_05"_w, "0,0"},
      {"п1_02_04_"_w, "25,0"},
      {"п1_03_04_"_w, "0,0"},
      {"п1_эксп"_w, "5,000"},
      {"п1_05+07"_w, "50,0"},
      {"п1_31_"_w, "120,0"},
      {"п1_32_"_w, ""},
      {"п1_33_"_w, "0,0"},
      {"п1_35+37"_w, "100,0"},
  };
  EXPECT_EQ(RunP1(rows, 5), expected);
}

TEST(P1Block, ReportMonthAndRevisedFigures) {
  struct Case {
    const char* what;
    std::vector<FormRow> rows;
    int cbm;
    bool cb2;
    int month;
    std::string row1_col1;
  };
  // The block walks back from the starting month until it finds data, and stops at month 1 if
  // there is none. Row 1, column 1 is then taken from column 2 of the following month when that is
  // not zero. In the zero revision case July's column 2 is empty, so June's 60 is used and not
  // July's 70. December has no following month in the table, so its own column 2, 99, is ignored.
  const Case cases[] = {
      {"current date steps back to July",
       {{"7", 3, {{"M07_1", 1}}}, {"7", 1, {{"M07_1", 4}}}},
       0,
       true,
       7,
       "4,0"},
      {"row 11 keeps the month", {{"7", 11, {{"M04_1", 1}}}}, 3, false, 4, "0,0"},
      {"no data at all ends at month 1", {}, 11, true, 1, "0,0"},
      {"a zero revision takes the month's column 1",
       {{"7", 3, {{"M06_1", 1}}}, {"7", 1, {{"M06_1", 60}, {"M07_1", 70}}}},
       5,
       false,
       6,
       "60,0"},
      {"December takes its own column 1",
       {{"7", 3, {{"M12_1", 1}}}, {"7", 1, {{"M12_1", 12}, {"M12_2", 99}}}},
       11,
       false,
       12,
       "12,0"},
  };
  for (const Case& c : cases) {
    int month = 0;
    const auto calls = RunP1(c.rows, c.cbm, c.cb2, &month);
    // The month is checked twice, as the return value and as the emitted text, because callers can
    // use either.
    EXPECT_EQ(month, c.month) << c.what;
    EXPECT_EQ(ValueOf(calls, "мес01"_w), std::to_string(c.month)) << c.what;
    EXPECT_EQ(ValueOf(calls, "_п1_01_01"_w), c.row1_col1) << c.what;
  }
}

TEST(P1Block, SharesExportAndFallBackNames) {
  struct Case {
    const char* what;
    double row1, row5, row7;
    std::vector<Emitted> expected;  // from the row-share names to "п1_05+07"
  };
  // The number of decimals depends on the size of the share. 5 / 10000 is 0.05 % and prints as 0,1
  // with one decimal, while (6 + 4) / 10000 is 0.1 % and prints as 0,100. The test for no exports
  // looks at the sum, so 30 and -30 take the same path as two zeros.
  const Case cases[] = {
      {"export share of 0.05 % has one decimal",
       10000,
       5,
       0,
       {{"п1_02_04_"_w, "0,0"},
        {"п1_03_04_"_w, "0,0"},
        {"п1_эксп"_w, "0,1"},
        {"п1_05+07"_w, "5,0"}}},
      {"export share of 0.1 % has three",
       10000,
       6,
       4,
       {{"п1_02_04_"_w, "0,0"},
        {"п1_03_04_"_w, "0,0"},
        {"п1_эксп"_w, "0,100"},
        {"п1_05+07"_w, "10,0"}}},
      {"export share 12.3456 %",
       10000,
       1234.56,
       0,
       {{"п1_02_04_"_w, "0,0"},
        {"п1_03_04_"_w, "0,0"},
        {"п1_эксп"_w, "12,346"},
        {"п1_05+07"_w, "1" + kNbsp + "234,6"}}},
      {"no row 1: the shares fall back, the export share is empty",
       0,
       30,
       0,
       {{"п1_02_04_%"_w, ""}, {"п1_03_04_%"_w, ""}, {"п1_эксп"_w, ""}, {"п1_05+07"_w, "30,0"}}},
      {"no exports: the bracketed name and an empty amount",
       500,
       0,
       0,
       {{"п1_02_04_"_w, "0,0"}, {"п1_03_04_"_w, "0,0"}, {"(п1_эксп%)"_w, ""}, {"п1_05+07"_w, ""}}},
      {"exports cancelling out count as none",
       500,
       30,
       -30,
       {{"п1_02_04_"_w, "0,0"}, {"п1_03_04_"_w, "0,0"}, {"(п1_эксп%)"_w, ""}, {"п1_05+07"_w, ""}}},
  };
  for (const Case& c : cases) {
    // Row 3 has a February figure in each case, so the month does not step back when rows 1, 5 and
    // 7 are zero.
    const std::vector<FormRow> rows = {{"7", 3, {{"M02_1", 1}}},
                                       {"7", 1, {{"M02_4", c.row1}}},
                                       {"7", 5, {{"M02_4", c.row5}}},
                                       {"7", 7, {{"M02_4", c.row7}}}};
    const auto calls = RunP1(rows, 1);
    // The number of calls is the same whichever names are used. It is asserted before the slice
    // below, whose iterators would otherwise run past the end.
    ASSERT_EQ(calls.size(), 25u) << c.what;
    // Month, year and three rows of five columns take the first 17 calls, so the shares and the
    // export figures are calls 17 to 20.
    const std::vector<Emitted> middle(calls.begin() + 17, calls.begin() + 21);
    EXPECT_EQ(middle, c.expected) << c.what;
  }
}

TEST(P1Block, EveryValueIsANumber) {
  // An empty table still emits its names. The values that come out empty are flagged as numbers
  // too.
  for (const Emitted& e : RunP1({}, 0)) EXPECT_FALSE(e.isText) << e.name;
}

}  // namespace
