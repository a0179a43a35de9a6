// The options of the report commands: the period the window proposes as the default, the
// range of every value, the ticks in order, and the texts carried in code page 1251.
#include "commands/report_options.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "dbf/dbf_writer.h"
#include "output/batch.h"
#include "platform/text.h"
#include "support/scratch_dir.h"
#include "support/test_machine.h"
#include "util/strings.h"

namespace {

using namespace platform::literals;
using commands::CommandArgs;
using commands::ReportOptions;

// Only the two selections vary between callers. YearIndex counts from 0 into the three years, so 1
// means 2008, and an index outside 0 to 2 stands for no proposed year. DefMonth is not set here.
commands::TDefaultPeriod Period(int year_index, int month_index) {
  commands::TDefaultPeriod period;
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
  // Indexes -1 and 3 lie just outside the three-year list on either side, and both must leave the
  // year empty. The month index goes through unchanged even then: 11 and 6 are still expected.
  const Case cases[] = {{1, 4, "2008"}, {2, 0, "2009"}, {-1, 11, ""}, {3, 6, ""}};
  for (const Case& c : cases) {
    ReportOptions options;
    EXPECT_EQ(commands::ParseReportOptions({}, Period(c.year_index, c.month_index), options),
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

// Each argument is followed by a space, so an empty one shows up as an extra space in the failure
// message.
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
  // Months are typed from 1 but held from 0, so 1 becomes 0 and 12 becomes 11. Whatever a case
  // leaves out comes from Period(1, 4), hence year 2008 and month index 4 in the holding cases.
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
    const auto error = commands::ParseReportOptions(c.args, Period(1, 4), options);
    // The streamed message is evaluated only when the assertion fails, so error is dereferenced
    // only when it holds a text.
    ASSERT_EQ(error, std::nullopt) << Shown(c.args) << *error;
    EXPECT_EQ(options.window.CBYear, c.year) << Shown(c.args);
    EXPECT_EQ(options.window.CBM, c.month_index) << Shown(c.args);
    EXPECT_EQ(options.window.RGPri, c.holding) << Shown(c.args);
  }
}

TEST(ReportOptions, ValuesPastTheirRangesOrMisspeltAreRefused) {
  // Years 999 and 10000 and months 0 and 13 sit one step outside the accepted ranges. Other cases
  // show that the whole text must be plain digits: a trailing letter, a leading space, a plus sign
  // or a decimal part is refused even where the number itself would fit. Holding names are matched
  // by exact case, so Vegakom fails where vegakom is taken.
  const CommandArgs cases[] = {
      {"--year", "999"}, {"--year", "10000"}, {"--year", "2008x"},      {"--year", " 2008"},
      {"--year", ""},    {"--month", "0"},    {"--month", "13"},        {"--month", "-1"},
      {"--month", "+5"}, {"--month", "5.0"},  {"--holding", "Vegakom"}, {"--holding", ""},
  };
  for (const CommandArgs& args : cases) {
    ReportOptions options;
    EXPECT_NE(commands::ParseReportOptions(args, Period(1, 4), options), std::nullopt)
        << Shown(args);
  }
}

TEST(ReportOptions, AValueOptionAtTheEndWithoutItsValueIsRefused) {
  // The option under test comes last, with nothing after it to take as its value. The switch
  // before it is valid, so the refusal comes from the missing value.
  for (const char* option : {"--year", "--month", "--holding", "--tick", "--code", "--out"}) {
    ReportOptions options;
    EXPECT_NE(commands::ParseReportOptions({"--short", option}, Period(1, 4), options),
              std::nullopt)
        << option;
  }
}

TEST(ReportOptions, SwitchesSetTheirControls) {
  ReportOptions options;
  // The switches are parsed together, so this pins their joint effect, not which one moves which
  // control. CB1 starts true and must end false; CB2 and CBNir start false and must end true.
  ASSERT_EQ(commands::ParseReportOptions({"--short", "--current-date", "--nir-months", "--text"},
                                         Period(1, 4), options),
            std::nullopt);
  EXPECT_FALSE(options.window.CB1);
  EXPECT_TRUE(options.window.CB2);
  EXPECT_TRUE(options.window.CBNir);
  EXPECT_TRUE(options.text);
}

// Both kinds of tick land in one list in command-line order, which matters because ApplyTicks lets
// a later tick undo an earlier one. A code stays text, so 00042 keeps its zeros.
TEST(ReportOptions, TicksKeepTheirOrderAndKindAndTextsComeInCodePage1251) {
  ReportOptions options;
  ASSERT_EQ(commands::ParseReportOptions({"--tick", "Регионы\\Центральный ФО", "--code", "00042",
                                          "--tick", "Отрасль", "--out", "Отчёт.csv"},
                                         Period(1, 4), options),
            std::nullopt);
  // Fatal on a mismatch, because the lines below index three elements.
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

namespace {

// Four enterprises: Альфа (ОАО, Санкт-Петербург), Бета and Гамма (ФГУП, Москва), Дельта
// (ОАО, Москва).
class Ticks : public ::testing::Test {
 protected:
  // The ini file names the directory table and the table holds the enterprises. The SetText
  // numbers are positions in the field list given to the writer, so the two must change together.
  void SetUp() override {
    std::ofstream(scratch_.Path() / "settings.ini") << "[Other]\nSPRPR=sprpr\n";
    dbf::DbfWriter writer(
        scratch_.Path() / "SPRPR",
        {{"EKOD", 'C', 5}, {"NAME_SOKR2", 'C', 20}, {"KOPF", 'N', 2}, {"KOD_OKRUG", 'N', 4}}, true);
    struct Row {
      const char* code;
      const char* name;
      const char* kopf;
      const char* region;
    };
    for (const Row& row :
         {Row{"10100", "Альфа", "47", "2206"}, Row{"10101", "Бета", "42", "1110"},
          Row{"10102", "Гамма", "42", "1110"}, Row{"10103", "Дельта", "47", "1110"}}) {
      writer.BeginRecord();
      writer.SetText(0, row.code);
      // The literal is UTF-8 and passes through code page 1251 to reach the DOS code page in which
      // the table's text is stored.
      writer.SetText(1, util::WinToDos(platform::Utf8ToCp1251(row.name)));
      writer.SetText(2, row.kopf);
      writer.SetText(3, row.region);
      writer.EndRecord();
    }
    ASSERT_TRUE(writer.Finish(testsupport::TestNow()));
  }

  const testsupport::ScratchDir scratch_{"ticks"};
};

struct TickCase {
  std::vector<std::string> ticks;  // "code:EKOD" for --code, else a path
  // Enterprises left ticked after the whole list is applied, not the sum of what each tick covers.
  std::size_t selected;
  std::vector<std::string> warnings;
};

// Each request carries the text in code page 1251 and also as typed, the form the expected
// warnings quote. For "code:10103", substr(5) drops the prefix and leaves 10103 for both.
std::vector<commands::TickRequest> Requests(const std::vector<std::string>& ticks) {
  std::vector<commands::TickRequest> requests;
  for (const std::string& t : ticks) {
    const bool code = t.starts_with("code:");
    const std::string typed = code ? t.substr(5) : t;
    requests.push_back({code, platform::Utf8ToCp1251(typed), typed});
  }
  return requests;
}

TEST_F(Ticks, ALaterTickThatTakesAwayEarlierTicksSaysSoNamingBoth) {
  const std::string centre = "Регионы\\Центральный ФО";
  const std::string fgup = "Форма собственности\\ФГУП";
  // The first path covers Бета, Гамма and Дельта, so 3; the north-western region adds Альфа for 4.
  // A tick in another top category drops those 3 first, leaving the 2 ФГУП enterprises or the
  // single code. Repeating a path toggles it back to 0, and naming Бета below it leaves 2. After
  // Отрасль has ticked all four, a code changes nothing.
  const TickCase cases[] = {
      {{centre}, 3, {}},
      {{centre, "Регионы\\Северо-Западный ФО"}, 4, {}},
      {{centre, fgup},
       2,
       {"--tick '" + fgup + "' clears the ticks of --tick '" + centre +
        "' (3 enterprises; the top categories exclude each other)"}},
      {{centre, "code:10103"},
       1,
       {"--code 10103 clears the ticks of --tick '" + centre +
        "' (3 enterprises; the top categories exclude each other)"}},
      {{centre, centre},
       0,
       {"--tick '" + centre + "' unticks the ticks of --tick '" + centre + "' (3 enterprises)"}},
      {{centre, centre + "\\г.Москва\\Бета"},
       2,
       {"--tick '" + centre + "\\г.Москва\\Бета' unticks the ticks of --tick '" + centre +
        "' (1 enterprise)"}},
      // A code given twice stays ticked; two codes add up.
      {{"code:10101", "code:10101", "code:10102"}, 2, {}},
      {{"Отрасль", "code:10101"}, 4, {}},
  };
  // LoadInstallation is given no folder, so the current directory has to be the scratch one before
  // it is called.
  const testsupport::CurrentDir in_dir(scratch_.Path());
  for (const TickCase& c : cases) {
    // Loaded anew for each case, since ticks toggle and would otherwise carry over from the case
    // before.
    commands::Installation inst = commands::LoadInstallation(testsupport::TestMachine());
    std::vector<std::string> warnings;
    ASSERT_EQ(commands::ApplyTicks(inst, Requests(c.ticks), &warnings), std::nullopt);
    EXPECT_EQ(output::SelectionOf(inst.tree->CollectData()).size(), c.selected)
        << ::testing::PrintToString(c.ticks);
    EXPECT_EQ(warnings, c.warnings) << ::testing::PrintToString(c.ticks);
  }
}

}  // namespace
