// Loading a small directory table built in code (code page 866, a memo for PRIM) and
// the classification tree filed from it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "directory/directory_tree.h"
#include "platform/text.h"
#include "support/dbf_builder.h"
#include "support/recording_canvas.h"
#include "support/scratch_dir.h"
#include "tree/checkable.h"

using namespace directory;
using namespace platform::literals;
namespace fs = std::filesystem;

namespace {

// One record: field name → UTF-8 text (numbers as text too; PRIM goes to the memo).
using Record = std::map<std::string, std::string>;

// One column of the test table. The decimals default to 0, so only the fractional numeric columns
// state them.
struct FieldSpec {
  const char* name;
  char type;
  std::uint8_t len;
  std::uint8_t dec = 0;
};

// The position of a row is also its field number in the table: WriteDirectory looks the type up
// here by that number. The widths matter to the expected texts, since values shorter than a
// character column come back padded with blanks.
const FieldSpec kFields[] = {
    {"EKOD", 'C', 7},
    {"NAME_SOKR2", 'C', 30},
    {"INDEX", 'C', 6},
    {"ADRES", 'C', 30},
    {"ADR", 'C', 30},
    {"DIR", 'C', 8},
    {"WD", 'N', 2},
    {"GOS_SECTOR", 'C', 16},
    {"KOPF", 'N', 2},
    {"KFS", 'N', 2},
    {"IS", 'N', 2},
    {"KOD_OKRUG", 'N', 4},
    {"VEGAKOM", 'C', 1},
    {"LADORS", 'C', 1},
    {"OKPO", 'C', 10},
    {"MOB", 'C', 1},
    {"PRIM", 'M', 10},
    {"SP_PROD", 'C', 20},
    {"GR_PROD", 'C', 20},
    {"OBRAZOVANO", 'C', 20},
    {"GOS", 'N', 6, 1},
    {"PROIZ_SIZE", 'N', 9, 2},
    {"U_ST_OSN_F", 'N', 14, 1},
    {"NUMB_IN_IS", 'C', 4},
};

// Writes the table "<dir>/sprpr" (text layout, 866 text, PRIM in the memo file) and returns
// its name without ".dbf". `stored_count` makes the header announce another record count.
std::string WriteDirectory(const fs::path& dir, const std::vector<Record>& records,
                           std::optional<std::uint32_t> stored_count = std::nullopt) {
  dbftest::DbfBuilder table(0x83);
  std::map<std::string, std::size_t> index;
  for (const FieldSpec& f : kFields) {
    // The right side is evaluated before operator[] inserts the key (guaranteed since C++17), so
    // the fields are numbered 0, 1, 2 and so on, in step with kFields.
    index[f.name] = index.size();
    table.Field(f.name, f.type, f.len, f.dec);
  }
  for (const Record& record : records) {
    table.Record();
    for (const auto& [name, value] : record) {
      auto field = index.find(name);
      // A misspelt field name in a test fails with that name, and the next line skips it so that
      // end() is not dereferenced.
      EXPECT_NE(field, index.end()) << name;
      if (field == index.end()) continue;
      // The type decides how the value is stored. Memo text goes to the memo file and the record
      // keeps only the number TextMemo returns; numbers are written as given, and other text is
      // converted to code page 866.
      char type = kFields[field->second].type;
      if (type == 'M')
        table.Right(field->second, std::to_string(table.TextMemo(dbftest::Cp866(value))));
      else if (type == 'N')
        table.Right(field->second, value);
      else
        table.Text(field->second, dbftest::Cp866(value));
    }
  }
  if (stored_count) {
    // Without the end-of-file byte, so that no partial record follows the last one.
    table.StoredRecordCount(*stored_count).NoEofMarker();
  }
  // The name is fixed, so a second call with the same directory replaces the table written before.
  std::string base = (dir / "sprpr").string();
  EXPECT_TRUE(table.WriteFiles(base));
  return base;
}

// Folder names from the top-level category down to the leaf's folder, joined by "\" (UTF-8).
std::string FolderPath(const tree::TreeClass& leaf) {
  std::string path;
  for (const tree::TreeClass* node = leaf.Parent; node && node->Parent; node = node->Parent)
    path = platform::Cp1251ToUtf8(node->Text()) + (path.empty() ? "" : "\\" + path);
  return path;
}

// Walks depth first in display order. Items() may hold null slots, which are skipped; a folder is
// entered and is not itself collected.
void CollectLeaves(const tree::TreeDir& folder, std::vector<const tree::TreeClass*>& leaves) {
  for (const tree::TreeClass* child : folder.Items()) {
    if (!child) continue;
    if (child->IsFolder())
      CollectLeaves(static_cast<const tree::TreeDir&>(*child), leaves);
    else
      leaves.push_back(child);
  }
}

std::vector<const tree::TreeClass*> LeavesOf(const tree::TTree& tree) {
  std::vector<const tree::TreeClass*> leaves;
  CollectLeaves(tree, leaves);
  return leaves;
}

// "folder path|label" of every leaf pointing at rec, in tree order.
std::vector<std::string> LeavesOfRecord(const tree::TTree& tree, const TRecPred& rec) {
  std::vector<std::string> found;
  // Matches by address and not by content, so rec has to be the element inside the loaded array; a
  // copy of it would find nothing.
  for (const tree::TreeClass* leaf : LeavesOf(tree))
    if (leaf->Data == &rec)
      found.push_back(FolderPath(*leaf) + "|" + platform::Cp1251ToUtf8(leaf->Text()));
  return found;
}

// Labels of the leaves of a category (UTF-8, display order).
std::vector<std::string> LabelsUnder(tree::TTree& tree, std::string_view utf8_path) {
  std::vector<std::string> labels;
  auto* folder = dynamic_cast<tree::TreeDir*>(tree.FindByPath(platform::Utf8ToCp1251(utf8_path)));
  // A marker instead of an empty list, so that a mistyped path cannot pass for a folder without
  // leaves.
  if (!folder) return {"<no folder>"};
  for (const tree::TreeClass* child : folder->Items())
    if (child && !child->IsFolder()) labels.push_back(platform::Cp1251ToUtf8(child->Text()));
  return labels;
}

// The smallest record the tests use. Codes added later with insert() cannot replace these two
// keys, because std::map::insert keeps an existing entry.
Record Enterprise(std::string code, std::string name) {
  return {{"EKOD", std::move(code)}, {"NAME_SOKR2", std::move(name)}};
}

// Gives each test a fresh tree without a canvas and its own scratch directory. The tests hold the
// loaded array as a local, which is destroyed before tree_, so leaf Data pointers are meaningful
// only inside the test body.
class DirectoryLoad : public ::testing::Test {
 protected:
  tree::TTree tree_{nullptr, nullptr, nullptr, "root"};
  testsupport::ScratchDir dir_{"directory"};
};

}  // namespace

