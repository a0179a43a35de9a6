// Staff and salary block (П-4) and fixed-asset block (3Ф).
#include <string>

#include "indicators/blocks.h"
#include "indicators/lookup.h"
#include "platform/text.h"

namespace indicators {

using namespace platform::literals;

namespace {

// The year-to-date sums of the П-4 block; m is the month they run up to.
struct P4Sums {
  // These are sums of monthly figures, not averages: the callers divide them by m, or one by
  // another.
  double S1 = 0;  // headcount
  double S2 = 0;  // base headcount
  double W1 = 0;  // wages
  double W2 = 0;  // base wages
};

// Both layouts yield the same four sums, so the callers need not know which one is in use. A month
// of 0 runs no loop.
P4Sums SumP4(ProfileContext& ctx, const FormView& p4, int m) {
  P4Sums s;
  if (ctx.Command.P4ShortLayout) {
    // The short layout starts from columns 1 and 4 of month m alone and then adds columns 2 and 5
    // of each month. For m = 3, S1 is column 1 of month 3 plus column 2 of months 1, 2 and 3. The
    // base sums have no such starting term.
    s.S1 = FormValue(ctx, p4, m, 1, 1);
    s.W1 = FormValue(ctx, p4, m, 1, 4);
    for (int i = 1; i <= m; ++i) {
      s.S1 += FormValue(ctx, p4, i, 1, 2);
      s.S2 += FormValue(ctx, p4, i, 1, 3);
      s.W1 += FormValue(ctx, p4, i, 1, 5);
      s.W2 += FormValue(ctx, p4, i, 1, 6);
    }
  } else {
    // Here the current figures stand in row 1 and the base figures in row 2, in the same columns.
    for (int i = 1; i <= m; ++i) {
      s.S1 += FormValue(ctx, p4, i, 1, 1);
      s.S2 += FormValue(ctx, p4, i, 2, 1);
      s.W1 += FormValue(ctx, p4, i, 1, 7);
      s.W2 += FormValue(ctx, p4, i, 2, 7);
    }
  }
  return s;
}

void EmitPeriodHeading(ProfileContext& ctx, bool industrial, int m, std::uint8_t period_mark) {
  // The mark is a month for industrial enterprises and a quarter counted from 0 for the others:
  // month 6 gives (6 - 1) / 3 = 1 and matches mark 1.
  const bool matches = industrial ? period_mark == m : (m - 1) / 3 == static_cast<int>(period_mark);
  if (matches) {
    Emit(ctx, "мес02"_wv, std::to_string(m));
    Emit(ctx, "год02"_wv, ctx.Command.Options.CBYear);
  } else {
    // When the data ends in another period, one long name covering the whole month and year phrase
    // is replaced by a date, such as "на 01.07.2008" for month 6. Its spelling, spaces included,
    // is part of the name.
    Emit(ctx, "мес02\\~мес.  год02\\~года"_wv,
         "на 01."_w + MonthAfter(m, ctx.Command.Options.CBYear), true);
  }
}

// Production per employee from the enterprise's П-1 rows.
void EmitIndustryPerEmployee(ProfileContext& ctx, const FormView& p1, std::uint8_t period_mark,
                             double a1, double a2, double s2) {
  // A zero average cannot be divided by, so both names are emitted empty.
  if (a1 == 0) {
    Emit(ctx, "_п1/п4"_wv, "");
    Emit(ctx, "п1/п4_"_wv, "");
    return;
  }
  const double r = FormValue(ctx, p1, period_mark, 1, 4) / a1;
  Emit(ctx, "_п1/п4"_wv, FormatNumber(r, 6, 1));
  std::string base;
  // A nonzero s2 also guarantees a nonzero a2, which is s2 divided by the month, so the division
  // below is defined.
  if (s2 != 0) {
    // The base is column 5 of the month before the period month.
    const double p = FormValue(ctx, p1, period_mark - 1, 1, 5) / a2;
    if (p != 0) base = PercentText(r, p);
  }
  Emit(ctx, "п1/п4_"_wv, base);
}

// Research volume per employee from the НИОКР rows of both years, in the group of the
// period mark.
void EmitResearchPerEmployee(ProfileContext& ctx, const FormView& niokr, const FormView& prev_niokr,
                             std::uint8_t period_mark, double a1, double a2, double s2) {
  if (a1 == 0) {
    Emit(ctx, "_1ниокр/п4"_wv, "");
    Emit(ctx, "1ниокр/п4_"_wv, "");
    return;
  }
  // The mark is turned into a group once, and both years are read in that same group so that they
  // compare like periods.
  const int group = NiokrGroup(period_mark);
  const double r = FormValue(ctx, niokr, group, 1, 0) / a1;
  Emit(ctx, "_1ниокр/п4"_wv, FormatNumber(r, 6, 1));
  std::string base;
  if (s2 != 0) {
    const double p = PrevNiokrValue(ctx, prev_niokr, group, 1, 0) / a2;
    if (p != 0) base = PercentText(r, p);
  }
  Emit(ctx, "1ниокр/п4_"_wv, base);
}

}  // namespace

// Both results are means per month: for m = 3, S1 = 300 and W1 = 900 they are 100 and 300000. The
// second is not divided by headcount, unlike z in EmitP4Indicators.
StaffAverages StaffAveragesOf(ProfileContext& ctx, const FormView& p4, int m) {
  if (m <= 0) return {};
  const P4Sums s = SumP4(ctx, p4, m);
  return {s.S1 / m, s.W1 * 1000 / m};
}

std::uint8_t EmitP4Indicators(ProfileContext& ctx, const FormView& p4, const FormView& PrimaryView,
                              const FormView& PrevNiokrView, std::uint8_t PeriodMark,
                              bool industrial) {
  const std::uint8_t m = BlockMonth(ctx, p4, kP4MonthCheck);

  EmitPeriodHeading(ctx, industrial, m, PeriodMark);

  const P4Sums s = SumP4(ctx, p4, m);
  const double a1 = m != 0 ? s.S1 / m : 0;
  const double a2 = m != 0 ? s.S2 / m : 0;
  // S1 adds up the headcount of every month, so dividing by it gives a monthly wage per head: W1 =
  // 3000 and S1 = 200 give 15000.
  const double z = s.S1 != 0 ? s.W1 * 1000 / s.S1 : 0;

  Emit(ctx, "_п4_ср_числ"_wv, FormatNumber(a1, 6, 0));
  Emit(ctx, "п4_ср_числ_"_wv, s.S2 != 0 ? PercentText(a1, a2) : std::string());
  Emit(ctx, "_п4_ср_зп"_wv, s.S1 != 0 ? FormatNumber(z, 8, 0) : std::string());
  // The test on S2 must come before the division by S2 in the argument. If only W2 is 0,
  // PercentText returns an empty text.
  Emit(ctx, "п4_ср_зп_"_wv, s.S2 != 0 ? PercentText(z, s.W2 * 1000 / s.S2) : std::string());

  // The flag also decides what PrimaryView must hold: П-1 rows when industrial, НИОКР rows
  // otherwise. PrevNiokrView is read only in the second case.
  if (industrial)
    EmitIndustryPerEmployee(ctx, PrimaryView, PeriodMark, a1, a2, s.S2);
  else
    EmitResearchPerEmployee(ctx, PrimaryView, PrevNiokrView, PeriodMark, a1, a2, s.S2);
  return m;
}

// Works on the month it is given, without stepping back. Row 1 divided by row 7 gives the months:
// 12 against 5 reads "2,40 мес.".
void Emit3FIndicators(ProfileContext& ctx, const FormView& f3, std::uint8_t month) {
  const int m = month;
  const double x = FormValue(ctx, f3, m, 1, 0);
  if (x == 0) {
    Emit(ctx, "_3ф_01_01"_wv, "");
    Emit(ctx, "3ф_01_01м"_wv, "");
    return;
  }
  Emit(ctx, "_3ф_01_01"_wv, FormatNumber(x, 7, 1));
  const double row7 = FormValue(ctx, f3, m, 7, 0);
  // Without row 7 the number of months is unknown: the value is left empty.
  Emit(ctx, "3ф_01_01м"_wv, row7 != 0 ? FormatNumber(x / row7, 6, 2) + " мес."_w : std::string());
}

}  // namespace indicators
