// The staff and salary block (П-4) and the fixed-asset block (3Ф).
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

// The names of month and year with the blanks between them, \~ being the RTF no-break space. A
// period that does not match goes out under this whole text as one name, so the blanks count.
const std::string kPhrase = "мес02\\~мес.  год02\\~года"_w;

// Run drives the block once, and the tests then read what it sent from rig.sink. The month index
// cbm counts from zero: 2 goes with March.
class P4Test : public ::testing::Test {
 protected:
  // П-4 rows of enterprise "3" with the month index cbm; the primary view holds П-1 rows
  // (industrial) or НИОКР rows (research) of the same enterprise. Returns the block's month.
  int Run(const std::vector<FormRow>& p4, int cbm, bool industrial, int period_mark,
          const std::vector<FormRow>& primary = {}, const std::vector<FormRow>& prev = {},
          bool short_layout = false) {
    rig.Begin(cbm);
    // Set on every call, because the loops below reuse one rig and would otherwise carry the
    // layout of the case before.
    rig.command.Command.P4ShortLayout = short_layout;
    const indicators::TStatForm primary_slot = industrial ? indicators::sfP1 : indicators::sfNiokr;
    const std::uint8_t column = industrial ? 1 : 3;
    const indicators::FormView primary_view = rig.Load(primary_slot, primary, "3", column);
    // Loaded in both modes, but the industrial call below passes an empty view instead, so prev
    // rows matter to research cases alone.
    const indicators::FormView prev_niokr = rig.Load(indicators::sfNiokrPrev, prev, "3", column);
    return indicators::EmitP4Indicators(rig.ctx, rig.Load(indicators::sfP4, p4, "3"), primary_view,
                                        industrial ? indicators::FormView{} : prev_niokr,
                                        static_cast<std::uint8_t>(period_mark), industrial);
  }
  std::string ValueOf(std::string_view name) const { return rig.ValueOf(name); }

  // Lives for one test. A test that calls Run in a loop clears rig.sink.calls first, or calls[0]
  // would still belong to the first case.
  fixtures::BlockRig rig;
};

// Long layout, months 1..3: headcount 100, 110, 120 (average 110), base 100 a month,
// wages 3000 a month (salary 27 272,7), base wages 2500 (base salary 25 000).
std::vector<FormRow> LongP4Rows() {
  // Row 1 is the reporting period, row 2 its base. The salary is the sum of wages times 1000 over
  // the sum of headcounts: 9000 * 1000 / 330 = 27 272,7 and 7500 * 1000 / 300 = 25 000.
  return {{"3",
           1,
           {{"M01_1", 100},
            {"M02_1", 110},
            {"M03_1", 120},
            {"M01_7", 3000},
            {"M02_7", 3000},
            {"M03_7", 3000}}},
          {"3",
           2,
           {{"M01_1", 100},
            {"M02_1", 100},
            {"M03_1", 100},
            {"M01_7", 2500},
            {"M02_7", 2500},
            {"M03_7", 2500}}}};
}

// The ratios to the base are percentages: 110 / 100 gives 110,0, 27 272,7 / 25 000 gives 109,1,
// and 20,0 against 1500 / 100 = 15,0 gives 133,3.
TEST_F(P4Test, IndustrialWholeSequence) {
  const int month = Run(LongP4Rows(), 2, true, 3, {{"3", 1, {{"M03_4", 2200}, {"M02_5", 1500}}}});
  const std::vector<Emitted> expected = {
      {"мес02"_w, "3"},
      {"год02"_w, "2008"},
      {"_п4_ср_числ"_w, "110"},
      {"п4_ср_числ_"_w, "110,0"},
      {"_п4_ср_зп"_w, "27" + kNbsp + "273"},
      {"п4_ср_зп_"_w, "109,1"},
      {"_п1/п4"_w, "20,0"},   // 2200 / 110
      {"п1/п4_"_w, "133,3"},  // against column 5 of February: 1500 / 100
  };
  // Comparing the whole vector fixes the order too: an extra, missing or swapped call fails.
  EXPECT_EQ(rig.sink.calls, expected);
  EXPECT_EQ(month, 3);
}

