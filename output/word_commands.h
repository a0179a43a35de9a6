// The Word commands: the batch of profiles into one document ("Word") and the
// preview of one profile (">"). Both run on the command context of the window or
// the command line, open the templates into a TemplateStore of their own and drive an
// office engine of their own (BatchGuard::Word).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "directory/classification.h"
#include "directory/rec_pred.h"
#include "indicators/context.h"
#include "indicators/forms.h"
#include "indicators/settings_record.h"
#include "output/batch.h"
#include "output/completeness.h"

namespace output {

/// The batch on an already collected selection: one profile per page, saved as ResultDir +
/// date and time + ".doc" (numbered " (2)", " (3)"... when that name is taken), or as
/// `out_file`, replaced atomically. Before the work it checks that the folder can be written
/// and that LibreOffice is there when the extension needs it. When the save fails (a
/// conversion that crashed, timed out or wrote no whole document), the old file stays, the
/// pages are kept as RTF (under the new .doc name, else beside the target with ".rtf") and
/// the error says why and where. Returns the name saved and the count of profiles, or the
/// errors that stopped it. An error escaping the batch is thrown after the tables are freed,
/// the window style restored and Word quit.
/// With `summary_by` the document opens with a page of the totals by that grouping. With a
/// cache (the window's) its tables are used, loaded into it only when they do not fit.
/// With `completeness` each enterprise's forms are checked where its profile is made, and
/// the lines of the enterprises made go there in the batch's order, as RunCompletenessCheck
/// gives them.
indicators::CommandResult RunWordBatch(
    indicators::IndicatorContext& ctx, const indicators::Settings& settings, Selection selection,
    std::uint8_t def_month, std::string_view out_file = {},
    std::optional<directory::TopCategory> summary_by = std::nullopt,
    indicators::FormTableCache* cache = nullptr,
    std::vector<EnterpriseCompleteness>* completeness = nullptr);

/// The preview of one enterprise (null: no enterprise highlighted). Returns the filled
/// profile as RTF (CommandMade::text), or the errors that stopped it. Without a
/// cache only the enterprise's rows are read; with one (the window keeps it between
/// presses) every row is loaded once and reused until a table file or the period changes.
indicators::CommandResult RunPreview(indicators::IndicatorContext& ctx,
                                     const indicators::Settings& settings,
                                     const directory::TRecPred* rec, std::uint8_t def_month,
                                     indicators::FormTableCache* cache = nullptr);

}  // namespace output
