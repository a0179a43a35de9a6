/*
 * Turns enterprise records into summed group rows and renders those rows as delimited text or as
 * an RTF page. ReadEnterpriseFigures takes one record's amounts and its run of months or quarters,
 * and SumTotals folds a list of such figures into a row per group plus one for the whole
 * selection. The ratios are worked out on demand from a row's sums, so they are right only once
 * adding has finished. TotalsHeader and TotalsCells share one column order, which TotalsTable
 * prints whole and TotalsRtf picks from by index. RunTotals loads the tables itself before
 * reading, while TotalsOfLoaded relies on its caller having done so.
 */
#include "output/totals.h"

#include <algorithm>
#include <map>
#include <set>

#include "indicators/blocks.h"
#include "indicators/forms.h"
#include "indicators/lookup.h"
#include "output/clip_words.h"
#include "output/completeness.h"
#include "platform/text.h"
#include "tree/checkable.h"
#include "tree/node.h"

namespace output {

using namespace platform::literals;
using directory::TopCategory;
using indicators::FormValue;
using indicators::IndicatorContext;
using indicators::ProfileContext;
using State = FormCompleteness::State;

namespace {

// Places of the forms in kTotalsForms.
constexpr int kHasP1 = 0, kHasNiokr = 1, kHasP4 = 2, kHasP3 = 4;

// An exact zero denominator gives no value rather than infinity or NaN, and the renderers show it
// as an empty cell. With scale 100 the result is a percentage: 30 of 120 gives 25.
std::optional<double> Ratio(double num, double den, double scale = 1) {
  if (den == 0) return std::nullopt;
  return num / den * scale;
}

// The form holds data the totals take: the asked period, or in current-date mode the
// latest month the block finds.
bool HasData(const FormCompleteness& form, bool current_date) {
  return form.state == State::kPresent || (current_date && form.state == State::kSteppedBack);
}

// `month` is the period CheckEnterprise reported for the form, so in current-date mode it can be
// earlier than the month asked for. All the amounts and both series stop at that same month.
void ReadProduction(ProfileContext& ctx, const directory::TRecPred& rec, int month,
                    EnterpriseFigures& f) {
  const indicators::FormView p1 = indicators::EnterpriseView(ctx, indicators::sfP1, rec.Code);
  // The same call fills the series below, so the report month's amount equals the last element of
  // this_year.
  f.amounts[kOutputMonth] = indicators::P1MonthValue(ctx, p1, month, 1);
  f.amounts[kOutputYear] = FormValue(ctx, p1, month, 1, 4);
  f.amounts[kOutputLastYear] = FormValue(ctx, p1, month, 1, 5);
  f.amounts[kCivil] = FormValue(ctx, p1, month, 2, 4);
  f.amounts[kSpecial] = FormValue(ctx, p1, month, 3, 4);
  f.amounts[kExport] = FormValue(ctx, p1, month, 5, 4) + FormValue(ctx, p1, month, 7, 4);
  // The series start at January, so element m - 1 belongs to month m and both vectors end up
  // `month` long. AddSeries relies on this when it adds enterprises by index.
  for (int m = 1; m <= month; ++m) {
    f.series.this_year.push_back(indicators::P1MonthValue(ctx, p1, m, 1));
    f.series.last_year.push_back(FormValue(ctx, p1, m, 1, 3));
  }
}

// `group` is the quarter read. This year's and last year's values come from two separate forms,
// each through its own view, and last year's go through PrevNiokrValue instead of FormValue.
void ReadResearch(ProfileContext& ctx, const directory::TRecPred& rec, int group,
                  EnterpriseFigures& f) {
  using indicators::EnterpriseView;
  const auto niokr =
      EnterpriseView(ctx, indicators::sfNiokr, rec.Code, indicators::kResearchColumn);
  const auto prev =
      EnterpriseView(ctx, indicators::sfNiokrPrev, rec.Code, indicators::kResearchColumn);
  f.amounts[kNiokrVolume] = FormValue(ctx, niokr, group, 1, 0);
  f.amounts[kNiokrLastYear] = indicators::PrevNiokrValue(ctx, prev, group, 1, 0);
  // SumTotals chooses between the quarterly and the monthly sums by this flag; without it quarter
  // 1 would be added to January.
  f.series.quarterly = true;
  for (int g = 1; g <= group; ++g) {
    f.series.this_year.push_back(FormValue(ctx, niokr, g, 1, 0));
    f.series.last_year.push_back(indicators::PrevNiokrValue(ctx, prev, g, 1, 0));
  }
}

}  // namespace

// CheckEnterprise decides first which forms count and at which period, and only then are values
// read. Amounts start at zero and stay so for a form without data, so they can be added without
// further checks.
EnterpriseFigures ReadEnterpriseFigures(ProfileContext& ctx, const directory::TRecPred& rec) {
  const EnterpriseCompleteness check = CheckEnterprise(ctx, rec);
  const bool current_date = ctx.Command.Options.CB2;
  EnterpriseFigures f;
  // Only the address is kept, so the record must outlive the figures. SumTotals also uses this
  // address to recognise an enterprise listed twice.
  f.rec = &rec;
  // `uses` and `has` are indexed by place in kTotalsForms, but check.forms by the form's own
  // identifier. The form at place 3 is only counted here; no amount is read from it.
  for (std::size_t i = 0; i < kTotalsFormCount; ++i) {
    const FormCompleteness& form = check.forms[kTotalsForms[i]];
    f.uses[i] = form.state != State::kNotUsed;
    f.has[i] = HasData(form, current_date);
  }
  // Activity 1 takes the production branch and every other value the research branch, so one
  // enterprise fills at most one kind of series.
  const bool industrial = rec.Activity == 1;
  if (industrial && f.has[kHasP1])
    ReadProduction(ctx, rec, check.forms[indicators::sfP1].period, f);
  if (!industrial && f.has[kHasNiokr])
    ReadResearch(ctx, rec, check.forms[indicators::sfNiokr].period, f);
  if (f.has[kHasP4]) {
    const auto p4 = indicators::EnterpriseView(ctx, indicators::sfP4, rec.Code);
    const auto staff = indicators::StaffAveragesOf(ctx, p4, check.forms[indicators::sfP4].period);
    f.amounts[kHeadcount] = staff.headcount;
    f.amounts[kWageFund] = staff.wage_fund;
    // Output per worker needs a numerator and a denominator from the same enterprises. If A makes
    // 500 with 10 workers and B makes 300 but has no headcount form, the ratio is 500 / 10 = 50,
    // not 800 / 10 = 80.
    if (industrial && f.has[kHasP1]) {
      // Copies what ReadProduction stored, so this step has to come after it.
      f.amounts[kStaffedOutput] = f.amounts[kOutputYear];
      f.amounts[kStaffedHeadcount] = staff.headcount;
    }
  }
  if (f.has[kHasP3]) {
    const auto p3 = indicators::EnterpriseView(ctx, indicators::sfP3, rec.Code);
    // Each form is read at its own period, which may differ from the period of the other forms of
    // the same enterprise.
    const int m = check.forms[indicators::sfP3].period;
    f.amounts[kP3Row1Start] = FormValue(ctx, p3, m, 1, 1);
    f.amounts[kP3Row1Date] = FormValue(ctx, p3, m, 1, 2);
    f.amounts[kP3Row2Start] = FormValue(ctx, p3, m, 2, 1);
    f.amounts[kP3Row2Date] = FormValue(ctx, p3, m, 2, 2);
  }
  return f;
}

std::optional<double> TotalsRow::ExportShare() const {
  return Ratio(sums[kExport], sums[kOutputYear], 100);
}
// Divides the staffed sums, not kOutputYear by kHeadcount, which may cover different sets of
// enterprises.
std::optional<double> TotalsRow::OutputPerWorker() const {
  return Ratio(sums[kStaffedOutput], sums[kStaffedHeadcount]);
}
// Dividing the summed funds weights each enterprise by its headcount: 10 people at 30000 and 30 at
// 50000 give 1800000 / 40 = 45000, where a plain mean of the two wages would be 40000.
std::optional<double> TotalsRow::AverageWage() const {
  return Ratio(sums[kWageFund], sums[kHeadcount]);
}
// The result is a level, not an increase: 120 against 100 last year gives 120, and equal years
// give 100.
std::optional<double> TotalsRow::OutputGrowth() const {
  return Ratio(sums[kOutputYear], sums[kOutputLastYear], 100);
}
std::optional<double> TotalsRow::NiokrGrowth() const {
  return Ratio(sums[kNiokrVolume], sums[kNiokrLastYear], 100);
}

std::string TotalsRow::MissingText() const {
  std::string text;
  for (std::size_t i = 0; i < kTotalsFormCount; ++i) {
    if (without_form[i] == 0) continue;
    // `text` is empty only until the first form with a gap is written, so the opening words appear
    // once and later forms follow a comma.
    text += text.empty() ? "без данных: "_w : ", ";
    text += std::string(FormTitle(kTotalsForms[i])) + " " + std::to_string(without_form[i]);
  }
  return text;
}

namespace {

// Adds element by element and treats a shorter series as zero beyond its end: {10, 20} plus {1, 2,
// 3} gives {11, 22, 3}. Enterprises may therefore have reached different months.
void AddSeries(MonthlySeries& sum, const MonthlySeries& one) {
  auto add = [](std::vector<double>& to, const std::vector<double>& from) {
    // Only ever grows the sum, and the new elements are zero. Without it the loop would write past
    // the end when a longer series arrives.
    if (to.size() < from.size()) to.resize(from.size());
    for (std::size_t i = 0; i < from.size(); ++i) to[i] += from[i];
  };
  add(sum.this_year, one.this_year);
  add(sum.last_year, one.last_year);
}

void AddTo(TotalsRow& row, const EnterpriseFigures& f) {
  ++row.enterprises;
  for (std::size_t i = 0; i < kTotalsFormCount; ++i) {
    row.with_form[i] += f.has[i];
    // A form counts as missing only if this kind of enterprise uses it, so with_form plus
    // without_form can be less than `enterprises`.
    row.without_form[i] += f.uses[i] && !f.has[i];
  }
  for (std::size_t a = 0; a < kTotalsAmountCount; ++a) row.sums[a] += f.amounts[a];
}

// The folder names of a grouping in the tree's order.
std::vector<std::string> GroupOrder(TopCategory by) {
  // The names returned must equal what PlaceOf gives for the same grouping, because SumTotals
  // finds its rows by them.
  std::string_view top;
  switch (by) {
    case TopCategory::kOwnership:
      top = directory::kOwnershipCategory;
      break;
    case TopCategory::kStructure:
      top = directory::kStructureCategory;
      break;
    case TopCategory::kActivity:
      top = directory::kActivityCategory;
      break;
    // Districts and regions lie under one top folder; the loop below tells them apart by depth.
    case TopCategory::kDistrict:
    case TopCategory::kRegion:
      top = directory::kRegionCategory;
      break;
  }
  std::vector<std::string> order;
  const std::string prefix = std::string(top) + "\\";
  for (const directory::TCategory& c : directory::CategorySkeleton()) {
    if (c.path.compare(0, top.size(), top) != 0) continue;
    const bool district_level = c.path == top;
    // The remainder of the path below the top folder, with a closing backslash: for top "X" and
    // path "X\A" it is "A\". A path equal to the top is handled apart because it is shorter than
    // `prefix`, and substr would throw.
    std::string below = c.path == top ? std::string() : c.path.substr(prefix.size()) + "\\";
    switch (by) {
      case TopCategory::kDistrict:
        if (district_level) order.push_back(c.name);
        break;
      case TopCategory::kRegion:
        if (!district_level) order.push_back(c.name);
        break;
      // Only the deeper level makes groups here, and its name carries the parent: folder "B" in
      // "X\A" becomes "A\B". Equal sector names under different activities thus stay separate.
      case TopCategory::kActivity:
        if (!district_level) order.push_back(below + c.name);  // activity\sector
        break;
      default:
        order.push_back(c.name);
    }
  }
  return order;
}

}  // namespace

std::string_view MonthName(int month) {
  static constexpr std::string_view kNames[] = {
      "Январь"_wv, "Февраль"_wv, "Март"_wv,     "Апрель"_wv,  "Май"_wv,    "Июнь"_wv,
      "Июль"_wv,   "Август"_wv,  "Сентябрь"_wv, "Октябрь"_wv, "Ноябрь"_wv, "Декабрь"_wv};
  // Month 1 is element 0. Numbers outside 1 to 12, such as 0 or 13, give an empty view instead of
  // reading outside the array.
  return month >= 1 && month <= 12 ? kNames[month - 1] : std::string_view();
}

// Rows are first gathered in a map keyed by place, then moved out in tree order, since the map's
// own order is alphabetical by bytes. Folders with no enterprise in the figures get no row.
Totals SumTotals(const std::vector<EnterpriseFigures>& figures, TopCategory by, int year) {
  Totals totals;
  totals.by = by;
  totals.year = year;
  totals.quarters.quarterly = true;
  totals.all.group = "Итого"_w;
  std::map<std::string, TotalsRow> by_place;
  std::set<const directory::TRecPred*> counted;
  for (const EnterpriseFigures& f : figures) {
    // The check stands before any adding, so a repeated record changes neither the overall row,
    // nor the series, nor its group.
    if (!counted.insert(f.rec).second) continue;
    AddTo(totals.all, f);
    AddSeries(f.series.quarterly ? totals.quarters : totals.months, f.series);
    // The first enterprise of a place creates a zeroed row here; its group name is filled in only
    // when the row is moved out.
    TotalsRow& row = by_place[directory::PlaceOf(*f.rec, by)];
    AddTo(row, f);
  }
  for (const std::string& name : GroupOrder(by)) {
    auto it = by_place.find(name);
    if (it == by_place.end()) continue;
    it->second.group = name;
    totals.groups.push_back(std::move(it->second));
    // The row has just been moved from. Erasing it keeps a name that occurs twice in the order
    // from producing a second, emptied row.
    by_place.erase(it);
  }
  // An empty place means the grouping has no folder for the enterprise. This row is added after
  // the loop so that it comes last.
  if (auto it = by_place.find(""); it != by_place.end()) {
    it->second.group = "вне групп"_w;
    totals.groups.push_back(std::move(it->second));
  }
  return totals;
}

// The first top folder that yields data and has a known name decides; later folders are not looked
// at, even if they hold data too.
directory::TopCategory DefaultGrouping(const tree::TreeDir& root) {
  for (const tree::TreeClass* top : root.Items()) {
    if (!top || !top->IsFolder()) continue;
    const auto& folder = static_cast<const tree::TreeDir&>(*top);
    if (folder.CollectData().empty()) continue;
    const std::string_view name = folder.Text();
    if (name == directory::kOwnershipCategory) return TopCategory::kOwnership;
    if (name == directory::kStructureCategory) return TopCategory::kStructure;
    if (name == directory::kActivityCategory) return TopCategory::kActivity;
    if (name == directory::kRegionCategory) {
      // Counts only district folders that yield data. Two or more group by district; a single one
      // would give just one row, so its regions are used instead.
      int districts = 0;
      for (const tree::TreeClass* district : folder.Items())
        if (district && district->IsFolder() &&
            !static_cast<const tree::TreeDir&>(*district).CollectData().empty())
          ++districts;
      return districts > 1 ? TopCategory::kDistrict : TopCategory::kRegion;
    }
  }
  return TopCategory::kDistrict;
}

namespace {

using Kind = TotalsCell::Kind;

struct AmountColumn {
  TotalsAmount amount;
  std::string_view label;
};

// The order here is the column order of the table. TotalsHeader and TotalsCells both walk this
// array and TotalsColumnOf searches it, so an entry can be moved without touching the enum.
constexpr AmountColumn kAmountColumns[] = {
    {kOutputMonth, "Объём продукции за месяц, тыс. руб."_wv},
    {kOutputYear, "Объём продукции с начала года, тыс. руб."_wv},
    {kOutputLastYear, "Объём продукции за те же месяцы прошлого года, тыс. руб."_wv},
    {kCivil, "Гражданская продукция с начала года, тыс. руб."_wv},
    {kSpecial, "Специальная продукция с начала года, тыс. руб."_wv},
    {kExport, "Экспорт с начала года, тыс. руб."_wv},
    {kHeadcount, "Среднесписочная численность, чел."_wv},
    {kWageFund, "Месячный фонд заработной платы, руб."_wv},
    {kStaffedOutput, "Объём продукции предприятий с П-4, тыс. руб."_wv},
    {kStaffedHeadcount, "Их среднесписочная численность, чел."_wv},
    {kNiokrVolume, "Объём НИОКР (строка 001), тыс. руб."_wv},
    {kNiokrLastYear, "Объём НИОКР прошлого года, тыс. руб."_wv},
    {kP3Row1Start, "П-3 строка 001, начало года"_wv},
    {kP3Row1Date, "П-3 строка 001, отчётная дата"_wv},
    {kP3Row2Start, "П-3 строка 002, начало года"_wv},
    {kP3Row2Date, "П-3 строка 002, отчётная дата"_wv},
};

// The order must match the five ratio cells that TotalsCells pushes last, because label and value
// are joined only by position. TotalsRtf also counts back from the end of the header by this
// array's size.
constexpr std::string_view kRatioLabels[] = {
    "Доля экспорта в объёме продукции, %"_wv, "Выработка на одного работающего, тыс. руб."_wv,
    "Средняя заработная плата, руб."_wv,      "Объём продукции в % к прошлому году"_wv,
    "Объём НИОКР в % к прошлому году"_wv,
};

int AmountDecimals(TotalsAmount amount) {
  return amount == kHeadcount || amount == kStaffedHeadcount || amount == kWageFund ? 0 : 1;
}

// Columns: the group, the count, the forms, the missing text, the amounts, the ratios.
constexpr int kFirstAmountColumn = 3 + static_cast<int>(kTotalsFormCount);

}  // namespace

// Amounts begin after the group, the count, five forms and the missing text, at 3 + 5 = 8, so
// kOutputYear, second in the array, is column 9. An amount without an entry gives -1, which
// TotalsRtf would use as an index unchecked, so the amounts it shows need entries.
int TotalsColumnOf(TotalsAmount amount) {
  for (int i = 0; i < static_cast<int>(std::size(kAmountColumns)); ++i)
    if (kAmountColumns[i].amount == amount) return kFirstAmountColumn + i;
  return -1;
}

std::vector<std::string> TotalsHeader(const Totals& totals) {
  std::vector<std::string> header = {std::string(directory::TopCategoryTitle(totals.by)),
                                     "Предприятий"_w};
  for (indicators::TStatForm form : kTotalsForms)
    header.push_back("С данными "_w + std::string(FormTitle(form)));
  header.push_back("Без данных за период"_w);
  for (const AmountColumn& column : kAmountColumns) header.emplace_back(column.label);
  for (std::string_view label : kRatioLabels) header.emplace_back(label);
  return header;
}

// Pushes cells in exactly the order of TotalsHeader; a column added to one must be added at the
// same place in the other.
std::vector<std::vector<TotalsCell>> TotalsCells(const Totals& totals) {
  std::vector<std::vector<TotalsCell>> rows;
  auto add = [&](const TotalsRow& row) {
    std::vector<TotalsCell> cells;
    cells.push_back({Kind::kText, row.group, std::nullopt, 0});
    cells.push_back({Kind::kCount, {}, row.enterprises, 0});
    for (int count : row.with_form) cells.push_back({Kind::kCount, {}, count, 0});
    cells.push_back({Kind::kText, row.MissingText(), std::nullopt, 0});
    // Amounts always hold a number, so a group without data shows 0 here, while a ratio with a
    // zero denominator leaves its cell empty.
    for (const AmountColumn& column : kAmountColumns)
      cells.push_back({Kind::kAmount, {}, row.sums[column.amount], AmountDecimals(column.amount)});
    cells.push_back({Kind::kPercent, {}, row.ExportShare(), 3});
    cells.push_back({Kind::kRatio, {}, row.OutputPerWorker(), 1});
    cells.push_back({Kind::kRatio, {}, row.AverageWage(), 0});
    cells.push_back({Kind::kPercent, {}, row.OutputGrowth(), 1});
    cells.push_back({Kind::kPercent, {}, row.NiokrGrowth(), 1});
    rows.push_back(std::move(cells));
  };
  for (const TotalsRow& row : totals.groups) add(row);
  // TotalsRtf takes the last row for the overall one and sets it in bold.
  add(totals.all);
  return rows;
}

std::string TotalsTable(const Totals& totals, char separator) {
  std::string table;
  auto line = [&](const std::vector<std::string>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (i) table += separator;
      table += cells[i];
    }
    table += "\r\n";
  };
  line(TotalsHeader(totals));
  for (const auto& row : TotalsCells(totals)) {
    std::vector<std::string> texts;
    for (const TotalsCell& cell : row) {
      if (cell.kind == Kind::kText) {
        texts.push_back(cell.text);
      } else if (!cell.number) {
        // An absent number still takes its place as an empty string; dropping it would shift the
        // rest of the line to the left.
        texts.emplace_back();
      } else {
        std::string number = indicators::FormatNumber(*cell.number, 15, cell.decimals);
        // 0xA0 is the non-breaking space in code page 1251. Removing it leaves the digits of a
        // number unbroken for programs that read the table.
        std::erase(number, '\xA0');
        texts.push_back(std::move(number));
      }
    }
    line(texts);
  }
  return table;
}

