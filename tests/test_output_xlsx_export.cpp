// The workbook of the spreadsheet export, read back from the file: the sheets, the two
// header rows, one column per name whatever the profile left out, typed cells, and the
// parameters sheet.
#include <gtest/gtest.h>
#include <minizip/unzip.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "commands/installation.h"
#include "output/xlsx_columns.h"
#include "output/xlsx_export.h"
#include "platform/text.h"
#include "platform/ui/messages.h"
#include "support/demo_installation.h"
#include "support/file_bytes.h"
#ifndef _WIN32
#include "support/program_run.h"
#endif
#include "support/scratch_dir.h"
#include "support/test_machine.h"
#include "support/xlsx_reader.h"

namespace {

using namespace platform::literals;
namespace fs = std::filesystem;
using testsupport::ReadCell;
using testsupport::ReadSheet;
using testsupport::ReadWorksheet;
using testsupport::ZipEntry;

// The column of a name on a sheet.
int ColumnOf(output::XlsxSheet sheet, std::string_view name) {
  // The position in the list of columns is also the column index on the sheet, so the tests need
  // no fixed column numbers.
  auto columns = output::XlsxColumnsOf(sheet);
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// ---------------------------------------------------------------- the workbook

class XlsxWorkbookTest : public ::testing::Test {
 protected:
  // Must stay the first member: dir_ refers to the path it owns and path_ is built from dir_, and
  // members are initialised in the order of declaration.
  const testsupport::ScratchDir scratch_{"xlsx"};
  const fs::path& dir_ = scratch_.Path();
  const std::string path_ = (dir_ / "out.xlsx").string();
};

// Builds a row's fields from (name, value, is_text) triples through the CSV's own collector, so
// the workbook gets them in the form that collector makes.
std::vector<output::ProfileField> Fields(
    std::initializer_list<std::tuple<std::string, std::string, bool>> values) {
  std::vector<output::ProfileField> fields;
  for (const auto& [name, value, is_text] : values) {
    output::CollectCsvField(fields, name, value, is_text);
  }
  return fields;
}

TEST_F(XlsxWorkbookTest, RowsGoToTheSheetOfTheirKindKeyedByName) {
  std::string error;
  auto workbook = output::XlsxWorkbook::Create(path_, dir_.string(), &error);
  ASSERT_TRUE(workbook) << error;

  directory::TRecPred plant;
  plant.Code = "00042";
  plant.Activity = 1;
  plant.InLadors = true;
  plant.OwnKind = 5;
  plant.RegionCode = 1110;
  // The П-4 month did not match: the phrase instead of "мес02" and "год02".
  workbook->AddRow(plant,
                   Fields({{"okpo", "01234567", false},
                           {"vd", "1", false},
                           {"наименование_предприятия"_w, "ЗАО \"Ромашка\" & Co\r\nцех"_w, true},
                           {"мес02\\~мес.  год02\\~года"_w, "на 01.07.2008"_w, true},
                           {"_п1_01_04"_w,
                            "1\xA0"
                            "234,5",
                            false},
                           {"п1_02_04_%"_w, "", false},
                           {"п1_31_"_w, "-", false},
                           {"по_сост"_w, "01.07.2008", true},
                           {"_п4_ср_числ"_w, "350", false}}));
  directory::TRecPred institute;
  institute.Code = "00777";
  institute.Activity = 2;
  workbook->AddRow(institute, Fields({{"кварт кв."_w, "9 месяцев"_w, true},
                                      {"мес02"_w, "9", false},
                                      {"год02"_w, "2008", false},
                                      {"ниокр_001_3_"_w, "125,0", false}}));
  ASSERT_TRUE(workbook->Finish({{"Год"_w, "2008"}, {"Отметки"_w, "Отрасль"_w}}, &error)) << error;

  using output::XlsxSheet;
  ReadSheet industry = ReadWorksheet(path_, 1);
  ReadSheet science = ReadWorksheet(path_, 2);
  ReadSheet parameters = ReadWorksheet(path_, 5);  // after "Итоги" and "Динамика"
  auto text = [](const ReadSheet& sheet, int row, int col) {
    const ReadCell* cell = sheet.At(row, col);
    return cell && cell->is_text ? cell->text : std::string("<none>");
  };
  auto number = [](const ReadSheet& sheet, int row, int col) {
    const ReadCell* cell = sheet.At(row, col);
    return cell && !cell->is_text ? cell->number : -1.0;
  };
  auto format = [](const ReadSheet& sheet, int row, int col) {
    const ReadCell* cell = sheet.At(row, col);
    return cell ? cell->format : std::string("<none>");
  };

  // Two header rows, frozen, with the filter on the row of names.
  EXPECT_EQ(text(industry, 0, 0), "Код предприятия");
  EXPECT_EQ(text(industry, 1, ColumnOf(XlsxSheet::kIndustry, "_п1_01_04"_wv)), "_п1_01_04");
  EXPECT_EQ(text(industry, 0, ColumnOf(XlsxSheet::kIndustry, "_п1_01_04"_wv)),
            "Объём продукции за период, тыс. руб.");
  EXPECT_EQ(industry.frozen, "B3");
  EXPECT_EQ(industry.autofilter.substr(0, 3), "A2:");

  // Codes as text, flags, memo text with its line break, the phrase in its own column.
  EXPECT_EQ(text(industry, 2, 0), "00042");
  EXPECT_EQ(text(industry, 2, ColumnOf(XlsxSheet::kIndustry, "okpo")), "01234567");
  EXPECT_EQ(text(industry, 2, ColumnOf(XlsxSheet::kIndustry, output::kXlsxLadorsColumn)), "да");
  EXPECT_EQ(text(industry, 2, ColumnOf(XlsxSheet::kIndustry, output::kXlsxVegakomColumn)), "нет");
  // Where the tree files it; no cell where it files it nowhere.
  EXPECT_EQ(text(industry, 2, ColumnOf(XlsxSheet::kIndustry, "ownership")), "ЗАО");
  EXPECT_EQ(text(industry, 2, ColumnOf(XlsxSheet::kIndustry, "district")), "Центральный ФО");
  EXPECT_EQ(text(industry, 2, ColumnOf(XlsxSheet::kIndustry, "region")), "г.Москва");
  EXPECT_EQ(industry.At(2, ColumnOf(XlsxSheet::kIndustry, "structure")), nullptr);
  EXPECT_EQ(text(industry, 2, ColumnOf(XlsxSheet::kIndustry, "наименование_предприятия"_wv)),
            "ЗАО \"Ромашка\" & Co\nцех");
  EXPECT_EQ(text(industry, 2, ColumnOf(XlsxSheet::kIndustry, "мес02\\~мес.  год02\\~года"_wv)),
            "на 01.07.2008");
  // Names the profile did not emit are empty cells in their own columns.
  EXPECT_EQ(industry.At(2, ColumnOf(XlsxSheet::kIndustry, "мес02"_wv)), nullptr);
  EXPECT_EQ(industry.At(2, ColumnOf(XlsxSheet::kIndustry, "п1_02_04_"_wv)), nullptr);
  // Typed values.
  int amount = ColumnOf(XlsxSheet::kIndustry, "_п1_01_04"_wv);
  EXPECT_DOUBLE_EQ(number(industry, 2, amount), 1234.5);
  EXPECT_EQ(format(industry, 2, amount), "#,##0.0");
  EXPECT_EQ(text(industry, 2, ColumnOf(XlsxSheet::kIndustry, "п1_31_"_wv)), "-");
  int date = ColumnOf(XlsxSheet::kIndustry, "по_сост"_wv);
  EXPECT_DOUBLE_EQ(number(industry, 2, date), 39630);
  EXPECT_EQ(format(industry, 2, date), "dd.mm.yyyy");
  EXPECT_DOUBLE_EQ(number(industry, 2, ColumnOf(XlsxSheet::kIndustry, "_п4_ср_числ"_wv)), 350);

  // The research enterprise on its own sheet, with the research columns.
  EXPECT_EQ(text(science, 2, 0), "00777");
  EXPECT_EQ(text(science, 2, ColumnOf(XlsxSheet::kScience, "кварт кв."_wv)), "9 месяцев");
  EXPECT_DOUBLE_EQ(number(science, 2, ColumnOf(XlsxSheet::kScience, "мес02"_wv)), 9);
  int growth = ColumnOf(XlsxSheet::kScience, "ниокр_001_3_"_wv);
  EXPECT_DOUBLE_EQ(number(science, 2, growth), 1.25);
  EXPECT_EQ(format(science, 2, growth), "#,##0.0%");
  EXPECT_EQ(science.At(3, 0), nullptr);  // one row only

  EXPECT_EQ(text(parameters, 0, 0), "Год");
  EXPECT_EQ(text(parameters, 1, 1), "Отрасль");
}

// Row 1 holds the meanings wrapped in their columns: it is as high as the longest of them
// needs, so it does not run over row 2.
TEST_F(XlsxWorkbookTest, TheHeaderRowIsHighEnoughForItsWrappedMeanings) {
  std::string error;
  auto workbook = output::XlsxWorkbook::Create(path_, dir_.string(), &error);
  ASSERT_TRUE(workbook);
  directory::TRecPred plant;
  plant.Activity = 1;
  workbook->AddRow(plant, Fields({{"okpo", "1", false}}));
  ASSERT_TRUE(workbook->Finish({}, &error)) << error;
  const std::string xml = ZipEntry(path_, "xl/worksheets/sheet1.xml");
  const std::size_t row = xml.find("<row r=\"1\"");
  ASSERT_NE(row, std::string::npos);
  const std::string tag = xml.substr(row, xml.find('>', row) - row);
  EXPECT_NE(tag.find("customHeight=\"1\""), std::string::npos) << tag;
  const std::size_t ht = tag.find("ht=\"");
  ASSERT_NE(ht, std::string::npos) << tag;
  EXPECT_GE(std::stod(tag.substr(ht + 4)), 45.0) << tag;  // three lines at least
}

TEST_F(XlsxWorkbookTest, AWorkbookDroppedBeforeFinishWritesNothing) {
  std::string error;
  {
    // The inner block destroys the workbook before the check, with a row already added and Finish
    // never called.
    auto workbook = output::XlsxWorkbook::Create(path_, dir_.string(), &error);
    ASSERT_TRUE(workbook);
    directory::TRecPred plant;
    plant.Activity = 1;
    workbook->AddRow(plant, Fields({{"okpo", "1", false}}));
  }
  EXPECT_FALSE(fs::exists(path_));
}

// ---------------------------------------------------------------- the command in process

// A user interface that asks to stop once `stop_at` enterprises are written (0: never).
class StoppingUi : public platform::ConsoleUi {
 public:
  explicit StoppingUi(int stop_at) : stop_at_(stop_at) {}
  bool StopRequested() const override { return stop_at_ > 0 && ProcessMessagesCalls() >= stop_at_; }

 private:
  int stop_at_;
};

// The rows of the two sheets of enterprises, the two header rows of each left out.
int EnterpriseRows(const std::string& path) {
  int rows = 0;
  for (const char* part : {"xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml"}) {
    const std::string xml = ZipEntry(path, part);
    for (std::size_t at = 0; (at = xml.find("<row ", at)) != std::string::npos; ++at) ++rows;
    rows -= 2;
  }
  return rows;
}

// Seventy enterprises of both kinds: more than two runs of the rows made ahead.
TEST(XlsxExportInProcess, RowsMadeAheadAreTheRowsMadeHereAndAStopKeepsTheRowsBeforeIt) {
  const testsupport::ScratchDir scratch("xlsx_ahead");
  constexpr int kEnterprises = 70;
  ASSERT_TRUE(testsupport::WriteDemo(
      scratch.Path(), {.enterprises = kEnterprises, .seed = 3, .year = 2025, .last_month = 9}));
  const testsupport::CurrentDir in_dir(scratch.Path());
  const struct {
    unsigned cores;
    std::optional<unsigned> asked;
    int stop_at;
  } cases[] = {
      {2, {}, 0},  // made here: the reference
      {4, {}, 0},  {2, 5u, 0},  {2, {}, 33},
      {4, {}, 1},  {4, {}, 32},  // the last row of a run
      {4, {}, 33}, {2, 5u, 64}, {4, {}, kEnterprises},
  };
  std::string reference[2];
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.cores) + " cores, " + std::to_string(c.asked.value_or(99)) +
                 " asked, stop at " + std::to_string(c.stop_at));
    const platform::Machine machine(testsupport::TestClock(), c.cores, c.asked);
    commands::Installation inst = commands::LoadInstallation(machine);
    output::Selection selection;
    for (const directory::TRecPred& rec : inst.directory) selection.push_back(&rec);
    ASSERT_EQ(selection.size(), static_cast<std::size_t>(kEnterprises));
    StoppingUi ui(c.stop_at);
    indicators::IndicatorContext ctx(ui, machine);
    ctx.Window.CBYear = "2025";
    ctx.Window.CBM = 8;
    const std::string out = (scratch.Path() / "ahead.xlsx").string();
    const indicators::CommandResult result = output::RunXlsxExport(
        ctx, inst.settings, selection, inst.period.DefMonth, platform::Utf8ToCp1251(out), "");
    ASSERT_TRUE(result) << result.Message();
    const int written = c.stop_at > 0 ? c.stop_at : kEnterprises;
    EXPECT_EQ(result.made().enterprises, static_cast<std::size_t>(written));
    EXPECT_EQ(result.made().stopped, written < kEnterprises);
    EXPECT_EQ(EnterpriseRows(out), written);
    if (c.stop_at > 0) continue;
    const std::string sheets[2] = {ZipEntry(out, "xl/worksheets/sheet1.xml"),
                                   ZipEntry(out, "xl/worksheets/sheet2.xml")};
    if (reference[0].empty()) {
      reference[0] = sheets[0];
      reference[1] = sheets[1];
    }
    EXPECT_TRUE(sheets[0] == reference[0] && sheets[1] == reference[1]);
  }
}

