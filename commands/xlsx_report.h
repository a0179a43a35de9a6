// The spreadsheet export as a report command: `obzornik xlsx` and `obzornik csv --out
// FILE.xlsx`.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "commands/report_options.h"

namespace commands {

/// True when the output file names a workbook (".xlsx", any case).
bool IsWorkbookName(std::string_view out);

/// How the enterprises were chosen, as the command line said it ("--tick PATH; --code
/// EKOD", code page 1251), for the parameters of a workbook.
std::string SelectionText(const ReportOptions& options);

/// Runs the export on the ticked enterprises; returns the file written (code page 1251)
/// or the errors that stopped it. Throws when the program was built without the workbook
/// writer.
indicators::CommandResult RunXlsxReport(indicators::IndicatorContext& ctx, Installation& inst,
                                        const ReportOptions& options);

}  // namespace commands
