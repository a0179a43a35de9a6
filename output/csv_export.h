// The CSV export: the sink that turns profile values into the fields of a line, and the
// command itself.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "directory/rec_pred.h"
#include "indicators/context.h"
#include "indicators/settings_record.h"
#include "output/batch.h"

namespace output {

/// The 93 placeholder names the CSV sink accepts, lower case, code page 1251.
extern const std::array<std::string_view, 93> CsvNames;

/// True when the already lower-cased name is one of CsvNames.
bool IsCsvName(std::string_view lower_name);
/// True when the name, in any case, is one of CsvNames: the names the CSV sink keeps.
bool CsvKeepsName(std::string_view name);

/// Appends the cleaned value and "&" to work_text when the name (any case) is accepted.
void CsvSink(std::string& work_text, std::string_view name, std::string_view value, bool isText);

/// A sink that appends to `lines` (CsvSink), the buffer of the command that owns it.
indicators::TPlaceholderSink MakeCsvSink(std::string& lines);

/// The values of one enterprise's CSV line: "okpo" and "vd", then the whole profile.
void EmitCsvLineValues(indicators::ProfileContext& ctx, const directory::TRecPred& rec);

/// The "CSV" button on an already collected selection: narrows it, checks that the result
/// can be written, locates and loads the forms, writes one line per enterprise. The file is
/// ResultDir + date and time + ".csv", numbered " (2)", " (3)"... when that name is taken,
/// or `out_file`, which is replaced atomically. Returns the file written and the count of
/// enterprises, or the errors that stopped it, a failed write included. An error while the
/// profiles are computed is thrown after the lines gathered so far are written under a new
/// name (never over a file) and a message (ctx.Ui()) says where.
indicators::CommandResult RunCsvExport(indicators::IndicatorContext& ctx,
                                       const indicators::Settings& settings, Selection selection,
                                       std::uint8_t def_month, std::string_view out_file = {});

}  // namespace output
