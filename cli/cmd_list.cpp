// obzornik [-C DIR] list [--tick PATH]... [--code EKOD]... [--holding H]: the ticked
// enterprises, one line each, for scripts: code, short name, activity, the two holding
// flags and the enterprise's place in each grouping of the tree, tab-separated, in UTF-8.
#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "commands/command_registry.h"
#include "commands/installation.h"
#include "commands/report_options.h"
#include "directory/classification.h"
#include "output/batch.h"
#include "output/csv_export.h"
#include "platform/console.h"
#include "platform/text.h"

namespace {

// Declared ahead because kList refers to it, while its body reports usage errors through kList.
int RunList(const commands::CommandArgs& args, const platform::Machine& machine);

constexpr commands::OptionDef kOptions[] = {
    commands::kTickOption,
    commands::kCodeOption,
    {"--holding", "any|vegakom|ladors",
     "only the members of a holding, as the CSV export and the Word document narrow it"}};
constexpr std::string_view kExamples[] = {
    "obzornik -C demo list --tick 'Регионы\\Центральный ФО'",
    "obzornik -C demo list --tick 'Отрасль' | while IFS=$'\\t' read -r code name rest; do\n"
    "    obzornik -C demo preview --code \"$code\" --out \"$code.pdf\"; done"};
const commands::CommandInfo kList{
    "list",
    RunList,
    "[-C DIR] list [--tick PATH]... [--code EKOD]... [--holding H]",
    "print the ticked enterprises, one per line: code, short name, activity (1 industrial, 2 "
    "research, 8 other), in Вегаком (0/1), in Ладорс (0/1), then where the tree files it: "
    "ownership form, integrated structure, activity, federal district, region (empty when "
    "nowhere), separated by tabs",
    kOptions,
    kExamples};

/// A field of the line in UTF-8, tabs and line ends turned into blanks.
std::string Field(std::string_view text1251) {
  std::string field = platform::Cp1251ToUtf8(text1251);
  // Keeps one enterprise on one line with a fixed number of columns. Replacing single bytes is
  // harmless in UTF-8, where the bytes of a longer character are all 0x80 or above.
  std::replace_if(
      field.begin(), field.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
  return field;
}

// Reads the arguments, loads the installation, ticks the tree and prints what the ticks select.
// Status 1 means the installation could not be started on, 2 that a tick was refused; in both
// cases no list is printed.
int RunList(const commands::CommandArgs& args, const platform::Machine& machine) {
  commands::ParsedArgs parsed;
  if (auto error = commands::ParseArgs(args, kOptions, parsed))
    return commands::UsageError(kList, *error);
  if (!parsed.operands.empty())
    return commands::UsageError(kList, "unexpected argument " + parsed.operands.front());
  std::vector<commands::TickRequest> ticks;
  int holding = 0;
  for (const auto& option : parsed.options) {
    if (option.def->name == "--holding") {
      // The position in this array is the number NarrowByHolding receives: any is 0, vegakom 1,
      // ladors 2. Without the option `holding` stays 0, the same as any.
      static constexpr std::string_view kHoldings[] = {"any", "vegakom", "ladors"};
      auto it = std::find(std::begin(kHoldings), std::end(kHoldings), option.value);
      if (it == std::end(kHoldings))
        return commands::UsageError(kList,
                                    "bad holding " + option.value + " (any, vegakom or ladors)");
      holding = static_cast<int>(it - std::begin(kHoldings));
    } else {
      // Only --tick and --code get here. The flag tells a code from a path, and the value is
      // passed both in 1251 and as typed.
      ticks.push_back(
          {option.def->name == "--code", platform::Utf8ToCp1251(option.value), option.value});
    }
  }
  commands::Installation inst = commands::LoadInstallation(machine);
  // The damage of the directory is said as the other commands say it.
  if (!commands::ReportStart(inst, "list")) return 1;
  std::vector<std::string> warnings;
  if (auto error = commands::ApplyTicks(inst, ticks, &warnings)) {
    commands::PrintError("list", *error);
    return 2;
  }
  // Warnings do not stop the command: the list still follows.
  for (const std::string& warning : warnings) commands::PrintError("list", warning);
  // The selection is collected from the tree, so it has to come after the ticks. The holding then
  // narrows it in place.
  output::Selection selection = output::SelectionOf(inst.tree->CollectData());
  output::NarrowByHolding(selection, holding);

  // An enterprise ticked under several categories is listed once.
  std::set<const directory::TRecPred*> listed;
  std::string out;
  for (const directory::TRecPred* rec : selection) {
    // Records are compared by address, and the first occurrence keeps its place in the order.
    if (!listed.insert(rec).second) continue;
    out += Field(rec->Code) + '\t' + Field(rec->ShortName) + '\t' + std::to_string(rec->Activity) +
           '\t' + (rec->InVegakom ? "1" : "0") + '\t' + (rec->InLadors ? "1" : "0");
    // Each place brings its own leading tab, so an empty one still holds its column. The columns
    // follow the order of kAllTopCategories, which the help text above spells out, so the two must
    // agree.
    for (directory::TopCategory category : directory::kAllTopCategories)
      out += '\t' + Field(directory::PlaceOf(*rec, category));
    out += '\n';
  }
  // The whole list is built first and written in one call; FinishStdout then decides the exit
  // status.
  platform::WriteUtf8(stdout, out);
  return commands::FinishStdout("list");
}

// Makes the command known at start-up, after kList above has been initialized.
const commands::CommandRegistrar kReg{kList};

}  // namespace
