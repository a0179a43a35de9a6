// The indicator blocks of a profile. Each block reads the enterprise's rows it is given
// and the command's options and period, emits its values through ctx.Sink in a fixed
// order, one call per placeholder, and returns what a later block reads of it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "indicators/context.h"
#include "platform/text.h"

namespace indicators {

// Report months of the monthly blocks.

/// The two rows whose column 1 tells whether a month of a monthly form holds data.
struct MonthCheck {
  int row_a;
  int row_b;
};
inline constexpr MonthCheck kP1MonthCheck{3, 11};
inline constexpr MonthCheck kP4MonthCheck{1, 4};
inline constexpr MonthCheck kP3MonthCheck{1, 4};

/// The month a monthly block reports on: from BlockStartMonth down to the first month
/// whose check rows hold data (StepBackMonth), month 1 at the lowest.
std::uint8_t BlockMonth(ProfileContext& ctx, const FormView& view, MonthCheck check);
/// True when column 1 of the check rows does not sum to 0 in `month`.
bool MonthHasData(ProfileContext& ctx, const FormView& view, std::uint8_t month, MonthCheck check);

// Production, П-1.

/// Decimals of the export share: 3 when the share is at least 0.1 %, else 1.
inline constexpr std::array<int, 2> ShareDigits = {3, 1};

/// The month's value of a П-1 row as the block shows it (column 1): the revised figure the
/// next month's report carries in its column 2 when there is one, else the month's own.
double P1MonthValue(ProfileContext& ctx, const FormView& p1, int month, int row);

/// The amounts of the production block that carry no figure: columns 2 and 3 of rows 1 to
/// 3 ("_п1_01_02", "_п1_01_03" …), which the block never fills, so they always read 0,0.
std::vector<std::string> P1UnfilledNames();

/// Emits the production block from the enterprise's П-1 rows; returns its month
/// (ReportMonth after the step-back), the period mark of an industrial profile.
std::uint8_t EmitP1Indicators(ProfileContext& ctx, const FormView& p1);

// Research, НИОКР: `niokr` the report year's rows and `prev_niokr` the year before's, both
// with DefaultColumn 3; every lookup reads the group NiokrGroup(ReportQuarter).

/// Rows of the short block, in emission order.
inline constexpr std::array<int, 10> NiokrShortRows = {1, 101, 201, 2, 5, 6, 8, 10, 126, 224};

/// The 336 detailed amounts "_ниокр_RRR_C" (run when CB1 is ticked).
void EmitNiokrDetail(ProfileContext& ctx, const FormView& niokr);
/// The ten short amounts "_ниокр_RRR_3" (run when CB1 is not ticked).
void EmitNiokrShort(ProfileContext& ctx, const FormView& niokr);
/// The detailed amounts the short block leaves out, each with an empty value (a template
/// made for both profiles then shows no name of them in a short one).
void EmitNiokrDetailBlanks(ProfileContext& ctx);
/// Growth rates and shares; always run after one of the two.
void EmitNiokrSummary(ProfileContext& ctx, const FormView& niokr, const FormView& prev_niokr);
/// Growth of a row against the previous year: empty when both years are 0, "-" when one
/// is 0, else PercentText(cur, prev).
std::string NiokrGrowth(ProfileContext& ctx, const FormView& niokr, const FormView& prev_niokr,
                        int row);
/// Growth of a pair's sum: empty when the current sum is 0, else PercentText of the sums
/// (empty when the previous sum is 0).
std::string NiokrPairGrowth(ProfileContext& ctx, const FormView& niokr, const FormView& prev_niokr,
                            int row_a, int row_b);

/// True when the research rows hold data in the quarter group: row 1, columns 1 to 5.
bool NiokrGroupHasData(ProfileContext& ctx, const FormView& niokr, int group);

using namespace platform::literals;

/// The placeholder of the note a research profile shows when a year's research rows hold
/// nothing for the quarter group read; a template may leave it out.
inline constexpr std::string_view kNiokrNoDataPlaceholder = "ниокр_нет_данных"_wv;
/// That note: "Нет данных формы НИОКР за 4 кв. 2026 г." for the report year, the year
/// before's number for the year before, "за 4 кв. 2026 и 2025 гг." for both; empty when
/// both years hold data.
std::string NiokrNoDataNote(ProfileContext& ctx, const FormView& niokr, const FormView& prev_niokr);

// Staff and fixed assets, П-4 and 3Ф.

/// Emits the staff block from the enterprise's П-4 rows; the per-employee ratios read
/// PrimaryView (the П-1 rows of an industrial enterprise, the НИОКР rows of a research
/// one) and, for research, PrevNiokrView, at PeriodMark (the П-1 month or ReportQuarter).
/// Returns its month (ReportMonth after the step-back), which the 3Ф block reads.
std::uint8_t EmitP4Indicators(ProfileContext& ctx, const FormView& p4, const FormView& PrimaryView,
                              const FormView& PrevNiokrView, std::uint8_t PeriodMark,
                              bool industrial);
/// The staff block's averages up to month m (either layout): the average headcount and the
/// monthly wage fund, that is the average salary times the average headcount (roubles).
struct StaffAverages {
  double headcount = 0;
  double wage_fund = 0;
};
StaffAverages StaffAveragesOf(ProfileContext& ctx, const FormView& p4, int m);

/// Emits the fixed-asset block from the enterprise's 3Ф rows at the staff block's month.
void Emit3FIndicators(ProfileContext& ctx, const FormView& f3, std::uint8_t month);

// Financial state, П-3.

/// Rows of the short block, in emission order.
inline constexpr std::array<int, 11> P3ShortRows = {1, 2, 3, 5, 13, 15, 16, 18, 19, 26, 27};

/// Emits the financial block from the enterprise's П-3 rows at its own month (after the
/// step-back), all 41 rows when detailed, else the short rows.
void EmitP3Indicators(ProfileContext& ctx, const FormView& p3, bool detailed);
/// The detailed rows the short block leaves out, each with an empty value.
void EmitP3DetailBlanks(ProfileContext& ctx);

}  // namespace indicators
