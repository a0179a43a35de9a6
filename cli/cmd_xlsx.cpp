// obzornik [-C DIR] xlsx [options]: the spreadsheet export of the ticked enterprises.
#include "commands/output_formats.h"
#include "commands/report_command.h"
#include "commands/xlsx_report.h"

namespace {

// Only the name in --out is settled here; the export is left to RunXlsxReport, which csv also
// calls when its --out names a workbook.
int RunXlsx(const commands::CommandArgs& args, const platform::Machine& machine) {
  return commands::RunReportCommand(
      args, machine, "xlsx", commands::ReportResult::kFile,
      [](indicators::IndicatorContext& ctx, commands::Installation& inst,
         const commands::ReportOptions& options) {
        // Refused as a usage error ahead of the format check, so that "-" gets a message that says
        // what to type instead.
        if (options.out == "-")
          throw commands::ReportUsageError("the workbook goes into a file; --out FILE.xlsx");
        // No name at all is allowed: the check is skipped and RunXlsxReport receives the options
        // with out still empty.
        if (!options.out.empty())
          if (auto error =
                  commands::CheckOutputFormat(commands::OutputKind::kWorkbook, options.out))
            throw commands::ReportUsageError(*error);
        return commands::RunXlsxReport(ctx, inst, options);
      });
}

constexpr std::string_view kExamples[] = {
    "obzornik -C demo xlsx --tick 'Отрасль'",
    "obzornik -C demo xlsx --tick 'Регионы\\Центральный ФО' --out centre.xlsx"};

// Passed as a temporary, which is enough because the registrar stores its own copy.
const commands::CommandRegistrar kXlsx{{"xlsx", RunXlsx, "[-C DIR] xlsx [options]",
                                        "the spreadsheet (XLSX) export of the ticked enterprises: "
                                        "the CSV export's values as a workbook",
                                        commands::kXlsxOptions, kExamples}};

}  // namespace
