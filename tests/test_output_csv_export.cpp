// The CSV export: the sink's cleaning of values, the number of fields of a line, and the
// file `obzornik csv` writes for a small demo installation.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "document/office/libreoffice.h"
#include "indicators/context.h"
#include "output/csv_export.h"
#include "output/profile.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/ui/messages.h"
#include "support/file_bytes.h"
#include "support/indicator_fixtures.h"
#include "support/scratch_dir.h"
#include "support/test_machine.h"

namespace {

using namespace platform::literals;
using fixtures::FormRow;

// ---------------------------------------------------------------- the sink

TEST(CsvSink, CleansEachValueByItsKind) {
  struct Case {
    std::string name;
    std::string value;
    bool isText;
    std::optional<std::string> field;  // nothing: the name is not a CSV name
  };
  const Case cases[] = {
      // Numbers: no thousands separator, no ",0" tail, "0,0" is 0.
      {"_п4_ср_числ"_w,
       "1\xA0"
       "234,0",
       false, "1234"},
      {"_п4_ср_числ"_w, "0,0", false, "0"},
      {"_п4_ср_числ"_w, "12,05", false, "12,05"},
      {"_п4_ср_числ"_w, "150,0", false, "150"},
      {"_п4_ср_числ"_w,
       "-1\xA0"
       "234\xA0"
       "567",
       false, "-1234567"},
      {"ниокр_002_3_"_w, "-", false, "-"},
      {"3ф_01_01м"_w, "2,50 мес."_w, false, "2,50 мес."_w},
      {"_п4_ср_зп"_w, "", false, ""},
      // Texts: line breaks dropped without a replacement, ",0" and separators kept.
      {"адрес_предприятия"_w, "ул. Мира,\r\nд. 5\n"_w, true, "ул. Мира,д. 5"_w},
      {"адрес_предприятия"_w, "150,0", true, "150,0"},
      {"адрес_предприятия"_w,
       "a\xA0"
       "b",
       true,
       "a\xA0"
       "b"},
      // Blanks and control characters around a value are trimmed, inner ones stay.
      {"гражданская_продукция"_w, "  станки  с ЧПУ \t"_w, true, "станки  с ЧПУ"_w},
      {"okpo", "1234567 ", false, "1234567"},
      {"okpo", " \t ", false, ""},
      {"_п4_ср_числ"_w, "  0,0", false, "0"},
      {"_п4_ср_числ"_w, " 12,0 ", false, "12,0"},  // ",0" is dropped only at the very end
      // "&" goes out unchanged (and splits the field when read back).
      {"спецпродукция"_w, "A&B", true, "A&B"},
      // Names are compared in lower case, Cyrillic included.
      {"ФИО_руководителя"_w, " Иванов"_w, true, "Иванов"_w},
      {"OKPO", "1", false, "1"},
      // Names outside the list leave nothing.
      {"тыс.кв.м\\cell"_w, "\\cell", false, std::nullopt},
      {"_п1_01_01"_w, "5,0", false, std::nullopt},
      {"_ниокр_101_3"_w, "5,0", false, std::nullopt},
  };
  for (const Case& c : cases) {
    std::string work = "x&";
    output::CsvSink(work, c.name, c.value, c.isText);
    const std::string expected = c.field ? "x&" + *c.field + "&" : "x&";
    EXPECT_EQ(work, expected) << platform::Cp1251ToUtf8(c.name) << " / "
                              << platform::Cp1251ToUtf8(c.value);
  }
}

TEST(CsvSink, EveryListedNameIsAcceptedAndTheListIsLowerCase) {
  for (std::string_view name : output::CsvNames) {
    EXPECT_TRUE(output::IsCsvName(name)) << platform::Cp1251ToUtf8(name);
    std::string work;
    output::CsvSink(work, name, "1", false);
    EXPECT_EQ(work, "1&") << platform::Cp1251ToUtf8(name);
  }
  EXPECT_FALSE(output::IsCsvName("ФИО_руководителя"_w));  // the test itself takes lower case
  EXPECT_TRUE(output::IsCsvName("фио_руководителя"_w));
  EXPECT_TRUE(output::IsCsvName("мес02\\~мес.  год02\\~года"_w));
}

// ---------------------------------------------------------------- the name filter

// Every one of CsvNames in any case, nothing else.
std::string Upper1251(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    auto b = static_cast<unsigned char>(c);
    if (b >= 'a' && b <= 'z') c = static_cast<char>(b - 32);
    if (b >= 0xE0) c = static_cast<char>(b - 32);  // а..я
    if (b == 0xB8) c = static_cast<char>(0xA8);    // ё
  }
  return out;
}

