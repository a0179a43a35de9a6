// obzornik [-C DIR] tree [--tick 'PATH']... [--filter PATTERN]: loads the directory of the
// settings of the current directory into the classification tree, applies the ticks as left
// clicks on the nodes' check glyphs in order, then the filter, and prints every node the
// filter keeps, depth-first, one line each, in UTF-8.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "commands/command_registry.h"
#include "commands/installation.h"
#include "commands/output_formats.h"
#include "commands/report_options.h"
#include "directory/rec_pred.h"
#include "output/batch.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/text.h"
#include "tree/checkable.h"
#include "tree/tree.h"

namespace {

int RunTree(const commands::CommandArgs& args, const platform::Machine& machine);

constexpr commands::OptionDef kOptions[] = {
    commands::kTickOption,
    {"--filter", "PATTERN",
     "show only the nodes whose names match PATTERN (a folder that matches shows all below "
     "it); the mask is anchored at the start of the name and case-sensitive: * any "
     "characters, ? one character, # a digit, @ a letter, \\ takes the next one as it is; "
     "'*завод*' finds the names that hold завод"},
    {"--paths", "",
     "one line per node instead: its path as --tick takes it, and for an enterprise a tab and "
     "its code (two enterprises of one name in a folder share a path, which ticks the first; "
     "--code ticks the one meant)"},
    {"--out", "FILE", "write the tree into FILE.txt (UTF-8) instead of stdout; - is stdout"}};
constexpr std::string_view kExamples[] = {
    "obzornik -C demo tree --tick 'Отрасль'", "obzornik -C demo tree --filter '*завод*'",
    "obzornik -C demo tree --paths --filter '*завод*' | grep 'Регионы'"};
const commands::CommandInfo kTree{"tree",
                                  RunTree,
                                  "[-C DIR] tree [--tick PATH]... [--filter PATTERN] [--paths] "
                                  "[--out FILE]",
                                  "print the classification tree with its check marks",
                                  kOptions,
                                  kExamples};

struct TreeOptions {
  std::vector<commands::TickRequest> ticks;
  std::optional<std::string> filter;
  bool paths = false;
  std::string out;  // as the file layer carries it; empty or "-": stdout
};

std::optional<std::string> ParseOptions(const commands::CommandArgs& args, TreeOptions& options) {
  commands::ParsedArgs parsed;
  if (auto error = commands::ParseArgs(args, kOptions, parsed)) return error;
  if (!parsed.operands.empty()) return "unexpected argument " + parsed.operands.front();
  for (const auto& option : parsed.options) {
    if (option.def->name == "--tick")
      options.ticks.push_back({false, platform::Utf8ToCp1251(option.value), option.value});
    else if (option.def->name == "--filter")
      options.filter = platform::Utf8ToCp1251(option.value);
    else if (option.def->name == "--paths")
      options.paths = true;
    else if (option.value != "-")
      options.out = platform::PathFromOs(option.value);
  }
  // Text under any other name would stand in for a file of that kind (settings.ini, a table).
  if (!options.out.empty())
    return commands::CheckOutputFormat(commands::OutputKind::kText, options.out);
  return std::nullopt;
}

std::string MarkOf(const tree::TreeClass& node) {
  const tree::Checkable* check = tree::AsCheckable(&node);
  if (!check) return "";
  switch (check->CheckKind) {
    case tree::ckRadio:
      return check->CheckValue ? "(*) " : "( ) ";
    case tree::ckCheckBox:
      return check->CheckValue ? "[x] " : "[ ] ";
    default:
      return "";
  }
}

// The nodes below `node` the filter keeps, one line each: the path from the root ("\"
// between names) and, for an enterprise, a tab and its code.
void PrintPaths(const tree::TreeClass& node, const std::string& path, std::string& out) {
  for (const tree::TreeClass* child : static_cast<const tree::TreeDir&>(node).Items()) {
    if (!child || !child->Visible) continue;
    const std::string child_path = path.empty() ? child->Text() : path + "\\" + child->Text();
    out += platform::Cp1251ToUtf8(child_path);
    if (!child->IsFolder()) {
      const auto* rec = static_cast<const directory::TRecPred*>(child->Data);
      if (rec) {
        out += '\t';
        out += platform::Cp1251ToUtf8(rec->Code);
      }
    }
    out += '\n';
    if (child->IsFolder()) PrintPaths(*child, child_path, out);
  }
}

void PrintNode(const tree::TreeClass& node, int depth, std::string& out) {
  if (!node.Visible) return;
  out.append(2 * static_cast<std::size_t>(depth), ' ');
  out += platform::Cp1251ToUtf8(MarkOf(node) + node.Text());
  out += '\n';
  if (!node.IsFolder()) return;
  for (const tree::TreeClass* child : static_cast<const tree::TreeDir&>(node).Items())
    if (child) PrintNode(*child, depth + 1, out);
}

int RunTree(const commands::CommandArgs& args, const platform::Machine& machine) {
  TreeOptions options;
  if (auto error = ParseOptions(args, options)) return commands::UsageError(kTree, *error);
  commands::Installation inst = commands::LoadInstallation(machine);
  if (!commands::ReportStart(inst, "tree", ", показаны только категории")) return 1;
  tree::TTree& tree = *inst.tree;

  std::vector<std::string> warnings;
  if (auto error = commands::ApplyTicks(inst, options.ticks, &warnings)) {
    commands::PrintError("tree", *error);
    return 2;
  }
  for (const std::string& warning : warnings) commands::PrintError("tree", warning);
  if (options.filter) tree.Filter(*options.filter);

  std::string out;
  if (options.paths)
    PrintPaths(tree, "", out);
  else
    PrintNode(tree, 0, out);
  if (!options.out.empty()) {
    platform::WriteOutcome saved = platform::ReplaceFile(options.out, out);
    if (saved) {
      // Said as the exports say their results: the absolute name, right from any shell.
      platform::Print(stdout, "%s\n", platform::AbsoluteOsPath(options.out).c_str());
      return commands::FinishStdout("tree");
    }
    // Said as the exports say a result that cannot be written, with the same status.
    commands::PrintError(
        "tree", platform::Cp1251ToUtf8(output::SaveFailedMessage(options.out, saved.error)));
    return 1;
  }
  platform::WriteUtf8(stdout, out);
  return commands::FinishStdout("tree");
}

const commands::CommandRegistrar kReg{kTree};

}  // namespace