// A text longer than a cell holds is cut at the limit and said, never left out.
TEST_F(XlsxWorkbookTest, ATextOverTheCellLimitIsCutAndNamed) {
  std::string error;
  auto workbook = output::XlsxWorkbook::Create(path_, dir_.string(), &error);
  ASSERT_TRUE(workbook) << error;
  directory::TRecPred plant;
  plant.Code = "00042";
  plant.Activity = 1;
  const std::string long_text = std::string(32767, 'a') + "bcd";
  workbook->AddRow(plant, Fields({{"спецпродукция"_w, long_text, true}}));
  ASSERT_TRUE(workbook->Finish({}, &error)) << error;
  EXPECT_EQ(workbook->Warnings(),
            std::vector<std::string>{"Текст предприятия 00042 в столбце «спецпродукция» длиной "
                                     "32770 знаков; в книгу записаны первые 32767"_w});
  const std::string strings = testsupport::ZipEntry(path_, "xl/worksheets/sheet1.xml");
  EXPECT_NE(strings.find(std::string(32767, 'a') + "<"), std::string::npos);
  EXPECT_EQ(strings.find("abcd"), std::string::npos);
}

TEST_F(XlsxWorkbookTest, AFolderThatCannotBeWrittenIsAnError) {
  std::string error;
  auto workbook =
      output::XlsxWorkbook::Create((dir_ / "missing" / "out.xlsx").string(), dir_.string(), &error);
  // Create succeeds even though the folder does not exist; the failure is reported by Finish, so a
  // caller has to check both.
  ASSERT_TRUE(workbook);
  EXPECT_FALSE(workbook->Finish({}, &error));
  EXPECT_FALSE(error.empty());
}

