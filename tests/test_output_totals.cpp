// The totals by group against the profiles: on demo installations of both staff-form
// layouts, where some enterprises lack forms or step back to an earlier month, the sums
// the workbook holds are the sums of the values the profiles of the same enterprises show,
// the ratios are the ratios of the summed columns, and the charts read those columns.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "commands/demo.h"
#include "commands/installation.h"
#include "directory/classification.h"
#include "output/completeness.h"
#include "output/totals.h"
#include "platform/regional.h"
#include "platform/text.h"
#include "support/demo_installation.h"
#include "support/file_bytes.h"
#include "support/profile_rig.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"
#include "support/test_machine.h"
#include "support/xlsx_reader.h"

namespace {

using namespace platform::literals;
using output::TotalsAmount;
using State = output::FormCompleteness::State;

// A number of a profile: thousands separators dropped, "," as the decimal point; 0 for an
// empty value.
double ProfileNumber(const std::string& text) {
  std::string plain;
  for (char c : text)
    if (c != '\xA0') plain += c == ',' ? '.' : c;
  return plain.empty() ? 0 : platform::ReadDouble(plain).value();
}

struct Profile {
  explicit Profile(const std::vector<fixtures::Emitted>& calls) {
    for (const fixtures::Emitted& call : calls) values[call.name] = call.value;
  }
  double operator[](std::string_view name) const {
    auto it = values.find(std::string(name));
    return it == values.end() ? 0 : ProfileNumber(it->second);
  }
  std::map<std::string, std::string> values;
};

// What the test adds up from the profiles, per group and for all, with the rounding the
// profiles' texts carry.
struct Expected {
  int enterprises = 0;
  std::map<TotalsAmount, double> sums;
  std::map<TotalsAmount, double> tolerance;
  void Add(TotalsAmount amount, double value, double rounding) {
    sums[amount] += value;
    tolerance[amount] += rounding;
  }
};

// The Итоги sheet: row by group name, column by header text (UTF-8).
struct TotalsSheet {
  explicit TotalsSheet(const testsupport::ReadSheet& sheet) : cells(sheet) {
    for (int col = 0; const testsupport::ReadCell* head = sheet.At(0, col); ++col)
      columns[head->text] = col;
    for (int row = 1; const testsupport::ReadCell* name = sheet.At(row, 0); ++row)
      rows[name->text] = row;
  }
  std::optional<double> Number(const std::string& group, const std::string& column) const {
    const testsupport::ReadCell* cell = cells.At(rows.at(group), columns.at(column));
    if (!cell || cell->is_text) return std::nullopt;
    return cell->number;
  }
  const testsupport::ReadSheet& cells;
  std::map<std::string, int> columns;
  std::map<std::string, int> rows;
};

struct AmountCase {
  TotalsAmount amount;
  const char* column;  // the header of its column
};
constexpr AmountCase kAmounts[] = {
    {output::kOutputMonth, "Объём продукции за месяц, тыс. руб."},
    {output::kOutputYear, "Объём продукции с начала года, тыс. руб."},
    {output::kOutputLastYear, "Объём продукции за те же месяцы прошлого года, тыс. руб."},
    {output::kCivil, "Гражданская продукция с начала года, тыс. руб."},
    {output::kSpecial, "Специальная продукция с начала года, тыс. руб."},
    {output::kExport, "Экспорт с начала года, тыс. руб."},
    {output::kHeadcount, "Среднесписочная численность, чел."},
    {output::kWageFund, "Месячный фонд заработной платы, руб."},
    {output::kNiokrVolume, "Объём НИОКР (строка 001), тыс. руб."},
    {output::kP3Row1Start, "П-3 строка 001, начало года"},
    {output::kP3Row2Date, "П-3 строка 002, отчётная дата"},
};

void AddProfile(Expected& e, const directory::TRecPred& rec, const Profile& p,
                const output::EnterpriseCompleteness& check) {
  ++e.enterprises;
  using namespace output;
  if (rec.Activity == 1 && check.forms[indicators::sfP1].state == State::kPresent) {
    e.Add(kOutputMonth, p["_п1_01_01"_wv], 0.05);
    e.Add(kOutputYear, p["_п1_01_04"_wv], 0.05);
    e.Add(kOutputLastYear, p["_п1_01_05"_wv], 0.05);
    e.Add(kCivil, p["_п1_02_04"_wv], 0.05);
    e.Add(kSpecial, p["_п1_03_04"_wv], 0.05);
    e.Add(kExport, p["п1_05+07"_wv], 0.05);
  }
  if (rec.Activity != 1 && check.forms[indicators::sfNiokr].state == State::kPresent)
    e.Add(kNiokrVolume, p["_ниокр_001_3"_wv], 0.05);
  if (check.forms[indicators::sfP4].state == State::kPresent) {
    const double headcount = p["_п4_ср_числ"_wv], wage = p["_п4_ср_зп"_wv];
    e.Add(kHeadcount, headcount, 0.5);
    e.Add(kWageFund, wage * headcount, 0.5 * wage + 0.5 * headcount + 0.25);
  }
  if (check.forms[indicators::sfP3].state == State::kPresent) {
    e.Add(kP3Row1Start, p["п3_001_01"_wv], 0.5);
    e.Add(kP3Row2Date, p["п3_002_02"_wv], 0.5);
  }
}

std::string Utf8(std::string_view text1251) { return platform::Cp1251ToUtf8(text1251); }

class TotalsTest : public ::testing::TestWithParam<int> {};

// Year 2025 has the current staff form, 2024 the older short layout (the demo's archive).
TEST_P(TotalsTest, WorkbookSumsAreTheSumsOfTheProfilesAndRatiosOfTheSums) {
  const int year = GetParam();
  const testsupport::ScratchDir dir("totals");
  ASSERT_TRUE(testsupport::WriteDemo(
      dir.Path(), {.enterprises = 60, .seed = 5, .year = 2025, .last_month = 9}));

  // The profiles of every enterprise, summed by federal district.
  std::map<std::string, Expected> expected;  // by group (UTF-8); "Итого" for all
  int without_p4 = 0;
  {
    const testsupport::CurrentDir in_dir(dir.Path());
    commands::Installation inst = commands::LoadInstallation(testsupport::TestMachine());
    indicators::WindowOptions window;
    window.CBYear = std::to_string(year);
    window.CBM = 8;
    testsupport::ProfileRig rig(window, inst.settings, inst.period.DefMonth);
    ASSERT_TRUE(rig.Ready());
    EXPECT_EQ(rig.ctx.Command.P4ShortLayout, year == 2024);
    for (const directory::TRecPred& rec : inst.directory) {
      const Profile profile(rig.Profile(rec));
      const output::EnterpriseCompleteness check = output::CheckEnterprise(rig.ctx, rec);
      without_p4 += check.forms[indicators::sfP4].state != State::kPresent;
      std::string district = directory::PlaceOf(rec, directory::TopCategory::kDistrict);
      AddProfile(expected[district.empty() ? "вне групп" : Utf8(district)], rec, profile, check);
      AddProfile(expected["Итого"], rec, profile, check);
    }
  }
  ASSERT_GT(without_p4, 0);  // the demo has enterprises without a form or stepping back

  const std::string out = (dir.Path() / "totals.xlsx").string();
  const testsupport::ProgramRun run =
      testsupport::RunObzornik(dir.Path(), {"totals", "--tick", "Отрасль", "--year",
                                            std::to_string(year), "--month", "9", "--out", out});
  ASSERT_EQ(run.status, 0) << run.err;
  const testsupport::ReadSheet read = testsupport::ReadWorksheet(out, 1);
  const TotalsSheet sheet(read);
  // No number carries the binary noise of a sum (21631879.20000001 for 21631879.2): each is
  // the double of its own 15 significant digits.
  std::size_t numbers = 0;
  for (const auto& [at, cell] : read.cells) {
    if (cell.is_text) continue;
    const std::string digits = platform::FormatPointNumber(cell.number, 15);
    EXPECT_EQ(platform::ReadDouble(digits), cell.number) << digits;
    ++numbers;
  }
  EXPECT_GT(numbers, 0u);
  EXPECT_EQ(read.TextAt(0, 0), "Федеральный округ");  // the branch groups by district
  ASSERT_EQ(sheet.rows.size(), expected.size());
  for (const auto& [group, e] : expected) {
    SCOPED_TRACE(group);
    ASSERT_TRUE(sheet.rows.contains(group));
    EXPECT_EQ(sheet.Number(group, "Предприятий").value_or(-1), e.enterprises);
    for (const AmountCase& c : kAmounts) {
      SCOPED_TRACE(c.column);
      const double want = e.sums.contains(c.amount) ? e.sums.at(c.amount) : 0;
      const double slack = e.tolerance.contains(c.amount) ? e.tolerance.at(c.amount) : 0;
      EXPECT_NEAR(sheet.Number(group, c.column).value_or(-1), want, slack + 1e-6);
    }
    // Each ratio is the ratio of the summed columns; none where the base is 0.
    // The row is captured by name: a lambda cannot capture a structured binding in clang 14.
    auto column = [&sheet, &row = group](const char* name) {
      return sheet.Number(row, name).value_or(0);
    };
    auto ratio = [&sheet, &row = group](const char* name, double num, double den, double scale) {
      SCOPED_TRACE(name);
      std::optional<double> got = sheet.Number(row, name);
      if (den == 0) {
        EXPECT_FALSE(got);
      } else {
        ASSERT_TRUE(got);
        EXPECT_NEAR(*got, num / den * scale, 1e-9 * std::abs(num / den * scale) + 1e-9);
      }
    };
    ratio("Доля экспорта в объёме продукции, %", column("Экспорт с начала года, тыс. руб."),
          column("Объём продукции с начала года, тыс. руб."), 100);
    ratio("Выработка на одного работающего, тыс. руб.",
          column("Объём продукции предприятий с П-4, тыс. руб."),
          column("Их среднесписочная численность, чел."), 1);
    ratio("Средняя заработная плата, руб.", column("Месячный фонд заработной платы, руб."),
          column("Среднесписочная численность, чел."), 1);
    ratio("Объём продукции в % к прошлому году", column("Объём продукции с начала года, тыс. руб."),
          column("Объём продукции за те же месяцы прошлого года, тыс. руб."), 100);
    ratio("Объём НИОКР в % к прошлому году", column("Объём НИОКР (строка 001), тыс. руб."),
          column("Объём НИОКР прошлого года, тыс. руб."), 100);
  }
}

INSTANTIATE_TEST_SUITE_P(BothStaffLayouts, TotalsTest, ::testing::Values(2025, 2024));

// Groups follow the tree; an enterprise counted twice in the selection counts once; the
// forms without data are counted and said, and add nothing.
TEST(SumTotals, GroupsInTreeOrderEachEnterpriseOnceMissingFormsSaid) {
  directory::TRecPred moscow, tula, nowhere;
  moscow.RegionCode = 1110;
  moscow.Activity = 1;
  tula.RegionCode = 1117;
  tula.Activity = 1;
  nowhere.RegionCode = 1104;
  nowhere.Activity = 2;
  auto figures = [](const directory::TRecPred& rec, bool has_p1, double output) {
    output::EnterpriseFigures f;
    f.rec = &rec;
    f.uses[0] = rec.Activity == 1;
    f.has[0] = has_p1;
    f.amounts[output::kOutputYear] = has_p1 ? output : 0;
    f.amounts[output::kOutputLastYear] = has_p1 ? output / 2 : 0;
    return f;
  };
  const std::vector<output::EnterpriseFigures> all = {
      figures(tula, true, 30), figures(moscow, true, 10), figures(nowhere, false, 0),
      figures(moscow, true, 10), figures(tula, false, 0)};
  // Tula appears with and without data: the first reading counts.
  const output::Totals by_region = output::SumTotals(all, directory::TopCategory::kRegion, 2025);
  ASSERT_EQ(by_region.groups.size(), 3u);
  EXPECT_EQ(by_region.groups[0].group, "г.Москва"_w);  // the tree's order, not the selection's
  EXPECT_EQ(by_region.groups[1].group, "Тульская область"_w);
  EXPECT_EQ(by_region.groups[2].group, "вне групп"_w);
  EXPECT_EQ(by_region.all.enterprises, 3);
  EXPECT_DOUBLE_EQ(by_region.all.sums[output::kOutputYear], 40);
  EXPECT_DOUBLE_EQ(*by_region.all.OutputGrowth(), 200);
  EXPECT_FALSE(by_region.all.NiokrGrowth());
  EXPECT_EQ(by_region.groups[2].MissingText(), "");  // research: П-1 is not its form
  const output::Totals by_district =
      output::SumTotals({figures(tula, false, 0), figures(moscow, true, 10)},
                        directory::TopCategory::kDistrict, 2025);
  ASSERT_EQ(by_district.groups.size(), 1u);
  EXPECT_EQ(by_district.groups[0].group, "Центральный ФО"_w);
  EXPECT_EQ(by_district.all.MissingText(), "без данных: П-1 1"_w);
  EXPECT_EQ(by_district.all.with_form[0], 1);
  // The text table: one line per group and the total, "," for decimals, no separators.
  const std::string table = output::TotalsTable(by_district, '\t');
  EXPECT_EQ(table.substr(0, table.find('\t')), "Федеральный округ"_w);
  EXPECT_NE(table.find("\r\nИтого\t2\t1\t0\t0\t0\t0\tбез данных: П-1 1\t0,0\t10,0\t5,0\t"_w),
            std::string::npos);
}

// The workbook of the export holds the two charts, each reading the columns of its sheet.
TEST(TotalsWorkbook, ChartsReadTheirSheetsColumns) {
  const testsupport::ScratchDir dir("totals_charts");
  ASSERT_TRUE(testsupport::WriteDemo(
      dir.Path(), {.enterprises = 40, .seed = 9, .year = 2025, .last_month = 6}));
  const std::string out = (dir.Path() / "all.xlsx").string();
  const testsupport::ProgramRun run =
      testsupport::RunObzornik(dir.Path(), {"xlsx", "--tick", "Отрасль", "--year", "2025",
                                            "--month", "6", "--by", "ownership", "--out", out});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> entries = testsupport::ZipEntries(out);
  const std::set<std::string> names(entries.begin(), entries.end());
  for (const char* part : {"xl/charts/chart1.xml", "xl/charts/chart2.xml",
                           "xl/drawings/drawing1.xml", "xl/drawings/drawing2.xml"})
    EXPECT_TRUE(names.contains(part)) << part;
  const std::string workbook = testsupport::ZipEntry(out, "xl/workbook.xml");
  EXPECT_NE(workbook.find("<sheet name=\"Итоги\" sheetId=\"3\""), std::string::npos);
  EXPECT_NE(workbook.find("<sheet name=\"Динамика\" sheetId=\"4\""), std::string::npos);

  // The column chart: the groups against this year's and last year's output since January.
  const testsupport::ReadSheet totals = testsupport::ReadWorksheet(out, 3);
  int groups = 0;
  while (totals.At(groups + 1, 0) && totals.TextAt(groups + 1, 0) != "Итого") ++groups;
  ASSERT_GT(groups, 1);
  const std::string column = testsupport::ZipEntry(out, "xl/charts/chart1.xml");
  EXPECT_NE(column.find("<c:barChart>"), std::string::npos);
  EXPECT_NE(column.find("<c:f>'Итоги'!$A$2:$A$" + std::to_string(groups + 1) + "</c:f>"),
            std::string::npos)
      << column;
  for (TotalsAmount amount : {output::kOutputYear, output::kOutputLastYear}) {
    const char letter = static_cast<char>('A' + output::TotalsColumnOf(amount));
    const std::string range =
        std::string("'Итоги'!$") + letter + "$2:$" + letter + "$" + std::to_string(groups + 1);
    EXPECT_NE(column.find("<c:f>" + range + "</c:f>"), std::string::npos) << range;
  }
  EXPECT_NE(column.find("<c:v>2025</c:v>"), std::string::npos);
  EXPECT_NE(column.find("<c:v>2024</c:v>"), std::string::npos);

  // The line chart: the selection's months, January to June, this year and last.
  const testsupport::ReadSheet dynamics = testsupport::ReadWorksheet(out, 4);
  int names_row = 1;
  while (dynamics.TextAt(names_row, 1) != "Месяц") {
    ASSERT_LT(names_row, 1000);
    ++names_row;
  }
  EXPECT_EQ(dynamics.TextAt(names_row, 3), "Январь");
  EXPECT_EQ(dynamics.TextAt(names_row, 8), "Июнь");
  EXPECT_EQ(dynamics.At(names_row, 9), nullptr);
  const std::string line = testsupport::ZipEntry(out, "xl/charts/chart2.xml");
  EXPECT_NE(line.find("<c:lineChart>"), std::string::npos);
  for (int r : {names_row + 1, names_row + 2}) {
    const std::string range =
        "'Динамика'!$D$" + std::to_string(r + 1) + ":$I$" + std::to_string(r + 1);
    EXPECT_NE(line.find("<c:f>" + range + "</c:f>"), std::string::npos) << range;
  }
  // The total row of the months is the sum of the enterprises' months above it.
  const int total_row = names_row - 2;
  ASSERT_EQ(dynamics.TextAt(total_row, 1), "Итого");
  for (int col = 3; col < 15; ++col) {
    double sum = 0;
    for (int row = 1; row < total_row; ++row)
      if (const testsupport::ReadCell* cell = dynamics.At(row, col)) sum += cell->number;
    const testsupport::ReadCell* total = dynamics.At(total_row, col);
    ASSERT_TRUE(total) << col;
    EXPECT_NEAR(total->number, sum, 1e-6 * std::abs(sum)) << col;
  }
}

}  // namespace