TEST(CsvNames, EveryNameIsAcceptedInAnyCaseWithItsValue) {
  for (std::string_view name : output::CsvNames) {
    EXPECT_TRUE(output::IsCsvName(name));
    for (const std::string& spelled : {std::string(name), Upper1251(name)}) {
      std::string line;
      output::CsvSink(line, spelled, "7", false);
      EXPECT_EQ(line, "7&") << platform::Cp1251ToUtf8(spelled);
    }
  }
}

TEST(CsvNames, OtherNamesAddNothing) {
  const std::string others[] = {
      "",
      "okp",
      "okpo ",
      "п1_31"_w,
      "тыс.кв.м\\cell"_w,
      std::string(200, 'a'),
      "наименование_предприятия"_w + std::string(100, '_'),
  };
  for (const std::string& name : others) {
    EXPECT_FALSE(output::IsCsvName(platform::LowerCase1251(name)));
    std::string line = "x&";
    output::CsvSink(line, name, "7", false);
    EXPECT_EQ(line, "x&") << platform::Cp1251ToUtf8(name);
  }
}

// ---------------------------------------------------------------- fields of a line

// One line as the command writes it, for an enterprise "7" with the given forms.
class CsvLineTest : public ::testing::Test {
 protected:
  CsvLineTest() : ctx(ui, testsupport::TestMachine()) {}

  std::string Line(std::uint8_t activity, int cbm, const std::vector<FormRow>& p1,
                   const std::vector<FormRow>& p4, bool detailed = true) {
    ctx.Window.CBYear = "2008";
    ctx.Window.CBM = cbm;
    ctx.Window.CB1 = detailed;
    ctx.BeginCommand();
    indicators::SetCommandPeriod(ctx, 0);
    indicators::CommandSnapshot& command = ctx.Command;
    command.FormTables[indicators::sfP1] = fixtures::MakeFormTable(indicators::sfP1, p1);
    for (indicators::TStatForm slot :
         {indicators::sfNiokr, indicators::sfNiokrPrev, indicators::sf3F, indicators::sfP3})
      command.FormTables[slot] = fixtures::MakeFormTable(slot, {});
    command.FormTables[indicators::sfP4] = fixtures::MakeFormTable(indicators::sfP4, p4);
    command.Mode = indicators::OutputMode::Csv;
    std::string line;
    indicators::ProfileContext fill(command, output::MakeCsvSink(line));
    directory::TRecPred rec;
    rec.Code = "7";
    rec.Activity = activity;
    rec.Okpo = "12345678";
    indicators::Emit(fill, "okpo", rec.Okpo);
    indicators::Emit(fill, "vd", std::string(1, static_cast<char>(48 + rec.Activity)));
    output::AssembleProfile(fill, rec);
    return line;
  }

  platform::ConsoleUi ui;
  indicators::IndicatorContext ctx;
};

std::size_t FieldCount(const std::string& line) {
  return static_cast<std::size_t>(std::count(line.begin(), line.end(), '&'));
}

