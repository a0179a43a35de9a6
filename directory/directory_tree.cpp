#include "directory/directory_tree.h"

#include <algorithm>
#include <cstring>

#include "dbf/dbf_data.h"
#include "directory/classification.h"
#include "directory/record_reader.h"
#include "tree/checkable.h"

namespace directory {

void BuildCategorySkeleton(tree::TTree& tree) {
  for (const TCategory& category : CategorySkeleton()) {
    tree::TCheckKind kind = category.TopLevel() ? tree::ckRadio : tree::ckCheckBox;
    tree.AddNode(tree::NewSysNode(kind, true, category.name, 0), category.path, nullptr);
  }
}

void PlaceEnterprise(tree::TTree& tree, TRecPred& rec, std::string_view structure_number) {
  for (const TPlacement& leaf : PlacementsOf(rec, structure_number)) {
    tree.AddNode(
        tree::NewSysNode(tree::ckCheckBox, false, leaf.label, 0, tree::LabelMode::kVerbatim),
        leaf.path, &rec);
  }
}

TArRecPred LoadDirectoryTree(tree::TTree& tree, const std::string& table_name, bool detailed,
                             bool* opened) {
  BuildCategorySkeleton(tree);
  dbf::DefaultCodePageMode = dbf::kCodePageDosToWin;
  TArRecPred directory;
  {
    dbf::TDBF_Data table(table_name, "r", 0, true, true);
    if (opened) *opened = table.IsOpen();
    table.First(true);
    // The header's count is untrusted: the reader caps it at the records the file holds,
    // so a damaged header cannot make the array huge.
    directory =
        TArRecPred(std::min<std::size_t>(table.ReadHeader().RecordCount, table.RecordCount()));
    for (std::size_t i = 0; !table.Eof() && i < directory.size(); ++i, table.Next(true)) {
      TRecPred& rec = directory[i];
      ReadRecPred(table, detailed, rec);
      std::string structure_number;
      if (NeedsStructureNumber(rec))
        structure_number = TextOf(table.FieldValue(util::Variant("Numb_in_is")));
      PlaceEnterprise(tree, rec, structure_number);
    }
    table.Close();
  }
  FinishTree(tree);
  return directory;
}

bool SortClass::CompareLeafNames(const tree::TreeClass& a, const tree::TreeClass& b) {
  if (!tree::IsFileNode(a) || !tree::IsFileNode(b)) return false;
  const std::string& x = a.Text();
  const std::string& y = b.Text();
  std::size_t common = std::min(x.size(), y.size());
  int order = common ? std::memcmp(x.data(), y.data(), common) : 0;  // memcmp: unsigned bytes
  return order > 0 || (order == 0 && x.size() > y.size());
}

tree::TNodeCompare SortClass::LeafOrder() {
  return tree::TNodeCompare(&SortClass::CompareLeafNames,
                            [](const tree::TreeClass& node) { return !tree::IsFileNode(node); });
}

void FinishTree(tree::TTree& tree) {
  tree.SortTree(SortClass::LeafOrder());
  tree.SetExpanded(true);
  tree.SelectedRow = tree::kNoRow;
  tree.Repaint();
}

}  // namespace directory
