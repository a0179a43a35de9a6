// End to end: `obzornik -C DIR tree` on a small installation built in code.
#ifdef _WIN32
#include <gtest/gtest.h>

// Runs the tree command in a child process on a scratch installation and compares the printed
// tree, the messages and the exit status. The fixture writes a settings file and a directory table
// of three enterprises before each test; Tree then starts the program on that folder with the
// test's options. Tests of a damaged directory remove, cut or overwrite the table between those
// two steps. The first line printed is the root, whose label holds the time of the run, so
// comparisons drop it or start at the second line.
TEST(TreeCommandOnWindows, RunsThroughFork) {
  GTEST_SKIP() << "runs obzornik through fork and exec; on Windows scripts/test-windows.sh "
                  "compares obzornik.exe with the Linux program";
}
#else
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dbf/dbf_writer.h"
#include "platform/text.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"
#include "support/test_machine.h"
#include "util/strings.h"

namespace fs = std::filesystem;

namespace {

using testsupport::Lines;
using testsupport::ProgramRun;

class TreeCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // program starts. The setting says "sprpr" while the table is SPRPR.DBF, so the lookup has to
    // work across letter case.
    std::ofstream(dir_ / "settings.ini") << "[Other]\nSPRPR=sprpr\n";
    // The codes decide where an enterprise is filed besides "Отрасль", which lists all three.
    // "Бета" has all of them: 42 puts it under "ФГУП" and 1110 under "г.Москва". "Альфа" has 47
    // for "ОАО" and 2206 for "г.Санкт-Петербург" but no kind of activity. "Гамма" has none, so it
    // appears once.
    struct Row {
      const char* name;
      const char* kopf;
      const char* wd;
      const char* sector;
      const char* region;
    };
    // Table order differs from the sorted order of the labels.
    const Row rows[] = {
        {"Гамма", "", "", "", ""},
        {"Бета", "42", "1", "Государственный", "1110"},
        {"Альфа", "47", "", "", "2206"},
    };
    // The order of the fields matters: the SetText calls below address them by their index in this
    // list.
    dbf::DbfWriter writer(dir_ / "SPRPR",
                          {{"EKOD", 'C', 5},
                           {"NAME_SOKR2", 'C', 20},
                           {"KOPF", 'N', 2},
                           {"WD", 'N', 1},
                           {"GOS_SECTOR", 'C', 16},
                           {"KOD_OKRUG", 'N', 4}},
                          true);
    int code = 100;
    for (const Row& row : rows) {
      writer.BeginRecord();
      writer.SetText(0, std::to_string(code++));
      // Literals here are UTF-8; they pass through code page 1251 to the DOS encoding in which the
      // table stores its texts.
      writer.SetText(1, util::WinToDos(platform::Utf8ToCp1251(row.name)));
      writer.SetText(2, row.kopf);
      writer.SetText(3, row.wd);
      writer.SetText(4, util::WinToDos(platform::Utf8ToCp1251(row.sector)));
      writer.SetText(5, row.region);
      writer.EndRecord();
    }
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a
    // half-written table.
    ASSERT_TRUE(writer.Finish(testsupport::TestNow()));
  }

  ProgramRun Tree(const std::vector<std::string>& options, testsupport::RunLimits limits = {}) {
    std::vector<std::string> args = {"-C", dir_.string(), "tree"};
    args.insert(args.end(), options.begin(), options.end());
    return testsupport::RunObzornik(dir_, args, {}, limits);
  }

  // Must be declared before dir_, which is a reference to the path this object holds; members are
  // initialized in order of declaration.
  const testsupport::ScratchDir scratch_{"tree_cli"};
  const fs::path& dir_ = scratch_.Path();
};

}  // namespace

TEST_F(TreeCommand, TicksThenFilterPrintTheKeptNodesWithTheirMarks) {
  ProgramRun run =
      Tree({"--tick", "Отрасль\\Бета", "--tick", "Форма собственности\\ФГУП", "--filter", "Бета"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> lines = Lines(run.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines[0].find(" - "), std::string::npos) << lines[0];  // the root: time - date
  lines.erase(lines.begin());
  // The later tick moves the radio mark to "Форма собственности", yet the box ticked first under
  // "Отрасль" stays checked. Ticking "ФГУП" also checks "Бета" below it. A tick belongs to a node
  // and not to the enterprise, so "Бета" stays clear in the other two categories.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "  (*) Форма собственности",
                       "    [x] ФГУП",
                       "      [x] Бета",
                       "  ( ) Вид деятельности",
                       "    [ ] Промышленные",
                       "      [ ] Государственная",
                       "        [ ] Бета",
                       "  ( ) Регионы",
                       "    [ ] Центральный ФО",
                       "      [ ] г.Москва",
                       "        [ ] Бета",
                       "  ( ) Отрасль",
                       "    [x] Бета",
                   }));
}

TEST_F(TreeCommand, WithoutOptionsListsEveryNodeAndTheEnterprisesInByteOrder) {
  ProgramRun run = Tree({});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> lines = Lines(run.out);
  // One root, 66 category and folder nodes, and 8 enterprise entries: "Бета" is filed in four
  // categories, "Альфа" in three and "Гамма" in one.
  ASSERT_EQ(lines.size(), 1u + 66 + 8);
  EXPECT_EQ(lines[1], "  ( ) Форма собственности");
  EXPECT_EQ(lines[2], "    [ ] ФКП");
  EXPECT_EQ(lines[3], "    [ ] ФГУП");
  EXPECT_EQ(lines[4], "      [ ] Бета");
  // The table holds these names in the reverse order, so this shows that the labels are sorted.
  EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()),
            (std::vector<std::string>{"  ( ) Отрасль", "    [ ] Альфа", "    [ ] Бета",
                                      "    [ ] Гамма"}));
}