namespace {

// `word --summary` opens the document with the page of the totals; the profiles follow as
// they would without it.
TEST(TotalsWorkbook, WordSummaryPageComesBeforeTheProfiles) {
  const testsupport::ScratchDir dir("totals_summary");
  ASSERT_TRUE(testsupport::WriteDemo(
      dir.Path(), {.enterprises = 20, .seed = 4, .year = 2025, .last_month = 9}));
  const auto word = [&](const std::vector<std::string>& more, const char* out) {
    std::vector<std::string> args = {"word",    "--tick", "Отрасль", "--year", "2025",
                                     "--month", "9",      "--out",   out};
    args.insert(args.end(), more.begin(), more.end());
    const testsupport::ProgramRun run = testsupport::RunObzornik(dir.Path(), args);
    EXPECT_EQ(run.status, 0) << run.err;
    return testsupport::ReadFileBytes((dir.Path() / out).string());
  };
  const std::string plain = word({}, "plain.txt");
  const std::string summary = word({"--summary", "--by", "ownership"}, "summary.txt");
  ASSERT_FALSE(plain.empty());
  EXPECT_TRUE(summary.ends_with(plain));
  const std::string page = summary.substr(0, summary.size() - plain.size());
  EXPECT_TRUE(page.starts_with("Итоги: Форма собственности\nза 9 мес. 2025 г.\n")) << page;
  EXPECT_NE(page.find("\nИтого\t20\t"), std::string::npos) << page;
  EXPECT_NE(page.find("\nОАО\t"), std::string::npos) << page;
}

}  // namespace