// Each preparing step can end the command with no result. The selection's size is used only after
// BeginBatch, since the command narrows the selection.
std::optional<Totals> RunTotals(IndicatorContext& ctx, const indicators::Settings& settings,
                                Selection selection, std::uint8_t def_month, TopCategory by) {
  BatchGuard batch(ctx);
  if (!BeginBatch(ctx, selection)) return std::nullopt;
  if (!indicators::LocateFormFiles(ctx, settings)) return std::nullopt;
  batch.ShowGauge(selection.size());
  indicators::SetCommandPeriod(ctx, def_month);
  batch.SetMode(indicators::OutputMode::Csv);
  // The series cells are requested because ReadEnterpriseFigures reads every month or quarter up
  // to the period, not just the last one.
  if (!batch.LoadTables(selection, nullptr, /*series=*/true)) return std::nullopt;
  std::vector<EnterpriseFigures> figures;
  figures.reserve(selection.size());
  indicators::ProfileContext reading(ctx.Command);
  for (std::size_t k = 0; k < selection.size(); ++k) {
    figures.push_back(ReadEnterpriseFigures(reading, *selection[k]));
    ctx.Ui().Gauge().SetPosition(static_cast<int>(k));
    ctx.Ui().ProcessMessages();
    // A stop ends the reading but not the command: what was read is still summed. Stopping at k =
    // 2 gives totals of the first three records.
    if (ctx.Ui().StopRequested()) break;
  }
  return SumTotals(figures, by, indicators::YearNumber(ctx.Command.Options.CBYear));
}

