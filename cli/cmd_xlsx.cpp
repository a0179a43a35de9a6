// obzornik [-C DIR] xlsx [options]: the spreadsheet export of the ticked enterprises.
#include "commands/output_formats.h"
#include "commands/report_command.h"
#include "commands/xlsx_report.h"

namespace {

int RunXlsx(const shell::CommandArgs& args, const platform::Machine& machine) {
  return shell::RunReportCommand(
      args, machine, "xlsx", shell::ReportResult::kFile,
      [](indicators::IndicatorContext& ctx, shell::Installation& inst,
         const shell::ReportOptions& options) {
        if (options.out == "-")
          throw shell::ReportUsageError("the workbook goes into a file; --out FILE.xlsx");
        if (!options.out.empty())
          if (auto error = shell::CheckOutputFormat(shell::OutputKind::kWorkbook, options.out))
            throw shell::ReportUsageError(*error);
        return shell::RunXlsxReport(ctx, inst, options);
      });
}

constexpr std::string_view kExamples[] = {
    "obzornik -C demo xlsx --tick 'Отрасль'",
    "obzornik -C demo xlsx --tick 'Регионы\\Центральный ФО' --out centre.xlsx"};

const shell::CommandRegistrar kXlsx{{"xlsx", RunXlsx, "[-C DIR] xlsx [options]",
                                     "the spreadsheet (XLSX) export of the ticked enterprises: "
                                     "the CSV export's values as a workbook",
                                     shell::kXlsxOptions, kExamples}};

}  // namespace