TEST_F(DirectoryLoad, ReadsEveryFieldOfADetailedRecord) {
  Record r = Enterprise("1234567", "  Завод \"Восток\" ");
  r.insert({{"INDEX", "101000"},
            {"ADRES", "Москва, ул. Ёлочная, 1"},
            {"ADR", "краткий"},
            {"DIR", "Иванов"},
            {"WD", "2"},
            {"GOS_SECTOR", "Государственный"},
            {"KOPF", "42"},
            {"KFS", "12"},
            {"IS", "3"},
            {"KOD_OKRUG", "1110"},
            {"VEGAKOM", "*"},
            {"LADORS", " "},
            {"OKPO", "1234567890"},
            {"MOB", "1"},
            {"PRIM", "Генеральный директор - Петров П.П.\r\nтел. 123-45-67"},
            {"SP_PROD", "изделия"},
            {"GR_PROD", "станки"},
            {"OBRAZOVANO", "1941 г."},
            {"GOS", "51.5"},
            {"PROIZ_SIZE", "12.25"},
            {"U_ST_OSN_F", "12344.5"},
            {"NUMB_IN_IS", "07"}});
  TArRecPred directory = LoadDirectoryTree(tree_, WriteDirectory(dir_.Path(), {r}), true);
  ASSERT_EQ(directory.size(), 1u);
  const TRecPred& rec = directory[0];
  // The column holds seven characters but the code keeps the first five: "1234567" becomes
  // "12345".
  EXPECT_EQ(rec.Code, "12345");
  EXPECT_EQ(rec.ShortName, "Завод \"Восток\""_w);
  // The postal index, a comma and ADRES. The address text takes 22 of the 30 characters of its
  // column, which leaves the eight blanks at the end.
  EXPECT_EQ(platform::Cp1251ToUtf8(rec.Address),
            "101000, Москва, ул. Ёлочная, 1        ");  // fixed-width text keeps its blanks
  EXPECT_EQ(rec.Dir, "Иванов  "_w);
  EXPECT_EQ(rec.Activity, 2);
  // The sector word is reduced to a code. A lone "Г" in a later test selects the same state
  // sector.
  EXPECT_EQ(rec.Sector, 1);
  // KOPF 42 is mapped to own kind 2, which files the leaf under "ФГУП" below. The same KOPF also
  // yields the legal form text, while KFS yields the ownership text.
  EXPECT_EQ(rec.OwnKind, 2);
  EXPECT_EQ(rec.LegalFormText,
            "унитарное предприятие, основанное на праве хозяйственного ведения"_w);
  EXPECT_EQ(rec.OwnershipText, "федеральная собственность"_w);
  EXPECT_EQ(rec.StructNo, 3);
  EXPECT_EQ(rec.RegionCode, 1110);
  // An asterisk sets the flag and a blank leaves it clear.
  EXPECT_TRUE(rec.InVegakom);
  EXPECT_FALSE(rec.InLadors);
  // Ten characters are stored in the table and the first eight are kept.
  EXPECT_EQ(rec.Okpo, "12345678");
  EXPECT_EQ(rec.Mob, '1');
  // The memo's first line is split at the dash. The post loses the blank before the dash while the
  // name keeps the one after it, and the telephone line does not reach the name.
  EXPECT_EQ(rec.HeadPost, "Генеральный директор"_w);
  EXPECT_EQ(rec.HeadName, " Петров П.П."_w);
  // Seven letters in a column of 20 leave 13 blanks; the founding text below works out the same.
  EXPECT_EQ(rec.SpecProd, "изделия"_w + std::string(13, ' '));
  EXPECT_EQ(rec.Founded, "1941 г."_w + std::string(13, ' '));
  EXPECT_DOUBLE_EQ(rec.Gos, 51.5);
  EXPECT_DOUBLE_EQ(rec.ProdArea, 12.25);
  EXPECT_EQ(rec.FixedAssets, 12344);  // halves to the even neighbour

  // The structure label starts with the four-character NUMB_IN_IS column, so "07" is followed by
  // its two padding blanks and then " - ". The other four leaves carry the trimmed short name
  // alone.
  EXPECT_EQ(LeavesOfRecord(tree_, rec),
            (std::vector<std::string>{
                "Форма собственности\\ФГУП|Завод \"Восток\"",
                "Интегрированные структуры\\структура 3|07   - Завод \"Восток\"",
                "Вид деятельности\\Научные\\Государственная|Завод \"Восток\"",
                "Регионы\\Центральный ФО\\г.Москва|Завод \"Восток\"",
                "Отрасль|Завод \"Восток\"",
            }));
}

