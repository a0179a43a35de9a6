// obzornik [-C DIR] tree [--tick 'PATH']... [--filter PATTERN]: loads the directory of the
// settings of the current directory into the classification tree, applies the ticks as left
// clicks on the nodes' check glyphs in order, then the filter, and prints every node the
// filter keeps, depth-first, one line each, in UTF-8.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "directory/directory_tree.h"
#include "platform/files.h"
#include "platform/text.h"
#include "shell/command_registry.h"
#include "shell/core/settings.h"
#include "tree/checkable.h"
#include "tree/tree.h"

namespace {

using namespace platform::literals;

constexpr const char* kUsage =
    "usage: obzornik [-C DIR] tree [--tick 'PATH']... [--filter PATTERN]\n";
// A click this far right of a node's glyph start lands on its check glyph (leaf and folder).
constexpr int kCheckGlyphDx = 1;

struct TreeOptions {
  std::vector<std::string> ticks;  // code page 1251
  std::optional<std::string> filter;
};

bool ParseOptions(const shell::CommandArgs& args, TreeOptions& options) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (i + 1 >= args.size() || (arg != "--tick" && arg != "--filter")) {
      std::fprintf(stderr, "obzornik tree: bad argument %s\n", arg.c_str());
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

// Segments of a root path as the root's lookup cuts them: one leading ">" and then one leading
// "\" go, and ">" or "\" separate the rest.
std::size_t SegmentCount(std::string_view path) {
  if (!path.empty() && path.front() == '>') path.remove_prefix(1);
  if (!path.empty() && path.front() == '\\') path.remove_prefix(1);
  std::size_t count = 0;
  while (!path.empty()) {
    std::size_t end = path.find_first_of(">\\");
    path.remove_prefix(end == std::string_view::npos ? path.size() : end + 1);
    ++count;
  }
  return count;
}

std::size_t DepthOf(const tree::TreeClass& node) {
  std::size_t depth = 0;
  for (const tree::TreeClass* n = &node; n->Parent; n = n->Parent) ++depth;
  return depth;
}

// The node a tick path names. The lookup stops at a leaf and answers that leaf even when the
// path goes on; such a path names no node here.
tree::TreeClass* NodeAtPath(tree::TTree& tree, std::string_view path) {
  if (path.empty()) return nullptr;
  tree::TreeClass* node = tree.FindByPath(path);
  if (!node || node == &tree || DepthOf(*node) != SegmentCount(path)) return nullptr;
  return node;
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

void PrintNode(const tree::TreeClass& node, int depth, std::string& out) {
  if (!node.Visible) return;
  out.append(2 * static_cast<std::size_t>(depth), ' ');
  out += platform::Cp1251ToUtf8(MarkOf(node) + node.Text());
  out += '\n';
  if (!node.IsFolder()) return;
  for (const tree::TreeClass* child : static_cast<const tree::TreeDir&>(node).Items())
    if (child) PrintNode(*child, depth + 1, out);
}

int RunTree(const shell::CommandArgs& args) {
  TreeOptions options;
  if (!ParseOptions(args, options)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string current_dir = platform::CurrentDirectory();
  const util::Settings settings =
      shell::ReadSettings(shell::SettingsFileName(current_dir), current_dir);

  tree::TTree tree(nullptr, nullptr, nullptr, "%Time% - %Date%"_w);
  bool opened = false;
  directory::TArRecPred records =
      directory::LoadDirectoryTree(tree, settings.DirectoryTable, true, &opened);
  if (!opened)
    std::fprintf(stderr, "obzornik tree: directory table %s.dbf not found, categories only\n",
                 platform::Cp1251ToUtf8(settings.DirectoryTable).c_str());

  for (const std::string& path : options.ticks) {
    tree::TreeClass* node = NodeAtPath(tree, path);
    if (!node) {
      std::fprintf(stderr, "obzornik tree: no node at path %s\n",
                   platform::Cp1251ToUtf8(path).c_str());
      return 2;
    }
    node->Click(kCheckGlyphDx, 0);
  }
  if (options.filter) tree.Filter(*options.filter);

  std::string out;
  PrintNode(tree, 0, out);
  std::fwrite(out.data(), 1, out.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 2;
}

const shell::CommandRegistrar kTree{
    "tree", RunTree,
    "tree [--tick 'PATH']... [--filter PATTERN]  print the classification tree with check marks"};

}  // namespace
