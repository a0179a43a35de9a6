/*
 * Prepares what the benchmarks run on: numbers from the environment, and a branch filled in order,
 * first the installation, then the options, then the ticks whose collected data become the
 * selection.
 */
#include "bench_support.h"

#include <cstdlib>

#include "platform/text.h"

namespace bench {

using namespace platform::literals;

int EnvInt(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::atoi(text) : fallback;
}

std::optional<std::string> LoadBranch(const std::vector<std::string>& args, bool tick_branch,
                                      Branch& branch) {
  branch.inst = commands::LoadInstallation(platform::SystemMachine());
  // The options are read against the installation's period, so the load comes first.
  if (auto e = commands::ParseReportOptions(args, branch.inst.period, branch.options)) return e;
  if (!tick_branch) return std::nullopt;
  if (auto e =
          commands::ApplyTicks(branch.inst, {commands::TickRequest{false, "Отрасль"_w, "Отрасль"}}))
    return e;
  branch.selection = output::SelectionOf(branch.inst.tree->CollectData());
  return std::nullopt;
}

}  // namespace bench
