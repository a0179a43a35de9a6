// The research block (НИОКР of the report year and of the year before).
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

// A context for enterprise "5" whose current and previous-year research rows are given.
class NiokrTest : public ::testing::Test {
 protected:
  // Sets the quarter directly, without going through the month. The default 1 makes the block read
  // the K02 cells, and both views get 3 as their default column. Calls already recorded by the
  // sink stay there.
  void Load(const std::vector<FormRow>& cur, const std::vector<FormRow>& prev, int quarter = 1) {
    rig.command.Command.ReportQuarter = static_cast<std::uint8_t>(quarter);
    niokr = rig.Load(indicators::sfNiokr, cur, "5", 3);
    prev_niokr = rig.Load(indicators::sfNiokrPrev, prev, "5", 3);
  }

  // Outlives each Load within a test, so cases run in a loop share its context and its list of
  // recorded calls.
  fixtures::BlockRig rig;
  indicators::FormView niokr, prev_niokr;
};

// A dash means that just one of the two years is zero; two zeros give empty text. A negative
// result, -5 against 5, is left empty too.
TEST_F(NiokrTest, GrowthTexts) {
  struct Case {
    double cur, prev;
    std::string expected;
  };
  const Case cases[] = {{150, 0, "-"}, {0, 80, "-"}, {0, 0, ""}, {150, 120, "125,0"}, {-5, 5, ""}};
  for (const Case& c : cases) {
    Load({{"5", 2, {{"K02_3", c.cur}}}}, {{"5", 2, {{"K02_3", c.prev}}}});
    EXPECT_EQ(indicators::NiokrGrowth(rig.ctx, niokr, prev_niokr, 2), c.expected)
        << c.cur << " " << c.prev;
  }
}

// The two rows are added up within each year before dividing: 15 / 12 gives 125,0, and 12 / 8
// gives 150,0 even though each row has a zero in one of the years. Unlike the growth of a single
// row, a zero sum on one side gives empty text and no dash.
TEST_F(NiokrTest, PairGrowthTexts) {
  struct Case {
    double cur8, cur10, prev8, prev10;
    std::string expected;
  };
  const Case cases[] = {
      {10, 5, 0, 0, ""},       // no previous sum: empty, not "-"
      {0, 0, 10, 10, ""},      // no current sum
      {10, 5, 6, 6, "125,0"},  // sums 15 and 12
      {0, 12, 8, 0, "150,0"},
  };
  for (const Case& c : cases) {
    Load({{"5", 8, {{"K02_3", c.cur8}}}, {"5", 10, {{"K02_3", c.cur10}}}},
         {{"5", 8, {{"K02_3", c.prev8}}}, {"5", 10, {{"K02_3", c.prev10}}}});
    EXPECT_EQ(indicators::NiokrPairGrowth(rig.ctx, niokr, prev_niokr, 8, 10), c.expected);
  }
}

TEST_F(NiokrTest, QuarterValueReadsTheNextGroup) {
  // Quarter values 0..3 read the groups K01..K04.
  for (int q = 0; q < 4; ++q) {
    // Quarter value 0 gives K01_3 and 3 gives K04_3; being one off here would make the block read
    // an empty group and show 0,0.
    const std::string cell = indicators::PeriodCellName('K', q + 1, 3);
    Load({{"5", 1, {{cell, 100.0 + q}}}}, {{"5", 1, {{cell, 50}}}}, q);
    // The recorder keeps the calls of the previous quarter, and calls[0] would otherwise still be
    // the one from the first pass.
    rig.sink.calls.clear();
    indicators::EmitNiokrShort(rig.ctx, niokr);
    ASSERT_FALSE(rig.sink.calls.empty());
    EXPECT_EQ(rig.sink.calls[0], (Emitted{"_ниокр_001_3"_w, std::to_string(100 + q) + ",0"}));
    // The previous year is read from the same group: for q = 2 that is 102 / 50, or 204,0.
    EXPECT_EQ(indicators::NiokrGrowth(rig.ctx, niokr, prev_niokr, 1),
              indicators::PercentText(100.0 + q, 50));
  }
}

