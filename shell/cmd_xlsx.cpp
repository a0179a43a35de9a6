// obzornik [-C DIR] xlsx [options]: the spreadsheet export of the ticked enterprises.
#include "shell/core/report_command.h"
#include "shell/core/xlsx_report.h"

namespace {

int RunXlsx(const shell::CommandArgs& args) {
  return shell::RunReportCommand(args, "xlsx", true, shell::RunXlsxReport);
}

const shell::CommandRegistrar kXlsx{"xlsx", RunXlsx,
                                    "[-C DIR] xlsx [options]  the spreadsheet (XLSX) export of "
                                    "the ticked enterprises"};

}  // namespace
