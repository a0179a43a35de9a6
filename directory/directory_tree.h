// Loading the directory table into a TArRecPred and filing every enterprise into the
// classification tree: the category skeleton first, then one leaf per category an
// enterprise's codes select (always under "Отрасль"), then sorting and presenting.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "directory/rec_pred.h"
#include "tree/node.h"
#include "tree/tree.h"

namespace directory {

/// What a directory load found besides the records.
struct TDirectoryLoad {
  bool opened = false;
  /// The damage of the table, each text naming it (code page 1251): a header that
  /// disagrees with the file, a table with none of the directory's fields, a table that
  /// is no regular file. The records are read all the same.
  std::vector<std::string> warnings;
  /// "not enough memory to load …" when the records did not fit into memory; the array
  /// is then empty and the tree holds the categories alone.
  std::string error;
};

/// Builds the category skeleton in `tree`, reads the table `table_name` (".dbf" is added)
/// into the returned array, files every enterprise and finishes the tree. The leaves' Data
/// points into the returned array, which must outlive them. A table that cannot be opened
/// gives an empty array and the bare skeleton; `report` tells what happened.
TArRecPred LoadDirectoryTree(tree::TTree& tree, const std::string& table_name, bool detailed,
                             TDirectoryLoad& report);
/// The same; `opened`, when given, tells whether the table could be opened. Throws
/// dbf::TableMemoryError when the records do not fit into memory (the tree then holds
/// the categories alone).
TArRecPred LoadDirectoryTree(tree::TTree& tree, const std::string& table_name, bool detailed,
                             bool* opened = nullptr);

/// Adds the fixed categories: radio folders at the top level, check-box folders below.
/// Their labels are keyword-expanded like every label the program writes itself.
void BuildCategorySkeleton(tree::TTree& tree);

/// Adds the leaves of one enterprise (see PlacementsOf), each with Data = &rec. Labels come
/// from the data and are stored as they stand (no keyword expansion).
void PlaceEnterprise(tree::TTree& tree, TRecPred& rec, std::string_view structure_number);

/// Sorts the leaves of every category by byte order of their labels (stable; folders keep
/// their places), opens the root, highlights nothing and repaints.
void FinishTree(tree::TTree& tree);

/// The comparison of the directory's sort.
class SortClass {
 public:
  SortClass() = delete;
  /// True when both nodes are leaves (TTreeFile or a descendant) and a's Text is greater than
  /// b's in byte order (unsigned bytes; a proper prefix is smaller). False whenever a folder
  /// is involved.
  static bool CompareLeafNames(const tree::TreeClass& a, const tree::TreeClass& b);
  /// The sort order handed to SortTree: CompareLeafNames, with every node that is not a
  /// leaf fixed in place.
  static tree::TNodeCompare LeafOrder();
};

}  // namespace directory
