// Financial block, П-3.
#include <algorithm>
#include <string>

#include "indicators/blocks.h"
#include "indicators/lookup.h"
#include "platform/text.h"

namespace indicators {

using namespace platform::literals;

namespace {

// Fills the financial placeholders for one enterprise: the period heading, two columns of either
// the detailed or the short rows, and row 177, which has a rule of its own. The blanks pass
// empties the detailed names that the short set does not fill. Both passes share the range table
// and the name table, so a changed range affects both.
struct RowRange {
  int first;
  int last;
};

// The detailed rows in ascending order (41 rows); row 177 is emitted apart.
constexpr RowRange kDetailRows[] = {{1, 7}, {12, 29}, {164, 176}, {178, 180}};

std::string Amount(double x) { return FormatNumber(x, 11, 0); }

const IndexedNameTable& RowNames() {
  // Row 180 and column 2 are the upper bounds; a name beyond them throws, so a higher row needs a
  // larger table.
  static const IndexedNameTable names("п3_"_wv, 180, 3, 2, 2);
  return names;
}

void EmitRow(ProfileContext& ctx, const FormView& p3, int m, int r) {
  for (int c = 1; c <= 2; ++c)
    EmitMade(ctx, RowNames()(r, c), [&] { return Amount(FormValue(ctx, p3, m, r, c)); });
}

}  // namespace

void EmitP3Indicators(ProfileContext& ctx, const FormView& p3, bool detailed) {
  const int m = BlockMonth(ctx, p3, kP3MonthCheck);
  const std::string& year = ctx.Command.Options.CBYear;

  Emit(ctx, "мес03"_wv, std::to_string(m));
  Emit(ctx, "мес04"_wv, std::to_string(m));
  Emit(ctx, "год03"_wv, year);
  Emit(ctx, "год04"_wv, std::to_string(YearNumber(year) - 1));
  // The date is the first day after the reported month: month 6 of 2008 gives "01.07.2008" and
  // month 12 gives "01.01.2009".
  Emit(ctx, "по_сост"_wv, "01."_w + MonthAfter(m, year), true);

  if (detailed) {
    for (const RowRange& range : kDetailRows)
      for (int r = range.first; r <= range.last; ++r) EmitRow(ctx, p3, m, r);
  } else {
    for (const int r : P3ShortRows) EmitRow(ctx, p3, m, r);
  }

  const double s1 =
      FormValue(ctx, p3, m, 22, 1) + FormValue(ctx, p3, m, 23, 1) + FormValue(ctx, p3, m, 24, 1);
  const double s2 =
      FormValue(ctx, p3, m, 22, 2) + FormValue(ctx, p3, m, 23, 2) + FormValue(ctx, p3, m, 24, 2);
  // Both columns are decided together. With sums of 40 and 0 the texts come from the sums and row
  // 177 is not read; it is used only when the two sums add up to 0.
  if (s1 + s2 != 0) {
    Emit(ctx, "п3_177_01"_wv, Amount(s1));
    Emit(ctx, "п3_177_02"_wv, Amount(s2));
  } else {
    Emit(ctx, "п3_177_01"_wv, Amount(FormValue(ctx, p3, m, 177, 1)));
    Emit(ctx, "п3_177_02"_wv, Amount(FormValue(ctx, p3, m, 177, 2)));
  }
}

void EmitP3DetailBlanks(ProfileContext& ctx) {
  for (const RowRange& range : kDetailRows)
    for (int r = range.first; r <= range.last; ++r) {
      // Short rows already have values from EmitRow. Row 177 lies outside the ranges, since
      // EmitP3Indicators emits it in both modes.
      if (std::find(P3ShortRows.begin(), P3ShortRows.end(), r) != P3ShortRows.end()) continue;
      for (int c = 1; c <= 2; ++c) EmitMade(ctx, RowNames()(r, c), [] { return std::string(); });
    }
}

}  // namespace indicators
