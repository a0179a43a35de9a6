// The columns of the spreadsheet export: every CSV name has a column on the sheet of
// its kind, fall-back names share their column, and a typed cell gives back exactly
// the text the CSV writes for the same value.
#include <gtest/gtest.h>

#include <algorithm>

#include <set>
#include <string>

#include "directory/classification.h"
#include "output/csv_export.h"
#include "output/xlsx_columns.h"
#include "platform/text.h"

namespace {

using namespace platform::literals;
using output::XlsxCell;
using output::XlsxKind;

TEST(XlsxColumns, EveryCsvNameHasAColumnAndNoColumnIsRepeated) {
  // Gathers the names of both sheets, because a CSV name needs a column on at least one of them,
  // whereas repeats are looked for within each sheet separately.
  std::set<std::string> all;
  for (auto sheet : {output::XlsxSheet::kIndustry, output::XlsxSheet::kScience}) {
    std::set<std::string_view> seen;
    for (const auto& column : output::XlsxColumnsOf(sheet)) {
      // insert gives false in second when the name is already in the set, which is how a repeated
      // column shows up.
      EXPECT_TRUE(seen.insert(column.name).second) << platform::Cp1251ToUtf8(column.name);
      EXPECT_FALSE(column.label.empty());
      all.insert(std::string(column.name));
    }
  }
  for (std::string_view name : output::CsvNames) {
    // "ниокр_101_" and "ниокр_201_" are accepted by the sink but never emitted.
    if (name == "ниокр_101_"_wv || name == "ниокр_201_"_wv) continue;
    EXPECT_TRUE(all.contains(output::XlsxColumnName(name))) << platform::Cp1251ToUtf8(name);
  }
}

TEST(XlsxColumns, PlaceColumnsAreNamedByTheGroupings) {
  for (directory::TopCategory category : directory::kAllTopCategories) {
    const std::string_view key = directory::TopCategoryKey(category);
    EXPECT_EQ(output::kXlsxPlaceColumns[static_cast<int>(category)], key);
    EXPECT_TRUE(output::IsXlsxRecordColumn(key));
  }
  EXPECT_FALSE(output::IsXlsxRecordColumn("okpo"));
}

TEST(XlsxColumns, FallbackNamesShareTheColumnOfTheirName) {
  // The percent sign and the brackets around a name are dropped: "(п1_эксп%)" becomes "п1_эксп".
  // The last case shows that this is no blind cut, since "ниокр_101_%" is a column name in its own
  // right and keeps its sign.
  EXPECT_EQ(output::XlsxColumnName("п1_02_04_%"_w), "п1_02_04_"_w);
  EXPECT_EQ(output::XlsxColumnName("(п1_эксп%)"_w), "п1_эксп"_w);
  EXPECT_EQ(output::XlsxColumnName("(ниокр_126+224_%)"_w), "ниокр_126+224_"_w);
  EXPECT_EQ(output::XlsxColumnName("ниокр_101_%"_w), "ниокр_101_%"_w);
}

// The CSV field of a value, as the CSV sink writes it.
std::string CsvField(std::string_view value, bool is_text) {
  std::string line;
  // The sink is given a name that suits the kind of value, one for text and one for a number; the
  // field itself comes from the value.
  output::CsvSink(line, is_text ? "адрес_предприятия"_wv : "_п4_ср_числ"_wv, value, is_text);
  line.pop_back();  // the separator
  return line;
}

TEST(XlsxCells, TypedByKindAndGiveBackTheCsvText) {
  // number and num_format are compared for numbers and dates only, so the other cases carry 0 and
  // an empty string there.
  struct Case {
    XlsxKind kind;
    std::string value;
    bool is_text;
    XlsxCell::Type type;
    double number;
    std::string num_format;
  };
  using T = XlsxCell::Type;
  // The format repeats the decimals of the text: "12,346" percent is stored as 0.12346 with three
  // decimals. 39630 is the spreadsheet day number of 01.07.2008. A code stays text to keep its
  // leading zeros, and so does anything that does not parse, such as "-". The literals with \xA0
  // are split because the digits after it would be read as part of the escape.
  const Case cases[] = {
      {XlsxKind::kAmount,
       "1\xA0"
       "234,5",
       false, T::kNumber, 1234.5, "#,##0.0"},
      {XlsxKind::kAmount, "150,0", false, T::kNumber, 150, "#,##0.0"},
      {XlsxKind::kAmount, "0,0", false, T::kNumber, 0, "#,##0.0"},
      {XlsxKind::kAmount,
       "-12\xA0"
       "345",
       false, T::kNumber, -12345, "#,##0"},
      {XlsxKind::kAmount, "1,23457E8", false, T::kNumber, 123457000, "0.00000E+0"},
      {XlsxKind::kAmount, "1,5E-7", false, T::kNumber, 1.5e-7, "0.0E+0"},
      {XlsxKind::kAmount, "", false, T::kBlank, 0, ""},
      {XlsxKind::kPercent, "125,0", false, T::kNumber, 1.25, "#,##0.0%"},
      {XlsxKind::kPercent, "12,346", false, T::kNumber, 0.12346, "#,##0.000%"},
      {XlsxKind::kPercent, "-", false, T::kText, 0, ""},
      {XlsxKind::kMonths, "2,50 мес."_w, false, T::kNumber, 2.5, "#,##0.00\" мес.\""_w},
      {XlsxKind::kInteger, "2008", false, T::kNumber, 2008, "0"},
      {XlsxKind::kDate, "01.07.2008", true, T::kDate, 39630, "dd.mm.yyyy"},
      {XlsxKind::kDate, "на 01.07.2008"_w, true, T::kText, 0, ""},
      {XlsxKind::kText, "ЗАО \"Ромашка\" & Co\r\nцех 5"_w, true, T::kText, 0, ""},
      {XlsxKind::kCode, "00123", false, T::kText, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Cp1251ToUtf8(c.value));
    XlsxCell cell = output::TypeXlsxCell(c.kind, c.value);
    EXPECT_EQ(cell.type, c.type);
    if (c.type == T::kNumber || c.type == T::kDate) {
      EXPECT_DOUBLE_EQ(cell.number, c.number);
      EXPECT_EQ(cell.num_format, c.num_format);
    }
    // The round trip is the real requirement: whatever type the cell was given, it has to turn
    // back into the very field the CSV holds, including empty values and text with quotes and line
    // breaks.
    EXPECT_EQ(output::CsvTextOfXlsxCell(cell), CsvField(c.value, c.is_text));
  }
}

// A text is trimmed as the CSV trims its field, keeping its line breaks; a percentage holds the
// double of the figure shown a hundredth down, not the figure divided (99.9 / 100 is not the
// double of 0.999).
TEST(XlsxCells, TextsAreTrimmedAndPercentagesAreTheShownFigure) {
  XlsxCell address = output::TypeXlsxCell(XlsxKind::kText, " ул. Мира, 5\r\nкорп. 2      "_w);
  EXPECT_EQ(address.text, "ул. Мира, 5\r\nкорп. 2"_w);
  for (const char* shown : {"99,9", "8,7", "94,606", "0,1", "100,0", "-3,3"}) {
    SCOPED_TRACE(shown);
    XlsxCell percent = output::TypeXlsxCell(XlsxKind::kPercent, shown);
    std::string plain = shown;
    std::replace(plain.begin(), plain.end(), ',', '.');
    EXPECT_EQ(percent.number, std::stod(plain + "e-2"));
  }
}

}  // namespace
