// Locating the form files through the search lists and loading the six tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "dbf/dbf_writer.h"
#include "dbf/form_table.h"
#include "dbf/table_check.h"
#include "indicators/forms.h"
#include "indicators/lookup.h"
#include "platform/files.h"
#include "platform/text.h"
#include "support/scratch_dir.h"
#include "support/test_machine.h"
#include "util/table_array.h"

namespace {

namespace fs = std::filesystem;
using namespace platform::literals;
using indicators::IndicatorContext;

// The two research slots share the main name NIOKR, so helpers that build a path from FormName
// reach one file for both; their alternative names differ, NIR_P against NIOKR. P4N and P4 are the
// only other pair that differs, so for the remaining slots the pass over alternative names can
// find nothing that the main name missed.
indicators::Settings DefaultNames() {
  indicators::Settings s;
  s.FormName = {"P1_tlg", "NIOKR", "NIOKR", "P4N", "f3f", "P3"};
  s.AltFormName = {"P1_tlg", "NIR_P", "NIOKR", "P4", "f3f", "P3"};
  return s;
}

class FormFilesTest : public ::testing::Test {
 protected:
  FormFilesTest() : ctx(ui, testsupport::TestMachine()) {
    ctx.Window.CBYear = "2008";
    ctx.BeginCommand();
  }

  // An empty file: locating checks existence only.
  std::string Touch(const std::string& relative) {
    const fs::path p = root / relative;
    // The folders come first, because a stream creates a file but not the directories above it.
    fs::create_directories(p.parent_path());
    std::ofstream(p).put('\0');
    return p.string();
  }
  // Gives no separator at the end. Tests append "/" themselves, since the search joins directory
  // text and file name as they stand.
  std::string Dir(const std::string& relative) const { return (root / relative).string(); }

  // Every slot found in one folder, except the ones a test moves elsewhere.
  void AllIn(const std::string& folder) {
    for (const auto slot : indicators::kAllStatForms) {
      Touch(folder + "/" + settings.FormName[slot] + ".dbf");
      // Replaces the whole list of the slot, so a test calls AllIn first and then redirects single
      // slots; the other way round its own paths would be lost.
      settings.FormPath[slot] = {Dir(folder) + "/"};
    }
  }