TEST_F(DirectoryLoad, ShortLoadTakesTheShortAddressAndLeavesTheCardEmpty) {
  Record r = Enterprise("1", "Завод");
  r.insert({{"INDEX", "101000"},
            {"ADRES", "длинный"},
            {"ADR", "краткий"},
            {"OKPO", "1"},
            {"MOB", "1"},
            {"PRIM", "Директор - Петров\r\n"},
            {"U_ST_OSN_F", "5"}});
  // With false the address comes from ADR without the postal index. OKPO, MOB, PRIM and U_ST_OSN_F
  // are filled in the table, so the empty members below result from the flag and not from absent
  // data.
  TArRecPred directory = LoadDirectoryTree(tree_, WriteDirectory(dir_.Path(), {r}), false);
  ASSERT_EQ(directory.size(), 1u);
  const TRecPred& rec = directory[0];
  EXPECT_EQ(platform::Cp1251ToUtf8(rec.Address), "краткий" + std::string(23, ' '));
  EXPECT_EQ(rec.Okpo, "");
  EXPECT_EQ(rec.Mob, '\0');
  EXPECT_EQ(rec.HeadName, "");
  EXPECT_EQ(rec.FixedAssets, 0);
}

TEST_F(DirectoryLoad, FilesEachEnterpriseUnderTheCategoriesItsCodesSelect) {
  struct Case {
    Record codes;
    std::vector<std::string> folders;
  };
  // Traced for the second record: KOPF 41 selects "ФКП", WD 1 selects nothing because its sector
  // is blank, and structure 7 and region 1104 match no folder. That leaves the ownership leaf and
  // "Отрасль". A record without codes still gets the latter.
  const std::vector<Case> cases = {
      {{{"KOPF", "42"}, {"WD", "2"}, {"GOS_SECTOR", "Г"}, {"KOD_OKRUG", "1110"}},
       {"Форма собственности\\ФГУП", "Вид деятельности\\Научные\\Государственная",
        "Регионы\\Центральный ФО\\г.Москва", "Отрасль"}},
      {{{"KOPF", "41"}, {"WD", "1"}, {"GOS_SECTOR", "   "}, {"IS", "7"}, {"KOD_OKRUG", "1104"}},
       {"Форма собственности\\ФКП", "Отрасль"}},
      {{{"KOPF", "81"}, {"WD", "8"}, {"GOS_SECTOR", "Акционерный"}, {"IS", "6"}},
       {"Интегрированные структуры\\структура 6", "Вид деятельности\\Прочие\\Акционерная",
        "Отрасль"}},
      {{{"KOPF", "67"}, {"WD", "1"}, {"GOS_SECTOR", "Aкционерный"}, {"KOD_OKRUG", "7703"}},
       {"Форма собственности\\ЗАО", "Регионы\\Дальневосточный ФО\\Хабаровский край",
        "Отрасль"}},  // a Latin A selects no sector
      {{{"KOPF", "99"}, {"WD", "3"}, {"KFS", "14"}}, {"Отрасль"}},
      {{}, {"Отрасль"}},
  };
  std::vector<Record> records;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    Record r = Enterprise(std::to_string(i), "Предприятие " + std::to_string(i));
    r.insert(cases[i].codes.begin(), cases[i].codes.end());
    records.push_back(r);
  }
  TArRecPred directory = LoadDirectoryTree(tree_, WriteDirectory(dir_.Path(), records), true);
  ASSERT_EQ(directory.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    std::vector<std::string> folders;
    // Only the part before the bar is compared, so the labels play no role here.
    for (const std::string& leaf : LeavesOfRecord(tree_, directory[i]))
      folders.push_back(leaf.substr(0, leaf.find('|')));
    EXPECT_EQ(folders, cases[i].folders) << "record " << i;
  }
  // Counts the leaves of the whole tree, 14 in all. The loop above looks up leaves by record and
  // would miss one that points at no record.
  EXPECT_EQ(LeavesOf(tree_).size(), 4u + 2 + 3 + 3 + 1 + 1);
}

