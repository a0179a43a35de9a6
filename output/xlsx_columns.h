// The columns of the spreadsheet export: which profile values each sheet holds, what
// they mean, and how a value's text becomes a typed cell. Kept apart from the workbook
// writer so the rules are plain data and functions that need no spreadsheet library.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace output {

/// The sheets: industrial and research enterprises.
enum class XlsxSheet { kIndustry, kScience };

/// How a column's texts are typed.
enum class XlsxKind {
  kText,     ///< free text, line breaks kept
  kCode,     ///< a code kept as text (leading zeros matter)
  kInteger,  ///< a month or a year
  kAmount,   ///< a number with thousands separators and the decimals the profile shows
  kPercent,  ///< a percentage: the number over 100 with a percent format
  kMonths,   ///< a number of months followed by " мес."
  kDate,     ///< a day.month.year date
  kFlag,     ///< a holding flag ("да" / "нет")
};

/// One column: the profile name it holds (lower case, code page 1251; the columns of
/// the enterprise record's own fields have a name of their own), the readable meaning
/// (code page 1251) and the typing of its values.
struct XlsxColumn {
  std::string_view name;
  std::string_view label;
  XlsxKind kind;
};

/// Names of the columns that come from the enterprise record rather than the profile.
inline constexpr std::string_view kXlsxCodeColumn = "ekod";
inline constexpr std::string_view kXlsxVegakomColumn = "vegakom";
inline constexpr std::string_view kXlsxLadorsColumn = "ladors";

/// The columns of the enterprise's place in each grouping of the tree (TopCategoryKey).
inline constexpr std::string_view kXlsxPlaceColumns[] = {"ownership", "structure", "activity",
                                                         "district", "region"};

/// True for the columns filled from the enterprise record (code, holding flags, places)
/// rather than from the profile's values.
bool IsXlsxRecordColumn(std::string_view name);

/// The columns of a sheet, in the order of the CSV line of that kind of enterprise, the
/// enterprise code, the holding flags and the places in the tree first.
std::span<const XlsxColumn> XlsxColumnsOf(XlsxSheet sheet);

/// The column a profile name (any case) goes to: the name itself, or for the fall-back
/// names that carry the template's signs ("п1_02_04_%", "(п1_эксп%)") the name they
/// stand in for, so both land in one column.
std::string XlsxColumnName(std::string_view lower_name);

/// A typed cell.
struct XlsxCell {
  enum class Type { kBlank, kText, kNumber, kDate };
  Type type = Type::kBlank;
  std::string text;        ///< kText: code page 1251
  double number = 0;       ///< kNumber; kDate: days since 30.12.1899
  std::string num_format;  ///< kNumber and kDate: the cell's number format
};

/// The cell for a value of a column, from the text the profile emitted (before the CSV
/// cleaning): numbers keep the decimals of the text; a text that is not a number of
/// the column's kind ("-") stays text, so no value is lost.
XlsxCell TypeXlsxCell(XlsxKind kind, std::string_view value);

/// The text the CSV writes for a cell (the cleaning of the CSV sink applied to the
/// cell's value): the inverse of TypeXlsxCell as far as the CSV shows it.
std::string CsvTextOfXlsxCell(const XlsxCell& cell);

}  // namespace output