// A table sheet (the completeness check's): numbers are numeric cells, texts shared strings,
// and the parameters have a sheet of their own.
TEST_F(XlsxWorkbookTest, ATableSheetHoldsNumbersAsNumbersAndItsParameters) {
  const std::string path = (dir_ / "table.xlsx").string();
  ASSERT_EQ(output::SaveXlsxTable(path, "Полнота"_wv,
                                  {{"Форма"_w, "из"_w}, {"П-1"_w, 1932.0}, {"00042", "3"}},
                                  {{"Период"_w, "март 2026 г."_w}}),
            std::nullopt);
  const std::string sheet = ZipEntry(path, "xl/worksheets/sheet1.xml");
  EXPECT_NE(sheet.find("<c r=\"B2\"><v>1932</v></c>"), std::string::npos) << sheet;
  EXPECT_NE(sheet.find("<c r=\"A3\" t=\"s\">"), std::string::npos) << sheet;  // a code stays text
  EXPECT_NE(sheet.find("<c r=\"B3\" t=\"s\">"), std::string::npos) << sheet;
  EXPECT_NE(ZipEntry(path, "xl/workbook.xml").find("name=\"Параметры\""), std::string::npos);
  EXPECT_NE(ZipEntry(path, "xl/sharedStrings.xml").find("март 2026 г."), std::string::npos);
}