namespace {

// Without --by the totals group by the category the ticks are in; a grouping the program
// does not know is a usage error.
TEST(TotalsCommand, GroupingFollowsTheTicks) {
  const testsupport::ScratchDir dir("totals_grouping");
  ASSERT_TRUE(testsupport::WriteDemo(
      dir.Path(), {.enterprises = 30, .seed = 6, .year = 2025, .last_month = 9}));
  struct Case {
    std::vector<std::string> ticks;
    const char* heading;
  };
  const Case cases[] = {
      {{"--tick", "Регионы\\Центральный ФО"}, "Регион"},
      {{"--tick", "Регионы"}, "Федеральный округ"},
      {{"--tick", "Форма собственности\\ОАО"}, "Форма собственности"},
      {{"--tick", "Интегрированные структуры"}, "Интегрированная структура"},
      {{"--tick", "Вид деятельности\\Научные"}, "Вид деятельности"},
      {{"--tick", "Отрасль"}, "Федеральный округ"},
      {{"--tick", "Отрасль", "--by", "region"}, "Регион"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"totals", "--year", "2025", "--month", "9"};
    args.insert(args.end(), c.ticks.begin(), c.ticks.end());
    const testsupport::ProgramRun run = testsupport::RunObzornik(dir.Path(), args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, run.out.find('\t')), c.heading) << c.ticks.back();
    EXPECT_NE(run.out.find("\nИтого\t"), std::string::npos);
  }
  const testsupport::ProgramRun bad =
      testsupport::RunObzornik(dir.Path(), {"totals", "--tick", "Отрасль", "--by", "town"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("bad grouping town"), std::string::npos) << bad.err;
}

}  // namespace