Totals TotalsOfLoaded(ProfileContext& ctx, const Selection& selection, TopCategory by) {
  std::vector<EnterpriseFigures> figures;
  figures.reserve(selection.size());
  for (const directory::TRecPred* rec : selection)
    figures.push_back(ReadEnterpriseFigures(ctx, *rec));
  return SumTotals(figures, by, indicators::YearNumber(ctx.Command.Options.CBYear));
}

namespace {

// The columns of the summary page: a column of TotalsCells and its width in twips.
struct PageColumn {
  int cell;
  int width;
};

}  // namespace

namespace {

// "П-4 2" stays on one line in a narrow cell: its hyphen and the blank before a count do not
// break (the RTF's non-breaking hyphen and space).
std::string KeepFormNamesWhole(const std::string& escaped) {
  // Works on text that is already escaped: the backslashes added here must reach the RTF as
  // control symbols, and escaping afterwards would turn them into plain characters. The "-4 2" of
  // a form name and count becomes "\_4\~2".
  std::string kept;
  kept.reserve(escaped.size());
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    const char c = escaped[i];
    const bool digit_next =
        i + 1 < escaped.size() && escaped[i + 1] >= '0' && escaped[i + 1] <= '9';
    // A hyphen in first position is left alone, so the minus of a number such as "-5" stays an
    // ordinary character.
    if (c == '-' && i > 0 && digit_next)
      kept += "\\_";
    else if (c == ' ' && digit_next)
      kept += "\\~";
    else
      kept += c;
  }
  return kept;
}

}  // namespace

