// Research and development block, НИОКР of the report year and of the year before.
#include <algorithm>
#include <string>

#include "indicators/blocks.h"
#include "indicators/lookup.h"
#include "platform/text.h"

namespace indicators {

using namespace platform::literals;

namespace {

// Turns the research form's rows into placeholder values for one enterprise. The detail pass fills
// every row and column of the range table, while the short pass fills column 3 of a few rows and
// the blanks pass empties the detail names that the short pass leaves. The summary sets this
// year's amounts against last year's and against row 1, and the note names the year without data.
// The period group comes from the report quarter in the context, except in the data test, which is
// handed its group.
struct RowRange {
  int first;
  int last;
  int columns;
};

// The detailed rows in ascending order: 66 rows of five columns, then 350..352 of two.
constexpr RowRange kDetailRows[] = {{1, 10, 5},    {101, 114, 5}, {120, 130, 5}, {140, 144, 5},
                                    {201, 210, 5}, {220, 230, 5}, {240, 244, 5}, {350, 352, 2}};

// "_ниокр_001_3": the amounts of every row and column.
const IndexedNameTable& AmountNames() {
  // The table spans rows 0..352 and columns 0..5 and throws outside them, so a detail row above
  // 352 needs a larger bound here. Being static, it is built on the first call and its string
  // views stay valid afterwards.
  static const IndexedNameTable names("_ниокр_"_wv, 352, 3, 5, 1);
  return names;
}

int Group(const ProfileContext& ctx) { return NiokrGroup(ctx.Command.ReportQuarter); }

// Column 0 stands for the view's default column, so the amount depends on how the caller opened
// the view.
double Cur(ProfileContext& ctx, const FormView& niokr, int row) {
  return FormValue(ctx, niokr, Group(ctx), row, 0);
}
double Prev(ProfileContext& ctx, const FormView& prev_niokr, int row) {
  return PrevNiokrValue(ctx, prev_niokr, Group(ctx), row, 0);
}

std::string AmountText(double x) { return FormatNumber(x, 11, 1); }
// Leaves a zero empty, where AmountText prints it as a number.
std::string NonZeroText(double x, int precision) {
  return x != 0 ? FormatNumber(x, precision, 1) : std::string();
}

}  // namespace

void EmitNiokrDetail(ProfileContext& ctx, const FormView& niokr) {
  for (const RowRange& range : kDetailRows)
    for (int i = range.first; i <= range.last; ++i)
      for (int j = 1; j <= range.columns; ++j)
        EmitMade(ctx, AmountNames()(i, j),
                 [&] { return AmountText(FormValue(ctx, niokr, Group(ctx), i, j)); });
}

void EmitNiokrShort(ProfileContext& ctx, const FormView& niokr) {
  for (const int r : NiokrShortRows)
    EmitMade(ctx, AmountNames()(r, 3),
             [&] { return AmountText(FormValue(ctx, niokr, Group(ctx), r, 3)); });
}

// Walks the same ranges as EmitNiokrDetail and skips the cells that EmitNiokrShort fills. Keep the
// three in step, or a filled name is also emitted empty.
void EmitNiokrDetailBlanks(ProfileContext& ctx) {
  for (const RowRange& range : kDetailRows)
    for (int i = range.first; i <= range.last; ++i)
      for (int j = 1; j <= range.columns; ++j) {
        const bool short_row =
            std::find(NiokrShortRows.begin(), NiokrShortRows.end(), i) != NiokrShortRows.end();
        if (j == 3 && short_row) continue;
        EmitMade(ctx, AmountNames()(i, j), [] { return std::string(); });
      }
}

// Gives this year as a percentage of last year, not the difference: 120 after 100 gives "120,0".
// Two zeros give an empty text, and a zero on one side only gives "-".
std::string NiokrGrowth(ProfileContext& ctx, const FormView& niokr, const FormView& prev_niokr,
                        int row) {
  const double cur = Cur(ctx, niokr, row);
  const double prev = Prev(ctx, prev_niokr, row);
  if (cur + prev == 0) return {};
  if (cur == 0 || prev == 0) return "-";
  return PercentText(cur, prev);
}

// Adds the two rows before dividing, so the result is the growth of the sum. There is no "-" here:
// a zero sum in either year gives an empty text.
std::string NiokrPairGrowth(ProfileContext& ctx, const FormView& niokr, const FormView& prev_niokr,
                            int row_a, int row_b) {
  const double cur = Cur(ctx, niokr, row_a) + Cur(ctx, niokr, row_b);
  if (cur == 0) return {};
  return PercentText(cur, Prev(ctx, prev_niokr, row_a) + Prev(ctx, prev_niokr, row_b));
}

// Tests the sum of the five columns of row 1. A missing view, row or cell reads 0, so it counts as
// no data.
bool NiokrGroupHasData(ProfileContext& ctx, const FormView& niokr, int group) {
  double row_1 = 0;
  for (int column = 1; column <= 5; ++column) row_1 += FormValue(ctx, niokr, group, 1, column);
  return row_1 != 0;
}

std::string NiokrNoDataNote(ProfileContext& ctx, const FormView& niokr,
                            const FormView& prev_niokr) {
  const int group = Group(ctx);
  const bool current = NiokrGroupHasData(ctx, niokr, group);
  const bool previous = NiokrGroupHasData(ctx, prev_niokr, group);
  if (current && previous) return {};
  const int year = YearNumber(ctx.Command.Options.CBYear);
  // With year 2008, both years missing gives "2008 и 2007 гг."; if only the previous one is
  // missing the text is "2007 г.", and if only the current one is, "2008 г.".
  std::string years = !current && !previous
                          ? std::to_string(year) + " и "_w + std::to_string(year - 1) + " гг."_w
                          : std::to_string(current ? year - 1 : year) + " г."_w;
  return "Нет данных формы НИОКР за "_w + std::to_string(group) + " кв. "_w + years;
}

void EmitNiokrSummary(ProfileContext& ctx, const FormView& niokr, const FormView& prev_niokr) {
  // The names carry a fixed column 3 ("ниокр_002_3_"), while the amounts come from the views'
  // default column; the two agree as long as the views open on kResearchColumn.
  for (const int r : {1, 101, 201, 2, 5, 6})
    Emit(ctx, IndexedName("ниокр_"_wv, r, 3, 3, 1, "_"), NiokrGrowth(ctx, niokr, prev_niokr, r));
  Emit(ctx, "ниокр_008+010_3_"_wv, NiokrPairGrowth(ctx, niokr, prev_niokr, 8, 10));
  Emit(ctx, "ниокр_126+224_3_"_wv, NiokrPairGrowth(ctx, niokr, prev_niokr, 126, 224));

  const double row1 = Cur(ctx, niokr, 1);
  const double pair_8_10 = Cur(ctx, niokr, 8) + Cur(ctx, niokr, 10);
  const double pair_126_224 = Cur(ctx, niokr, 126) + Cur(ctx, niokr, 224);
  // Row 1 is the base of all four shares: 30 in row 101 against 120 in row 1 gives "25,0". A share
  // of 0 is left empty.
  if (row1 != 0) {
    Emit(ctx, "ниокр_101_%"_wv, NonZeroText(Percent(Cur(ctx, niokr, 101), row1), 6));
    Emit(ctx, "ниокр_201_%"_wv, NonZeroText(Percent(Cur(ctx, niokr, 201), row1), 6));
    Emit(ctx, "ниокр_008+010_"_wv, NonZeroText(Percent(pair_8_10, row1), 6));
    Emit(ctx, "ниокр_126+224_"_wv, NonZeroText(Percent(pair_126_224, row1), 6));
  } else {
    // Without a base the shares are empty. The two pair names here include the brackets and the
    // percent sign, unlike those above, and the sink receives names exactly as spelled.
    Emit(ctx, "ниокр_101_%"_wv, "");
    Emit(ctx, "ниокр_201_%"_wv, "");
    Emit(ctx, "(ниокр_008+010_%)"_wv, "");
    Emit(ctx, "(ниокр_126+224_%)"_wv, "");
  }
  Emit(ctx, "_ниокр_008+010_3"_wv, NonZeroText(pair_8_10, 11));
  Emit(ctx, "_ниокр_126+224_3"_wv, NonZeroText(pair_126_224, 11));
}

}  // namespace indicators