// An industrial mark is a month and must equal the П-4 month. A research mark is a quarter counted
// from zero: mark 2 accepts months 7 to 9. Otherwise the heading is the first day after the П-4
// month, so December 2008 gives 01.01.2009.
TEST_F(P4Test, PeriodHeading) {
  struct Case {
    bool industrial;
    int period_mark;
    int p4_month;
    bool matches;
    std::string phrase;
  };
  const Case cases[] = {
      {true, 7, 7, true, ""},
      {true, 7, 6, false, "на 01.07.2008"_w},
      {true, 11, 12, false, "на 01.01.2009"_w},
      {false, 2, 7, true, ""},
      {false, 2, 8, true, ""},
      {false, 2, 9, true, ""},
      {false, 2, 4, false, "на 01.05.2008"_w},
      {false, 2, 6, false, "на 01.07.2008"_w},
      {false, 0, 1, true, ""},
  };
  for (const Case& c : cases) {
    rig.sink.calls.clear();
    // One month alone is filled while the index is 11, so the block has to step back from December
    // to reach it.
    const std::string cell = indicators::PeriodCellName('M', c.p4_month, 1);
    Run({{"3", 1, {{cell, 10}}}}, 11, c.industrial, c.period_mark);
    ASSERT_FALSE(rig.sink.calls.empty());
    if (c.matches) {
      EXPECT_EQ(rig.sink.calls[0], (Emitted{"мес02"_w, std::to_string(c.p4_month)}));
      EXPECT_EQ(rig.sink.calls[1], (Emitted{"год02"_w, "2008"}));
    } else {
      EXPECT_EQ(rig.sink.calls[0], (Emitted{kPhrase, c.phrase, true}))
          << c.period_mark << " " << c.p4_month;
      // The phrase already covers the year, which therefore must not follow as a name of its own.
      EXPECT_NE(rig.sink.calls[1].name, "год02"_w);
    }
  }
}

// The short layout reads columns 1 and 4 in month m and adds up columns 2 and 5 over the months;
// the long one adds up columns 1 and 7.
TEST_F(P4Test, ShortAndLongLayoutSums) {
  struct Case {
    bool short_layout;
    std::vector<FormRow> rows;
    std::string headcount;
    std::string salary;
  };
  const Case cases[] = {
      // Short, m = 3: S1 = V(3,1,1) + V(1..3,1,2) = 30 + 6 + 6 + 6 = 48, average 16;
      // W1 = V(3,1,4) + V(1..3,1,5) = 96 + 0 → 96 000 / 48 = 2 000.
      {true,
       {{"3", 1, {{"M03_1", 30}, {"M01_2", 6}, {"M02_2", 6}, {"M03_2", 6}, {"M03_4", 96}}}},
       "16",
       "2" + kNbsp + "000"},
      // Long, m = 3: S1 = V(1..3,1,1) = 30 + 30 + 30, average 30; W1 = 90 → 1 000.
      {false,
       {{"3",
         1,
         {{"M01_1", 30},
          {"M02_1", 30},
          {"M03_1", 30},
          {"M01_7", 30},
          {"M02_7", 30},
          {"M03_7", 30}}}},
       "30",
       "1" + kNbsp + "000"},
  };
  for (const Case& c : cases) {
    rig.sink.calls.clear();
    Run(c.rows, 2, true, 3, {}, {}, c.short_layout);
    EXPECT_EQ(ValueOf("_п4_ср_числ"_w), c.headcount);
    EXPECT_EQ(ValueOf("_п4_ср_зп"_w), c.salary);
    EXPECT_EQ(ValueOf("п4_ср_числ_"_w), "");  // no base headcount
    EXPECT_EQ(ValueOf("п4_ср_зп_"_w), "");
  }
}

// Without П-4 rows the month goes from 6 down to 1 and stops there. The headcount is still printed
// as 0, but what would be divided by it stays empty, even though П-1 has a value.
TEST_F(P4Test, NoHeadcount) {
  EXPECT_EQ(Run({}, 5, true, 6, {{"3", 1, {{"M06_4", 500}}}}), 1);  // nothing to step back over
  const std::vector<Emitted> tail(rig.sink.calls.end() - 6, rig.sink.calls.end());
  const std::vector<Emitted> expected = {
      {"_п4_ср_числ"_w, "0"}, {"п4_ср_числ_"_w, ""}, {"_п4_ср_зп"_w, ""},
      {"п4_ср_зп_"_w, ""},    {"_п1/п4"_w, ""},      {"п1/п4_"_w, ""},
  };
  EXPECT_EQ(tail, expected);
}

