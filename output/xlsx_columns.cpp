/*
 * Holds the column layouts of the two sheets and converts between displayed text and typed cells.
 * XlsxColumnsOf joins shared and sheet-specific blocks into one ordered list, and XlsxColumnName
 * leads a fall-back name to the column it shares. TypeXlsxCell reads a value by its column's kind
 * and keeps the displayed precision in a number format; text that does not fit the kind stays
 * text. CsvTextOfXlsxCell goes the other way and learns percent, decimals, exponent and month
 * suffix from that format string alone, so a change to the formats on one side needs the same
 * change on the other.
 */
#include "output/xlsx_columns.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/regional.h"
#include "platform/text.h"
#include "util/strings.h"

namespace output {

using namespace platform::literals;

namespace {

using K = XlsxKind;

// Opens both sheets. An entry gives the name a value is found by, the heading and the kind that
// TypeXlsxCell works from; the order here is the order in the sheet.
constexpr XlsxColumn kHead[] = {
    {kXlsxCodeColumn, "Код предприятия"_wv, K::kCode},
    {"okpo", "Код ОКПО"_wv, K::kCode},
    {"vd", "Вид деятельности (1 промышленность, 2 наука, 8 прочее)"_wv, K::kCode},
    {kXlsxVegakomColumn, "Входит в «Вегаком»"_wv, K::kFlag},
    {kXlsxLadorsColumn, "Входит в «Ладорс»"_wv, K::kFlag},
    {kXlsxPlaceColumns[0], "Форма собственности (по дереву)"_wv, K::kText},
    {kXlsxPlaceColumns[1], "Интегрированная структура"_wv, K::kText},
    {kXlsxPlaceColumns[2], "Вид деятельности (по дереву)"_wv, K::kText},
    {kXlsxPlaceColumns[3], "Федеральный округ"_wv, K::kText},
    {kXlsxPlaceColumns[4], "Регион"_wv, K::kText},
    {"наименование_предприятия"_wv, "Наименование предприятия"_wv, K::kText},
    {"адрес_предприятия"_wv, "Адрес"_wv, K::kText},
    {"должность_руководителя"_wv, "Должность руководителя"_wv, K::kText},
    {"фио_руководителя"_wv, "ФИО руководителя"_wv, K::kText},
    {"предприятие образовано"_wv, "Предприятие образовано"_wv, K::kText},
    {"форма_собственности"_wv, "Форма собственности"_wv, K::kText},
    {"организационно_правовая_форма"_wv, "Организационно-правовая форма"_wv, K::kText},
    {"производственные площади"_wv, "Производственные площади, тыс. кв. м"_wv, K::kAmount},
    {"учётная_стоимость_основных_фондов"_wv, "Учётная стоимость основных фондов"_wv, K::kAmount},
    {"спецпродукция"_wv, "Спецпродукция"_wv, K::kText},
    {"гражданская_продукция"_wv, "Гражданская продукция"_wv, K::kText},
    {"мобилизационные задания"_wv, "Мобилизационные задания"_wv, K::kText},
};

// "год01" also stands in kScienceBlock. The names do not clash, because a sheet takes one of the
// two blocks.
constexpr XlsxColumn kIndustryBlock[] = {
    {"мес01"_wv, "П-1: отчётный месяц"_wv, K::kInteger},
    {"год01"_wv, "Отчётный год"_wv, K::kInteger},
    {"_п1_01_04"_wv, "Объём продукции за период, тыс. руб."_wv, K::kAmount},
    {"_п1_03_04"_wv, "П-1: строка 3 за период, тыс. руб."_wv, K::kAmount},
    {"п1_02_04_"_wv, "П-1: строка 2 в % к объёму продукции"_wv, K::kPercent},
    {"п1_03_04_"_wv, "П-1: строка 3 в % к объёму продукции"_wv, K::kPercent},
    {"п1_эксп"_wv, "Доля экспорта (строки 5 и 7) в объёме продукции, %"_wv, K::kPercent},
    {"п1_05+07"_wv, "Экспорт (строки 5 и 7) за период, тыс. руб."_wv, K::kAmount},
    {"п1_31_"_wv, "П-1: строка 31, темп роста к прошлому году, %"_wv, K::kPercent},
    {"п1_32_"_wv, "П-1: строка 32, темп роста к прошлому году, %"_wv, K::kPercent},
    {"п1_33_"_wv, "П-1: строка 33, темп роста к прошлому году, %"_wv, K::kPercent},
    {"п1_35+37"_wv, "П-1: строки 35 и 37, темп роста к прошлому году, %"_wv, K::kPercent},
};

// Names that look alike carry different figures: "ниокр_101_3_" is a percentage of the previous
// year, while "ниокр_101_%" is a share of the total volume.
constexpr XlsxColumn kScienceBlock[] = {
    {"кварт кв."_wv, "НИОКР: отчётный период"_wv, K::kText},
    {"год01"_wv, "Отчётный год"_wv, K::kInteger},
    {"_ниокр_001_3"_wv, "Объём НИОКР за период (строка 001), тыс. руб."_wv, K::kAmount},
    {"_ниокр_002_3"_wv, "НИОКР: строка 002 за период, тыс. руб."_wv, K::kAmount},
    {"_ниокр_005_3"_wv, "НИОКР: строка 005 за период, тыс. руб."_wv, K::kAmount},
    {"_ниокр_006_3"_wv, "НИОКР: строка 006 за период, тыс. руб."_wv, K::kAmount},
    {"_ниокр_201_3"_wv, "НИОКР: строка 201 за период, тыс. руб."_wv, K::kAmount},
    {"ниокр_001_3_"_wv, "Объём НИОКР, % к прошлому году"_wv, K::kPercent},
    {"ниокр_101_3_"_wv, "НИОКР: строка 101, % к прошлому году"_wv, K::kPercent},
    {"ниокр_201_3_"_wv, "НИОКР: строка 201, % к прошлому году"_wv, K::kPercent},
    {"ниокр_002_3_"_wv, "НИОКР: строка 002, % к прошлому году"_wv, K::kPercent},
    {"ниокр_005_3_"_wv, "НИОКР: строка 005, % к прошлому году"_wv, K::kPercent},
    {"ниокр_006_3_"_wv, "НИОКР: строка 006, % к прошлому году"_wv, K::kPercent},
    {"ниокр_008+010_3_"_wv, "НИОКР: строки 008 и 010, % к прошлому году"_wv, K::kPercent},
    {"ниокр_126+224_3_"_wv, "НИОКР: строки 126 и 224, % к прошлому году"_wv, K::kPercent},
    {"ниокр_101_%"_wv, "НИОКР: доля строки 101 в объёме НИОКР, %"_wv, K::kPercent},
    {"ниокр_201_%"_wv, "НИОКР: доля строки 201 в объёме НИОКР, %"_wv, K::kPercent},
    {"ниокр_008+010_"_wv, "НИОКР: доля строк 008 и 010 в объёме НИОКР, %"_wv, K::kPercent},
    {"ниокр_126+224_"_wv, "НИОКР: доля строк 126 и 224 в объёме НИОКР, %"_wv, K::kPercent},
    {"_ниокр_008+010_3"_wv, "НИОКР: строки 008 и 010 за период, тыс. руб."_wv, K::kAmount},
    {"_ниокр_126+224_3"_wv, "НИОКР: строки 126 и 224 за период, тыс. руб."_wv, K::kAmount},
};

// The underscore's place is part of the name: "_п4_ср_числ" is the headcount and "п4_ср_числ_" its
// percentage. In the date column the name holds one backslash before each "~" and two spaces in
// the middle.
constexpr XlsxColumn kStaff[] = {
    {"мес02"_wv, "П-4: отчётный месяц"_wv, K::kInteger},
    {"год02"_wv, "П-4: отчётный год"_wv, K::kInteger},
    {"мес02\\~мес.  год02\\~года"_wv, "П-4: дата, когда месяц П-4 не совпадает с периодом"_wv,
     K::kText},
    {"_п4_ср_числ"_wv, "Среднесписочная численность с начала года, чел."_wv, K::kAmount},
    {"п4_ср_числ_"_wv, "Среднесписочная численность, % к базе"_wv, K::kPercent},
    {"_п4_ср_зп"_wv, "Среднемесячная заработная плата, руб."_wv, K::kAmount},
    {"п4_ср_зп_"_wv, "Среднемесячная заработная плата, % к базе"_wv, K::kPercent},
};

// Kept apart from kStaff, which both sheets share, because output per employee is measured
// differently in the two.
constexpr XlsxColumn kIndustryPerEmployee[] = {
    {"_п1/п4"_wv, "Выработка на одного работающего, тыс. руб."_wv, K::kAmount},
    {"п1/п4_"_wv, "Выработка на одного работающего, % к базе"_wv, K::kPercent},
};

constexpr XlsxColumn kSciencePerEmployee[] = {
    {"_1ниокр/п4"_wv, "Объём НИОКР на одного работающего, тыс. руб."_wv, K::kAmount},
    {"1ниокр/п4_"_wv, "Объём НИОКР на одного работающего, % к прошлому году"_wv, K::kPercent},
};

// Closes both sheets. The month-count and date kinds occur only in this block, one column each.
constexpr XlsxColumn kAssetsAndFinance[] = {
    {"_3ф_01_01"_wv, "3Ф: строка 1"_wv, K::kAmount},
    {"3ф_01_01м"_wv, "3Ф: строка 1 к строке 7, мес."_wv, K::kMonths},
    {"мес03"_wv, "П-3: отчётный месяц"_wv, K::kInteger},
    {"мес04"_wv, "П-3: отчётный месяц (для прошлого года)"_wv, K::kInteger},
    {"год03"_wv, "П-3: отчётный год"_wv, K::kInteger},
    {"год04"_wv, "П-3: прошлый год"_wv, K::kInteger},
    {"по_сост"_wv, "П-3: по состоянию на"_wv, K::kDate},
    {"п3_001_01"_wv, "П-3: строка 001, графа 1, тыс. руб."_wv, K::kAmount},
    {"п3_002_01"_wv, "П-3: строка 002, графа 1, тыс. руб."_wv, K::kAmount},
    {"п3_003_01"_wv, "П-3: строка 003, графа 1, тыс. руб."_wv, K::kAmount},
    {"п3_003_02"_wv, "П-3: строка 003, графа 2, тыс. руб."_wv, K::kAmount},
    {"п3_005_01"_wv, "П-3: строка 005, графа 1, тыс. руб."_wv, K::kAmount},
    {"п3_005_02"_wv, "П-3: строка 005, графа 2, тыс. руб."_wv, K::kAmount},
    {"п3_013_01"_wv, "П-3: строка 013, графа 1, тыс. руб."_wv, K::kAmount},
    {"п3_013_02"_wv, "П-3: строка 013, графа 2, тыс. руб."_wv, K::kAmount},
    {"п3_015_01"_wv, "П-3: строка 015, графа 1, тыс. руб."_wv, K::kAmount},
    {"п3_015_02"_wv, "П-3: строка 015, графа 2, тыс. руб."_wv, K::kAmount},
    {"п3_016_01"_wv, "П-3: строка 016, графа 1, тыс. руб."_wv, K::kAmount},
    {"п3_016_02"_wv, "П-3: строка 016, графа 2, тыс. руб."_wv, K::kAmount},
    {"п3_018_01"_wv, "П-3: строка 018, графа 1, тыс. руб."_wv, K::kAmount},
    {"п3_018_02"_wv, "П-3: строка 018, графа 2, тыс. руб."_wv, K::kAmount},
    {"п3_019_01"_wv, "П-3: строка 019, графа 1, тыс. руб."_wv, K::kAmount},
    {"п3_019_02"_wv, "П-3: строка 019, графа 2, тыс. руб."_wv, K::kAmount},
    {"п3_026_01"_wv, "П-3: строка 026, графа 1, тыс. руб."_wv, K::kAmount},
    {"п3_026_02"_wv, "П-3: строка 026, графа 2, тыс. руб."_wv, K::kAmount},
    {"п3_027_01"_wv, "П-3: строка 027, графа 1, тыс. руб."_wv, K::kAmount},
    {"п3_027_02"_wv, "П-3: строка 027, графа 2, тыс. руб."_wv, K::kAmount},
    {"п3_177_01"_wv, "П-3: строки 022–024 (или 177), графа 1, тыс. руб."_wv, K::kAmount},
    {"п3_177_02"_wv, "П-3: строки 022–024 (или 177), графа 2, тыс. руб."_wv, K::kAmount},
};

// Appends the blocks in the order given, so the argument list fixes the column order.
std::vector<XlsxColumn> Concat(std::initializer_list<std::span<const XlsxColumn>> parts) {
  std::vector<XlsxColumn> all;
  for (auto part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The fall-back names and the names whose column they share.
constexpr std::pair<std::string_view, std::string_view> kFallbacks[] = {
    {"п1_02_04_%"_wv, "п1_02_04_"_wv},
    {"п1_03_04_%"_wv, "п1_03_04_"_wv},
    {"(п1_эксп%)"_wv, "п1_эксп"_wv},
    {"(ниокр_008+010_%)"_wv, "ниокр_008+010_"_wv},
    {"(ниокр_126+224_%)"_wv, "ниокр_126+224_"_wv},
};

// The text as a number: "1 234,5" (no-break spaces), "-0,25", "1,5E-7". Nothing for
// any other text.
std::optional<double> ParseFormattedNumber(std::string_view text, int* decimals) {
  // "1 234,5" becomes "1234.5": the thousands separators are dropped and the decimal separator
  // turns into the dot that ReadDouble is given.
  std::string plain;
  for (char c : util::TrimmedView(text)) {
    if (c == platform::kThousandsSeparator) continue;
    plain += c == platform::kDecimalSeparator ? '.' : c;
  }
  if (plain.empty()) return std::nullopt;
  // Lets through only characters a decimal number can have, so words such as "inf" or "nan" are
  // refused before the conversion.
  for (char c : plain) {
    bool ok = (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'E' || c == 'e';
    if (!ok) return std::nullopt;
  }
  const std::optional<double> read = platform::ReadDouble(plain);
  // A figure too large for a double, such as "1E999", is refused here and stays text in the cell.
  if (!read || !std::isfinite(*read)) return std::nullopt;
  const double value = *read;
  // The decimals are counted in the text, since the value no longer shows them: "12,50" gives 2
  // and keeps its last zero. In "1,5E-7" the mantissa ends at the "E", so the count is 1.
  auto exponent = plain.find_first_of("Ee");
  auto point = plain.find('.');
  std::size_t mantissa_end = exponent == std::string::npos ? plain.size() : exponent;
  *decimals = point == std::string::npos || point > mantissa_end
                  ? 0
                  : static_cast<int>(mantissa_end - point - 1);
  return value;
}

// "#,##0.00" for two decimals; the scientific form keeps its mantissa digits.
std::string NumberFormat(int decimals, bool scientific, bool percent) {
  // Two decimals with percent give "#,##0.00%", and one decimal in scientific form gives "0.0E+0".
  // Without decimals no point is written. The comma and dot are the format language's own signs,
  // not the regional ones.
  std::string format = scientific ? "0" : "#,##0";
  if (decimals > 0) format.append(1, '.').append(static_cast<std::size_t>(decimals), '0');
  if (scientific) format += "E+0";
  if (percent) format += "%";
  return format;
}

// Meaningful only for text already accepted as a number, because a word with an "e" would match
// too.
bool IsScientific(std::string_view text) {
  return text.find_first_of("Ee") != std::string_view::npos;
}

XlsxCell Text(std::string_view value) { return {XlsxCell::Type::kText, std::string(value), 0, {}}; }

XlsxCell Number(double number, std::string format) {
  return {XlsxCell::Type::kNumber, {}, number, std::move(format)};
}

// Days from 30.12.1899 of a "dd.mm.yyyy" text.
std::optional<double> ParseDate(std::string_view text) {
  // A value with a time of day has a fractional part and is refused, so the cell keeps the full
  // text instead of losing the time.
  auto date = platform::ParseDateTime(text);
  if (!date || *date != std::floor(*date)) return std::nullopt;
  return date;
}

// The leading blank belongs to the suffix, so cutting it from "3,5 мес." leaves "3,5".
// CsvTextOfXlsxCell appends the same constant.
constexpr std::string_view kMonthsSuffix = " мес."_wv;

}  // namespace

// The match is exact. Other columns of kHead, such as "okpo" and "vd", are not among these names.
bool IsXlsxRecordColumn(std::string_view name) {
  if (name == kXlsxCodeColumn || name == kXlsxVegakomColumn || name == kXlsxLadorsColumn)
    return true;
  return std::find(std::begin(kXlsxPlaceColumns), std::end(kXlsxPlaceColumns), name) !=
         std::end(kXlsxPlaceColumns);
}

std::span<const XlsxColumn> XlsxColumnsOf(XlsxSheet sheet) {
  // Both lists are built once, on the first call, and live until the program ends, so the returned
  // span stays valid for the caller.
  static const std::vector<XlsxColumn> industry =
      Concat({kHead, kIndustryBlock, kStaff, kIndustryPerEmployee, kAssetsAndFinance});
  static const std::vector<XlsxColumn> science =
      Concat({kHead, kScienceBlock, kStaff, kSciencePerEmployee, kAssetsAndFinance});
  return sheet == XlsxSheet::kIndustry ? industry : science;
}

// Expects a name already in lower case. "(п1_эксп%)" gives "п1_эксп", and a name without an entry
// comes back unchanged, so the function can be called for any column.
std::string XlsxColumnName(std::string_view lower_name) {
  for (auto [fallback, name] : kFallbacks) {
    if (lower_name == fallback) return std::string(name);
  }
  return std::string(lower_name);
}

// A figure that cannot be read as its kind is returned as trimmed text, so nothing displayed is
// lost.
XlsxCell TypeXlsxCell(XlsxKind kind, std::string_view value) {
  std::string_view trimmed = util::TrimmedView(value);
  // A value of blanks alone gives a default cell, not a text cell holding an empty string.
  if (trimmed.empty()) return {};
  int decimals = 0;
  switch (kind) {
    case K::kText:
    case K::kCode:
    case K::kFlag:
      // Trimmed as the CSV field is; the line breaks inside stay.
      return Text(trimmed);
    case K::kInteger:
    case K::kAmount:
    case K::kPercent: {
      auto number = ParseFormattedNumber(trimmed, &decimals);
      if (!number) return Text(trimmed);
      bool percent = kind == K::kPercent;
      // The plain "0" format has no thousands grouping, so a year is shown as 2024 without a
      // separator.
      if (kind == K::kInteger) return Number(*number, "0");
      if (percent) {
        // The shown figure read a hundredth down, not divided: 99,9 % is the double of 0.999.
        int shifted_decimals = 0;
        // "99,9" is read again as "99,9E-2", which gives 0.999. Text that already has an exponent
        // cannot take a second one and is divided instead. The format still uses the decimals of
        // the first reading, here "#,##0.0%".
        if (!IsScientific(trimmed))
          number = ParseFormattedNumber(std::string(trimmed) + "E-2", &shifted_decimals);
        else
          *number /= 100;
      }
      // An amount "1 234,50" becomes 1234.5 with the format "#,##0.00", so the sheet shows both
      // decimals again.
      return Number(*number, NumberFormat(decimals, IsScientific(trimmed), percent));
    }
    case K::kMonths: {
      // Without the exact suffix the unit is unknown, so even a plain number stays text here.
      if (!trimmed.ends_with(kMonthsSuffix)) return Text(trimmed);
      std::string_view digits = trimmed.substr(0, trimmed.size() - kMonthsSuffix.size());
      auto number = ParseFormattedNumber(digits, &decimals);
      if (!number) return Text(trimmed);
      // "3,5 мес." becomes 3.5 with the unit as a quoted literal in the format, so the cell still
      // counts as a number. The closing quote is what CsvTextOfXlsxCell recognises months by.
      return Number(*number, NumberFormat(decimals, IsScientific(digits), false) + "\" " +
                                 std::string("мес."_wv) + "\"");
    }
    case K::kDate: {
      auto date = ParseDate(trimmed);
      if (!date) return Text(trimmed);
      return {XlsxCell::Type::kDate, {}, *date, "dd.mm.yyyy"};
    }
  }
  return Text(trimmed);
}

// Rebuilds the field from the typed cell. Blank, text and date cells return inside the switch;
// numbers go on to the code below, which reads their format.
std::string CsvTextOfXlsxCell(const XlsxCell& cell) {
  std::string text;
  switch (cell.type) {
    case XlsxCell::Type::kBlank:
      return {};
    case XlsxCell::Type::kText:
      // Line breaks are removed without a blank in their place, so two lines "a" and "b" become
      // "ab".
      for (char c : cell.text) {
        if (c != '\r' && c != '\n') text += c;
      }
      return std::string(util::TrimmedView(text));
    case XlsxCell::Type::kDate:
      return platform::FormatShortDate(cell.number);
    case XlsxCell::Type::kNumber:
      break;
  }
  const std::string& format = cell.num_format;
  bool percent = format.find('%') != std::string::npos;
  // Undoes the hundredth taken by TypeXlsxCell: 0.999 with a percent format is 99.9 again.
  double number = percent ? cell.number * 100 : cell.number;
  auto point = format.find('.');
  int decimals = 0;
  // Counts the zeros right after the point and stops at the first other character, so "#,##0.00%"
  // gives 2.
  if (point != std::string::npos) {
    while (point + 1 + decimals < format.size() && format[point + 1 + decimals] == '0') ++decimals;
  }
  // The general form is given the digit before the point as well, hence the extra one: "0.0E+0"
  // asks for 2 digits, enough for "1,5E-7".
  if (format.find("E+") != std::string::npos) {
    text = platform::FormatGeneralNumber(number, decimals + 1);
  } else {
    text = platform::FormatFixedNumber(number, 18, decimals);
  }
  std::string cleaned;
  // The field carries no grouping, so "1 234,5" is written as "1234,5".
  for (char c : text) {
    if (c != platform::kThousandsSeparator) cleaned += c;
  }
  // Must come before the zero trimming below: a month count keeps its decimal as in "3,0 мес.",
  // while an amount of "3,0" is shortened to "3".
  if (format.ends_with("\"")) return cleaned + std::string(kMonthsSuffix);
  // Cuts a single zero after the comma, so "12,0" becomes "12". "12,00" and "12,50" do not end in
  // ",0" and keep both decimals.
  if (cleaned == "0,0") {
    cleaned = "0";
  } else if (cleaned.ends_with(",0")) {
    cleaned.resize(cleaned.size() - 2);
  }
  return cleaned;
}

}  // namespace output