TEST_F(CsvLineTest, IndustrialAndResearchFieldCounts) {
  // П-4 data in March: the П-4 month is 3 whatever the month asked (March or later).
  const std::vector<FormRow> p4_march = {{"7", 1, {{"M03_1", 50}}}};
  const std::vector<FormRow> p1_march = {{"7", 3, {{"M03_1", 10}}}};
  struct Case {
    std::uint8_t activity;
    int cbm;
    bool with_p1;
    bool detailed;
    std::size_t fields;
  };
  const Case cases[] = {
      // Industry: the П-4 month matches the П-1 month, or the phrase replaces two fields.
      {1, 2, true, true, 63},
      {1, 2, true, false, 63},
      {1, 2, false, true, 62},  // П-1 empty: its month steps back to 1, П-4 stays at 3
      {1, 5, true, true, 63},   // both step back from June to March
      // Research (every Activity but 1): quarter 0 (March to May) matches П-4 month 3.
      {2, 2, false, true, 72},
      {2, 2, false, false, 72},
      {8, 4, false, true, 72},
      {0, 2, false, true, 72},
      {5, 2, false, true, 72},
      {2, 5, false, true, 71},  // June: quarter 1, П-4 month 3 is in quarter 0
      {8, 11, false, false, 71},
  };
  for (const Case& c : cases) {
    const std::string line = Line(c.activity, c.cbm, c.with_p1 ? p1_march : std::vector<FormRow>{},
                                  p4_march, c.detailed);
    EXPECT_EQ(FieldCount(line), c.fields)
        << int(c.activity) << " " << c.cbm << " " << c.detailed << "\n"
        << platform::Cp1251ToUtf8(line);
    EXPECT_EQ(line.substr(0, 11), "12345678&" + std::string(1, char(48 + c.activity)) + "&");
  }
}

// ---------------------------------------------------------------- the command end to end

// obzornik run with `args` in a fresh folder through the program runner of the converter,
// which works on Windows as well (stdout and stderr together in the result's output, cut
// to a few kilobytes).
platform::ProcessResult RunThroughProcessRunner(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {OBZ_EXECUTABLE};
  argv.insert(argv.end(), args.begin(), args.end());
  platform::TempFolder work;
  return platform::RunProgram(argv, work.Path(), std::chrono::minutes(2));
}

// A demo installation of 12 enterprises for 2025 with data up to September, exported for
// December 2025: every monthly block steps back to September, the research quarter of
// December is the group K04, which holds nothing in 2025 but does in 2024.
class CsvCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto demo = RunThroughProcessRunner({"demo", platform::Utf8Path(dir_), "--enterprises", "12",
                                         "--seed", "4", "--year", "2025", "--last-month", "9"});
    ASSERT_EQ(demo.exit_code, 0) << demo.output;
  }

  const testsupport::ScratchDir scratch_{"csv_export"};
  const std::filesystem::path& dir_ = scratch_.Path();
};