// A cell the library refuses (a text over its limit) fails the table with the library's reason
// rather than leaving the cell out; nothing is saved.
TEST_F(XlsxWorkbookTest, ACellTheLibraryRefusesFailsTheTableWithItsReason) {
  const std::string path = (dir_ / "refused.xlsx").string();
  const std::optional<std::string> error =
      output::SaveXlsxTable(path, "Полнота"_wv, {{"Форма"_w}, {std::string(40000, 'x')}}, {});
  ASSERT_TRUE(error.has_value());
  EXPECT_NE(error->find("32,767"), std::string::npos) << *error;
  EXPECT_FALSE(std::filesystem::exists(path));
}

// ---------------------------------------------------------------- against the CSV
// (the executable runs through fork and exec; under Wine scripts/test-windows.sh compares
// the Windows workbook with the Linux one)
#ifndef _WIN32

// The cell back as the typed cell it was written from.
output::XlsxCell Typed(const ReadCell* cell) {
  output::XlsxCell typed;
  if (!cell) return typed;
  if (cell->is_text) {
    typed.type = output::XlsxCell::Type::kText;
    typed.text = platform::Utf8ToCp1251(cell->text);
  } else {
    // The file keeps a date as a plain number, so only its format tells it from an amount.
    typed.type = cell->format == "dd.mm.yyyy" ? output::XlsxCell::Type::kDate
                                              : output::XlsxCell::Type::kNumber;
    typed.number = cell->number;
    typed.num_format = platform::Utf8ToCp1251(cell->format);
  }
  return typed;
}

