// obzornik demo DIR [--enterprises N] [--seed S] [--year YYYY] [--last-month M] [--force]
#include <cstdio>
#include <string>

#include "commands/command_registry.h"
#include "commands/demo.h"
#include "platform/console.h"
#include "platform/files.h"

namespace {

// Accepts a whole number within min..max, both ends included, and writes `*out` only on success.
// std::stoll throws when there are no digits or the number overflows, and the catch turns that
// into false.
bool ParseInt(const std::string& text, long long min, long long max, long long* out) {
  try {
    std::size_t used = 0;
    long long v = std::stoll(text, &used);
    // `used` counts the characters read, so trailing text is refused: "12x" gives 2 of 3.
    if (used != text.size() || v < min || v > max) return false;
    *out = v;
    return true;
  } catch (...) {
    return false;
  }
}

// Declared ahead because kDemo needs the function and the function needs kDemo for its usage
// errors.
int RunDemo(const commands::CommandArgs& args, const platform::Machine& machine);

constexpr commands::OptionDef kOptions[] = {
    {"--enterprises", "N", "how many enterprises the directory holds (default 150)"},
    {"--seed", "S", "the seed of the made-up values (default 1): the same seed, the same data"},
    {"--year", "YYYY", "the report year (default: this year)"},
    {"--last-month", "M", "the last month with data in the report year (default: last month)"},
    {"--force", "", "write over an installation already in DIR"}};
constexpr std::string_view kExamples[] = {"obzornik demo demo && obzornik -C demo",
                                          "obzornik demo /tmp/big --enterprises 2000 --seed 7"};
const commands::CommandInfo kDemo{"demo",
                                  RunDemo,
                                  "demo DIR [options]",
                                  "write a complete demo installation into DIR: settings.ini, the "
                                  "directory, the form tables of three years, the templates",
                                  kOptions,
                                  kExamples};

struct IntOption {
  std::string_view name;
  long long min, max;
};
// RunDemo picks the parsed numbers by their position here, so a change of order must be made there
// too. The seed starts at 0, which keeps its cast to an unsigned type exact.
constexpr IntOption kIntOptions[] = {{"--enterprises", 1, commands::kDemoMaxEnterprises},
                                     {"--seed", 0, 1LL << 62},
                                     {"--year", 2007, 9999},
                                     {"--last-month", 1, 12}};

std::string EnterprisesText(int count) {
  return std::to_string(count) + (count == 1 ? " enterprise" : " enterprises");
}

// Checks all arguments, then looks for an existing installation, and only then writes; every
// refusal comes before the first file.
int RunDemo(const commands::CommandArgs& args, const platform::Machine& machine) {
  commands::ParsedArgs parsed;
  if (auto error = commands::ParseArgs(args, kOptions, parsed))
    return commands::UsageError(kDemo, *error);
  if (parsed.operands.size() != 1 || parsed.operands[0].empty())
    return commands::UsageError(kDemo, "one folder expected");
  // An option that is not given leaves 0 here, which is outside some ranges, so the values are
  // used below only after a Has check.
  long long values[std::size(kIntOptions)] = {};
  for (std::size_t k = 0; k < std::size(kIntOptions); ++k) {
    const IntOption& o = kIntOptions[k];
    auto text = parsed.Last(o.name);
    if (text && !ParseInt(*text, o.min, o.max, &values[k]))
      return commands::UsageError(kDemo, "bad value " + *text + " for " + std::string(o.name) +
                                             " (" + std::to_string(o.min) + ".." +
                                             std::to_string(o.max) + ")");
  }
  // Fields without an option on the command line keep the defaults of DemoOptions.
  commands::DemoOptions options;
  options.today = machine.clock.Now();
  if (parsed.Has("--enterprises")) options.enterprises = static_cast<int>(values[0]);
  if (parsed.Has("--seed")) options.seed = static_cast<std::uint64_t>(values[1]);
  if (parsed.Has("--year")) options.year = static_cast<int>(values[2]);
  if (parsed.Has("--last-month")) options.last_month = static_cast<int>(values[3]);

  const std::string& dir = parsed.operands[0];
  // The search takes the options as well as the folder, so they must be filled in by now. With
  // --force it is skipped altogether.
  if (!parsed.Has("--force")) {
    auto existing = commands::ExistingDemoFiles(platform::FsPath(dir), options);
    // One of the files found is enough for the message, so only the first is named.
    if (!existing.empty()) {
      commands::PrintError("demo", dir + " already holds an installation (" +
                                       platform::Utf8Path(existing.front()) +
                                       "); choose another folder, or --force to write over it");
      return 2;
    }
  }
  commands::DemoLayout layout;
  std::string error;
  if (!commands::WriteDemoInstallation(platform::FsPath(dir), options, &layout, &error)) {
    commands::PrintError("demo", error);
    return 2;
  }
  // The figures come from the layout, not from the options, since the year and the last month may
  // have been left to their defaults.
  platform::Print(stdout, "%s: %s, report year %d with data up to month %d\n", dir.c_str(),
                  EnterprisesText(layout.enterprises).c_str(), layout.report_year,
                  layout.last_month);
  return 0;
}

// Registers the command during start-up; kDemo stands above it in this file and is therefore
// initialized first.
const commands::CommandRegistrar kReg{kDemo};

}  // namespace