TEST_F(DirectoryLoad, LeavesSortByBytesAndKeepTableOrderForEqualNames) {
  std::vector<Record> records = {
      Enterprise("1", "бета"), Enterprise("2", "Альфа"), Enterprise("3", "Ёлка"),
      Enterprise("4", "ёж"),   Enterprise("5", "Бета"),  Enterprise("6", "Альфа"),
      Enterprise("7", "Zeta"), Enterprise("8", "Альф"),
  };
  // Two records share structure 2, with numbers chosen so that byte order and numeric order
  // differ: "9" and "10".
  records[0]["IS"] = "2";
  records[0]["NUMB_IN_IS"] = "9";
  records[4]["IS"] = "2";
  records[4]["NUMB_IN_IS"] = "10";
  TArRecPred directory = LoadDirectoryTree(tree_, WriteDirectory(dir_.Path(), records), true);
  // Latin before Ё (0xA8) before ё (0xB8) before А (0xC0); upper case before lower case.
  EXPECT_EQ(
      LabelsUnder(tree_, "Отрасль"),
      (std::vector<std::string>{"Zeta", "Ёлка", "ёж", "Альф", "Альфа", "Альфа", "Бета", "бета"}));
  // The two "Альфа" leaves keep the table order.
  std::vector<const void*> alfa;
  // Equal labels can only be told apart by their Data. Neither of these records has a structure or
  // other code, so each has a single leaf and the list shows its order under "Отрасль".
  for (const tree::TreeClass* leaf : LeavesOf(tree_))
    if (leaf->Text() == "Альфа"_w) alfa.push_back(leaf->Data);
  EXPECT_EQ(alfa, (std::vector<const void*>{&directory[1], &directory[5]}));
  // Structure labels sort by the number text first ("10" before "9" by bytes).
  EXPECT_EQ(LabelsUnder(tree_, "Интегрированные структуры\\структура 2"),
            (std::vector<std::string>{"10   - Бета", "9    - бета"}));
}