TEST_F(CsvCommandTest, DemoLinesByteForByte) {
  const std::filesystem::path out = dir_ / "out.csv";
  auto csv =
      RunThroughProcessRunner({"-C", platform::Utf8Path(dir_), "csv", "--tick", "Отрасль", "--year",
                               "2025", "--month", "12", "--out", platform::Utf8Path(out)});
  ASSERT_EQ(csv.exit_code, 0) << csv.output;
  const std::string file = testsupport::ReadFileBytes(platform::Utf8Path(out));

  // Industrial, ГУП "Полет" (П-1 of September 2025, column 4): row 1 3 295 843,2, row 2
  // 1 030 768,2 (31,3 %), row 3 2 265 075,0 (68,7 %, written 2265075), export rows 5 + 7 =
  // 738 677,8 + 280 472,0 = 1 019 149,8 (30,922 % with three decimals), row 31 3 032 175,7
  // against column 5 2 407 177,7 (126,0 % written 126); П-4 of the archive in the short
  // layout; the П-4 month 9 equals the П-1 month, so "мес02" and "год02" are two fields.
  const std::string industrial =
      "58051073&1&ГУП \"Полет\"&142100, г. Подольск, ул. Заводская, д. 11&"
      "Управляющий директор&Козлов Юрий Николаевич&"
      "1990 г., постановлением Совета Министров СССР&"
      "совместная федеральная и иностранная собственность&унитарное предприятие&"
      "443,631&5464672&бортовая аппаратура связи, бортовая аппаратура связи&приборы учета&нет&"
      "9&2025&3295843,2&2265075&31,3&68,7&30,922&1019149,8&126&132,1&120,8&126,3&"
      "9&2025&3575&104,6&46141&107,2&921,8&140&1172575&3,12 мес.&"
      "9&9&2025&2024&01.10.2025&525617&480969&805486&950473&539668&636808&373456&440678&"
      "822297&970311&770397&909069&364619&430250&634272&748441&524193&618548&660331&779191&"
      "633765&747843&\r\n"_w;
  // Research, "№" from code page 866: the quarter group of December, K04, is empty this
  // year and not last year, so the amounts are 0, the growth texts "-", the shares fall
  // back (empty); the П-4 month 9 lies outside that quarter, so the phrase "на 01.10.2025"
  // stands for the month and year.
  const std::string research =
      "16274475&2&ГК \"НИИ химических технологий № 25\"&392000, г. Тамбов, ул. Ёлочная, д. 79&"
      "Управляющий директор&Волков Николай Иванович&"
      "1947 г., постановлением Совета Министров СССР&"
      "смешанная российская собственность с долей государственной собственности&"
      "государственная корпорация&370,968&1510212&"
      "агрегаты систем управления, радиолокационные станции&станки с ЧПУ&есть&"
      "12 месяцев&2025&0&0&0&0&0&-&-&-&-&-&-&&&&&&&&&"
      "на 01.10.2025&403&103,8&44570&111,5&0&0&1296830&22,24 мес.&"
      "9&9&2025&2024&01.10.2025&184407&81099&0&0&82830&97740&52328&61747&0&0&30132&35556&"
      "80083&94498&151631&178924&156280&184411&0&0&133180&157152&\r\n"_w;
  EXPECT_NE(file.find(industrial), std::string::npos) << platform::Cp1251ToUtf8(file);
  EXPECT_NE(file.find(research), std::string::npos) << platform::Cp1251ToUtf8(file);

  // Twelve lines, each ending in "&" and a line end, then one empty line; no line break
  // inside a line; 63 fields for industry (the months match), 71 for research.
  ASSERT_GE(file.size(), 5u);
  EXPECT_EQ(file.substr(file.size() - 5), "&\r\n\r\n");
  std::size_t start = 0;
  int lines = 0;
  for (std::size_t end; (end = file.find("\r\n", start)) != std::string::npos && end > start;
       start = end + 2, ++lines) {
    const std::string line = file.substr(start, end - start);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    const std::size_t vd = line.find('&') + 1;
    EXPECT_EQ(FieldCount(line), line[vd] == '1' ? 63u : 71u) << platform::Cp1251ToUtf8(line);
  }
  EXPECT_EQ(lines, 12);
  EXPECT_EQ(start, file.size() - 2);
}

TEST_F(CsvCommandTest, AFormTableCutAfterItsHeaderIsNamedAndTheFileStillWritten) {
  // П-1 cut right after its header: every П-1 field reads 0, and the user is told why.
  const std::filesystem::path p1 = dir_ / "stat" / "2025" / "P1_tlg.dbf";
  std::string bytes = testsupport::ReadFileBytes(platform::Utf8Path(p1));
  ASSERT_GE(bytes.size(), 32u);
  const std::size_t header_length =
      static_cast<unsigned char>(bytes[8]) | (static_cast<unsigned char>(bytes[9]) << 8);
  std::filesystem::resize_file(p1, header_length);
  const std::filesystem::path out = dir_ / "out.csv";
  auto csv =
      RunThroughProcessRunner({"-C", platform::Utf8Path(dir_), "csv", "--tick", "Отрасль", "--year",
                               "2025", "--month", "12", "--out", platform::Utf8Path(out)});
  ASSERT_EQ(csv.exit_code, 0) << csv.output;
  EXPECT_FALSE(testsupport::ReadFileBytes(platform::Utf8Path(out)).empty());
  const std::string& message = csv.output;  // stdout and stderr
  EXPECT_NE(message.find("obzornik csv: "), std::string::npos) << message;
  EXPECT_NE(message.find("P1_tlg.dbf: в заголовке число записей "), std::string::npos) << message;
  EXPECT_NE(message.find(", но файл кончается сразу после заголовка"), std::string::npos)
      << message;
}

}  // namespace
