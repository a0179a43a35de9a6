#include "directory/directory_tree.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>

#include "dbf/dbf_data.h"
#include "dbf/table_check.h"
#include "directory/classification.h"
#include "directory/record_reader.h"
#include "platform/files.h"
#include "platform/text.h"
#include "tree/checkable.h"
#include "util/strings.h"

namespace directory {

using namespace platform::literals;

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

namespace {

/// Every record of the open table, with the structure number each needs for its place.
struct TReadRecords {
  TArRecPred directory;
  std::vector<std::string> structure_numbers;
};

TReadRecords ReadRecords(dbf::TDBF_Data& table, bool detailed) {
  TReadRecords read;
  table.First(true);
  // The header's count is untrusted: the reader caps it at the records the file holds,
  // so a damaged header cannot make the array larger than the file.
  read.directory =
      TArRecPred(std::min<std::size_t>(table.ReadHeader().RecordCount, table.RecordCount()));
  read.structure_numbers.resize(read.directory.size());
  for (std::size_t i = 0; !table.Eof() && i < read.directory.size(); ++i, table.Next(true)) {
    TRecPred& rec = read.directory[i];
    ReadRecPred(table, detailed, rec);
    if (NeedsStructureNumber(rec))
      read.structure_numbers[i] = TextOf(table.FieldValue(util::Variant("Numb_in_is")));
  }
  return read;
}

void CollectWarnings(const dbf::TDBF_Data& table, const std::string& table_name,
                     TDirectoryLoad& report) {
  if (!report.opened) {
    if (std::string failure = dbf::OpenFailureText(table_name, table.OpenFailure());
        !failure.empty())
      report.warnings.push_back(std::move(failure));
    return;
  }
  report.warnings = dbf::HeaderWarnings(table, table_name);
  if (!HasDirectoryFields(table))
    report.warnings.push_back(platform::DisplayPath(table_name) +
                              ".dbf: нет ни одного поля справочника предприятий (EKOD, "
                              "NAME_SOKR2, WD, KOD_OKRUG ...)"_w);
  else
    for (std::string& warning : dbf::FieldWarnings(table, table_name, {"EKOD"}))
      report.warnings.push_back(std::move(warning));
  for (std::string& warning : dbf::CodePageWarnings(table_name))
    report.warnings.push_back(std::move(warning));
}

/// Record numbers as a list ("1, 4, 9"), at most `shown` of them, then "…".
std::string RecordList(const std::vector<std::size_t>& records, std::size_t shown = 3) {
  using namespace platform::literals;
  std::string list;
  for (std::size_t i = 0; i < records.size() && i < shown; ++i)
    list += (i ? ", " : "") + std::to_string(records[i]);
  if (records.size() > shown) list += ", …"_w;
  return list;
}

/// The enterprises the form tables cannot tell apart (one code on several records: every
/// profile of that code shows the same form data) or cannot find (a blank code: the profile
/// shows none), once per table. The records are loaded all the same.
void CodeWarnings(const TArRecPred& directory, const std::string& table_name,
                  std::vector<std::string>& out) {
  using namespace platform::literals;
  std::map<std::string, std::vector<std::size_t>> records_of;  // code -> record numbers
  std::vector<std::size_t> blank;
  for (std::size_t i = 0; i < directory.size(); ++i) {
    const std::string_view code = util::TrimmedView(directory[i].Code);
    if (code.empty())
      blank.push_back(i + 1);
    else
      records_of[std::string(code)].push_back(i + 1);
  }
  const std::string table = platform::DisplayPath(table_name) + ".dbf: ";
  std::size_t doubled = 0;
  const std::pair<const std::string, std::vector<std::size_t>>* first = nullptr;
  for (const auto& entry : records_of) {
    if (entry.second.size() < 2) continue;
    if (!first || entry.second.front() < first->second.front()) first = &entry;
    ++doubled;
  }
  if (first && doubled == 1)
    out.push_back(table + "код EKOD "_w + first->first + " повторяется (записи "_w +
                  RecordList(first->second) + "): у этих предприятий одни и те же данные форм"_w);
  else if (first)
    out.push_back(table + "повторяющихся кодов EKOD: "_w + std::to_string(doubled) + ", первый "_w +
                  first->first + " (записи "_w + RecordList(first->second) +
                  "): у предприятий с одним кодом одни и те же данные форм"_w);
  if (blank.size() == 1)
    out.push_back(table + "у записи "_w + std::to_string(blank.front()) +
                  " пустой код EKOD: в профиле предприятия нет данных форм"_w);
  else if (!blank.empty())
    out.push_back(table + "записей с пустым кодом EKOD: "_w + std::to_string(blank.size()) +
                  " (записи "_w + RecordList(blank) +
                  "): в профилях этих предприятий нет данных форм"_w);
}

}  // namespace

TArRecPred LoadDirectoryTree(tree::TTree& tree, const std::string& table_name, bool detailed,
                             TDirectoryLoad& report) {
  report = TDirectoryLoad{};
  BuildCategorySkeleton(tree);
  dbf::DefaultCodePageMode = dbf::kCodePageDosToWin;
  TReadRecords read;
  std::uint64_t record_length = 0;
  {
    dbf::TDBF_Data table(table_name, "r", 0, true, true);
    report.opened = table.IsOpen();
    record_length = table.ReadHeader().RecordLength;
    CollectWarnings(table, table_name, report);
    // Records are read whole before any is filed, so a table too large for the memory
    // leaves the tree with its categories and no leaf pointing into a lost array.
    try {
      read = ReadRecords(table, detailed);
      for (std::string& warning : dbf::RecordWarnings(table, table_name))
        report.warnings.push_back(std::move(warning));
      if (table.FieldIndex("EKOD") != 255)
        CodeWarnings(read.directory, table_name, report.warnings);
    } catch (const std::bad_alloc&) {
      read = TReadRecords{};
      report.error = dbf::TableMemoryError(table_name, table.RecordCount(), record_length).what();
    }
    table.Close();
  }
  try {
    for (std::size_t i = 0; i < read.directory.size(); ++i)
      PlaceEnterprise(tree, read.directory[i], read.structure_numbers[i]);
  } catch (const std::bad_alloc&) {
    // The leaves filed so far stay, and so does the array they point into.
    report.error = dbf::TableMemoryError(table_name, read.directory.size(), record_length).what();
  }
  FinishTree(tree);
  return std::move(read.directory);
}

TArRecPred LoadDirectoryTree(tree::TTree& tree, const std::string& table_name, bool detailed,
                             bool* opened) {
  TDirectoryLoad report;
  TArRecPred directory = LoadDirectoryTree(tree, table_name, detailed, report);
  if (opened) *opened = report.opened;
  // Only a load that kept no record can be left by an exception: leaves point into the array.
  if (!report.error.empty() && directory.empty()) throw dbf::TableMemoryError(report.error);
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
