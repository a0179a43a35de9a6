// The completeness check of a period: for every selected enterprise, whether each of the
// six forms holds its data for the report period, or the month the profile steps back to.
// It reads the forms through the same lookups and month rules as the profile, so it says
// exactly what the document will show.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "directory/rec_pred.h"
#include "indicators/context.h"
#include "indicators/settings_record.h"
#include "output/batch.h"

namespace output {

/// What one form holds for one enterprise.
struct FormCompleteness {
  enum class State {
    kPresent,      ///< data for the asked period
    kSteppedBack,  ///< no data for the asked month; the profile shows `period` instead
    kMissing,      ///< no data the profile could show
    kNotUsed,      ///< the form does not belong to this kind of enterprise
  };
  State state = State::kNotUsed;
  int asked = 0;   ///< the month (1..12) or the quarter group (1..4) asked for
  int period = 0;  ///< the month or quarter group the profile shows
  bool quarterly = false;
  /// The profile lacks the data of the asked period: none at all, or an earlier month's.
  bool lacking() const { return state == State::kMissing || state == State::kSteppedBack; }
};

/// One enterprise's line: a FormCompleteness per form, in the order of indicators::TStatForm.
struct EnterpriseCompleteness {
  const directory::TRecPred* rec = nullptr;
  indicators::StatFormArray<FormCompleteness> forms;
  bool complete() const;
};

/// The short title of a form ("П-1", "НИОКР", "НИОКР пред. года", "П-4", "3Ф", "П-3").
std::string_view FormTitle(indicators::TStatForm form);

/// The check of one enterprise on the loaded form tables (ctx after LoadFormTables).
EnterpriseCompleteness CheckEnterprise(indicators::ProfileContext& ctx,
                                       const directory::TRecPred& rec);

/// The check command on a collected selection: narrows it by holding, locates and loads
/// the forms for the period of the options, checks each enterprise. Nothing when the
/// command stopped: its errors are in ctx.Errors. With a cache (the window's previews) the tables
/// it holds are used, as RunPreview does.
std::optional<std::vector<EnterpriseCompleteness>> RunCompletenessCheck(
    indicators::IndicatorContext& ctx, const indicators::Settings& settings, Selection selection,
    std::uint8_t def_month, indicators::FormTableCache* cache = nullptr);

/// The text of one cell: "есть", "нет данных", "10 мес. вместо 11", "нет данных за 3 кв."
/// or "-" for a form that is not used.
std::string CompletenessText(const FormCompleteness& form);

/// The table: a header line, a line per enterprise (code, short name, its place in each
/// grouping of the tree, the six forms), separated by `separator`, each line ended by
/// "\r\n"; then, after an empty line, a header line ("Форма", "полных", "неполных", "из")
/// and a line per form and one for all forms with the counts of the enterprises complete
/// and incomplete as bare numbers. With `lacking` only the enterprises that lack that form
/// have a line; the counts count them all. Code page 1251.
std::string CompletenessTable(const std::vector<EnterpriseCompleteness>& rows, char separator,
                              std::optional<indicators::TStatForm> lacking = std::nullopt);

/// One line for a status bar: the forms that lack data, as "П-1: нет данных у 3 из 150",
/// joined by "; ", or "все формы на месте" when none does.
std::string CompletenessSummary(const std::vector<EnterpriseCompleteness>& rows);

/// The forms the enterprise's profile lacks, for the preview ("нет П-4, 3Ф за 11 мес.");
/// empty when it lacks none.
std::string MissingFormsNote(const EnterpriseCompleteness& check);

}  // namespace output