// The CSV line a row of the workbook stands for: its profile columns in order, the П-4
// month and year or the phrase that replaces them, whichever the row holds.
std::string CsvLineOf(const ReadSheet& sheet, output::XlsxSheet kind, int row, bool detailed) {
  auto columns = output::XlsxColumnsOf(kind);
  int phrase = ColumnOf(kind, "мес02\\~мес.  год02\\~года"_wv);
  bool has_phrase = sheet.At(row, phrase) != nullptr;
  std::vector<std::string_view> names;
  for (const auto& column : columns) names.push_back(column.name);
  if (kind == output::XlsxSheet::kScience && !detailed) {
    // The short research block emits its five amounts in another order.
    auto first = std::find(names.begin(), names.end(), "_ниокр_002_3"_wv);
    std::rotate(first, first + 3, first + 4);
  }
  std::string line;
  for (std::string_view name : names) {
    if (output::IsXlsxRecordColumn(name)) continue;
    bool month_or_year = name == "мес02"_wv || name == "год02"_wv;
    if ((month_or_year && has_phrase) || (ColumnOf(kind, name) == phrase && !has_phrase)) continue;
    line += output::CsvTextOfXlsxCell(Typed(sheet.At(row, ColumnOf(kind, name)))) + "&";
  }
  return line + "\r\n";
}

