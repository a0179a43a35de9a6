// What the benchmarks of the whole branch share: numbers from the environment, the demo
// installation of a folder loaded as the command line loads it, and a command's context.
#pragma once

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "commands/installation.h"
#include "commands/report_options.h"
#include "indicators/context.h"
#include "output/batch.h"
#include "platform/machine.h"
#include "platform/ui/messages.h"

namespace bench {

/// The whole number an environment variable holds; `fallback` when it is unset or empty.
int EnvInt(const char* name, int fallback);

/// The installation of the current folder with the report options `args` give, as the
/// command line loads it; with `tick_branch` the whole branch ("Отрасль") ticked and
/// selected.
struct Branch {
  commands::Installation inst;
  commands::ReportOptions options;
  output::Selection selection;
};
/// The text of what stopped the load; nullopt when `branch` is loaded.
std::optional<std::string> LoadBranch(const std::vector<std::string>& args, bool tick_branch,
                                      Branch& branch);

/// A fresh context of one command with the options the command line gives; its messages
/// are kept in `messages`.
struct Command {
  explicit Command(const commands::ReportOptions& options) { ctx.Window = options.window; }
  std::ostringstream messages;
  platform::ConsoleUi ui{&messages, false};
  indicators::IndicatorContext ctx{ui, platform::SystemMachine()};
};

}  // namespace bench