  indicators::Settings settings = DefaultNames();
  // Declared before ctx, which is constructed from it. Tests read the messages back through this
  // object.
  platform::ConsoleUi ui;
  IndicatorContext ctx;
  // Has to stay above root, which is bound to this object's path during initialization.
  const testsupport::ScratchDir scratch{"forms"};
  const fs::path& root = scratch.Path();
};

TEST_F(FormFilesTest, YearMarkersAndThePreviousYear) {
  AllIn("all");
  Touch("stat/2008/P1_tlg.dbf");
  Touch("p08/P4N.dbf");
  Touch("stat/2007/NIOKR.dbf");
  Touch("stat/2008/NIOKR.dbf");
  settings.FormPath[indicators::sfP1] = {Dir("stat") + "/$YYYY$/"};
  settings.FormPath[indicators::sfP4] = {Dir("x") + "/", Dir("p") + "$YY$/"};
  settings.FormPath[indicators::sfNiokr] = {Dir("stat") + "/$YYYY$/"};
  settings.FormPath[indicators::sfNiokrPrev] = {Dir("stat") + "/$YYYY$/"};
  ASSERT_TRUE(indicators::LocateFormFiles(ctx, settings));
  EXPECT_EQ(ctx.Command.FormFiles[indicators::sfP1], Dir("stat") + "/2008/P1_tlg");
  EXPECT_EQ(ctx.Command.FormFiles[indicators::sfP4], Dir("p08") + "/P4N");
  EXPECT_EQ(ctx.Command.FormFiles[indicators::sfNiokr], Dir("stat") + "/2008/NIOKR");
  EXPECT_EQ(ctx.Command.FormFiles[indicators::sfNiokrPrev], Dir("stat") + "/2007/NIOKR");
  EXPECT_EQ(ctx.Command.FormFiles[indicators::sf3F], Dir("all") + "/f3f");
  EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(FormFilesTest, BackslashesAndNoSeparatorAdded) {
  AllIn("all");
  Touch("data/stat08/P3.dbf");
  Touch("dataP4N.dbf");
  settings.FormPath[indicators::sfP3] = {Dir("data") + "\\stat$YY$\\"};
  settings.FormPath[indicators::sfP4] = {Dir("data")};  // the name is glued to "data"
  ASSERT_TRUE(indicators::LocateFormFiles(ctx, settings));
  EXPECT_EQ(ctx.Command.FormFiles[indicators::sfP3], Dir("data") + "\\stat08\\P3");
  EXPECT_EQ(ctx.Command.FormFiles[indicators::sfP4], Dir("data") + "P4N");
}

TEST_F(FormFilesTest, SearchOrder) {
  AllIn("all");
  // The main name in any directory of the list comes before the alternative one.
  Touch("a/NIR_P.dbf");
  Touch("b/NIOKR.dbf");
  settings.FormPath[indicators::sfNiokr] = {Dir("a") + "/", Dir("b") + "/"};
  // The alternative name in the slot's list comes before AltPaths.
  Touch("c/P4.dbf");
  Touch("alt/P4N.dbf");
  settings.FormPath[indicators::sfP4] = {Dir("c") + "/"};
  settings.AltPaths = {Dir("alt") + "/"};
  // AltPaths after both passes failed; an empty slot list goes there at once.
  Touch("alt/P3.dbf");
  settings.FormPath[indicators::sfP3] = {Dir("none") + "/"};
  Touch("alt/f3f.dbf");
  settings.FormPath[indicators::sf3F].clear();
  ASSERT_TRUE(indicators::LocateFormFiles(ctx, settings));
  EXPECT_EQ(ctx.Command.FormFiles[indicators::sfNiokr], Dir("b") + "/NIOKR");
  EXPECT_EQ(ctx.Command.FormFiles[indicators::sfP4], Dir("c") + "/P4");
  EXPECT_EQ(ctx.Command.FormFiles[indicators::sfP3], Dir("alt") + "/P3");
  EXPECT_EQ(ctx.Command.FormFiles[indicators::sf3F], Dir("alt") + "/f3f");
}

// A folder named as a table is passed over and named once, so the "not found" that may
// follow is understood; a table further down the list is still found.
TEST_F(FormFilesTest, AFolderOfATablesNameIsPassedOverAndNamed) {
  AllIn("all");
  fs::create_directories(root / "stat" / "P1_tlg.dbf");
  fs::create_directories(root / "stat" / "P3.dbf");
  settings.FormPath[indicators::sfP1] = {Dir("stat") + "/", Dir("all") + "/"};
  settings.FormPath[indicators::sfP3] = {Dir("stat") + "/"};
  EXPECT_FALSE(indicators::LocateFormFiles(ctx, settings));
  EXPECT_EQ(ctx.Command.FormFiles[indicators::sfP1], Dir("all") + "/P1_tlg");
  ASSERT_EQ(ctx.Errors.size(), 1u);
  EXPECT_EQ(ctx.Errors[0].slot, indicators::sfP3);
  const auto passed_over = [&](const char* name) {
    return platform::DisplayPath(Dir("stat") + "/" + name) + " не является обычным файлом"_w;
  };
  EXPECT_EQ(ui.Warnings(),
            (std::vector<std::string>{passed_over("P1_tlg.dbf"), passed_over("P3.dbf")}));
}

TEST_F(FormFilesTest, MissingSlotsGiveOneMessage) {
  AllIn("all");
  ctx.Command.FormFiles[indicators::sfP4] = "earlier";
  settings.FormPath[indicators::sfP4] = {Dir("none") + "/"};
  settings.FormPath[indicators::sf3F].clear();
  settings.AltPaths = {Dir("none2") + "/"};
  EXPECT_FALSE(indicators::LocateFormFiles(ctx, settings));
  EXPECT_TRUE(ui.Messages().empty());  // the command's caller shows them
  ASSERT_EQ(ctx.Errors.size(), 2u);
  EXPECT_EQ(ctx.Errors[0].slot, indicators::sfP4);
  EXPECT_EQ(ctx.Errors[1].slot, indicators::sf3F);
  EXPECT_EQ(ctx.Errors[1].path, "f3f");
  for (const indicators::CommandError& error : ctx.Errors)
    EXPECT_EQ(error.kind, indicators::CommandErrorKind::kFormFileMissing);
  EXPECT_EQ(indicators::MessageOf(ctx.Errors),
            "неудалось найди базу данных: P4N\r\nнеудалось найди базу данных: f3f\r\n"_w);
  EXPECT_EQ(ctx.Command.FormFiles[indicators::sfP4], "earlier");  // a slot not found keeps its text
  EXPECT_EQ(ctx.Command.FormFiles[indicators::sfP3],
            Dir("all") + "/P3");  // later slots are still tried
}

// A form table with the keys and the given period fields as numbers.
void WriteForm(const fs::path& base, const std::vector<std::string>& cells,
               const std::vector<std::tuple<std::string, int, double, bool>>& records) {
  std::vector<dbf::WriterField> fields = {{"KOD_ZAV", 'C', 8, 0}, {"KOD_STR", 'N', 4, 0}};
  for (const std::string& c : cells) fields.push_back({c, 'N', 12, 2});
  dbf::DbfWriter w(base, fields);
  ASSERT_TRUE(w.ok());
  for (const auto& [code, row, value, deleted] : records) {
    w.BeginRecord(deleted);
    w.SetText(0, code);
    w.SetNumber(1, row);
    if (!cells.empty()) w.SetNumber(2, value);
    w.EndRecord();
  }
  ASSERT_TRUE(w.Finish(testsupport::TestNow()));
}

class LoadTablesTest : public FormFilesTest {
 protected:
  void WriteAll(int p4_fields) {
    ctx.Command.Options.CBM = 2;  // March: the cells of month 3 are within the period read
    for (const auto slot : indicators::kAllStatForms) {
      const fs::path base = root / settings.FormName[slot];
      ctx.Command.FormFiles[slot] = base.string();
      if (slot == indicators::sfNiokrPrev) continue;  // same file name as sfNiokr
      std::vector<std::string> cells = {slot == indicators::sfNiokr ? "K02_3" : "M03_1"};
      if (slot == indicators::sfP4)
        for (int i = 0; static_cast<int>(cells.size()) + 2 < p4_fields; ++i)
          cells.push_back("X" + std::to_string(i));
      WriteForm(base, cells, {{"11", 1, 5.5, false}, {"11", 2, 7, true}, {"12", 1, 9, false}});
    }
  }
};

TEST_F(LoadTablesTest, LoadsLiveRecordsAndTheP4Layout) {
  for (const int p4_fields : {127, 128}) {
    WriteAll(p4_fields);
    ASSERT_TRUE(indicators::LoadFormTables(ctx));
    EXPECT_EQ(ctx.Command.P4ShortLayout, p4_fields < 128);
    for (const auto slot : indicators::kAllStatForms) {
      ASSERT_NE(ctx.Command.FormTables[slot], nullptr);
      EXPECT_EQ(ctx.Command.FormTables[slot]->RowCount(), 2)
          << slot;  // the deleted record is left out
    }
    {
      indicators::ProfileContext reading(ctx.Command);
      const indicators::FormView view = indicators::EnterpriseView(reading, indicators::sfP3, "11");
      EXPECT_EQ(indicators::FormValue(reading, view, 3, 1, 1), 5.5);
      EXPECT_EQ(indicators::FormValue(reading, view, 3, 2, 1), 0);
      EXPECT_EQ(indicators::FormValue(reading, view, 4, 1, 1), 0);  // a field the file lacks
    }
    const std::weak_ptr<util::TableArray> p3 = ctx.Command.FormTables[indicators::sfP3];
    indicators::FreeFormTables(ctx);
    for (const auto slot : indicators::kAllStatForms)
      EXPECT_EQ(ctx.Command.FormTables[slot], nullptr);
    EXPECT_TRUE(p3.expired());        // nothing the lookups learned keeps a table
    indicators::FreeFormTables(ctx);  // nothing freed twice
  }
}

TEST_F(LoadTablesTest, EmptyTableReadsZero) {
  WriteAll(10);
  WriteForm(root / "P3", {"M03_1"}, {});
  ASSERT_TRUE(indicators::LoadFormTables(ctx));
  EXPECT_EQ(ctx.Command.FormTables[indicators::sfP3]->RowCount(), 0);
  indicators::ProfileContext reading(ctx.Command);
  const indicators::FormView view = indicators::EnterpriseView(reading, indicators::sfP3, "11");
  EXPECT_EQ(indicators::FormValue(reading, view, 3, 1, 1), 0);
}

TEST_F(LoadTablesTest, ACacheKeepsTheTablesUntilAFileThePeriodOrTheRowsChange) {
  WriteAll(10);
  indicators::FormTableCache cache;
  // Copies of the tables, so that no new table can take the address of a freed one.
  auto p3 = [&] { return ctx.Command.FormTables[indicators::sfP3]; };
  auto value_of_11 = [&] {
    indicators::ProfileContext reading(ctx.Command);
    const indicators::FormView view = indicators::EnterpriseView(reading, indicators::sfP3, "11");
    return indicators::FormValue(reading, view, 3, 1, 1);
  };
  indicators::FormLoadScope only_11;
  only_11.codes = {"11"};
  ASSERT_TRUE(indicators::LoadFormTables(ctx, only_11, &cache));
  const indicators::TableRef first = p3();
  EXPECT_EQ(first->RowCount(), 1);
  indicators::FreeFormTables(ctx);
  ASSERT_TRUE(indicators::LoadFormTables(ctx, only_11, &cache));
  EXPECT_EQ(p3(), first);  // the same rows asked for: kept
  EXPECT_EQ(value_of_11(), 5.5);

  indicators::FormLoadScope only_12;
  only_12.codes = {"12"};
  ASSERT_TRUE(indicators::LoadFormTables(ctx, only_12, &cache));
  EXPECT_NE(p3(), first);  // other rows: loaded again

  ASSERT_TRUE(indicators::LoadFormTables(ctx, {}, &cache));
  const indicators::TableRef all = p3();
  EXPECT_EQ(all->RowCount(), 2);
  ASSERT_TRUE(indicators::LoadFormTables(ctx, only_11, &cache));
  EXPECT_EQ(p3(), all);  // every row is held: fewer rows are served from it

  ctx.Command.Options.CBM = 3;  // another period reads other cells
  ASSERT_TRUE(indicators::LoadFormTables(ctx, {}, &cache));
  EXPECT_NE(p3(), all);
  const indicators::TableRef april = p3();

  // A table written again: its size changes, so it is read again with its new values.
  WriteForm(root / "P3", {"M03_1"}, {{"11", 1, 6.5, false}, {"11", 3, 1, false}});
  ASSERT_TRUE(indicators::LoadFormTables(ctx, {}, &cache));
  EXPECT_NE(p3(), april);
  EXPECT_EQ(value_of_11(), 6.5);
  indicators::FreeFormTables(ctx);
}

TEST_F(LoadTablesTest, UnreadableFileStopsTheCommand) {
  WriteAll(10);
  std::ofstream(root / "f3f.dbf", std::ios::trunc) << "not a table";
  EXPECT_FALSE(indicators::LoadFormTables(ctx));
  ASSERT_EQ(ctx.Errors.size(), 1u);
  EXPECT_EQ(ctx.Errors[0].kind, indicators::CommandErrorKind::kFormTableUnreadable);
  EXPECT_EQ(ctx.Errors[0].slot, indicators::sf3F);
  EXPECT_EQ(ctx.Errors[0].text, "Неудалось открыть "_w + (root / "f3f").string() + ".dbf");
  for (const auto slot : indicators::kAllStatForms)
    EXPECT_EQ(ctx.Command.FormTables[slot], nullptr);
}

// The rows, marks and cells of two loaded tables are the same.
void ExpectSameTable(util::TableArray& got, util::TableArray& want) {
  // The loops below index both tables by the column count of one, so unequal counts must stop
  // here.
  ASSERT_EQ(got.ColumnCount(), want.ColumnCount());
  for (int c = 0; c < want.ColumnCount(); ++c) {
    EXPECT_EQ(got.Columns()[c].Name, want.Columns()[c].Name);
    EXPECT_EQ(got.ColumnKind(c), want.ColumnKind(c));
  }
  ASSERT_EQ(got.RowIndex(), want.RowIndex());
  ASSERT_EQ(got.RowMarks(), want.RowMarks());
  // Both tables move together and only want is tested for the end, which relies on the row indexes
  // having compared equal. The walk moves the current row, hence the non-const parameters.
  // GetValue counts columns from 1, Columns() from 0.
  for (got.First(), want.First(); !want.Eof(); got.Next(), want.Next())
    for (int c = 0; c < want.ColumnCount(); ++c)
      ASSERT_EQ(got.GetValue(util::Variant(c + 1)), want.GetValue(util::Variant(c + 1)))
          << "row " << want.RowNo() << " column " << c;
}

// Raises the record count a table's header states, as a table cut short reads.
void OverstateRecordCount(const fs::path& dbf) {
  std::fstream f(dbf, std::ios::in | std::ios::out | std::ios::binary);
  // The record count is a little-endian number starting at byte 4, and only its lowest byte is
  // replaced. Three records become 200; 3000 is 11 * 256 + 184 and becomes 11 * 256 + 200 = 3016.
  // The open mode has both in and out, so the rest of the file is kept.
  f.seekp(4);
  f.put(static_cast<char>(200));
}

TEST_F(LoadTablesTest, SideBySideLoadGivesWhatALoadOnOneThreadGives) {
  enum class Damage { kNone, kCountTooHigh, kRemoved, kNotATable };
  using Slot = indicators::TStatForm;
  struct Case {
    const char* what;
    std::vector<std::pair<Slot, Damage>> damage;
  };
  const Case cases[] = {
      {"sound tables", {}},
      {"a damaged table is read", {{indicators::sfP4, Damage::kCountTooHigh}}},
      {"a missing table stops the load; later warnings are not shown",
       {{indicators::sfP4, Damage::kCountTooHigh},
        {indicators::sf3F, Damage::kRemoved},
        {indicators::sfP3, Damage::kCountTooHigh}}},
      {"the first table is no table",
       {{indicators::sfP1, Damage::kNotATable}, {indicators::sfP3, Damage::kCountTooHigh}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteAll(10);
    // A longer П-3 with deleted records among the rows.
    std::vector<std::tuple<std::string, int, double, bool>> p3;
    for (int r = 0; r < 3000; ++r)
      p3.emplace_back(std::to_string(100 + r % 37), r % 5, r * 0.25, r % 11 == 0);
    WriteForm(root / "P3", {"M03_1"}, p3);
    for (const auto& [slot, damage] : c.damage) {
      const fs::path dbf = ctx.Command.FormFiles[slot] + ".dbf";
      if (damage == Damage::kCountTooHigh) OverstateRecordCount(dbf);
      if (damage == Damage::kRemoved) fs::remove(dbf);
      if (damage == Damage::kNotATable) std::ofstream(dbf, std::ios::trunc) << "not a table";
    }

    // The reference: each slot's warnings, then its table, one slot after another.
    std::ostringstream want_shown;
    platform::ConsoleUi want_ui(&want_shown);
    indicators::StatFormArray<std::unique_ptr<util::TableArray>> want;
    bool want_ok = true;
    for (const auto slot : indicators::kAllStatForms) {
      const std::string& file = ctx.Command.FormFiles[slot];
      for (const std::string& warning : dbf::TableWarnings(file, {"KOD_ZAV", "KOD_STR"}))
        want_ui.Warn(warning);
      want[slot] = dbf::LoadFormTable(file, indicators::ReadFieldList(ctx, slot));
      if (!want[slot]) {
        want_ui.ShowMessage("Неудалось открыть "_w + file + ".dbf");
        want_ok = false;
        break;
      }
    }

    std::ostringstream shown;
    platform::ConsoleUi load_ui(&shown);
    IndicatorContext load(load_ui, testsupport::TestMachine());
    load.Command.Options = ctx.Command.Options;
    load.Command.FormFiles = ctx.Command.FormFiles;
    ASSERT_EQ(indicators::LoadFormTables(load), want_ok);
    // What stops the load is shown by the command's caller, after the warnings.
    if (!want_ok) load_ui.ShowMessage(indicators::MessageOf(load.TakeErrors()));
    EXPECT_EQ(shown.str(), want_shown.str());
    for (const auto slot : indicators::kAllStatForms) {
      if (!want_ok) {
        EXPECT_EQ(load.Command.FormTables[slot], nullptr) << slot;  // nothing loaded stays
        continue;
      }
      ASSERT_NE(load.Command.FormTables[slot], nullptr);
      ExpectSameTable(*load.Command.FormTables[slot], *want[slot]);
    }
    indicators::FreeFormTables(load);
  }
}

}  // namespace