// A demo installation of both kinds of enterprise, exported for periods where the
// blocks step back, the П-4 month misses the research quarter and the research quarter
// is empty this year: the workbook holds the CSV's values, cell by cell.
TEST(XlsxCommand, EveryCellHoldsTheCsvValueOfTheSameRun) {
  const testsupport::ScratchDir scratch("xlsx_cmd");
  const fs::path& dir = scratch.Path();
  // The command `command` of the whole branch with `options`, then `more`.
  const auto branch = [&](const char* command, const std::vector<std::string>& options,
                          const std::vector<std::string>& more) {
    std::vector<std::string> args = {"-C", dir.string(), command, "--tick", "Отрасль"};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), more.begin(), more.end());
    return testsupport::RunObzornik(dir, args);
  };
  const testsupport::ProgramRun demo =
      testsupport::RunObzornik(dir, {"demo", dir.string(), "--enterprises", "40", "--seed", "7",
                                     "--year", "2025", "--last-month", "9"});
  ASSERT_EQ(demo.status, 0) << demo.err;
  struct Run {
    std::vector<std::string> options;
    bool detailed;
  };
  const Run runs[] = {{{"--year", "2025", "--month", "12"}, true},
                      {{"--year", "2025", "--month", "6", "--short"}, false},
                      {{"--year", "2024", "--current-date", "--holding", "vegakom"}, true}};
  for (const Run& run : runs) {
    std::string options;
    for (const std::string& option : run.options) options += option + " ";
    SCOPED_TRACE(options);
    const fs::path csv = dir / "run.csv";
    const fs::path xlsx = dir / "run.xlsx";
    fs::remove(csv);
    fs::remove(xlsx);
    ASSERT_EQ(branch("csv", run.options, {"--out", csv.string()}).status, 0);
    ASSERT_EQ(branch("xlsx", run.options, {"--out", xlsx.string()}).status, 0);
    // CSV lines by enterprise kind, in order (the field "vd" is the second).
    std::vector<std::string> industry_lines, science_lines;
    std::string text = testsupport::ReadFileBytes(csv.string());
    for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos;
         at = end + 2) {
      std::string line = text.substr(at, end + 2 - at);
      if (line == "\r\n") continue;
      auto vd = line.find('&') + 1;
      (line[vd] == '1' && line[vd + 1] == '&' ? industry_lines : science_lines).push_back(line);
    }
    ASSERT_FALSE(industry_lines.empty());
    ASSERT_FALSE(science_lines.empty());
    const ReadSheet industry = ReadWorksheet(xlsx.string(), 1);
    const ReadSheet science = ReadWorksheet(xlsx.string(), 2);
    for (std::size_t i = 0; i < industry_lines.size(); ++i) {
      EXPECT_EQ(
          CsvLineOf(industry, output::XlsxSheet::kIndustry, static_cast<int>(i) + 2, run.detailed),
          industry_lines[i]);
    }
    for (std::size_t i = 0; i < science_lines.size(); ++i) {
      EXPECT_EQ(
          CsvLineOf(science, output::XlsxSheet::kScience, static_cast<int>(i) + 2, run.detailed),
          science_lines[i]);
    }
    EXPECT_EQ(industry.At(static_cast<int>(industry_lines.size()) + 2, 0), nullptr);
    EXPECT_EQ(science.At(static_cast<int>(science_lines.size()) + 2, 0), nullptr);
  }
  // Without --out the workbook goes to the result folder and never replaces one there.
  ASSERT_EQ(branch("xlsx", {"--year", "2025", "--month", "9"}, {}).status, 0);
  ASSERT_EQ(branch("xlsx", {"--year", "2025", "--month", "9"}, {}).status, 0);
  int workbooks = 0;
  for (const auto& entry : fs::directory_iterator(dir / "out")) {
    workbooks += entry.path().extension() == ".xlsx";
  }
  EXPECT_EQ(workbooks, 2);
}
#endif

}  // namespace