TEST_F(DirectoryLoad, LabelsFromDataAreStoredAsTheyStand) {
  std::vector<Record> records = {Enterprise("1", "A%B"), Enterprise("2", "Цех %DATE% и %AUTO%")};
  records[0]["IS"] = "1";
  records[0]["NUMB_IN_IS"] = "%x%";
  // AutoCounter is global and may already have moved, so the value before the load is kept for
  // comparison. An expanded %AUTO% would be expected to change it.
  std::int64_t counter = tree::AutoCounter;
  // The returned array is not kept, so only the labels may be read from here on, not the records
  // behind leaf->Data.
  LoadDirectoryTree(tree_, WriteDirectory(dir_.Path(), records), true);
  EXPECT_EQ(LabelsUnder(tree_, "Отрасль"),
            (std::vector<std::string>{"A%B", "Цех %DATE% и %AUTO%"}));
  EXPECT_EQ(LabelsUnder(tree_, "Интегрированные структуры\\структура 1"),
            (std::vector<std::string>{"%x%  - A%B"}));
  EXPECT_EQ(tree::AutoCounter, counter);
}

TEST_F(DirectoryLoad, PresentsTheTreeClosedUncheckedAndUnhighlighted) {
  TArRecPred directory =
      LoadDirectoryTree(tree_, WriteDirectory(dir_.Path(), {Enterprise("1", "Завод")}), true);
  EXPECT_TRUE(tree_.Expanded);
  EXPECT_EQ(tree_.SelectedRow, tree::kNoRow);
  ASSERT_EQ(tree_.Count(), 5u);
  EXPECT_EQ(tree_.CountShown(), 5u);  // the five categories, each closed
  for (const tree::TreeClass* top : tree_.Items()) {
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(top->Shown);
    const auto* folder = dynamic_cast<const tree::TTreeDirSys*>(top);
    ASSERT_NE(folder, nullptr);
    // The top folders carry radio buttons while the leaves below carry check boxes, so the two
    // kinds are checked separately.
    EXPECT_EQ(folder->CheckKind, tree::ckRadio);
    EXPECT_FALSE(folder->Expanded);
  }
  for (const tree::TreeClass* leaf : LeavesOf(tree_)) {
    const auto* sys = dynamic_cast<const tree::TTreeSys*>(leaf);
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(sys->CheckKind, tree::ckCheckBox);
    EXPECT_EQ(sys->CheckValue, 0);
  }
  // Agrees with the zero check values above: with no leaf ticked there is nothing to collect.
  EXPECT_TRUE(tree_.CollectData().empty());
}

TEST_F(DirectoryLoad, FinishingPaintsTheRootAndTheFiveCategories) {
  testsupport::RecordingCanvas canvas(400, 600);
  // The tree keeps pointers to these two variables. They and the canvas are declared before it, so
  // they are destroyed after it.
  int height = 600, width = 400;
  // The root's label is a template on purpose: it must come out expanded, unlike labels taken from
  // the table, which are stored as they stand.
  tree::TTree painted(&canvas, nullptr, nullptr, "%Name%");
  painted.HeightRef = &height;
  painted.WidthRef = &width;
  LoadDirectoryTree(painted, WriteDirectory(dir_.Path(), {Enterprise("1", "Завод")}), true);
  EXPECT_EQ(painted.Text(), "TTree");  // the root's label is expanded
  // The root and its five closed categories. RowCount includes the root, whereas CountShown in the
  // test above gives 5 for the same state.
  EXPECT_EQ(painted.RowCount, 6u);
  std::vector<std::string> texts;
  for (const auto& op : canvas.OpsOf(testsupport::CanvasOp::Kind::kText))
    texts.push_back(platform::Cp1251ToUtf8(op.text));
  // The list is compared whole, so a row painted twice would show up as an extra text.
  EXPECT_EQ(texts,
            (std::vector<std::string>{"TTree", "Форма собственности", "Интегрированные структуры",
                                      "Вид деятельности", "Регионы", "Отрасль"}));
}

TEST_F(DirectoryLoad, AMissingTableLeavesTheBareSkeleton) {
  // Starts with the opposite of the expected result, so the check passes only if the loader writes
  // to it.
  bool opened = true;
  TArRecPred directory =
      LoadDirectoryTree(tree_, (dir_.Path() / "nothing").string(), true, &opened);
  EXPECT_FALSE(opened);
  EXPECT_TRUE(directory.empty());
  EXPECT_TRUE(LeavesOf(tree_).empty());
  // The sum is 66, the size of CategorySkeleton(), so CountAll leaves the root out. CountShown
  // stays at 5 because the categories are closed.
  EXPECT_EQ(tree_.CountAll(), 1u + 5 + 1 + 6 + 1 + 9 + 1 + 7 + 34 + 1);
  EXPECT_EQ(tree_.CountShown(), 5u);
}

