// Totals of the ticked enterprises by a grouping of the tree: how many enterprises and
// forms each group has for the period, the sums of their amounts, and the ratios worked
// out again from those sums (never added or averaged). Each enterprise's figures are read
// with the lookups and months of its profile, so a group's sum is the sum of what the
// profiles show. The months of the year (П-1 output month by month, НИОКР by quarter)
// come from the same reading.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "directory/classification.h"
#include "directory/rec_pred.h"
#include "indicators/context.h"
#include "indicators/settings_record.h"
#include "output/batch.h"

namespace tree {
class TreeDir;
}

namespace output {

/// The forms the totals count, in this order: П-1, НИОКР, П-4, 3Ф, П-3.
inline constexpr std::array<indicators::TStatForm, 5> kTotalsForms = {
    indicators::sfP1, indicators::sfNiokr, indicators::sfP4, indicators::sf3F, indicators::sfP3};
inline constexpr std::size_t kTotalsFormCount = kTotalsForms.size();

/// The amounts summed, each from the enterprises that have its form for the period.
enum TotalsAmount : std::uint8_t {
  kOutputMonth,       ///< П-1 row 1, the report month (the revised figure when there is one)
  kOutputYear,        ///< П-1 row 1, column 4: since January
  kOutputLastYear,    ///< П-1 row 1, column 5: the same months of last year
  kCivil,             ///< П-1 row 2, column 4
  kSpecial,           ///< П-1 row 3, column 4
  kExport,            ///< П-1 rows 5 and 7, column 4
  kHeadcount,         ///< П-4 average headcount since January
  kWageFund,          ///< П-4 monthly wage fund: average salary × average headcount, roubles
  kStaffedOutput,     ///< П-1 row 1, column 4, of the industrial enterprises that have П-4
  kStaffedHeadcount,  ///< their average headcount
  kNiokrVolume,       ///< НИОКР row 1, column 3, of the quarter
  kNiokrLastYear,     ///< the same of last year
  kP3Row1Start,       ///< П-3 row 1, column 1 (the start of the year)
  kP3Row1Date,        ///< П-3 row 1, column 2 (the report date)
  kP3Row2Start,       ///< П-3 row 2, column 1
  kP3Row2Date,        ///< П-3 row 2, column 2
  kTotalsAmountCount,
};

/// Months of the year of one enterprise: П-1 row 1 month by month from January to the
/// profile's month, this year (as the profile reads a month) and last year (column 3);
/// for a research enterprise НИОКР row 1, column 3, quarter by quarter up to the one read.
struct MonthlySeries {
  bool quarterly = false;
  std::vector<double> this_year;
  std::vector<double> last_year;
};

/// One enterprise's figures for the period.
struct EnterpriseFigures {
  const directory::TRecPred* rec = nullptr;
  std::array<bool, kTotalsFormCount> uses{};  ///< the form belongs to this kind of enterprise
  std::array<bool, kTotalsFormCount> has{};   ///< and holds its data for the period
  std::array<double, kTotalsAmountCount> amounts{};
  MonthlySeries series;
};

/// Reads the figures of one enterprise on the loaded tables (ctx after LoadFormTables, with
/// the series cells when `series` is wanted). A form has its data for the period when its
/// profile block finds data in the asked month, or, in current-date mode, in the month the
/// block steps back to; a form without data adds nothing.
EnterpriseFigures ReadEnterpriseFigures(indicators::ProfileContext& ctx,
                                        const directory::TRecPred& rec);

/// One row of the totals: a group, or the whole selection.
struct TotalsRow {
  std::string group;  ///< the group's folder name; "Итого" for the whole selection
  int enterprises = 0;
  std::array<int, kTotalsFormCount> with_form{};     ///< enterprises with the form's data
  std::array<int, kTotalsFormCount> without_form{};  ///< using the form, without its data
  std::array<double, kTotalsAmountCount> sums{};

  /// Ratios from the sums; nothing when the denominator is 0.
  std::optional<double> ExportShare() const;      ///< export in % of the output since January
  std::optional<double> OutputPerWorker() const;  ///< thousand roubles per person
  std::optional<double> AverageWage() const;      ///< roubles a month, weighted by headcount
  std::optional<double> OutputGrowth() const;     ///< output since January, % of last year
  std::optional<double> NiokrGrowth() const;      ///< НИОКР, % of last year

  /// "без данных: П-1 1, П-4 2", or empty when every enterprise has its forms.
  std::string MissingText() const;
};

/// The totals of a selection.
struct Totals {
  directory::TopCategory by = directory::TopCategory::kDistrict;
  int year = 0;                   ///< the report year (last year is the one before)
  std::vector<TotalsRow> groups;  ///< in the tree's order of the folders; "вне групп" last
  TotalsRow all;
  /// The selection's months of the year: sums of the industrial enterprises with П-1.
  MonthlySeries months;
  /// The selection's quarters: sums of the research enterprises with НИОКР.
  MonthlySeries quarters;
};

/// Adds the figures up by the grouping; an enterprise listed twice counts once.
Totals SumTotals(const std::vector<EnterpriseFigures>& figures, directory::TopCategory by,
                 int year = 0);

/// The name of a month (1..12) in the nominative: "Январь".
std::string_view MonthName(int month);

/// The grouping the ticks suggest: the top category that holds the ticked leaves ("Регионы"
/// gives the district when the ticks span several districts, else the region; "Отрасль" and
/// no tick give the district).
directory::TopCategory DefaultGrouping(const tree::TreeDir& root);

/// A cell of the totals table.
struct TotalsCell {
  enum class Kind { kText, kCount, kAmount, kPercent, kRatio };
  Kind kind = Kind::kText;
  std::string text;              ///< kText, code page 1251
  std::optional<double> number;  ///< the others; nothing for an empty cell
  int decimals = 0;
};

/// The header of the table (code page 1251) and each row's cells, the whole selection last.
std::vector<std::string> TotalsHeader(const Totals& totals);
std::vector<std::vector<TotalsCell>> TotalsCells(const Totals& totals);

/// Columns of TotalsCells that the workbook's chart draws: the group and the output since
/// January of this year and of last year.
inline constexpr int kTotalsGroupColumn = 0;
int TotalsColumnOf(TotalsAmount amount);

/// The table as text: the header and a line per row, cells separated by `separator`, each line
/// ended by "\r\n"; numbers with "," and without thousands separators. Code page 1251.
std::string TotalsTable(const Totals& totals, char separator);

/// The totals as a page of RTF for the start of the Word document: a heading with the
/// grouping and `period_text` (code page 1251), and a table of the main columns.
std::string TotalsRtf(const Totals& totals, std::string_view period_text);

/// The totals command: narrows the selection by holding, locates and loads the forms for the
/// period of the options, reads and sums every enterprise. Nothing when the command
/// stopped: its errors are in ctx.Errors.
std::optional<Totals> RunTotals(indicators::IndicatorContext& ctx,
                                const indicators::Settings& settings, Selection selection,
                                std::uint8_t def_month, directory::TopCategory by);

/// The totals of the selection on the tables a running command loaded (with the series cells
/// for the months of the year).
Totals TotalsOfLoaded(indicators::ProfileContext& ctx, const Selection& selection,
                      directory::TopCategory by);

}  // namespace output
