// Runs one report command of the command line: loads the installation, parses the
// options, applies the ticks, runs the command on a console command context and
// turns its outcome into the exit status.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "commands/report_options.h"

namespace shell {

/// The command proper: returns what it produced (a file name or a text, code page 1251),
/// or nothing when it stopped with one of its messages.
using ReportFn = std::function<std::optional<std::string>(
    indicators::IndicatorContext& ctx, Installation& inst, const ReportOptions& options)>;

/// What the command proper returns.
enum class ReportResult {
  kFile,          // the name of the file it wrote
  kFileOrStdout,  // the same, and "--out -" puts the file's bytes on stdout instead
  kText,          // the bytes for stdout
};

/// Exit status 0 with the result printed on stdout (a file name in UTF-8, or the bytes as
/// they are); 1 when the command stopped with a message (printed on stderr); 2 for a usage
/// or other error.
int RunReportCommand(const CommandArgs& args, const char* name, ReportResult result_kind,
                     const ReportFn& run);

}  // namespace shell