// Rows without data are still given out as 0,0, so a name never goes missing. Column 1 of row 224
// is filled to show that only column 3 is read.
TEST_F(NiokrTest, ShortBlockNamesAndOrder) {
  Load({{"5", 224, {{"K02_3", 1234.5}, {"K02_1", 7}}}}, {});
  indicators::EmitNiokrShort(rig.ctx, niokr);
  const std::vector<Emitted> expected = {
      {"_ниокр_001_3"_w, "0,0"}, {"_ниокр_101_3"_w, "0,0"},
      {"_ниокр_201_3"_w, "0,0"}, {"_ниокр_002_3"_w, "0,0"},
      {"_ниокр_005_3"_w, "0,0"}, {"_ниокр_006_3"_w, "0,0"},
      {"_ниокр_008_3"_w, "0,0"}, {"_ниокр_010_3"_w, "0,0"},
      {"_ниокр_126_3"_w, "0,0"}, {"_ниокр_224_3"_w, "1" + kNbsp + "234,5"},
  };
  EXPECT_EQ(rig.sink.calls, expected);
}

// The detailed names take in the short ones, so a text written for the short block finds all its
// names in the detailed one as well.
TEST_F(NiokrTest, DetailBlockHoldsEveryShortName) {
  Load({{"5", 352, {{"K02_2", 3}, {"K02_3", 9}}}, {"5", 1, {{"K02_5", 2.25}}}}, {});
  indicators::EmitNiokrDetail(rig.ctx, niokr);
  ASSERT_EQ(rig.sink.calls.size(), 336u);
  EXPECT_EQ(rig.sink.calls.front().name, "_ниокр_001_1"_w);
  // The columns of a row come one after another, which puts column 5 of row 1 at index 4. The
  // value 2.25 lies exactly halfway and is rounded away from zero to 2,3.
  EXPECT_EQ(rig.sink.calls[4], (Emitted{"_ниокр_001_5"_w, "2,3"}));
  EXPECT_EQ(rig.sink.calls.back(), (Emitted{"_ниокр_352_2"_w, "3,0"}));
  std::set<std::string> names;
  for (const Emitted& e : rig.sink.calls) {
    // insert reports false for a name already in the set, so a name given out twice fails here.
    EXPECT_TRUE(names.insert(e.name).second) << e.name;
    EXPECT_FALSE(e.isText);
  }
  EXPECT_EQ(names.count("_ниокр_352_3"_w), 0u);  // rows 350..352 have two columns
  EXPECT_EQ(names.count("_ниокр_115_1"_w), 0u);
  for (const int r : indicators::NiokrShortRows)
    EXPECT_EQ(names.count("_ниокр_"_w + util::ZeroPadInt(3, r) + "_3"), 1u) << r;
}

// Growth texts come first, then shares of row 1, then the plain sums. Rows 8 and 10 give 25 this
// year: 25 / 20 is a growth of 125,0 and 25 / 200 a share of 12,5. Rows 126 and 224 had nothing
// the year before, so their growth is empty, while their share is 2 / 200 = 1,0.
TEST_F(NiokrTest, SummaryWithRowOne) {
  Load({{"5", 1, {{"K02_3", 200}}},
        {"5", 101, {{"K02_3", 50}}},
        {"5", 8, {{"K02_3", 10}}},
        {"5", 10, {{"K02_3", 15}}},
        {"5", 126, {{"K02_3", 1}}},
        {"5", 224, {{"K02_3", 1}}}},
       {{"5", 1, {{"K02_3", 160}}}, {"5", 8, {{"K02_3", 20}}}});
  indicators::EmitNiokrSummary(rig.ctx, niokr, prev_niokr);
  const std::vector<Emitted> expected = {
      {"ниокр_001_3_"_w, "125,0"},     {"ниокр_101_3_"_w, "-"},     {"ниокр_201_3_"_w, ""},
      {"ниокр_002_3_"_w, ""},          {"ниокр_005_3_"_w, ""},      {"ниокр_006_3_"_w, ""},
      {"ниокр_008+010_3_"_w, "125,0"}, {"ниокр_126+224_3_"_w, ""},  {"ниокр_101_%"_w, "25,0"},
      {"ниокр_201_%"_w, ""},  // row 201 is 0
      {"ниокр_008+010_"_w, "12,5"},    {"ниокр_126+224_"_w, "1,0"}, {"_ниокр_008+010_3"_w, "25,0"},
      {"_ниокр_126+224_3"_w, "2,0"},
  };
  EXPECT_EQ(rig.sink.calls, expected);
}

