// Command period, number rules and the value lookup in an enterprise's views.
#include <gtest/gtest.h>

#include <cmath>

#include <stdexcept>

#include "indicators/context.h"
#include "indicators/forms.h"
#include "indicators/lookup.h"
#include "platform/text.h"
#include "support/indicator_fixtures.h"
#include "support/test_machine.h"

namespace {

using namespace platform::literals;
using fixtures::FormRow;
using fixtures::kNbsp;
using fixtures::MakeFormTable;
using indicators::IndicatorContext;

// Most tests here put small hand-made tables into the snapshot's FormTables slots, narrow them to
// one enterprise's rows and read single cells by group, row code and column. A ProfileContext is
// built over a CommandSnapshot and sees tables put there later, so a test can replace a table and
// then select its rows again. The selected rows carry a current position that each lookup may
// move, and several checks depend on where the previous lookup left it. The other tests cover pure
// rules: the month and quarter of a command, number and percent texts, field lists and numbered
// names.
TEST(CommandPeriod, QuarterOfEveryMonthIndex) {
  // (m + 1) div 3 - 1 with results outside 0..3 becoming 3.
  const int expected[12] = {3, 3, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3};
  // Months count from 0 here: index 2 (March) gives 3 div 3 - 1 = 0, while 0 and 1 give -1 and so
  // become 3. Index 11 reaches 3 without that correction.
  for (int m = 0; m < 12; ++m) EXPECT_EQ(indicators::ReportQuarterOf(m), expected[m]) << m;
  // An index of -1 gives 0 div 3 - 1 = -1, which takes the same way out to 3 and not an array
  // index below zero.
  EXPECT_EQ(indicators::ReportQuarterOf(-1), 3);
}

// The default month is used just when CB2 is set and CBNir is not; otherwise the month list
// decides. The quarter follows from the month chosen, so month 6 gives 7 div 3 - 1 = 1 and month 2
// gives 0.
TEST(CommandPeriod, BaseMonthFollowsCurrentDateMode) {
  struct Case {
    bool cb2, cbnir;
    int cbm;
    std::uint8_t def_month;
    int month, quarter;
  };
  const Case cases[] = {
      {false, false, 6, 2, 6, 1},  // month list
      {true, false, 6, 2, 2, 0},   // current date, April: the first quarter for every command
      {true, true, 6, 2, 6, 1},    // research months follow the list
      {true, false, 0, 11, 11, 3}, {false, false, 11, 0, 11, 3},
  };
  platform::ConsoleUi ui;
  for (const Case& c : cases) {
    IndicatorContext ctx(ui, testsupport::TestMachine());
    // The window has to be filled before BeginCommand, because the period is worked out from the
    // options copied there and not from the window itself.
    ctx.Window.CB2 = c.cb2;
    ctx.Window.CBNir = c.cbnir;
    ctx.Window.CBM = c.cbm;
    ctx.BeginCommand();
    indicators::SetCommandPeriod(ctx, c.def_month);
    EXPECT_EQ(indicators::CommandBaseMonth(ctx.Command.Options, c.def_month), c.month);
    EXPECT_EQ(ctx.Command.ReportQuarter, c.quarter);
  }
}

// A command works on the choices as they stood when it began. Code that read Window instead of
// Command.Options in the middle of a command would mix old and new settings.
TEST(CommandPeriod, SnapshotIgnoresLaterClicks) {
  platform::ConsoleUi ui;
  IndicatorContext ctx(ui, testsupport::TestMachine());
  ctx.Window.CBM = 5;
  ctx.Window.CBYear = "2008";
  ctx.BeginCommand();
  ctx.Window.CBM = 1;
  ctx.Window.CBYear = "2009";
  // CB1 is not set before BeginCommand, so the check for true below also relies on it starting out
  // switched on.
  ctx.Window.CB1 = false;
  EXPECT_EQ(ctx.Command.Options.CBM, 5);
  EXPECT_EQ(ctx.Command.Options.CBYear, "2008");
  EXPECT_TRUE(ctx.Command.Options.CB1);
}

TEST(Sink, ADroppedNameIsNeverMade) {
  const indicators::CommandSnapshot command;
  indicators::ProfileContext ctx(command);
  std::vector<std::string> got;
  int made = 0;
  // The value comes from a callable that counts its runs, so the number in the text shows how many
  // values were made before it.
  auto emit = [&](std::string_view name) {
    indicators::EmitMade(ctx, name, [&] { return std::to_string(++made); });
  };
  emit("a");  // no sink: nothing made
  ctx.Sink = [&](std::string_view name, std::string_view value, bool) {
    got.push_back(std::string(name) + "=" + std::string(value));
  };
  emit("a");  // a sink without a test keeps every name
  // The second function decides on the name alone, before any value exists. That is what lets
  // EmitMade skip the work for a name nobody wants.
  ctx.Sink = indicators::TPlaceholderSink(
      [&](std::string_view name, std::string_view value, bool) {
        got.push_back(std::string(name) + "=" + std::string(value));
      },
      [](std::string_view name) { return name == "kept"; });
  emit("dropped");
  emit("kept");
  // The 2 in "kept=2" matters: had "dropped" been made and then thrown away, the text would be
  // "kept=3".
  EXPECT_EQ(got, (std::vector<std::string>{"a=1", "kept=2"}));
  EXPECT_EQ(made, 2);
}

// The decimal sign is a comma, thousands are parted by a non-breaking space, and the second
// argument adds no leading blanks. The last digit is rounded, not cut: 1234.6 without decimals
// gives 1 235.
TEST(NumberRules, FormatNumberPercentAndPercentText) {
  EXPECT_EQ(indicators::FormatNumber(1234.5, 11, 1), "1" + kNbsp + "234,5");
  EXPECT_EQ(indicators::FormatNumber(0, 11, 1), "0,0");
  EXPECT_EQ(indicators::FormatNumber(1234.6, 11, 0), "1" + kNbsp + "235");
  EXPECT_EQ(indicators::FormatNumber(-2500000, 11, 1), "-2" + kNbsp + "500" + kNbsp + "000,0");
  EXPECT_EQ(indicators::FormatNumber(0.05, 6, 1), "0,1");
  // An overflowing value shows as nothing, never as INF or NAN.
  for (double overflow : {HUGE_VAL, -HUGE_VAL, std::nan("")})
    EXPECT_EQ(indicators::FormatNumber(overflow, 11, 1), "") << overflow;
  // The quotient of these two finite numbers is beyond the range of a double, so the overflow
  // arises inside the percent calculation and still has to end as empty text.
  EXPECT_EQ(indicators::PercentText(1e308, 1e-308), "");
  EXPECT_EQ(indicators::Percent(1, 0), 0);
  EXPECT_DOUBLE_EQ(indicators::Percent(1, 4), 25);
  // A zero base gives empty text although Percent returns 0 for it; a zero part of a real base is
  // a true result and shows as "0,0".
  EXPECT_EQ(indicators::PercentText(1, 0), "");
  EXPECT_EQ(indicators::PercentText(1, 3), "33,3");
  EXPECT_EQ(indicators::PercentText(0, 3), "0,0");
}

// MonthAfter takes months counted from 1, unlike the indexes from 0 of ReportQuarterOf. Month 12
// carries into January of the next year.
TEST(NumberRules, MonthAfterAndYearNumber) {
  EXPECT_EQ(indicators::MonthAfter(6, "2008"), "07.2008");
  EXPECT_EQ(indicators::MonthAfter(11, "2008"), "12.2008");
  EXPECT_EQ(indicators::MonthAfter(12, "2008"), "01.2009");
  EXPECT_EQ(indicators::YearNumber("2008"), 2008);
  EXPECT_EQ(indicators::YearNumber(""), 0);
  // The whole text must be a number: the leading "20" is not taken by itself.
  EXPECT_EQ(indicators::YearNumber("20x8"), 0);
}

// The number of names is the two keys plus groups times columns: 12 * 5 + 2 = 62 for sfP1, 4 * 5 +
// 2 = 22 for the quarterly slots. The last name shows the highest group and column.
TEST(FieldList, NamesOfEverySlot) {
  struct Case {
    indicators::TStatForm slot;
    std::size_t names;
    std::string_view last;
  };
  const Case cases[] = {{indicators::sfP1, 62, "M12_5"},        {indicators::sfNiokr, 22, "K04_5"},
                        {indicators::sfNiokrPrev, 22, "K04_5"}, {indicators::sfP4, 122, "M12_10"},
                        {indicators::sfP3, 86, "M12_7"},        {indicators::sf3F, 26, "M12_2"}};
  for (const Case& c : cases) {
    const auto& l = indicators::FormLayout[c.slot];
    const std::string list = indicators::BuildFieldList(l.Groups, l.Columns, l.Letter);
    const util::Ars names = util::SplitString(list, ";");
    // An assert, because the checks below index the list and would read outside it if it came back
    // empty.
    ASSERT_EQ(names.size(), c.names) << list;
    EXPECT_EQ(names[0], "KOD_ZAV");
    EXPECT_EQ(names[1], "KOD_STR");
    EXPECT_EQ(names.back(), c.last);
  }
  EXPECT_EQ(indicators::BuildFieldList(12, 5, 'M').substr(0, 45),
            "KOD_ZAV;KOD_STR;M01_1;M01_2;M01_3;M01_4;M01_5");
}

// Fixture with one P-3 table and a view of enterprise "100". The members are initialised in the
// order of declaration, so command has to stay above ctx, which is built over it.
class LookupTest : public ::testing::Test {
 protected:
  LookupTest() : ctx(command) {
    // The row of enterprise "200" stands between those of "100" on purpose. A view that failed to
    // leave it out would give 99 for some cells, or shift the row numbers that the walk below
    // checks.
    command.FormTables[indicators::sfP3] =
        MakeFormTable(indicators::sfP3, {{"100", 1, {{"M01_1", 11}, {"M02_1", 21}}},
                                         {"200", 1, {{"M01_1", 99}}},
                                         {"100", 4, {{"M01_1", 14}, {"M01_2", 142}}},
                                         {"100", 22, {{"M03_7", 7.5}}}});
    view = indicators::EnterpriseView(ctx, indicators::sfP3, "100");
  }
  // Reads through the shared view and may move its current row, so the order of calls within a
  // test matters.
  double Value(int group, int row_code, int column) {
    return indicators::FormValue(ctx, view, group, row_code, column);
  }
  indicators::CommandSnapshot command;
  indicators::ProfileContext ctx;
  indicators::FormView view;
};

TEST_F(LookupTest, CellsByPeriodRowAndColumn) {
  view.DefaultColumn = 2;
  EXPECT_EQ(Value(1, 1, 1), 11);
  EXPECT_EQ(Value(2, 1, 1), 21);
  EXPECT_EQ(Value(1, 4, 0), 142);  // column 0 reads DefaultColumn
  EXPECT_EQ(Value(3, 22, 7), 7.5);
  EXPECT_EQ(Value(1, 5, 1), 0);   // absent row
  EXPECT_EQ(Value(13, 1, 1), 0);  // absent group
  EXPECT_EQ(Value(0, 1, 1), 0);   // month 0
  EXPECT_EQ(Value(1, 1, 8), 0);   // absent column
  // The slot chooses the letter only: K01_1 is no column of this table.
  EXPECT_EQ(indicators::ReadFormCell(ctx, view.Rows, indicators::sfNiokr, 1, 1, 1), 0);
}

// Row numbers count from 1 within the view, not the base table: code 4 is the third row loaded but
// the second of enterprise "100".
TEST_F(LookupTest, RowSelectionWalk) {
  indicators::SelectFormRow(ctx, view.Rows, 4);
  EXPECT_EQ(view.Rows->RowNo(), 2);
  indicators::SelectFormRow(ctx, view.Rows, 4);  // the same code: the view stays
  EXPECT_EQ(view.Rows->RowNo(), 2);
  // A failed search leaves the view past its end. The next search must therefore go back to the
  // first row, or code 1 would not be found any more.
  indicators::SelectFormRow(ctx, view.Rows, 77);  // absent: past the end
  EXPECT_TRUE(view.Rows->Eof());
  indicators::SelectFormRow(ctx, view.Rows, 1);  // starts again from the first row
  EXPECT_EQ(view.Rows->RowNo(), 1);
}

// With equal codes the answer depends on the current position: a current row that already has the
// code is kept, otherwise the first match from the top wins.
TEST_F(LookupTest, RepeatedRowCodesGiveTheFirstRowUnlessTheCurrentOneHasTheCode) {
  command.FormTables[indicators::sfP3] =
      MakeFormTable(indicators::sfP3, {{"300", 5, {{"M01_1", 1}}},
                                       {"300", 4, {{"M01_1", 2}}},
                                       {"300", 5, {{"M01_1", 3}}},
                                       {"300", -7, {{"M01_1", 4}}}});
  view = indicators::EnterpriseView(ctx, indicators::sfP3, "300");
  EXPECT_EQ(Value(1, 5, 1), 1);
  EXPECT_EQ(Value(1, 4, 1), 2);
  EXPECT_EQ(Value(1, -7, 1), 4);
  // Puts the view on the third row, the second one with code 5, so the next read gives 3 where a
  // search from the top would give 1.
  view.Rows->MoveTo(2);
  EXPECT_EQ(Value(1, 5, 1), 3);  // the current row has the code
  EXPECT_EQ(Value(1, 6, 1), 0);
  EXPECT_TRUE(view.Rows->Eof());
  // The search for 6 has run past the end, so no current row can match and the first row with code
  // 5 answers again.
  EXPECT_EQ(Value(1, 5, 1), 1);
}

// Three kinds of nothing: an enterprise without rows, a view without a row set, and a slot without
// a table. Reading yields 0 in the first two, so callers need no test of their own, and selecting
// from an empty slot gives null.
TEST_F(LookupTest, NoViewReadsZero) {
  view = indicators::EnterpriseView(ctx, indicators::sfP3, "999");
  EXPECT_EQ(Value(1, 1, 1), 0);
  view.Rows.reset();
  EXPECT_EQ(Value(1, 1, 1), 0);
  EXPECT_EQ(indicators::SelectEnterpriseRows(ctx, indicators::sfP1, "100"), nullptr);  // not loaded
}

// Row codes may be stored as text and are compared as numbers, so "012" answers to code 12. A
// consequence is that code 0 finds the row holding "x".
TEST_F(LookupTest, TextRowCodes) {
  auto table = std::make_shared<util::TableArray>();
  table->AddColumn("kod_zav", util::vkString);
  table->AddColumn("kod_str", util::vkString);
  table->AddColumn("m01_1", util::vkFloat);
  for (auto [code, value] : {std::pair{"x", 1.0}, {"012", 12.0}, {"3", 3.0}}) {
    table->AddRow(0);
    table->SetValue(util::Variant(1), util::Variant("100"));
    table->SetValue(util::Variant(2), util::Variant(code));
    table->SetValue(util::Variant(3), util::Variant(value));
  }
  table->Seal();
  command.FormTables[indicators::sfP3] = table;
  view = indicators::EnterpriseView(ctx, indicators::sfP3, "100");
  EXPECT_EQ(Value(1, 12, 1), 12);
  EXPECT_EQ(Value(1, 3, 1), 3);
  EXPECT_EQ(Value(1, 0, 1), 1);  // text that is no integer counts as 0
}

TEST_F(LookupTest, PrevNiokrValueReadsThePreviousYearUnderTheQuarterLetter) {
  command.FormTables[indicators::sfNiokrPrev] =
      MakeFormTable(indicators::sfNiokrPrev, {{"100", 1, {{"K02_3", 80}}}});
  // Whatever slot the view is labelled with, the previous year's lookup reads K cells.
  const indicators::FormView prev{
      indicators::sfP3, 3, indicators::SelectEnterpriseRows(ctx, indicators::sfNiokrPrev, "100")};
  // Moves the current year's view to its second row first, so that the checks below can tell
  // whether the other lookup disturbs it.
  indicators::SelectFormRow(ctx, view.Rows, 4);
  // Column 0 stands for the view's default, 3 here, so the cell read is K02_3.
  EXPECT_EQ(indicators::PrevNiokrValue(ctx, prev, 2, 1, 0), 80);
  EXPECT_EQ(view.Rows->RowNo(), 2);  // the other view keeps its row
  EXPECT_EQ(Value(1, 4, 1), 14);
}

// A base table with the given column names (kod_str an integer, the rest floats) and one
// row of enterprise "1" holding 1, 2, 3... in the cells after the keys.
indicators::TableRef TableWithColumns(const std::vector<std::string>& names, int row_code) {
  auto table = std::make_shared<util::TableArray>();
  for (const std::string& n : names)
    table->AddColumn(n, n == "kod_zav"   ? util::vkString
                        : n == "kod_str" ? util::vkInt64
                                         : util::vkFloat);
  table->AddRow(0);
  // Counts value cells only, in column order: in {"m03_1", "kod_zav", "m02_1", "kod_str", "m01_1"}
  // the month cells get 1, 2 and 3 whatever the places of the keys.
  double next = 1;
  for (const std::string& n : names) {
    if (n == "kod_zav")
      table->SetValue(util::Variant(n), util::Variant("1"));
    else if (n == "kod_str")
      table->SetValue(util::Variant(n), util::Variant(row_code));
    else
      table->SetValue(util::Variant(n), util::Variant(next++));
  }
  table->Seal();
  return table;
}

// One ProfileContext serves every table here, so column positions learnt from one table must not
// be applied to the next.
TEST(LookupColumns, TablesWithOtherLayoutsInOneContext) {
  platform::ConsoleUi ui;
  IndicatorContext command(ui, testsupport::TestMachine());
  indicators::ProfileContext ctx(command.Command);
  indicators::FormView view;
  view.CurForm = indicators::sfP3;
  // Captures view by reference, so each new row set assigned to view.Rows is used by the following
  // calls.
  auto value = [&](int group, int row_code) {
    return indicators::FormValue(ctx, view, group, row_code, 1);
  };
  command.Command.FormTables[indicators::sfP3] =
      TableWithColumns({"kod_zav", "kod_str", "m01_1", "m02_1"}, 1);
  view.Rows = indicators::SelectEnterpriseRows(ctx, indicators::sfP3, "1");
  EXPECT_EQ(value(2, 1), 2);
  EXPECT_EQ(value(3, 1), 0);
  // Another table in the same slot, without freeing: other positions, other row code.
  command.Command.FormTables[indicators::sfP3] =
      TableWithColumns({"m03_1", "kod_zav", "m02_1", "kod_str", "m01_1"}, 4);
  view.Rows = indicators::SelectEnterpriseRows(ctx, indicators::sfP3, "1");
  // m01_1 is now the fifth column and holds 3. Its position in the previous table, the third,
  // would give 2 from m02_1.
  EXPECT_EQ(value(1, 4), 3);
  EXPECT_EQ(value(2, 4), 2);
  EXPECT_EQ(value(3, 4), 1);
  EXPECT_EQ(value(2, 1), 0);
  // A base table used as the view itself reads the same.
  view.Rows = command.Command.FormTables[indicators::sfP3];
  EXPECT_EQ(value(3, 4), 1);
  view.Rows.reset();
  // The table made next may be given the memory of a freed one, so a lookup that knew tables by
  // address alone could take it for the old one.
  indicators::FreeFormTables(command);
  command.Command.FormTables[indicators::sfP3] =
      TableWithColumns({"kod_zav", "kod_str", "m03_1"}, 4);
  view.Rows = indicators::SelectEnterpriseRows(ctx, indicators::sfP3, "1");
  EXPECT_EQ(value(3, 4), 1);
  EXPECT_EQ(value(1, 4), 0);
}

// The walk goes down from the start month while column 1 of the two check rows adds up to zero,
// and stops at month 1 at the latest. A result of 1 therefore does not prove that January has
// data.
TEST(StepBack, OverEmptyMonths) {
  struct Case {
    std::vector<FormRow> rows;
    int start;
    int expected;
  };
  // In the first case months 12 to 8 are empty and 7 holds 5, so the result is 7. In the last, 2
  // and -2 cancel out in month 5, which counts as empty.
  const Case cases[] = {
      {{{"1", 1, {{"M07_1", 5}}}}, 12, 7},                            // data up to July
      {{{"1", 4, {{"M07_1", 5}}}}, 12, 7},                            // either check row counts
      {{{"1", 1, {{"M07_1", 5}}}}, 6, 1},                             // nothing up to June
      {{}, 12, 1},                                                    // no data at all: month 1
      {{{"1", 1, {{"M03_2", 5}}}}, 12, 1},                            // only column 1 counts
      {{{"1", 1, {{"M05_1", 2}}}, {"1", 4, {{"M05_1", -2}}}}, 5, 1},  // the sum counts
  };
  for (const Case& c : cases) {
    indicators::CommandSnapshot command;
    command.FormTables[indicators::sfP3] = MakeFormTable(indicators::sfP3, c.rows);
    indicators::ProfileContext ctx(command);
    const indicators::FormView view = indicators::EnterpriseView(ctx, indicators::sfP3, "1");
    EXPECT_EQ(indicators::StepBackMonth(ctx, view, static_cast<std::uint8_t>(c.start), 1, 4),
              c.expected);
  }
}

// Each width is a minimum filled with zeros, never a limit. The table must give the same text as
// IndexedName for the same pair of numbers.
TEST(NumberedNames, WidthsSuffixAndTheTableOfThemMadeOnce) {
  struct Case {
    std::string_view prefix;
    int a;
    std::uint8_t a_width;
    int b;
    std::uint8_t b_width;
    std::string_view suffix;
    std::string expected;
  };
  const Case cases[] = {
      {"п3_"_wv, 1, 3, 2, 2, {}, "п3_001_02"_w},
      {"_ниокр_"_wv, 352, 3, 5, 1, {}, "_ниокр_352_5"_w},
      {"ниокр_"_wv, 101, 3, 3, 1, "_"_wv, "ниокр_101_3_"_w},
      {"M"_wv, 12, 2, 10, 1, {}, "M12_10"},  // wider than its width: all digits
      {"_п1_"_wv, 0, 2, 0, 2, {}, "_п1_00_00"_w},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(indicators::IndexedName(c.prefix, c.a, c.a_width, c.b, c.b_width, c.suffix),
              c.expected);
    // The two numbers given to the table are its highest indexes, not counts: (a, b) is still
    // valid and one more in either place throws, as does a negative index.
    const indicators::IndexedNameTable table(c.prefix, c.a, c.a_width, c.b, c.b_width, c.suffix);
    EXPECT_EQ(table(c.a, c.b), c.expected);
    EXPECT_THROW(table(c.a + 1, 0), std::out_of_range);
    EXPECT_THROW(table(0, c.b + 1), std::out_of_range);
    EXPECT_THROW(table(-1, 0), std::out_of_range);
  }
}

}  // namespace