TEST_F(TreeCommand, SelectingARadioCategoryChecksEverythingBelowIt) {
  ProgramRun run = Tree({"--tick", "Регионы", "--filter", "Альфа"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> lines = Lines(run.out);
  lines.erase(lines.begin());
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "  ( ) Форма собственности",
                       "    [ ] ОАО",
                       "      [ ] Альфа",
                       "  (*) Регионы",
                       "    [x] Северо-Западный ФО",
                       "      [x] г.Санкт-Петербург",
                       "        [x] Альфа",
                       "  ( ) Отрасль",
                       "    [ ] Альфа",
                   }));
}

TEST_F(TreeCommand, ATickPathNamingNoNodeIsAnError) {
  // A path with characters code page 1251 lacks is named as typed.
  for (const char* path : {"Отрасль\\Дельта", "Нет такого", "Отрасль\\Бета\\Цех", "", "Größe ✓"}) {
    ProgramRun run = Tree({"--tick", path});
    EXPECT_EQ(run.status, 2) << path;
    EXPECT_NE(run.err.find(std::string("no node at path ") + path), std::string::npos) << run.err;
    // Paths are resolved before anything is printed, so a failed tick leaves no partial tree on
    // stdout.
    EXPECT_EQ(run.out, "") << path;
  }
}

TEST_F(TreeCommand, BadArgumentsAreUsageErrors) {
  // In turn: an option without its value, an unknown option, and a path given without --tick.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--tick"}, std::vector<std::string>{"--color", "red"},
        std::vector<std::string>{"Отрасль"}}) {
    ProgramRun run = Tree(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("usage: obzornik"), std::string::npos) << run.err;
  }
}

TEST_F(TreeCommand, AMissingDirectoryIsNamedAndLeavesTheCategories) {
  ASSERT_TRUE(fs::remove(dir_ / "SPRPR.DBF"));
  ProgramRun run = Tree({});
  // A lost directory is reported on stderr but is no failure: the categories are still printed
  // with status 0.
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("obzornik tree: Не найдена таблица справочника "), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("sprpr.dbf, показаны только категории\n"), std::string::npos) << run.err;
  EXPECT_EQ(Lines(run.out).size(), 1u + 66);
}

TEST_F(TreeCommand, ADirectoryThatIsAFifoIsNamedAndLeavesTheCategories) {
  ASSERT_TRUE(fs::remove(dir_ / "SPRPR.DBF"));
  ASSERT_EQ(::mkfifo((dir_ / "SPRPR.DBF").c_str(), 0600), 0);
  ProgramRun run = Tree({}, {.seconds = 60});  // it used to wait for a writer forever
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("sprpr.dbf не является обычным файлом"), std::string::npos) << run.err;
  // The name exists, so the message must give the file's kind and not claim that the table was not
  // found.
  EXPECT_EQ(run.err.find("Не найдена"), std::string::npos) << run.err;
  EXPECT_EQ(Lines(run.out).size(), 1u + 66);
}

TEST_F(TreeCommand, ADirectoryCutAfterItsHeaderIsNamed) {
  // Keeps the 32-byte header, six 32-byte field descriptors and the terminator, 225 bytes in all.
  // The header still counts 3 records, but not one byte of them is left.
  fs::resize_file(dir_ / "SPRPR.DBF", 32 + 6 * 32 + 1);
  ProgramRun run = Tree({});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("obzornik tree: "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("sprpr.dbf: в заголовке число записей 3, но файл кончается сразу "
                         "после заголовка"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(Lines(run.out).size(), 1u + 66);
}

TEST_F(TreeCommand, ADirectoryTooLargeForTheMemoryStopsWithItsMessage) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator ends the process instead of throwing";
#else
  // The header claims 0xFFFFFFFF records of 2 bytes in a sparse 4 GB file.
  const fs::path table = dir_ / "SPRPR.DBF";
  // A minimal DBF header of 65 bytes: the fixed part, one field descriptor and the terminator.
  // Bytes 4 to 7 hold the record count, 8 and 9 the header length, 10 and 11 the record length. 65
  // fits in one byte, so setting byte 8 is enough.
  std::string header(32 + 32 + 1, '\0');
  header[0] = 0x03;
  for (int i = 4; i < 8; ++i) header[i] = '\xFF';
  header[8] = static_cast<char>(header.size());
  // One byte for the deletion mark and one for the single character of EKOD.
  header[10] = 2;
  std::memcpy(header.data() + 32, "EKOD", 4);
  header[32 + 11] = 'C';
  header[32 + 16] = 1;
  header.back() = 0x0D;
  { std::ofstream(table, std::ios::binary | std::ios::trunc) << header; }
  // The stream above is closed by its own block, so the header is on disk before the file grows to
  // 4294967296 bytes.
  fs::resize_file(table, std::uintmax_t{1} << 32);
  // The limit is 4096000000 bytes of address space, less than the 4294967230 bytes the records
  // take, so loading them must fail.
  ProgramRun run = Tree({}, {.address_space = 4000000ull * 1024});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("obzornik tree: Не хватает памяти, чтобы загрузить "), std::string::npos)
      << run.err;
  // The count comes from the file size and not from the header's 4294967295: (4294967296 - 65) / 2
  // is 2147483615 whole records.
  EXPECT_NE(run.err.find("sprpr.dbf (2147483615 записей по 2 байта)"), std::string::npos)
      << run.err;
  EXPECT_EQ(run.out, "");
#endif
}
#endif
