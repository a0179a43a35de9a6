// The CSV export: the sink that turns profile values into the fields of a line, the
// narrowing of a selection by holding, and the command itself.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "directory/rec_pred.h"
#include "indicators/context.h"
#include "util/settings.h"

namespace output {

/// The ticked enterprises, in the tree's order (a repeat for each category that lists one).
using Selection = std::vector<const directory::TRecPred*>;

/// The 93 placeholder names the CSV sink accepts, lower case, code page 1251.
extern const std::array<std::string_view, 93> CsvNames;

/// True when the already lower-cased name is one of CsvNames.
bool IsCsvName(std::string_view lower_name);

/// Appends the cleaned value and "&" to work_text when the name (any case) is accepted.
void CsvSink(std::string& work_text, std::string_view name, std::string_view value, bool isText);

/// A sink bound to ctx.WorkText.
indicators::TPlaceholderSink MakeCsvSink(indicators::IndicatorContext& ctx);

/// Removes in place the enterprises outside the holding chosen by rg_pri (1 "Вегаком",
/// 2 "Ладорс"; 0 or less keeps all): a removed entry's place is taken by the last entry
/// not yet examined, so the Word batch and the CSV list the enterprises alike.
void NarrowByHolding(Selection& selection, int rg_pri);

/// The start shared by the batch commands: takes the options snapshot and narrows the
/// selection by holding; false (after "Невыбранно не одного предприятия") when none is left.
bool BeginBatch(indicators::IndicatorContext& ctx, Selection& selection);

/// Shows the gauge for a batch of `count` enterprises: 0 .. count - 1, at 0.
void ShowBatchGauge(indicators::IndicatorContext& ctx, std::size_t count);

/// ResultDir + "dd.mm.yyyy h_nn_ss" + extension for the date-time `now`.
std::string ResultFileName(const util::Settings& settings, double now, std::string_view extension);

/// The "CSV" button on an already collected selection: narrows it, locates and loads the
/// forms, writes one line per enterprise. Returns the name of the file written, or nothing
/// when the command stopped with one of its messages (shown through ctx.Ui()). `out_file`,
/// when not empty, replaces the date-time name. Errors writing the file, and errors while
/// the profiles are computed (after the lines gathered so far are written), are thrown.
std::optional<std::string> RunCsvExport(indicators::IndicatorContext& ctx,
                                        const util::Settings& settings, Selection selection,
                                        std::uint8_t def_month, std::string_view out_file = {});

}  // namespace output