TEST_F(DirectoryLoad, ArrayHasOneElementPerRecordAndLeavesPointIntoIt) {
  std::vector<Record> records;
  for (int i = 0; i < 50; ++i) records.push_back(Enterprise(std::to_string(i), "Завод"));
  bool opened = false;
  TArRecPred directory =
      LoadDirectoryTree(tree_, WriteDirectory(dir_.Path(), records), true, &opened);
  EXPECT_TRUE(opened);
  ASSERT_EQ(directory.size(), 50u);
  // The leaves hold raw pointers to the elements. The move has to hand over the storage itself;
  // relocating the records would leave the tree pointing at the old ones.
  const TRecPred* first = &directory[0];
  TArRecPred moved = std::move(directory);
  EXPECT_EQ(&moved[0], first);  // moving the directory keeps the leaves' pointers valid
  for (const tree::TreeClass* leaf : LeavesOf(tree_)) {
    const auto* rec = static_cast<const TRecPred*>(leaf->Data);
    EXPECT_TRUE(rec >= moved.begin() && rec < moved.end());
  }
}

// A damaged header cannot make the directory larger than the records the file holds.
TEST_F(DirectoryLoad, AHeaderAnnouncingMoreRecordsThanTheFileHoldsIsCapped) {
  // The announced count still fits an unsigned 32-bit number, so it reaches the header unchanged.
  // The size of 2 then shows that the records present in the file set the limit.
  TArRecPred directory = LoadDirectoryTree(
      tree_, WriteDirectory(dir_.Path(), {Enterprise("1", "А"), Enterprise("2", "Б")}, 4000000000u),
      true);
  EXPECT_EQ(directory.size(), 2u);
  EXPECT_EQ(LabelsUnder(tree_, "Отрасль"), (std::vector<std::string>{"А", "Б"}));
}

TEST_F(DirectoryLoad, ReportsTheDamageOfTheTableAndReadsItAllTheSame) {
  TDirectoryLoad report;
  const std::string base =
      WriteDirectory(dir_.Path(), {Enterprise("1", "А"), Enterprise("2", "Б")}, 7);
  // This overload takes a report instead of a flag. A wrong count is a warning: opened stays true,
  // error stays empty and both records are read.
  TArRecPred directory = LoadDirectoryTree(tree_, base, true, report);
  EXPECT_TRUE(report.opened);
  EXPECT_EQ(report.warnings,
            (std::vector<std::string>{base + ".dbf: в заголовке число записей 7, а в файле 2"_w}));
  EXPECT_EQ(report.error, "");
  EXPECT_EQ(directory.size(), 2u);

  // A sound table: nothing to say.
  tree::TTree sound{nullptr, nullptr, nullptr, "root"};
  // The same report object is passed again, so the empty list also proves that a load clears the
  // warnings of the one before. The table replaces the damaged one under the same name, and a new
  // tree is used because tree_ is already filled.
  LoadDirectoryTree(sound, WriteDirectory(dir_.Path(), {Enterprise("1", "А")}), true, report);
  EXPECT_TRUE(report.warnings.empty());
}

// A code on several records gives each of them the same form data, and a blank code none:
// both are named once per table, and every record is loaded all the same.
TEST_F(DirectoryLoad, CodesTheFormTablesCannotTellApartAreNamed) {
  // Record numbers count from 1, and at most three are listed before the ellipsis. Several
  // repeated codes share one line giving their number and the first of them. Blank codes, whether
  // empty or spaces, are reported in a line of their own after the repeats and do not count as a
  // repeated code.
  const struct {
    std::vector<std::string> codes;
    std::vector<std::string> warnings;  // UTF-8, after "<table>.dbf: "
  } cases[] = {
      {{"1", "2", "3"}, {}},
      {{"1", "2", "1"},
       {"код EKOD 1 повторяется (записи 1, 3): у этих предприятий одни и те же данные форм"}},
      {{"7", "7", "7", "7", "2"},
       {"код EKOD 7 повторяется (записи 1, 2, 3, …): у этих предприятий одни и те же данные "
        "форм"}},
      {{"5", "9", "9", "5"},
       {"повторяющихся кодов EKOD: 2, первый 5 (записи 1, 4): у предприятий с одним кодом "
        "одни и те же данные форм"}},
      {{"1", "  ", "2"}, {"у записи 2 пустой код EKOD: в профиле предприятия нет данных форм"}},
      {{"", "1", "", "1"},
       {"код EKOD 1 повторяется (записи 2, 4): у этих предприятий одни и те же данные форм",
        "записей с пустым кодом EKOD: 2 (записи 1, 3): в профилях этих предприятий нет данных "
        "форм"}},
  };
  for (const auto& c : cases) {
    std::vector<Record> records;
    for (const std::string& code : c.codes) records.push_back(Enterprise(code, "Завод"));
    const std::string base = WriteDirectory(dir_.Path(), records);
    std::vector<std::string> expected;
    for (const std::string& warning : c.warnings)
      expected.push_back(base + ".dbf: " + platform::Utf8ToCp1251(warning));
    // A new tree for each case, because the loader would otherwise add to the leaves and folders
    // of the case before.
    tree::TTree tree{nullptr, nullptr, nullptr, "root"};
    TDirectoryLoad report;
    TArRecPred directory = LoadDirectoryTree(tree, base, true, report);
    EXPECT_EQ(report.warnings, expected) << c.codes.size() << " codes";
    EXPECT_EQ(directory.size(), c.codes.size());
    EXPECT_EQ(LabelsUnder(tree, "Отрасль").size(), c.codes.size());
  }
}

