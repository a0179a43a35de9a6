// Runs one report command of the command line: loads the installation, parses the
// options, applies the ticks, runs the command on a console command context and
// turns its outcome into the exit status.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "commands/report_options.h"
#include "indicators/command_result.h"

namespace commands {

/// The command proper: returns what it produced (the files written or a text, code page
/// 1251), or the errors that stopped it.
using ReportFn = std::function<indicators::CommandResult(
    indicators::IndicatorContext& ctx, Installation& inst, const ReportOptions& options)>;

/// What the command proper returns.
enum class ReportResult {
  kFile,          // the names of the files it wrote
  kFileOrStdout,  // the same, and "--out -" puts the file's bytes on stdout instead
  kText,          // the bytes for stdout
};

/// Exit status 0 with the result printed on stdout (the file names in UTF-8, one a line, or
/// the bytes as they are); 1 when the command stopped (its message printed on stderr, a
/// missing form table followed by its year and the folders searched); 2 for a usage or
/// other error.
int RunReportCommand(const CommandArgs& args, const platform::Machine& machine, const char* name,
                     ReportResult result_kind, const ReportFn& run);

}  // namespace commands
