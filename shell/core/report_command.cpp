/*
 * Carries a report command from its arguments to its exit status: it loads the installation,
 * parses options, ticks tree nodes, runs the given report function and prints what that returns.
 * Messages go to stderr and the result to stdout, so the result can be redirected alone.
 */
#include "shell/core/report_command.h"

#include <cstdio>
#include <exception>

#include "dbf/table_check.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/office/office_engine.h"
#include "platform/text.h"
#include "platform/ui/messages.h"
#include "tree/node.h"

namespace shell {

int RunReportCommand(const CommandArgs& args, const char* name, bool result_is_path,
                     const ReportFn& run) {
  try {
    Installation inst = LoadInstallation();
    ReportOptions options;
    if (auto error = ParseReportOptions(args, inst.period, options)) {
      platform::Print(stderr, "obzornik %s: %s\nusage: obzornik [-C DIR] %s %s\n", name,
                      error->c_str(), name, kReportOptionsUsage);
      return 2;
    }
    if (!ReportStart(inst, name)) return 1;
    if (auto error = ApplyTicks(inst, options.ticks)) {
      platform::Print(stderr, "obzornik %s: %s\n", name, error->c_str());
      return 2;
    }
    // With stderr redirected to a file no status hook is set, so conversion progress stays out of
    // it.
    const bool terminal = platform::IsTerminal(stderr);
    platform::ConsoleUi ui(&platform::Stream(stderr), terminal);
    ui.SetWarningPrefix(std::string("obzornik ") + name + ": ");
    if (terminal)
      platform::SetOfficeStatusHook([](std::string_view status) {
        if (!status.empty())
          platform::Print(stderr, "%s\n", platform::Cp1251ToUtf8(status).c_str());
      });
    indicators::IndicatorContext ctx(ui);
    ctx.Window = options.window;
    std::optional<std::string> result = run(ctx, inst, options);
    if (!result) return 1;
    if (result_is_path) {
      platform::Print(stdout, "%s\n", platform::OsPath(*result).c_str());
    } else {
      // The size comes from the string, so a zero byte does not cut the result short as it would
      // with %s.
      std::fwrite(result->data(), 1, result->size(), stdout);
    }
    // Buffered output may fail only when it is flushed, for example on a full disk; that must not
    // end as status 0.
    return std::fflush(stdout) == 0 ? 0 : 2;
  } catch (const dbf::TableMemoryError& error) {
    platform::Print(stderr, "obzornik %s: %s\n", name,
                    platform::Cp1251ToUtf8(error.what()).c_str());
    return 1;
  } catch (const std::exception& error) {
    platform::Print(stderr, "obzornik %s: %s\n", name,
                    platform::Cp1251ToUtf8(error.what()).c_str());
    return 2;
  }
}

}  // namespace shell
