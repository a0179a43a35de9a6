// The indicator blocks of a profile. Each block reads the views and period fields the
// profile assembly set in the context and emits its values through ctx.Sink, in a
// fixed order, one call per placeholder.
#pragma once

#include <array>
#include <string>

#include "indicators/context.h"

namespace indicators {

// Production, П-1 (CurForm sfP1, CurView the enterprise's П-1 rows).

/// Decimals of the export share: 3 when the share is at least 0.1 %, else 1.
inline constexpr std::array<int, 2> ShareDigits = {3, 1};

/// Sets ReportMonth (the П-1 month after the step-back) and emits the production block.
void EmitP1Indicators(IndicatorContext& ctx);

// Research, НИОКР (CurForm sfNiokr, DefaultColumn 3, CurView and PrevNiokrView set);
// every lookup reads the group NiokrGroup(ReportQuarter).

/// Rows of the short block, in emission order.
inline constexpr std::array<int, 10> NiokrShortRows = {1, 101, 201, 2, 5, 6, 8, 10, 126, 224};

/// The 336 detailed amounts "_ниокр_RRR_C" (run when CB1 is ticked).
void EmitNiokrDetail(IndicatorContext& ctx);
/// The ten short amounts "_ниокр_RRR_3" (run when CB1 is not ticked).
void EmitNiokrShort(IndicatorContext& ctx);
/// Growth rates and shares; always run after one of the two.
void EmitNiokrSummary(IndicatorContext& ctx);
/// Growth of a row against the previous year: empty when both years are 0, "-" when one
/// is 0, else PercentText(cur, prev).
std::string NiokrGrowth(IndicatorContext& ctx, int row);
/// Growth of a pair's sum: empty when the current sum is 0, else PercentText of the sums
/// (empty when the previous sum is 0).
std::string NiokrPairGrowth(IndicatorContext& ctx, int row_a, int row_b);

// Staff and fixed assets, П-4 and 3Ф.

/// CurView holds the П-4 rows and PrimaryView (and for research PrevNiokrView) is open.
/// Sets ReportMonth to the П-4 month, emits the block, drops the П-4 view, makes
/// PrimaryView current again and, for a research enterprise, drops PrevNiokrView.
void EmitP4Indicators(IndicatorContext& ctx, bool industrial);
/// CurView holds the 3Ф rows; reads ReportMonth as the staff block left it.
void Emit3FIndicators(IndicatorContext& ctx);

// Financial state, П-3 (CurForm sfP3, DefaultColumn 1, CurView the П-3 rows).

/// Rows of the short block, in emission order.
inline constexpr std::array<int, 11> P3ShortRows = {1, 2, 3, 5, 13, 15, 16, 18, 19, 26, 27};

/// Sets ReportMonth (after the step-back) and emits the financial block, all 41 rows
/// when detailed, else the short rows.
void EmitP3Indicators(IndicatorContext& ctx, bool detailed);

}  // namespace indicators
