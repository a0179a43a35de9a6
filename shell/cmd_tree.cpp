// obzornik [-C DIR] tree [--tick 'PATH']... [--filter PATTERN]: loads the directory of the
// settings of the current directory into the classification tree, applies the ticks as left
// clicks on the nodes' check glyphs in order, then the filter, and prints every node the
// filter keeps, depth-first, one line each, in UTF-8.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/text.h"
#include "shell/command_registry.h"
#include "shell/core/installation.h"
#include "tree/checkable.h"
#include "tree/tree.h"

namespace {

constexpr const char* kUsage =
    "usage: obzornik [-C DIR] tree [--tick 'PATH']... [--filter PATTERN]\n";

// Ticks add up in the order given, while a later --filter replaces an earlier one. The optional
// tells no filter from an empty pattern, which is still passed to Filter.
struct TreeOptions {
  std::vector<std::string> ticks;  // code page 1251
  std::optional<std::string> filter;
};

bool ParseOptions(const shell::CommandArgs& args, TreeOptions& options) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Both options need a value, so a "--tick" standing last is reported as a bad argument.
    // Whatever follows an option is its value, even if it starts with "--".
    if (i + 1 >= args.size() || (arg != "--tick" && arg != "--filter")) {
      platform::Print(stderr, "obzornik tree: bad argument %s\n", arg.c_str());
      return false;
    }
    std::string value = platform::Utf8ToCp1251(args[++i]);
    if (arg == "--tick")
      options.ticks.push_back(std::move(value));
    else
      options.filter = std::move(value);
  }
  return true;
}

// The mark to print before the node's text, ending in a blank; empty for a node that is not
// checkable or is of another check kind.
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

void PrintNode(const tree::TreeClass& node, int depth, std::string& out) {
  // A hidden node ends the descent here, so its children are not printed even if they are visible
  // themselves.
  if (!node.Visible) return;
  out.append(2 * static_cast<std::size_t>(depth), ' ');
  out += platform::Cp1251ToUtf8(MarkOf(node) + node.Text());
  out += '\n';
  if (!node.IsFolder()) return;
  // The cast relies on the IsFolder check above. Each level indents by two blanks: the root has
  // none, its grandchildren four.
  for (const tree::TreeClass* child : static_cast<const tree::TreeDir&>(node).Items())
    if (child) PrintNode(*child, depth + 1, out);
}

int RunTree(const shell::CommandArgs& args) {
  TreeOptions options;
  if (!ParseOptions(args, options)) {
    platform::WriteUtf8(stderr, kUsage);
    return 2;
  }
  shell::Installation inst = shell::LoadInstallation();
  if (!shell::ReportStart(inst, "tree", ", categories only")) return 1;
  tree::TTree& tree = *inst.tree;

  // An unknown path stops the command with 2 before anything is printed to stdout, even if earlier
  // ticks were already applied.
  for (const std::string& path : options.ticks) {
    tree::TreeClass* node = shell::NodeAtPath(tree, path);
    if (!node) {
      platform::Print(stderr, "obzornik tree: no node at path %s\n",
                      platform::Cp1251ToUtf8(path).c_str());
      return 2;
    }
    shell::ClickCheckGlyph(*node);
  }
  // Filtering comes after the ticks, so paths are looked up before this pattern is applied;
  // PrintNode then goes by the nodes' Visible flag.
  if (options.filter) tree.Filter(*options.filter);

  std::string out;
  PrintNode(tree, 0, out);
  platform::WriteUtf8(stdout, out);
  // Output may still sit in the stdio buffer, so a failed write, such as to a full disk, can first
  // show at this flush.
  return std::fflush(stdout) == 0 ? 0 : 2;
}

const shell::CommandRegistrar kTree{
    "tree", RunTree,
    "tree [--tick 'PATH']... [--filter PATTERN]  print the classification tree with check marks"};

}  // namespace