std::string TotalsRtf(const Totals& totals, std::string_view period_text) {
  const std::vector<std::string> header = TotalsHeader(totals);
  // Index of the first ratio column. The header has 8 + 16 + 5 = 29 entries, so this is 24, and
  // ratios + 3 is column 27, the output growth.
  const int ratios = static_cast<int>(header.size()) - static_cast<int>(std::size(kRatioLabels));
  // The widths fit the A4 portrait page within its margins (10,772 twips), and each head's
  // longest word ("Среднесписочная") in its 6-point bold line.
  const PageColumn columns[] = {
      {0, 1400},
      {1, 800},
      {TotalsColumnOf(kOutputMonth), 1000},
      {TotalsColumnOf(kOutputYear), 1100},
      {ratios + 3, 800},
      {ratios, 700},
      {TotalsColumnOf(kHeadcount), 1100},
      {ratios + 2, 850},
      {TotalsColumnOf(kNiokrVolume), 1000},
      {ratios + 4, 800},
      {kTotalsGroupColumn + 2 + static_cast<int>(kTotalsFormCount), 1100},
  };
  // The outer brace opened here is closed by the last line of the function. Text is declared as
  // code page 1251, the encoding of the header and cell strings.
  std::string rtf =
      "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049"
      "{\\fonttbl{\\f0\\froman\\fcharset204 Times New Roman;}{\\f1\\fswiss\\fcharset204 "
      "Arial;}}\r\n\\paperw11906\\paperh16838\\margl567\\margr567\\margt567\\margb567\r\n";
  rtf += "\\pard\\qc\\sa80\\f1\\fs26\\b " +
         RtfEscapeValue("Итоги: "_w + std::string(directory::TopCategoryTitle(totals.by))) +
         "\\b0\\par\r\n";
  rtf += "\\pard\\qc\\sa120\\f1\\fs18 " + RtfEscapeValue(period_text) + "\\par\r\n";
  // Writes one table row: first the borders and right edge of every cell, then the contents.
  // `cells` must have one entry per element of `columns`, in the same order.
  auto row = [&](const std::vector<std::string>& cells, bool bold, bool is_head = false) {
    rtf += "\\trowd\\trgaph30\\trleft0";
    int edge = 0;
    for (const PageColumn& c : columns) {
      // \cellx takes the distance of a cell's right edge from the row's start, not its width, so
      // widths are accumulated: 1400, 2200, 3200 and so on up to 10650.
      edge += c.width;
      rtf +=
          "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
          "\\clbrdrr\\brdrs\\brdrw10\\cellx" +
          std::to_string(edge);
    }
    rtf += "\r\n";
    for (std::size_t i = 0; i < cells.size(); ++i) {
      // \fs counts half-points, so heads are 6 points and other rows 7. The blank after the last
      // control word ends it; without it the cell's first letters could be read as part of the
      // word.
      rtf += std::string("\\pard\\intbl\\f0") + (is_head ? "\\fs12" : "\\fs14") +
             (i == 0 || is_head ? "\\ql" : "\\qr") + (bold ? "\\b " : " ") +
             KeepFormNamesWhole(RtfEscapeValue(cells[i])) + (bold ? "\\b0" : "") + "\\cell\r\n";
    }
    rtf += "\\row\r\n";
  };
  std::vector<std::string> head;
  for (const PageColumn& c : columns) head.push_back(header[static_cast<std::size_t>(c.cell)]);
  row(head, true, true);
  const auto cells = TotalsCells(totals);
  for (std::size_t r = 0; r < cells.size(); ++r) {
    std::vector<std::string> texts;
    for (const PageColumn& c : columns) {
      const TotalsCell& cell = cells[r][static_cast<std::size_t>(c.cell)];
      // Numbers are cut to at most one decimal to fit the narrow columns, so the export share,
      // which has three in TotalsTable, shows one here.
      if (cell.kind == Kind::kText)
        texts.push_back(cell.text);
      else
        texts.push_back(cell.number
                            ? indicators::FormatNumber(*cell.number, 15, std::min(cell.decimals, 1))
                            : std::string());
    }
    row(texts, r + 1 == cells.size());
  }
  return rtf + "\\pard\\par}\r\n";
}

}  // namespace output
