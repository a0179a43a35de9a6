// What the commands of the command line load before they run: the settings of the
// current directory, the directory table filed into the classification tree (on no
// canvas: the tree's clicks work without painting), and the tick paths.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "directory/rec_pred.h"
#include "tree/tree.h"
#include "util/settings.h"

namespace shell {

struct Installation {
  util::Settings settings;
  std::string office_program;  // settings key Office of section Other; empty: soffice on PATH
  std::unique_ptr<tree::TTree> tree;
  directory::TArRecPred directory;
  bool directory_opened = false;
};

/// Reads settings.ini of the current directory, works out the default period (which sets
/// DefMonth) and loads the directory into a new tree.
Installation LoadInstallation();

/// The node a root path names ("Отрасль", "Регионы\Центральный ФО"); null when it names
/// none (a path that runs on past a leaf names none either).
tree::TreeClass* NodeAtPath(tree::TTree& tree, std::string_view path);

/// A left click on the check glyph of the node.
void ClickCheckGlyph(tree::TreeClass& node);

/// The leaf of the enterprise with this code under "Отрасль"; null when there is none.
tree::TreeClass* BranchLeafOf(tree::TTree& tree, std::string_view code);

}  // namespace shell