TEST_F(DirectoryLoad, ATableWithNoneOfTheDirectorysFieldsIsNamed) {
  const std::string base = (dir_.Path() / "other").string();
  // Neither column belongs to the directory, so the record has no EKOD at all. The single warning
  // expected below means that it is not also reported as a blank code.
  ASSERT_TRUE(dbftest::DbfBuilder()
                  .Field("KOD_ZAV", 'C', 5)
                  .Field("K01_1", 'N', 5)
                  .Record()
                  .Text(0, "1")
                  .WriteFiles(base));
  TDirectoryLoad report;
  TArRecPred directory = LoadDirectoryTree(tree_, base, true, report);
  EXPECT_EQ(directory.size(), 1u);  // read as every table is
  ASSERT_EQ(report.warnings.size(), 1u);
  // rfind with position 0 tests for a prefix only; whatever the message says after it is left
  // open.
  EXPECT_EQ(
      report.warnings[0].rfind(base + ".dbf: нет ни одного поля справочника предприятий"_w, 0), 0u)
      << report.warnings[0];
}

TEST_F(DirectoryLoad, ATableThatIsAFifoIsNamedAndLeavesTheSkeleton) {
#ifdef _WIN32
  GTEST_SKIP() << "no FIFOs on Windows";
#else
  const fs::path fifo = dir_.Path() / "sprpr.dbf";
  // Opening a FIFO for reading normally blocks until a writer appears, and there is none here. The
  // loader must therefore look at the file type first, or this test would hang.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  TDirectoryLoad report;
  TArRecPred directory = LoadDirectoryTree(tree_, (dir_.Path() / "sprpr").string(), true, report);
  EXPECT_FALSE(report.opened);
  EXPECT_TRUE(directory.empty());
  EXPECT_EQ(report.warnings,
            (std::vector<std::string>{fifo.string() + " не является обычным файлом"_w}));
  EXPECT_TRUE(LeavesOf(tree_).empty());
#endif
}

TEST(SortClass, CompareLeafNamesOrdersLeavesOnlyByBytes) {
  // "\xB8" and "\xFF" are negative where char is signed and would then sort before the Latin
  // letters; the checks below require them after.
  tree::TTreeSys a(nullptr, "a"), b(nullptr, "b"), ab(nullptr, "ab"), yo(nullptr, "\xB8"),
      ya(nullptr, "\xFF"), empty(nullptr, "");
  tree::TTreeDirSys folder(nullptr, "a");
  tree::TTreeFile plain(nullptr, "z");
  // True means that the first node belongs after the second, so the pair is out of order. Equal
  // names give false, so they are not exchanged.
  EXPECT_TRUE(SortClass::CompareLeafNames(b, a));
  EXPECT_FALSE(SortClass::CompareLeafNames(a, b));
  EXPECT_FALSE(SortClass::CompareLeafNames(a, a));
  EXPECT_TRUE(SortClass::CompareLeafNames(ab, a));  // a proper prefix is smaller
  EXPECT_FALSE(SortClass::CompareLeafNames(a, ab));
  EXPECT_TRUE(SortClass::CompareLeafNames(ya, yo));  // unsigned bytes
  EXPECT_TRUE(SortClass::CompareLeafNames(yo, b));
  EXPECT_TRUE(SortClass::CompareLeafNames(a, empty));
  EXPECT_TRUE(SortClass::CompareLeafNames(plain, a));  // any TTreeFile is a leaf
  // A pair with a folder in it gives false either way round, even where the names alone would give
  // true, as "b" against "a" does.
  EXPECT_FALSE(SortClass::CompareLeafNames(folder, a));
  EXPECT_FALSE(SortClass::CompareLeafNames(b, folder));
}

