// Period and value lookup in the enterprise's views, and the number rules shared
// by the indicator blocks. A lookup that finds nothing (no view, no row, no column,
// a Null cell) reads 0.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "indicators/context.h"

namespace indicators {

/// The view of the rows of one enterprise (column KOD_ZAV equal to code) in the slot's
/// table; null when the table is not loaded or has no rows (every lookup then reads 0).
/// The view keeps its base table alive for as long as it lives.
TableRef SelectEnterpriseRows(const ProfileContext& ctx, TStatForm slot, std::string_view code);

/// The name of a period cell: letter, group as two digits, "_", column ("M01_1", "K04_5").
std::string PeriodCellName(char letter, int group, int column);

/// A name numbered by two indices: prefix, `a` with zeros in front up to `a_width` digits,
/// "_", `b` likewise, then suffix ("п3_001_01", "_ниокр_101_3", "ниокр_002_3_").
std::string IndexedName(std::string_view prefix, int a, std::uint8_t a_width, int b,
                        std::uint8_t b_width, std::string_view suffix = {});

/// The IndexedName of every `a` in 0..a_max and `b` in 0..b_max, made once: a block emits
/// the same numbered names for every profile.
class IndexedNameTable {
 public:
  IndexedNameTable(std::string_view prefix, int a_max, std::uint8_t a_width, int b_max,
                   std::uint8_t b_width, std::string_view suffix = {});
  /// The name of (a, b); throws std::out_of_range outside the table.
  std::string_view operator()(int a, int b) const;

 private:
  int b_count_;
  std::vector<std::string> names_;  // a-major
};

/// The default column of the research forms' views, as the profile, the completeness check
/// and the totals open them.
constexpr std::uint8_t kResearchColumn = 3;

/// The rows of one enterprise in the slot's table as a block reads them.
FormView EnterpriseView(const ProfileContext& ctx, TStatForm slot, std::string_view code,
                        std::uint8_t default_column = 1);

/// Positions the view on the row whose KOD_STR (as an integer) equals row_code; stays put
/// when the current row already has it, else walks from the first row (past the end when
/// absent).
void SelectFormRow(ProfileContext& ctx, const TableRef& view, int row_code);

/// One cell of the view; the slot only chooses the period letter.
double ReadFormCell(ProfileContext& ctx, const TableRef& view, TStatForm slot, int row_code,
                    int group, int column);

/// ReadFormCell of view.Rows under view.CurForm; column 0 means view.DefaultColumn.
double FormValue(ProfileContext& ctx, const FormView& view, int group, int row_code, int column);

/// The same lookup in the previous year's research rows, with the letter "K".
double PrevNiokrValue(ProfileContext& ctx, const FormView& PrevNiokrView, int group, int row_code,
                      int column);

/// The start month of a monthly block: 12 when CB2 is ticked, else the CBM index + 1.
std::uint8_t BlockStartMonth(const CommandSnapshot& command);

/// The report month of a monthly block (ReportMonth): from `month` down, the first month
/// where column 1 of rows row_a and row_b does not sum to 0; month 1 at the lowest.
std::uint8_t StepBackMonth(ProfileContext& ctx, const FormView& view, std::uint8_t month, int row_a,
                           int row_b);

/// Fixed-point text with digits decimals and thousands separators (the no-break space,
/// decimal comma), rounded to precision significant digits; scientific form when the
/// integer part has more digits than precision. Empty for a value that is not finite.
std::string FormatNumber(double value, int precision, int digits);

/// num / den × 100, or 0 when den is 0.
double Percent(double num, double den);

/// Empty when den is 0, else FormatNumber(num / den × 100, 6, 1).
std::string PercentText(double num, double den);

/// The year text read as an integer; 0 when it is no integer.
int YearNumber(std::string_view year_text);

/// The month after month as "MM.YYYY": month + 1 as two digits, "." and the year text, or
/// "01." and the next year when month is 12 ("07.2008", "01.2009").
std::string MonthAfter(int month, std::string_view year_text);

}  // namespace indicators
