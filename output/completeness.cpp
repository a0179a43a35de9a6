/*
 * Finds out which statistical forms have data for each selected enterprise and words the result.
 * RunCompletenessCheck prepares a batch under a BatchGuard, then CheckEnterprise fills one row per
 * enterprise, storing a state, the period asked for and the period found for each form it uses.
 * CompletenessTable and CompletenessSummary work from those rows through CountForms, while
 * MissingFormsNote words a single row. The rows point to the directory records, which must outlive
 * them.
 */
#include "output/completeness.h"

#include "directory/classification.h"
#include "indicators/blocks.h"
#include "indicators/forms.h"
#include "indicators/lookup.h"
#include "platform/text.h"

namespace output {

using namespace platform::literals;
using indicators::FormView;
using indicators::IndicatorContext;
using indicators::ProfileContext;
using State = FormCompleteness::State;

namespace {

// A monthly form: the block's month and whether that month holds data.
FormCompleteness MonthlyForm(ProfileContext& ctx, const FormView& view,
                             indicators::MonthCheck check) {
  FormCompleteness form;
  form.asked = indicators::BlockStartMonth(ctx.Command);
  form.period = indicators::BlockMonth(ctx, view, check);
  // BlockMonth may return a month that is itself empty, so the month it chose is tested again
  // before the form counts as present.
  if (!indicators::MonthHasData(ctx, view, static_cast<std::uint8_t>(form.period), check)) {
    form.state = State::kMissing;
  } else {
    // With month 5 asked for, data found in month 3 is a step back, and data in month 5 is
    // present.
    form.state = form.period < form.asked ? State::kSteppedBack : State::kPresent;
  }
  return form;
}

// A research form: row 1 of the quarter group the research blocks read.
FormCompleteness QuarterlyForm(ProfileContext& ctx, const FormView& view) {
  FormCompleteness form;
  form.quarterly = true;
  // Asked and found are the same group because there is no fallback to an earlier quarter, so a
  // research form is either present or missing.
  form.asked = form.period = indicators::NiokrGroup(ctx.Command.ReportQuarter);
  form.state =
      indicators::NiokrGroupHasData(ctx, view, form.asked) ? State::kPresent : State::kMissing;
  return form;
}

}  // namespace

// A form the enterprise does not use is no gap, so it does not stand in the way of completeness. A
// step back to an earlier month does.
bool EnterpriseCompleteness::complete() const {
  for (const FormCompleteness& form : forms) {
    if (form.state == State::kSteppedBack || form.state == State::kMissing) return false;
  }
  return true;
}

std::string_view FormTitle(indicators::TStatForm form) {
  // Indexed directly by the enum value, so the titles must stay in the order of TStatForm, and a
  // new form needs a title here.
  static constexpr std::string_view kTitles[] = {
      "П-1"_wv, "НИОКР"_wv, "НИОКР пред. года"_wv, "П-4"_wv, "3Ф"_wv, "П-3"_wv,
  };
  return kTitles[form];
}

EnterpriseCompleteness CheckEnterprise(ProfileContext& ctx, const directory::TRecPred& rec) {
  using indicators::EnterpriseView;
  EnterpriseCompleteness check;
  // Only the address is kept, so the record passed in must live as long as the result.
  check.rec = &rec;
  // Activity 1 is checked on П-1 and any other value on the two research forms; the forms of the
  // branch not taken keep their initial state. П-4, 3Ф and П-3 are checked for both.
  if (rec.Activity == 1) {
    check.forms[indicators::sfP1] = MonthlyForm(
        ctx, EnterpriseView(ctx, indicators::sfP1, rec.Code), indicators::kP1MonthCheck);
  } else {
    const FormView niokr =
        EnterpriseView(ctx, indicators::sfNiokr, rec.Code, indicators::kResearchColumn);
    const FormView prev =
        EnterpriseView(ctx, indicators::sfNiokrPrev, rec.Code, indicators::kResearchColumn);
    check.forms[indicators::sfNiokr] = QuarterlyForm(ctx, niokr);
    check.forms[indicators::sfNiokrPrev] = QuarterlyForm(ctx, prev);
  }
  const FormCompleteness staff =
      MonthlyForm(ctx, EnterpriseView(ctx, indicators::sfP4, rec.Code), indicators::kP4MonthCheck);
  check.forms[indicators::sfP4] = staff;

  // The fixed-asset block reads row 1 at the staff block's month.
  FormCompleteness assets;
  assets.asked = staff.asked;
  assets.period = staff.period;
  const FormView f3 = EnterpriseView(ctx, indicators::sf3F, rec.Code);
  // Reads the staff month even when П-4 itself has no data there. A value of 0 cannot be told from
  // an absent row, so it counts as missing.
  if (indicators::FormValue(ctx, f3, staff.period, 1, 0) == 0) {
    assets.state = State::kMissing;
  } else {
    assets.state = assets.period < assets.asked ? State::kSteppedBack : State::kPresent;
  }
  check.forms[indicators::sf3F] = assets;

  check.forms[indicators::sfP3] =
      MonthlyForm(ctx, EnterpriseView(ctx, indicators::sfP3, rec.Code), indicators::kP3MonthCheck);
  return check;
}

// The selection is taken by value, so narrowing it leaves the caller's list untouched. No value
// means the preparation failed; a run stopped by the user still returns its rows.
std::optional<std::vector<EnterpriseCompleteness>> RunCompletenessCheck(
    IndicatorContext& ctx, const indicators::Settings& settings, Selection selection,
    std::uint8_t def_month, indicators::FormTableCache* cache) {
  // Declared before the first step that can fail, so every return below gives back the gauge, the
  // mode and the tables.
  BatchGuard batch(ctx);
  if (!BeginBatch(ctx, selection)) return std::nullopt;
  if (!indicators::LocateFormFiles(ctx, settings)) return std::nullopt;
  batch.ShowGauge(selection.size());
  indicators::SetCommandPeriod(ctx, def_month);
  batch.SetMode(indicators::OutputMode::Csv);
  if (!batch.LoadTables(selection, cache)) return std::nullopt;

  std::vector<EnterpriseCompleteness> rows;
  rows.reserve(selection.size());
  // Built after the period is set and the tables are loaded, then shared by all rows.
  indicators::ProfileContext reading(ctx.Command);
  for (std::size_t k = 0; k < selection.size(); ++k) {
    rows.push_back(CheckEnterprise(reading, *selection[k]));
    ctx.Ui().Gauge().SetPosition(static_cast<int>(k));
    // Pending messages are handled before the stop test, so a stop requested during this
    // enterprise takes effect at once. Its row is already stored, so a stop at k = 4 returns 5
    // rows.
    ctx.Ui().ProcessMessages();
    if (ctx.Ui().StopRequested()) break;
  }
  return rows;
}

// Words a step back with both months, such as "3 мес. вместо 5". A missing research form names its
// quarter; a missing monthly form does not.
std::string CompletenessText(const FormCompleteness& form) {
  switch (form.state) {
    case State::kPresent:
      return "есть"_w;
    case State::kSteppedBack:
      return std::to_string(form.period) + " мес. вместо "_w + std::to_string(form.asked);
    case State::kMissing:
      return form.quarterly ? "нет данных за "_w + std::to_string(form.asked) + " кв."_w
                            : "нет данных"_w;
    case State::kNotUsed:
      break;
  }
  return "-";
}

namespace {

// Used includes incomplete, so the number of complete forms is always the difference of the two.
struct FormCounts {
  int used = 0;
  int incomplete = 0;
};

indicators::StatFormArray<FormCounts> CountForms(const std::vector<EnterpriseCompleteness>& rows) {
  indicators::StatFormArray<FormCounts> counts{};
  for (const EnterpriseCompleteness& row : rows) {
    for (indicators::TStatForm form : indicators::kAllStatForms) {
      State state = row.forms[form].state;
      if (state == State::kNotUsed) continue;
      ++counts[form].used;
      // The comparison adds 1 or 0, and a step back counts as incomplete just like missing data.
      counts[form].incomplete += state != State::kPresent;
    }
  }
  return counts;
}

}  // namespace

// The filter `lacking` thins out only the enterprise lines; the totals below still cover all rows.
// The loops for the heading and for each line must visit categories and forms in the same order,
// or the columns shift.
std::string CompletenessTable(const std::vector<EnterpriseCompleteness>& rows, char separator,
                              std::optional<indicators::TStatForm> lacking) {
  std::string table = "Код"_w + separator + "Предприятие"_w;
  for (directory::TopCategory category : directory::kAllTopCategories)
    (table += separator) += directory::TopCategoryTitle(category);
  for (indicators::TStatForm form : indicators::kAllStatForms)
    (table += separator) += FormTitle(form);
  table += "\r\n";
  for (const EnterpriseCompleteness& row : rows) {
    if (lacking && !row.forms[*lacking].lacking()) continue;
    table += row.rec->Code + separator + row.rec->ShortName;
    for (directory::TopCategory category : directory::kAllTopCategories)
      (table += separator) += directory::PlaceOf(*row.rec, category);
    for (indicators::TStatForm form : indicators::kAllStatForms) {
      (table += separator) += CompletenessText(row.forms[form]);
    }
    table += "\r\n";
  }
  // The third number is the sum of the first two: 12 users with 3 incomplete print as 9, 3 and 12.
  auto count_line = [separator](std::string_view title, int complete, int incomplete) {
    return std::string(title) + separator + std::to_string(complete) + separator +
           std::to_string(incomplete) + separator + std::to_string(complete + incomplete) + "\r\n";
  };
  table += "\r\n"_w + "Форма"_w + separator + "полных"_w + separator + "неполных"_w + separator +
           "из"_w + "\r\n";
  const auto counts = CountForms(rows);
  for (indicators::TStatForm form : indicators::kAllStatForms) {
    const FormCounts& c = counts[form];
    table += count_line(FormTitle(form), c.used - c.incomplete, c.incomplete);
  }
  // This line counts enterprises, not forms: one with two incomplete forms adds 1 to its
  // incomplete column but appears in the lines of both forms.
  int complete = 0;
  for (const EnterpriseCompleteness& row : rows) complete += row.complete();
  table += count_line("Все формы"_wv, complete, static_cast<int>(rows.size()) - complete);
  return table;
}

std::string CompletenessSummary(const std::vector<EnterpriseCompleteness>& rows) {
  const auto counts = CountForms(rows);
  std::string summary;
  for (indicators::TStatForm form : indicators::kAllStatForms) {
    // Also skips a form that nobody uses, whose counts are both 0. With no rows at all the summary
    // therefore says that all forms are in place.
    if (counts[form].incomplete == 0) continue;
    if (!summary.empty()) summary += "; ";
    summary += std::string(FormTitle(form)) + ": нет данных у "_w +
               std::to_string(counts[form].incomplete) + " из "_w +
               std::to_string(counts[form].used);
  }
  return summary.empty() ? "все формы на месте"_w : summary;
}

std::string MissingFormsNote(const EnterpriseCompleteness& check) {
  std::string note;
  for (indicators::TStatForm form : indicators::kAllStatForms) {
    const FormCompleteness& f = check.forms[form];
    if (f.state != State::kSteppedBack && f.state != State::kMissing) continue;
    if (!note.empty()) note += ", ";
    note += std::string(FormTitle(form)) + " " + CompletenessText(f);
  }
  // The heading is added only when a form is lacking, so an empty result means there is nothing to
  // report. A full note reads "Нет данных за период: П-1 3 мес. вместо 5, П-4 нет данных".
  return note.empty() ? note : "Нет данных за период: "_w + note;
}

}  // namespace output