// The fast sort of the directory gives what the exchange sort with the same comparison gives.
TEST(SortClass, LeafOrderAgreesWithTheExchangeSortOnRandomTrees) {
  // The fixed seed makes each run build the same trees, so a failure can be repeated.
  std::mt19937 random(7);
  // Nine names for 60 nodes make equal labels frequent, which is what tests the order of equals.
  // The empty name, a prefix pair and bytes above 0x7F cover the edges of the comparison.
  const std::vector<std::string> names = {"",     "a",    "ab",   "b",       "B",
                                          "\xA8", "\xB8", "\xC0", "\xE0\xE1"};
  for (int round = 0; round < 30; ++round) {
    tree::TTree fast(nullptr, nullptr, nullptr, "r"), slow(nullptr, nullptr, nullptr, "r");
    // Both lists grow in step, so one index picks the matching folder in either tree. The random
    // values are drawn once per node and used for both.
    std::vector<tree::TreeDir*> fast_dirs = {&fast}, slow_dirs = {&slow};
    for (int i = 0; i < 60; ++i) {
      std::size_t at = random() % fast_dirs.size();
      int what = static_cast<int>(random() % 8);
      std::string name = names[random() % names.size()];
      // Of eight outcomes one adds a folder, one an empty slot and six a leaf. New folders join
      // the lists and can receive later nodes, which gives nested trees.
      if (what == 0) {
        fast_dirs.push_back(static_cast<tree::TreeDir*>(
            fast_dirs[at]->AddChild(tree::NewSysNode(tree::ckCheckBox, true, name, 0))));
        slow_dirs.push_back(static_cast<tree::TreeDir*>(
            slow_dirs[at]->AddChild(tree::NewSysNode(tree::ckCheckBox, true, name, 0))));
      } else if (what == 1) {
        // Empty slots are included because the comparison below also requires them to end up in
        // the same positions.
        fast_dirs[at]->AddChild(static_cast<tree::TreeClass*>(nullptr));
        slow_dirs[at]->AddChild(static_cast<tree::TreeClass*>(nullptr));
      } else {
        auto fast_leaf = tree::NewSysNode(tree::ckCheckBox, false, name, 0);
        auto slow_leaf = tree::NewSysNode(tree::ckCheckBox, false, name, 0);
        // A distinct non-null number for each leaf, used only as a tag and not dereferenced. It
        // reveals when two leaves with the same label have changed places.
        fast_leaf->Data = slow_leaf->Data = reinterpret_cast<void*>(std::intptr_t{i + 1});
        fast_dirs[at]->AddChild(std::move(fast_leaf));
        slow_dirs[at]->AddChild(std::move(slow_leaf));
      }
    }
    fast.SortTree(SortClass::LeafOrder());
    // The plain comparison function selects the exchange sort, which serves as the reference for
    // the result of LeafOrder().
    slow.SortTree(tree::TNodeCompare(&SortClass::CompareLeafNames));
    // Same shape, same labels, same payloads, in the same places.
    std::function<void(const tree::TreeDir&, const tree::TreeDir&)> same =
        [&](const tree::TreeDir& x, const tree::TreeDir& y) {
          ASSERT_EQ(x.Count(), y.Count());
          for (std::size_t k = 0; k < x.Items().size(); ++k) {
            const tree::TreeClass* p = x.Items()[k];
            const tree::TreeClass* q = y.Items()[k];
            // Both slots must be empty or both filled; after that, testing p alone is enough
            // before the nodes are read.
            ASSERT_EQ(p == nullptr, q == nullptr);
            if (!p) continue;
            EXPECT_EQ(p->Text(), q->Text());
            EXPECT_EQ(p->Data, q->Data);
            // Checked with ASSERT because the casts below rely on both nodes being folders. A
            // failed ASSERT leaves only the current call of the lambda, so the levels above carry
            // on comparing.
            ASSERT_EQ(p->IsFolder(), q->IsFolder());
            if (p->IsFolder())
              same(static_cast<const tree::TreeDir&>(*p), static_cast<const tree::TreeDir&>(*q));
          }
        };
    same(fast, slow);
  }
}
