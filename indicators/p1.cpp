// Production block, П-1.
#include <array>
#include <string>
#include <vector>

#include "indicators/blocks.h"
#include "indicators/lookup.h"
#include "platform/text.h"

namespace indicators {

using namespace platform::literals;

namespace {

// Fills the production placeholders for one enterprise and returns the month they describe. The
// month is settled first, then the rows are read into a matrix, and the amounts, shares and ratios
// are all computed from that matrix without further lookups. Column 1 goes through the
// revised-figure rule of P1MonthValue; columns 4 and 5 are read as they stand.
constexpr int kMatrixRows = 56;
constexpr int kMatrixColumns = 5;

// Rows 1..56 by columns 1..5 (index 0 unused); columns 2 and 3 stay 0.
using P1Matrix = std::array<std::array<double, kMatrixColumns + 1>, kMatrixRows + 1>;

P1Matrix FillMatrix(ProfileContext& ctx, const FormView& p1, int m) {
  P1Matrix x{};
  for (int r = 1; r <= kMatrixRows; ++r) {
    x[r][1] = P1MonthValue(ctx, p1, m, r);
    x[r][4] = FormValue(ctx, p1, m, r, 4);
    x[r][5] = FormValue(ctx, p1, m, r, 5);
  }
  return x;
}

// "_п1_01_01" … "_п1_03_05": the amounts of rows 1 to 3.
const IndexedNameTable& AmountNames() {
  static const IndexedNameTable names("_п1_"_wv, 3, 2, kMatrixColumns, 2);
  return names;
}

}  // namespace

// For month 5 a nonzero column 2 in month 6 wins over column 1 of month 5. A 0 there, stored or
// missing, means no revision, and December has no later month to ask.
double P1MonthValue(ProfileContext& ctx, const FormView& p1, int month, int row) {
  // The next month's report carries the revised figure of this month in column 2.
  const double revised = month < 12 ? FormValue(ctx, p1, month + 1, row, 2) : 0;
  return revised != 0 ? revised : FormValue(ctx, p1, month, row, 1);
}

// Lists the names of columns 2 and 3, which FillMatrix leaves at 0. The strings are copies, so the
// caller owns them.
std::vector<std::string> P1UnfilledNames() {
  std::vector<std::string> names;
  for (int r = 1; r <= 3; ++r)
    for (int c : {2, 3}) names.emplace_back(AmountNames()(r, c));
  return names;
}

std::uint8_t EmitP1Indicators(ProfileContext& ctx, const FormView& p1) {
  const std::uint8_t m = BlockMonth(ctx, p1, kP1MonthCheck);
  const P1Matrix x = FillMatrix(ctx, p1, m);

  Emit(ctx, "мес01"_wv, std::to_string(m));
  Emit(ctx, "год01"_wv, ctx.Command.Options.CBYear);

  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= kMatrixColumns; ++c)
      EmitMade(ctx, AmountNames()(r, c), [&] { return FormatNumber(x[r][c], 11, 1); });

  if (x[1][4] != 0) {
    Emit(ctx, "п1_02_04_"_wv, PercentText(x[2][4], x[1][4]));
    Emit(ctx, "п1_03_04_"_wv, PercentText(x[3][4], x[1][4]));
  } else {
    Emit(ctx, "п1_02_04_%"_wv, "");
    Emit(ctx, "п1_03_04_%"_wv, "");
  }

  // Rows 5 and 7 are added before the test and the share.
  const double exports = x[5][4] + x[7][4];
  if (exports != 0) {
    std::string share;
    if (x[1][4] != 0) {
      const double p = Percent(exports, x[1][4]);
      // Shares below 0.1 percent take the second digit setting: 0.5 out of 1000 is 0.05 percent,
      // so ShareDigits[1] applies.
      share = FormatNumber(p, 6, p >= 0.1 ? ShareDigits[0] : ShareDigits[1]);
    }
    Emit(ctx, "п1_эксп"_wv, share);
    Emit(ctx, "п1_05+07"_wv, FormatNumber(exports, 11, 1));
  } else {
    Emit(ctx, "(п1_эксп%)"_wv, "");
    Emit(ctx, "п1_05+07"_wv, "");
  }

  // Column 4 as a percentage of column 5; the text is empty when column 5 is 0.
  for (int r = 31; r <= 33; ++r)
    Emit(ctx, "п1_"_w + std::to_string(r) + "_", PercentText(x[r][4], x[r][5]));
  // The rows are summed on both sides first, so this is the ratio of the totals and not a mean of
  // two ratios.
  Emit(ctx, "п1_35+37"_wv, PercentText(x[35][4] + x[37][4], x[35][5] + x[37][5]));
  return m;
}

}  // namespace indicators