TEST_F(P4Test, IndustrialBaseOfTheFirstMonthIsEmpty) {
  // The base value is column 5 of the month before, as in the March case above. The 40 in
  // January's own column 5 must not be taken for it: that would give 5,0 / 4,0 = 125,0.
  Run({{"3", 1, {{"M01_1", 10}}}, {"3", 2, {{"M01_1", 10}}}}, 0, true, 1,
      {{"3", 1, {{"M01_4", 50}, {"M01_5", 40}}}});
  EXPECT_EQ(ValueOf("_п1/п4"_w), "5,0");
  EXPECT_EQ(ValueOf("п1/п4_"_w), "");  // month 0 exists in no table
}

TEST_F(P4Test, ResearchPerEmployee) {
  // PeriodMark 2 reads the research group K03; the П-4 month 8 matches.
  Run({{"3", 1, {{"M08_1", 800}}}, {"3", 2, {{"M08_1", 400}}}}, 7, false, 2,
      {{"3", 1, {{"K03_3", 500}, {"K02_3", 9999}}}}, {{"3", 1, {{"K03_3", 200}}}});
  // A1 = 100, A2 = 50: R = 5,0 and P = 4, so 125,0.
  EXPECT_EQ(ValueOf("_п4_ср_числ"_w), "100");
  // 500 / 100, where 100 is 800 over eight months. The 9999 in K02 is there to show up if the
  // wrong group were read.
  EXPECT_EQ(ValueOf("_1ниокр/п4"_w), "5,0");
  EXPECT_EQ(ValueOf("1ниокр/п4_"_w), "125,0");
  EXPECT_EQ(rig.sink.calls.back().name, "1ниокр/п4_"_w);
  // A null result means the name was not sent at all, which differs from being sent with an empty
  // value.
  EXPECT_EQ(rig.sink.Find("_п1/п4"_w), nullptr);
}

TEST_F(P4Test, ResearchWithoutHeadcountLeavesTheRatiosEmpty) {
  // Both research tables hold figures, so the empty ratios come from the missing headcount alone.
  Run({}, 7, false, 2, {{"3", 1, {{"K03_3", 500}}}}, {{"3", 1, {{"K03_3", 200}}}});
  EXPECT_EQ(ValueOf("_1ниокр/п4"_w), "");
  EXPECT_EQ(ValueOf("1ниокр/п4_"_w), "");
}

// Row 1 over row 7 is a number of months: 120 / 48 = 2,50. A zero in row 1 empties both values, a
// zero in row 7 just the quotient.
TEST(FixedAssetBlock, RowOneByRowSeven) {
  struct Case {
    double row1, row7;
    std::vector<Emitted> expected;
  };
  const Case cases[] = {
      {120, 48, {{"_3ф_01_01"_w, "120,0"}, {"3ф_01_01м"_w, "2,50 мес."_w}}},
      {0, 48, {{"_3ф_01_01"_w, ""}, {"3ф_01_01м"_w, ""}}},
      {120, 0, {{"_3ф_01_01"_w, "120,0"}, {"3ф_01_01м"_w, ""}}},
      {1234567,
       3,
       {{"_3ф_01_01"_w, "1" + kNbsp + "234" + kNbsp + "567,0"},
        {"3ф_01_01м"_w, "411" + kNbsp + "522,00 мес."_w}}},
  };
  for (const Case& c : cases) {
    // A new rig for each case starts with no calls, so the whole list can be compared.
    fixtures::BlockRig rig;
    const indicators::FormView view = rig.Load(
        indicators::sf3F, {{"3", 1, {{"M05_1", c.row1}}}, {"3", 7, {{"M05_1", c.row7}}}}, "3");
    indicators::Emit3FIndicators(rig.ctx, view, 5);
    EXPECT_EQ(rig.sink.calls, c.expected) << c.row1 << " " << c.row7;
  }
}

}  // namespace