// Without row 1 there is nothing to take a share of. The two pair shares then go out empty and
// under other names, in brackets with a percent sign, but the number of calls stays 14. A pair sum
// of zero is empty here, not 0,0.
TEST_F(NiokrTest, SummaryWithoutRowOneFallsBack) {
  Load({{"5", 101, {{"K02_3", 50}}}, {"5", 8, {{"K02_3", 10}}}}, {});
  indicators::EmitNiokrSummary(rig.ctx, niokr, prev_niokr);
  ASSERT_EQ(rig.sink.calls.size(), 14u);
  // Skips the eight growth texts at the front; the assert above makes sure that the range exists.
  const std::vector<Emitted> tail(rig.sink.calls.begin() + 8, rig.sink.calls.end());
  const std::vector<Emitted> expected = {
      {"ниокр_101_%"_w, ""},       {"ниокр_201_%"_w, ""},          {"(ниокр_008+010_%)"_w, ""},
      {"(ниокр_126+224_%)"_w, ""}, {"_ниокр_008+010_3"_w, "10,0"}, {"_ниокр_126+224_3"_w, ""},
  };
  EXPECT_EQ(tail, expected);
}

TEST_F(NiokrTest, EmptyQuarterGroup) {
  // The rows fill K01 only; the block reads K02.
  Load({{"5", 1, {{"K01_3", 10}}}, {"5", 8, {{"K01_3", 10}}}}, {{"5", 1, {{"K01_3", 10}}}});
  indicators::EmitNiokrShort(rig.ctx, niokr);
  indicators::EmitNiokrSummary(rig.ctx, niokr, prev_niokr);
  // The first ten calls belong to the short block, which writes zeros, and the rest to the
  // summary, which writes empty text for the same lack of data.
  for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(rig.sink.calls[i].value, "0,0");
  for (std::size_t i = 10; i < rig.sink.calls.size(); ++i)
    EXPECT_EQ(rig.sink.calls[i].value, "") << rig.sink.calls[i].name;
  // Ten short calls and ten summary calls come before it. The bracketed name shows that row 1
  // counts as missing when the quarter read is empty, even though the row itself exists.
  EXPECT_EQ(rig.sink.calls[20].name, "(ниокр_008+010_%)"_w);
}

// The note of missing research data: row 1 of the group read, any column, in either year;
// data in another quarter does not count.
TEST_F(NiokrTest, NoDataNoteNamesTheYearsWithoutTheQuarter) {
  struct Case {
    std::vector<FormRow> cur, prev;
    std::string expected;
  };
  const std::vector<FormRow> row1_q2 = {{"5", 1, {{"K02_3", 100}}}};
  const std::vector<FormRow> row1_q2_col5 = {{"5", 1, {{"K02_5", 4}}}};
  const std::vector<FormRow> row1_q1 = {{"5", 1, {{"K01_3", 100}}}};
  const std::vector<FormRow> row2_q2 = {{"5", 2, {{"K02_3", 100}}}};
  const Case cases[] = {
      {row1_q2, row1_q2, ""},
      {row1_q2_col5, row1_q2, ""},
      {{}, row1_q2, "Нет данных формы НИОКР за 2 кв. 2008 г."_w},
      {row1_q1, row1_q2, "Нет данных формы НИОКР за 2 кв. 2008 г."_w},
      {row2_q2, row1_q2, "Нет данных формы НИОКР за 2 кв. 2008 г."_w},
      {row1_q2, {}, "Нет данных формы НИОКР за 2 кв. 2007 г."_w},
      {{}, {}, "Нет данных формы НИОКР за 2 кв. 2008 и 2007 гг."_w},
  };
  // Fixes the year named in the note. Load then sets quarter value 1, which the note counts from 1
  // and so calls the second quarter.
  rig.Begin(5);  // the report year 2008
  for (const Case& c : cases) {
    Load(c.cur, c.prev);
    EXPECT_EQ(indicators::NiokrNoDataNote(rig.ctx, niokr, prev_niokr), c.expected)
        << platform::Cp1251ToUtf8(c.expected);
  }
}

}  // namespace
