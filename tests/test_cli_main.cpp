// The command line end to end: exit status, stdout, the form of the messages on stderr
// and the files in the installation before and after, on a small demo installation.
#ifdef _WIN32
#include <gtest/gtest.h>
#include <sys/stat.h>

TEST(CommandLineOnWindows, RunsThroughFork) {
  GTEST_SKIP() << "runs obzornik through fork and exec; on Windows scripts/test-windows.sh "
                  "compares obzornik.exe with the Linux program";
}
#else
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/files.h"
#include "support/file_bytes.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"
#include "util/strings.h"

namespace fs = std::filesystem;
using testsupport::Lines;
using testsupport::ProgramRun;
using testsupport::ReadFileBytes;
using testsupport::RunLimits;
using testsupport::RunObzornik;

namespace {

// Every file under `dir` with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), dir).string()] = ReadFileBytes(entry.path().string());
  return files;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.rfind(prefix, 0) == 0;
}

// Stderr of a report command after the line that says its period.
std::string AfterPeriod(const std::string& err) {
  const std::size_t end = err.find('\n');
  if (end == std::string::npos || err.substr(0, end).find(": Период: ") == std::string::npos)
    return err;
  return err.substr(end + 1);
}

// The command names of the "Commands:" section of the program's help.
std::set<std::string> ListedCommands(const std::string& help) {
  const std::vector<std::string> lines = Lines(help);
  std::set<std::string> commands;
  auto at = std::find(lines.begin(), lines.end(), "Commands:");
  if (at == lines.end()) return commands;
  for (++at; at != lines.end() && !at->empty(); ++at)
    if (StartsWith(*at, "  ") && (*at)[2] != ' ')
      commands.insert(at->substr(2, at->find(' ', 2) - 2));
  return commands;
}

class CommandLine : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = std::make_unique<testsupport::ScratchDir>("command_line");
    root_ = scratch_->Path();
    ProgramRun demo = RunObzornik(root_, {"demo", "inst", "--enterprises", "8"});
    ASSERT_EQ(demo.status, 0) << demo.err;
  }
  static void TearDownTestSuite() { scratch_.reset(); }

  // A fresh folder of the test's own under the root.
  fs::path Scratch() const {
    fs::path dir = root_ / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
  }

  static ProgramRun InInst(std::vector<std::string> args) {
    args.insert(args.begin(), {"-C", "inst"});
    return RunObzornik(root_, args);
  }

  static std::unique_ptr<testsupport::ScratchDir> scratch_;
  static fs::path root_;
};

std::unique_ptr<testsupport::ScratchDir> CommandLine::scratch_;
fs::path CommandLine::root_;

// Bad command lines stop before any work: status 2, nothing on stdout, the message in the
// form "obzornik COMMAND: ...", the usage line after it, and the installation unchanged.
TEST_F(CommandLine, UsageErrorsChangeNothing) {
  const struct {
    std::vector<std::string> args;
    const char* err;  // what stderr starts with
  } cases[] = {
      {{"csv", "--bogus"}, "obzornik csv: unknown option --bogus\nusage: obzornik [-C DIR] csv"},
      {{"csv", "--bogus", "--year"}, "obzornik csv: unknown option --bogus\n"},
      {{"csv", "--year"}, "obzornik csv: option --year needs a value (--year YYYY)\nusage:"},
      {{"csv", "--short=yes"}, "obzornik csv: option --short takes no value\n"},
      {{"csv", "--text"}, "obzornik csv: unknown option --text\n"},
      {{"word", "--text"}, "obzornik word: unknown option --text\n"},
      {{"preview", "--holding", "any"}, "obzornik preview: unknown option --holding\n"},
      {{"preview", "--tick", "Отрасль"}, "obzornik preview: unknown option --tick\n"},
      {{"csv", "--year", "20x5"}, "obzornik csv: bad year 20x5\nusage: obzornik [-C DIR] csv"},
      {{"csv", "--month=13"}, "obzornik csv: bad month 13 (1..12)\n"},
      {{"word", "--current-date", "--month", "5"},
       "obzornik word: --month goes with --current-date only together with --nir-months\n"},
      {{"csv", "extra"}, "obzornik csv: unexpected argument extra\n"},
      {{"csv", "--tick", "Отрасль", "--out", "x.ods"},
       "obzornik csv: cannot write .ods: the CSV export writes .csv, .xlsx (or - for stdout)\n"
       "usage:"},
      {{"xlsx", "--tick", "Отрасль", "--out", "x.csv"},
       "obzornik xlsx: cannot write .csv: the workbook export writes .xlsx\n"},
      {{"xlsx", "--tick", "Отрасль", "--out", "-"},
       "obzornik xlsx: the workbook goes into a file; --out FILE.xlsx\nusage:"},
      {{"csv", "--tick", "Отрасль", "--out", "x"},
       "obzornik csv: cannot write a file without an extension: the CSV export writes .csv"},
      {{"word", "--tick", "Отрасль", "--out", "x.xyz"},
       "obzornik word: cannot write .xyz: the formats are .rtf .doc .docx .odt .pdf .txt "
       ".html\n"},
      {{"word", "--tick", "Отрасль", "--out", "-"}, "obzornik word: the Word document goes"},
      {{"word", "--tick", "Отрасль", "--format", "pdf"},
       "obzornik word: --format goes with --split; --out FILE picks the format by its "
       "extension\nusage:"},
      {{"word", "--tick", "Отрасль", "--split", "s", "--out", "x.doc"},
       "obzornik word: --split DIR writes one file per enterprise; --out FILE goes without it\n"},
      {{"word", "--tick", "Отрасль", "--split", "s", "--summary"},
       "obzornik word: --summary opens one document with the totals; --split writes one per "
       "enterprise\n"},
      {{"preview", "--code", "1", "--text", "--out", "p.txt"}, "obzornik preview: --text prints"},
      {{"tree", "--bogus"}, "obzornik tree: unknown option --bogus\n"},
      {{"tree", "--out", "settings.ini"},
       "obzornik tree: cannot write .ini: the tree is written as .txt (or - for stdout)\nusage:"},
      {{"tree", "--out", "t.pdf"}, "obzornik tree: cannot write .pdf: the tree is written as"},
      {{"list", "--holding", "all"}, "obzornik list: bad holding all (any, vegakom or ladors)\n"},
      {{"list", "--tick", "Größe ✓"}, "obzornik list: no node at path Größe ✓\n"},
      {{"csv", "--tick", "Регионы\\Größe"}, "obzornik csv: no node at path Регионы\\Größe\n"},
      {{"templates", "x"}, "obzornik templates: unexpected argument x\n"},
      {{"dbf"}, "obzornik dbf: one table expected\nusage: obzornik dbf TABLE\n"},
      {{"bogus"}, "obzornik: unknown command bogus\nusage: obzornik [-C DIR] [COMMAND"},
      {{"--bogus"}, "obzornik: unknown option --bogus\n"},
      {{"-C"}, "obzornik: option -C needs a value (-C DIR)\n"},
  };
  const auto before = Snapshot(root_ / "inst");
  for (const auto& c : cases) {
    ProgramRun run = InInst(c.args);
    const std::string shown = c.args.front() + " " + (c.args.size() > 1 ? c.args[1] : "");
    EXPECT_EQ(run.status, 2) << shown;
    EXPECT_EQ(run.out, "") << shown;
    EXPECT_TRUE(StartsWith(run.err, c.err)) << shown << "\n" << run.err;
  }
  EXPECT_EQ(Snapshot(root_ / "inst"), before);
}

TEST_F(CommandLine, HelpAndVersionOnStdout) {
  ProgramRun help = RunObzornik(root_, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_TRUE(StartsWith(help.out, "usage: obzornik [-C DIR] [COMMAND [options]]\n"));

  ProgramRun version = RunObzornik(root_, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "obzornik " OBZ_PROJECT_VERSION "\n");

  // Every command listed has a help of its own with its options and an example.
  const std::set<std::string> commands = ListedCommands(help.out);
  EXPECT_EQ(commands, (std::set<std::string>{"check", "csv", "dbf", "demo", "list", "preview",
                                             "totals", "templates", "tree", "word", "xlsx"}));
  for (const std::string& command : commands) {
    ProgramRun run = RunObzornik(root_, {command, "--help"});
    EXPECT_EQ(run.status, 0) << command;
    EXPECT_TRUE(StartsWith(run.out, "usage: obzornik ")) << command;
    EXPECT_NE(run.out.find("  -h, --help"), std::string::npos) << command;
    EXPECT_NE(run.out.find("\nExamples:\n  obzornik "), std::string::npos) << command;
  }
  ProgramRun csv_help = RunObzornik(root_, {"csv", "--help"});
  for (const char* option :
       {"--year YYYY", "--month 1..12", "--current-date", "--nir-months",
        "--holding any|vegakom|ladors", "--short", "--tick PATH", "--code EKOD", "--out FILE"})
    EXPECT_NE(csv_help.out.find(std::string("\n  ") + option), std::string::npos) << option;
}

TEST_F(CommandLine, MissingFolderGivesTheSystemsReason) {
  ProgramRun run = RunObzornik(root_, {"-C", "/nonexistent/x", "csv"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "obzornik: cannot change to directory /nonexistent/x: No such file or directory\n");
}

// The demo never lays itself over an installation: not over its settings, not over one of
// its tables (in any case); --force writes over it.
TEST_F(CommandLine, DemoRefusesAnInstallationUnlessForced) {
  const fs::path dir = Scratch();
  const struct {
    const char* file;
  } cases[] = {{"settings.ini"}, {"STAT/2025/p1_TLG.DBF"}, {"data/sprpr.dbt"}};
  for (const auto& c : cases) {
    fs::path folder = dir / "case";
    fs::remove_all(folder);
    fs::create_directories((folder / c.file).parent_path());
    std::ofstream(folder / c.file) << "precious";
    const auto before = Snapshot(folder);
    ProgramRun run = RunObzornik(dir, {"demo", "case", "--year", "2025"});
    EXPECT_EQ(run.status, 2) << c.file;
    EXPECT_TRUE(StartsWith(run.err, "obzornik demo: case already holds an installation"))
        << run.err;
    EXPECT_EQ(Snapshot(folder), before) << c.file;
  }
  ProgramRun forced =
      RunObzornik(dir, {"demo", "case", "--year", "2025", "--enterprises", "1", "--force"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(forced.out, "case: 1 enterprise, report year 2025 with data up to month 12\n");
  EXPECT_NE(ReadFileBytes((dir / "case/settings.ini").string()), "precious");
}

// The demo's list of its files is the files it writes, so the refusal sees all of them.
TEST_F(CommandLine, DemoRefusesEveryFileItWrites) {
  const fs::path dir = Scratch();
  ASSERT_EQ(RunObzornik(dir, {"demo", "d", "--year", "2025", "--enterprises", "2"}).status, 0);
  for (const auto& [file, bytes] : Snapshot(dir / "d")) {
    fs::path lone = dir / "lone";
    fs::remove_all(lone);
    fs::create_directories((lone / file).parent_path());
    fs::copy_file(dir / "d" / file, lone / file);
    EXPECT_EQ(RunObzornik(dir, {"demo", "lone", "--year", "2025"}).status, 2) << file;
  }
}

// Folders and files named with characters code page 1251 lacks, or with bytes that are not
// UTF-8, are used as typed.
TEST_F(CommandLine, PathsReachTheFileSystemAsTyped) {
  const fs::path dir = Scratch();
  const std::string folder = "M\xC3\xBCller \xE9";
  ASSERT_EQ(RunObzornik(dir, {"demo", folder, "--enterprises", "3", "--year", "2025"}).status, 0);
  ASSERT_TRUE(fs::exists(dir / folder / "settings.ini"));

  const std::string out =
      "Gr\xC3\xB6\xC3\x9F"
      "e \xF0\x9F\x93\x8A.csv";
  ProgramRun named =
      RunObzornik(dir, {"-C", folder, "csv", "--tick", "Отрасль", "--year", "2025", "--out", out});
  EXPECT_EQ(named.status, 0) << named.err;
  // Printed as the absolute name: a name relative to the folder of -C would be wrong from the
  // user's shell.
  EXPECT_EQ(named.out, (fs::canonical(dir / folder) / out).string() + "\n");
  EXPECT_FALSE(ReadFileBytes((dir / folder / out).string()).empty());

  ProgramRun dated = RunObzornik(dir, {"-C", folder, "csv", "--tick", "Отрасль", "--year", "2025"});
  EXPECT_EQ(dated.status, 0) << dated.err;
  const fs::path printed = dated.out.substr(0, dated.out.size() - 1);
  EXPECT_EQ(printed.parent_path(), fs::canonical(dir / folder / "out"));
  EXPECT_TRUE(ReadFileBytes(printed.string()) == ReadFileBytes((dir / folder / out).string()));

  ProgramRun split = RunObzornik(
      dir, {"-C", folder, "word", "--tick", "Отрасль", "--year", "2025", "--split", "./parts"});
  EXPECT_EQ(split.status, 0) << split.err;
  const std::vector<std::string> files = Lines(split.out);
  EXPECT_EQ(files.size(), 3u);
  for (const std::string& file : files) {
    EXPECT_EQ(fs::path(file).parent_path(), fs::canonical(dir / folder / "parts")) << file;
    EXPECT_TRUE(fs::exists(file)) << file;
  }
}

// "--out -" is stdout for the CSV, the preview and the tree; no file named "-" appears.
TEST_F(CommandLine, OutDashIsStdout) {
  ProgramRun to_file = InInst({"csv", "--tick", "Отрасль", "--out", "dash.csv"});
  ASSERT_EQ(to_file.status, 0) << to_file.err;
  ProgramRun csv = InInst({"csv", "--tick", "Отрасль", "--out", "-"});
  EXPECT_EQ(csv.status, 0) << csv.err;
  EXPECT_TRUE(csv.out == ReadFileBytes((root_ / "inst/dash.csv").string()));
  fs::remove(root_ / "inst/dash.csv");

  // The root's label holds the time of the run: the lines below it are compared.
  auto below_root = [](const std::string& text) { return text.substr(text.find('\n') + 1); };
  ProgramRun tree = InInst({"tree", "--tick", "Отрасль"});
  EXPECT_EQ(tree.status, 0);
  EXPECT_TRUE(below_root(InInst({"tree", "--tick", "Отрасль", "--out", "-"}).out) ==
              below_root(tree.out));
  EXPECT_EQ(InInst({"tree", "--tick", "Отрасль", "--out=tree.txt"}).out,
            (fs::canonical(root_ / "inst") / "tree.txt").string() + "\n");
  EXPECT_TRUE(below_root(ReadFileBytes((root_ / "inst/tree.txt").string())) ==
              below_root(tree.out));
  fs::remove(root_ / "inst/tree.txt");

  const std::string code = Lines(InInst({"list", "--tick", "Отрасль"}).out).at(0).substr(0, 5);
  ProgramRun preview = InInst({"preview", "--code", code});
  EXPECT_EQ(preview.status, 0) << preview.err;
  EXPECT_TRUE(StartsWith(preview.out, "{\\rtf"));
  EXPECT_EQ(InInst({"preview", "--code", code, "--out", "-"}).out, preview.out);
  EXPECT_FALSE(fs::exists(root_ / "inst/-"));
}

// Every command that writes a file names it absolutely: a name relative to the folder of -C
// would be wrong from the user's shell.
TEST_F(CommandLine, EveryWrittenFileIsPrintedAbsolutely) {
  const std::string code = Lines(InInst({"list", "--tick", "Отрасль"}).out).at(0).substr(0, 5);
  const std::vector<std::vector<std::string> > cases = {
      {"tree", "--out", "abs-tree.txt"},
      {"preview", "--code", code, "--out", "abs-profile.rtf"},
      {"totals", "--tick", "Отрасль", "--out", "abs-totals.csv"},
      {"check", "--tick", "Отрасль", "--out", "abs-check.csv"},
      {"csv", "--tick", "Отрасль", "--out", "abs-export.csv"}};
  for (const auto& args : cases) {
    ProgramRun run = InInst(args);
    ASSERT_EQ(run.status, 0) << args[0] << ": " << run.err;
    const fs::path file = fs::canonical(root_ / "inst") / args.back();
    EXPECT_EQ(run.out, file.string() + "\n") << args[0];
    EXPECT_TRUE(fs::exists(file)) << args[0];
    fs::remove(file);
  }
}

// The extension of --out picks the format; a format that needs LibreOffice is refused up
// front when there is none.
TEST_F(CommandLine, PreviewFormatFollowsTheExtension) {
  const std::string code = Lines(InInst({"list", "--tick", "Отрасль"}).out).at(0).substr(0, 5);
  ProgramRun text = InInst({"preview", "--code", code, "--text"});
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(InInst({"preview", "--code", code, "--out", "p.txt"}).status, 0);
  EXPECT_EQ(ReadFileBytes((root_ / "inst/p.txt").string()), text.out);
  EXPECT_EQ(InInst({"preview", "--code", code, "--out", "p.rtf"}).status, 0);
  EXPECT_EQ(ReadFileBytes((root_ / "inst/p.rtf").string()),
            InInst({"preview", "--code", code}).out);

  ProgramRun no_office = RunObzornik(
      root_, {"-C", "inst", "preview", "--code", code, "--out", "p.pdf"}, {"PATH=/nonexistent"});
  EXPECT_EQ(no_office.status, 1);
  EXPECT_EQ(AfterPeriod(no_office.err),
            "obzornik preview: Не удалось сохранить p.pdf: для формата .pdf нужен LibreOffice "
            "(soffice), он не найден\n");
  EXPECT_FALSE(fs::exists(root_ / "inst/p.pdf"));
  for (const char* f : {"p.txt", "p.rtf"}) fs::remove(root_ / "inst" / f);
}

// The command's own messages keep the form "obzornik COMMAND: ", one line each; a form table
// not found is named with the year and the folders searched.
TEST_F(CommandLine, MessagesOfTheCommandInOneForm) {
  ProgramRun run = InInst({"csv", "--tick", "Отрасль", "--year", "2020"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  const std::vector<std::string> lines = Lines(AfterPeriod(run.err));
  ASSERT_EQ(lines.size(), 6u) << run.err;
  EXPECT_EQ(lines[0],
            "obzornik csv: неудалось найди базу данных: P1_tlg (год 2020; искали в stat/2020/, "
            "archive/20/)");
  EXPECT_EQ(lines[2],  // the research table of the year before
            "obzornik csv: неудалось найди базу данных: NIOKR (год 2019; искали в stat/2019/, "
            "archive/19/)");
  for (const std::string& line : lines)
    EXPECT_TRUE(StartsWith(line, "obzornik csv: неудалось найди базу данных: ")) << line;

  ProgramRun none = InInst({"word"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(AfterPeriod(none.err), "obzornik word: Невыбранно не одного предприятия\n");

  const fs::path empty = Scratch();
  // Started outside an installation: an error with the hint how to get one, for every command
  // that reads the installation.
  const std::string hint =
      ": Нет ни " + fs::canonical(empty).string() +
      "/settings.ini, ни таблицы справочника SPRPR.dbf: в этой папке нет установки программы; "
      "укажите папку установки (-C ПАПКА) или создайте её: obzornik demo ПАПКА\n";
  for (const char* command : {"list", "tree", "csv", "check"}) {
    ProgramRun outside = RunObzornik(empty, {command});
    EXPECT_EQ(outside.status, 1) << command;
    EXPECT_EQ(outside.out, "") << command;
    EXPECT_EQ(outside.err, std::string("obzornik ") + command + hint);
  }
}

// Runs the program in `dir` with stdout on /dev/full; the exit status and stderr.
ProgramRun RunOntoFullDisk(const fs::path& dir, const std::vector<std::string>& args) {
  auto quoted = [](const std::string& word) { return "'" + word + "'"; };
  const fs::path err = dir / "full.err";
  std::string command = "cd " + quoted(dir.string()) + " && exec " + quoted(OBZ_EXECUTABLE);
  for (const std::string& arg : args) command += " " + quoted(arg);
  command += " >/dev/full 2>" + quoted(err.string()) + " </dev/null";
  const int status = std::system(command.c_str());
  ProgramRun run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.err = ReadFileBytes(err.string());
  fs::remove(err);
  return run;
}

// A result that cannot be written is a failure of every command that writes one: a file
// into a missing folder ends with status 1 and the reason, output that never reached
// stdout with status 2 and the reason; nothing is left behind.
TEST_F(CommandLine, UnwritableResultsAreFailures) {
  const std::string code = Lines(InInst({"list", "--tick", "Отрасль"}).out).at(0).substr(0, 5);
  const struct {
    std::vector<std::string> args;
    const char* err;  // what stderr starts with
  } to_missing_folder[] = {
      {{"csv", "--code", code, "--out", "missing/x.csv"},
       "obzornik csv: Не удалось сохранить missing/x.csv: папка missing: "},
      {{"word", "--code", code, "--out", "missing/x.doc"},
       "obzornik word: Не удалось сохранить missing/x.doc: папка missing: "},
      {{"preview", "--code", code, "--out", "missing/x.rtf"},
       "obzornik preview: Не удалось сохранить missing/x.rtf: папка missing: "},
      {{"check", "--code", code, "--out", "missing/x.csv"},
       "obzornik check: Не удалось сохранить missing/x.csv: папка missing: "},
      {{"tree", "--out", "missing/x.txt"}, "obzornik tree: Не удалось сохранить missing/x.txt: "},
  };
  const auto before = Snapshot(root_ / "inst");
  for (const auto& c : to_missing_folder) {
    ProgramRun run = InInst(c.args);
    EXPECT_EQ(run.status, 1) << c.args.front();
    EXPECT_EQ(run.out, "") << c.args.front();
    EXPECT_TRUE(StartsWith(AfterPeriod(run.err), c.err)) << run.err;
  }
  const struct {
    std::vector<std::string> args;
    const char* err;
  } to_full_stdout[] = {
      {{"-C", "inst", "list", "--tick", "Отрасль"}, "obzornik list: cannot write to standard"},
      {{"-C", "inst", "preview", "--code", code}, "obzornik preview: cannot write to standard"},
      {{"-C", "inst", "csv", "--code", code, "--out", "-"}, "obzornik csv: cannot write to st"},
      {{"-C", "inst", "tree"}, "obzornik tree: cannot write to standard output"},
      {{"dbf", "inst/data/SPRPR.dbf"}, "obzornik dbf: cannot write to standard output"},
      {{"--help"}, "obzornik: cannot write to standard output"},
  };
  for (const auto& c : to_full_stdout) {
    ProgramRun run = RunOntoFullDisk(root_, c.args);
    EXPECT_EQ(run.status, 2) << c.err;
    EXPECT_TRUE(StartsWith(AfterPeriod(run.err), c.err)) << run.err;
  }
  EXPECT_EQ(Snapshot(root_ / "inst"), before);
}

// A template that cannot give a whole profile is used, and every placeholder it lacks or holds
// twice is a warning of the Word commands.
TEST_F(CommandLine, WhatATemplateCannotFillIsWarnedOf) {
  const fs::path dir = Scratch();
  fs::copy(root_ / "inst", dir / "inst", fs::copy_options::recursive);
  const fs::path inst = dir / "inst";
  std::string settings = ReadFileBytes((inst / "settings.ini").string());
  settings.insert(settings.find('\n', settings.find("[Other]")) + 1, "Doc1=few.rtf\r\n");
  std::ofstream(inst / "settings.ini", std::ios::binary | std::ios::trunc) << settings;
  // "ФИО_руководителя" twice, nothing else.
  std::ofstream(inst / "few.rtf", std::ios::binary)
      << "{\\rtf1\\ansi\\ansicpg1251 \\'d4\\'c8\\'ce_\\'f0\\'f3\\'ea\\'ee\\'e2\\'ee\\'e4"
         "\\'e8\\'f2\\'e5\\'eb\\'ff \\'d4\\'c8\\'ce_\\'f0\\'f3\\'ea\\'ee\\'e2\\'ee"
         "\\'e4\\'e8\\'f2\\'e5\\'eb\\'ff\\par}";
  const std::string code = Lines(InInst({"list", "--tick", "Отрасль"}).out).at(0).substr(0, 5);
  for (const char* command : {"word", "preview"}) {
    ProgramRun run = RunObzornik(
        dir, {"-C", "inst", command, "--code", code, "--out", std::string("x.") + "rtf"});
    EXPECT_EQ(run.status, 0) << command << run.err;
    const std::string prefix = std::string("obzornik ") + command + ": В шаблоне few.rtf ";
    EXPECT_NE(run.err.find(prefix + "нет метки наименование_предприятия: она не заполняется\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(prefix + "метка ФИО_руководителя стоит 2 раза: заполняется только "
                                    "первая\n"),
              std::string::npos)
        << run.err;
  }
}

// A settings file or a template that is a FIFO, a device or far too large is refused before a
// byte of it is read, with a message naming it; nothing waits for a writer or runs out of memory.
TEST_F(CommandLine, SettingsAndTemplatesThatAreNoFilesAreRefused) {
  const fs::path dir = Scratch();
  fs::copy(root_ / "inst", dir / "inst", fs::copy_options::recursive);
  const fs::path inst = dir / "inst";
  const std::string settings = ReadFileBytes((inst / "settings.ini").string());
  const RunLimits ten_seconds{.seconds = 10};
  fs::remove(inst / "settings.ini");
  ASSERT_EQ(::mkfifo((inst / "settings.ini").c_str(), 0600), 0);
  const std::string refused =
      fs::canonical(inst).string() + "/settings.ini не является обычным файлом";
  for (const char* command : {"list", "tree", "templates"}) {
    ProgramRun run = RunObzornik(dir, {"-C", "inst", command}, {}, ten_seconds);
    EXPECT_EQ(run.status, 1) << command << run.err;
    EXPECT_TRUE(StartsWith(run.err, std::string("obzornik ") + command + ": " + refused))
        << run.err;
  }
  fs::remove(inst / "settings.ini");
  ASSERT_EQ(::mkfifo((inst / "fifo.doc").c_str(), 0600), 0);
  {
    std::ofstream huge(inst / "huge.doc", std::ios::binary);
    huge.seekp(std::streamoff{300} << 20);
    huge << '}';
  }
  for (const char* doc : {"fifo.doc", "/dev/zero", "huge.doc"}) {
    std::string with_doc = settings;
    const std::size_t other = with_doc.find("[Other]");
    ASSERT_NE(other, std::string::npos);
    with_doc.insert(with_doc.find('\n', other) + 1, "Doc1=" + std::string(doc) + "\r\n");
    std::ofstream(inst / "settings.ini", std::ios::binary | std::ios::trunc) << with_doc;
    for (const char* command : {"templates", "word"}) {
      ProgramRun run =
          RunObzornik(dir, {"-C", "inst", command, "--tick", "Отрасль"}, {}, ten_seconds);
      if (std::string(command) == "templates")
        run = RunObzornik(dir, {"-C", "inst", command}, {}, ten_seconds);
      EXPECT_EQ(run.status, 1) << doc << " " << command << run.err;
      EXPECT_NE(run.err.find(std::string("Шаблон ") + doc), std::string::npos) << run.err;
    }
  }
}

// A settings file the user may not read stops every command with its name, rather than
// running on the defaults as if the installation had none.
TEST_F(CommandLine, AnUnreadableSettingsFileIsRefused) {
  const fs::path dir = Scratch();
  // Run by root, the program runs as nobody, which must reach it and the test's folder.
  if (RunObzornik(dir, {"--version"}, {}, {.as_nobody = true}).status != 0)
    GTEST_SKIP() << "the program cannot run as user nobody from where it was built";
  fs::copy(root_ / "inst", dir / "inst", fs::copy_options::recursive);
  const fs::path inst = dir / "inst";
  fs::permissions(inst / "settings.ini", fs::perms::none);
  const std::string refused =
      fs::canonical(inst).string() + "/settings.ini не открывается: настройки не прочитаны\n";
  for (const char* command : {"list", "tree", "csv"}) {
    ProgramRun run = RunObzornik(dir, {"-C", "inst", command, "--tick", "Отрасль", "--out", "-"},
                                 {}, {.as_nobody = true});
    if (std::string(command) == "list")
      run = RunObzornik(dir, {"-C", "inst", command}, {}, {.as_nobody = true});
    EXPECT_EQ(run.status, 1) << command << run.err;
    EXPECT_EQ(run.out, "") << command;
    EXPECT_EQ(run.err, std::string("obzornik ") + command + ": " + refused) << command;
  }
}

// A settings file with none of the sections (empty, zeroed by a crash, another file saved
// over it) is said to give the defaults, before the missing tables those defaults name.
TEST_F(CommandLine, ASettingsFileWithoutSectionsIsSaidToGiveTheDefaults) {
  const fs::path dir = Scratch();
  fs::copy(root_ / "inst", dir / "inst", fs::copy_options::recursive);
  const fs::path inst = dir / "inst";
  const std::string said = "obzornik list: " + fs::canonical(inst).string() +
                           "/settings.ini: в файле нет ни одного раздела настроек ([Other], "
                           "[Name], [PathP1] …), действуют настройки по умолчанию\n"
                           "obzornik list: Не найдена таблица справочника SPRPR.dbf\n";
  for (const std::string& bytes : {std::string(), std::string(4096, '\0'),
                                   std::string("SPRPR=data\\SPRPR\r\nresult=out\r\n")}) {
    std::ofstream(inst / "settings.ini", std::ios::binary | std::ios::trunc) << bytes;
    ProgramRun run = RunObzornik(dir, {"-C", "inst", "list"});
    EXPECT_EQ(run.status, 0) << bytes.size();
    EXPECT_EQ(run.err, said) << bytes.size();
  }
  // One section is enough to be settings.
  std::ofstream(inst / "settings.ini", std::ios::binary | std::ios::trunc) << "[AltPath]\r\n";
  EXPECT_EQ(RunObzornik(dir, {"-C", "inst", "list"}).err,
            "obzornik list: Не найдена таблица справочника SPRPR.dbf\n");
}

// A file-size limit fails the write instead of killing the program: the command says what
// it could not save and leaves neither the result nor a temporary file behind.
TEST_F(CommandLine, AFileSizeLimitIsAFailedSave) {
  const fs::path dir = Scratch();
  fs::copy(root_ / "inst", dir / "inst", fs::copy_options::recursive);
  const auto before = Snapshot(dir / "inst");
  for (const char* command : {"csv", "word"}) {
    const std::string out = std::string("inst/out/x.") + (command[0] == 'c' ? "csv" : "doc");
    ProgramRun run =
        RunObzornik(dir, {"-C", "inst", command, "--tick", "Отрасль", "--out", out.substr(5)}, {},
                    {.file_size = 2000});
    EXPECT_EQ(run.status, 1) << command << run.err;
    EXPECT_NE(run.err.find("Не удалось сохранить"), std::string::npos) << run.err;
  }
  EXPECT_EQ(Snapshot(dir / "inst"), before);
}

// A damaged directory is named by every command that reads it, under its path as the OS
// writes it, and the commands still run.
TEST_F(CommandLine, DirectoryDamageIsNamedByEveryCommand) {
  const fs::path dir = Scratch();
  fs::copy(root_ / "inst", dir / "inst", fs::copy_options::recursive);
  const fs::path table = dir / "inst/data/SPRPR.DBF";
  const std::string good = ReadFileBytes(table.string());
  const struct {
    std::string bytes;
    const char* err;
  } damages[] = {
      {good.substr(0, 4) + std::string("\xFF\x00\x00\x00", 4) + good.substr(8),
       ": data/SPRPR.dbf: в заголовке число записей 255, а в файле 8\n"},
      {std::string(good.size(), '\0'),
       ": data/SPRPR.dbf: нет ни одного поля справочника предприятий (EKOD, NAME_SOKR2, WD, "
       "KOD_OKRUG ...)\n"},
      // The code page byte of Windows 1251 on texts in code page 866.
      {good.substr(0, 29) + "\xC9" + good.substr(30),
       ": data/SPRPR.dbf: тексты записаны в кодовой странице 866, а читаются как 1251 (байт "
       "кодовой страницы 0xC9): буквы искажены\n"},
  };
  for (const auto& damage : damages) {
    std::ofstream(table, std::ios::binary | std::ios::trunc) << damage.bytes;
    for (const char* command : {"list", "tree", "csv"}) {
      std::vector<std::string> args = {"-C", "inst", command, "--tick", "Отрасль"};
      if (std::string(command) != "list") args.insert(args.end(), {"--out", "-"});
      ProgramRun run = RunObzornik(dir, args);
      EXPECT_NE(run.err.find(std::string("obzornik ") + command + damage.err), std::string::npos)
          << run.err;
    }
  }
  // A header counting too many adds no blank enterprise for the end-of-file byte.
  std::ofstream(table, std::ios::binary | std::ios::trunc) << damages[0].bytes;
  EXPECT_EQ(Lines(RunObzornik(dir, {"-C", "inst", "list", "--tick", "Отрасль"}).out).size(), 8u);
}

TEST_F(CommandLine, DbfSaysWhatIsNotATable) {
  const fs::path dir = Scratch();
  std::string noise;
  for (int i = 0; i < 4096; ++i) noise += static_cast<char>((i * 7919 + 13) % 251);
  std::ofstream(dir / "noise.dbf", std::ios::binary) << noise;
  std::ofstream(dir / "short.dbf", std::ios::binary) << "\x03\x19\x06";
  for (const char* name : {"noise.dbf", "short.dbf"}) {
    ProgramRun run = RunObzornik(dir, {"dbf", name});
    EXPECT_EQ(run.status, 1) << name;
    EXPECT_EQ(run.out, "") << name;
    EXPECT_EQ(run.err, std::string("obzornik dbf: ") + name + " is not a DBF table\n");
  }
}

// The tab-separated fields of a line.
std::vector<std::string> TabFields(const std::string& line) {
  std::vector<std::string> fields;
  for (std::size_t from = 0;;) {
    std::size_t tab = line.find('\t', from);
    fields.push_back(line.substr(from, tab - from));
    if (tab == std::string::npos) return fields;
    from = tab + 1;
  }
}

// list: one line per ticked enterprise, ten tab-separated fields (the last five where the
// tree files it), as the export narrows it.
TEST_F(CommandLine, ListPrintsTheTickedEnterprises) {
  ProgramRun all = InInst({"list", "--tick", "Отрасль"});
  ASSERT_EQ(all.status, 0) << all.err;
  const std::vector<std::string> lines = Lines(all.out);
  ASSERT_EQ(lines.size(), 8u);
  for (const std::string& line : lines) EXPECT_EQ(TabFields(line).size(), 10u) << line;
  ProgramRun centre = InInst({"list", "--tick", "Регионы\\Центральный ФО"});
  ASSERT_FALSE(Lines(centre.out).empty());
  for (const std::string& line : Lines(centre.out)) {
    EXPECT_EQ(TabFields(line).at(8), "Центральный ФО") << line;
    EXPECT_FALSE(TabFields(line).at(9).empty()) << line;
  }

  ProgramRun csv = InInst({"csv", "--tick", "Отрасль", "--out", "-"});
  EXPECT_EQ(std::count(csv.out.begin(), csv.out.end(), '\n'), 9);  // and the closing blank line

  const std::string code = lines[2].substr(0, lines[2].find('\t'));
  ProgramRun one = InInst({"list", "--code", code});
  EXPECT_EQ(one.out, lines[2] + "\n");
  EXPECT_EQ(InInst({"list", "--code", code, "--code", code}).out, one.out);  // ticked, not toggled
  ProgramRun members = InInst({"list", "--tick", "Отрасль", "--holding", "vegakom"});
  EXPECT_LT(Lines(members.out).size(), lines.size());
  for (const std::string& line : Lines(members.out))  // the flag of Вегаком
    EXPECT_EQ(TabFields(line).at(3), "1") << line;
  EXPECT_EQ(InInst({"list"}).out, "");  // nothing ticked
}

// The words the bash completion offers for the command line `words` (the last one is
// being completed), run in `dir` with the program on the PATH.
std::set<std::string> Completions(const fs::path& dir, const std::string& words) {
  const fs::path script = dir / "complete.bash";
  std::ofstream(script) << "cd '" << dir.string() << "'\nexport LC_ALL=C.UTF-8\n"
                        << "PATH='" << fs::path(OBZ_EXECUTABLE).parent_path().string()
                        << "':$PATH\n"
                        << "source '" OBZ_SOURCE_DIR "/packaging/obzornik.bash'\n"
                        << "COMP_WORDS=(" << words << ")\n"
                        << "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
                        << "_obzornik\n"
                        << "printf '%s\\n' \"${COMPREPLY[@]}\"\n";
  std::set<std::string> offered;
  std::FILE* pipe = ::popen(("bash '" + script.string() + "'").c_str(), "r");
  if (!pipe) return offered;
  char line[512];
  while (std::fgets(line, sizeof line, pipe)) {
    std::string word(line);
    if (!word.empty() && word.back() == '\n') word.pop_back();
    if (!word.empty()) offered.insert(word);
  }
  ::pclose(pipe);
  fs::remove(script);
  return offered;
}

// The completion offers what the program takes: every option each command's help lists,
// and the values of the options with a fixed set of them.
TEST_F(CommandLine, BashCompletionFollowsTheHelp) {
  for (const std::string& command : ListedCommands(RunObzornik(root_, {"--help"}).out)) {
    std::set<std::string> listed;
    for (const std::string& line : Lines(RunObzornik(root_, {command, "--help"}).out)) {
      if (!StartsWith(line, "  --") && !StartsWith(line, "  -h, --help")) continue;
      const std::string option = StartsWith(line, "  -h") ? "--help" : line.substr(2);
      listed.insert(option.substr(0, option.find(' ')));
    }
    EXPECT_EQ(Completions(root_, "obzornik " + command + " --"), listed) << command;
  }
  std::set<std::string> first_words = ListedCommands(RunObzornik(root_, {"--help"}).out);
  first_words.insert({"-C", "--help", "--version"});
  EXPECT_EQ(Completions(root_, "obzornik ''"), first_words);
  EXPECT_EQ(Completions(root_, "obzornik cs"), std::set<std::string>{"csv"});
  EXPECT_EQ(Completions(root_, "obzornik -C inst word --holding ''"),
            (std::set<std::string>{"any", "vegakom", "ladors"}));
  std::set<std::string> codes;
  for (const std::string& line : Lines(InInst({"list", "--tick", "Отрасль"}).out))
    codes.insert(line.substr(0, line.find('\t')));
  EXPECT_EQ(Completions(root_, "obzornik -C inst preview --code ''"), codes);

  // --tick completes the tree's paths a level at a time, quoted for the shell.
  EXPECT_EQ(Completions(root_, "obzornik -C inst list --tick \"'Форма\""),
            (std::set<std::string>{"Форма\\ собственности", "Форма\\ собственности\\\\"}));
  const std::set<std::string> regions =
      Completions(root_, "obzornik -C inst tree --tick \"'Регионы\\\\\"");
  EXPECT_FALSE(regions.empty());
  for (const std::string& path : regions) {  // one level: no separator inside the rest
    ASSERT_TRUE(StartsWith(path, "Регионы\\\\")) << path;
    std::string rest = path.substr(std::string("Регионы\\\\").size());
    if (rest.ends_with("\\\\")) rest.resize(rest.size() - 2);
    EXPECT_EQ(rest.find("\\\\"), std::string::npos) << path;
  }
  EXPECT_TRUE(regions.count("Регионы\\\\Центральный\\ ФО\\\\"));
}

// With only the year before's research table missing, the note names that year and its
// folders, not the report year's, where the table is.
TEST_F(CommandLine, AMissingTableOfTheYearBeforeIsNamedWithItsYear) {
  const fs::path dir = Scratch();
  ASSERT_EQ(RunObzornik(dir, {"demo", "d", "--enterprises", "6", "--year", "2025"}).status, 0);
  fs::path previous;
  for (const auto& entry : fs::directory_iterator(dir / "d" / "stat" / "2024"))
    if (platform::LowerCase1251(entry.path().filename().string()) == "niokr.dbf")
      previous = entry.path();
  ASSERT_FALSE(previous.empty());
  fs::remove(previous);
  ProgramRun run =
      RunObzornik(dir, {"-C", "d", "csv", "--tick", "Отрасль", "--year", "2025", "--month", "12"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(AfterPeriod(run.err),
            "obzornik csv: неудалось найди базу данных: NIOKR (год 2024; искали в stat/2024/, "
            "archive/24/)\n");
}

// tree --paths prints each node the filter keeps as the path --tick takes, enterprises with
// their codes; each path ticks its node.
TEST_F(CommandLine, TreePathsAreTickPaths) {
  ProgramRun run = InInst({"tree", "--paths"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  EXPECT_EQ(lines.front(), "Форма собственности");
  std::size_t enterprises = 0;
  for (const std::string& line : lines) {
    if (line.find('\t') == std::string::npos || !StartsWith(line, "Отрасль\\")) continue;
    ++enterprises;
    const std::string path = line.substr(0, line.find('\t'));
    const std::string code = line.substr(line.find('\t') + 1);
    ProgramRun list = InInst({"list", "--tick", path});
    EXPECT_TRUE(StartsWith(list.out, code + "\t")) << path << ": " << list.out;
  }
  EXPECT_EQ(enterprises, 8u);
  // The filter keeps the enterprises whose names match and the folders that lead to them.
  for (const std::string& line : Lines(InInst({"tree", "--paths", "--filter", "ФКП*"}).out)) {
    if (line.find('\t') == std::string::npos) continue;
    const std::string name = line.substr(0, line.find('\t'));
    EXPECT_TRUE(StartsWith(name.substr(name.rfind('\\') + 1), "ФКП ")) << line;
  }
}

// Every command that reads a period says it once on stderr, with its mode and holding; the
// result name carries it when asked.
TEST_F(CommandLine, ThePeriodIsSaidOnceAndCanNameTheResult) {
  const std::string year =
      Lines(InInst({"csv", "--tick", "Отрасль", "--month", "12", "--out", "-"}).err)
          .at(0)
          .substr(std::string("obzornik csv: Период: декабрь ").size(), 4);
  const std::string march = ": Период: март " + year +
                            " г., за выбранный месяц, подробный профиль, принадлежность: любая\n";
  for (const char* command : {"csv", "xlsx", "word", "check", "preview"}) {
    std::vector<std::string> args = {command, "--month", "3"};
    if (std::string(command) == "preview")
      args.insert(args.end(), {"--code", "10001", "--text"});
    else
      args.insert(args.end(), {"--tick", "Отрасль"});
    ProgramRun run = InInst(args);
    const std::string line = std::string("obzornik ") + command + march;
    EXPECT_TRUE(StartsWith(run.err, line)) << command << ": " << run.err;
    EXPECT_EQ(run.err.find(": Период: ", line.size()), std::string::npos) << run.err;
  }
  ProgramRun latest = InInst({"csv", "--tick", "Отрасль", "--current-date", "--short", "--holding",
                              "ladors", "--out", "-"});
  EXPECT_NE(latest.err.find(" " + year +
                            " г., на текущую дату (последние полученные данные), краткий "
                            "профиль, принадлежность: Ладорс\n"),
            std::string::npos)
      << latest.err;

  ProgramRun named = InInst({"csv", "--tick", "Отрасль", "--month", "3", "--name-period"});
  ASSERT_EQ(named.status, 0) << named.err;
  EXPECT_TRUE(StartsWith(fs::path(named.out).filename().string(), year + "-03 ")) << named.out;
  fs::remove(named.out.substr(0, named.out.size() - 1));
}

// check says which enterprises lack a form, lists only those lacking one form with --missing,
// counts in bare numbers and exits with 3 under --strict when a form is lacking.
TEST_F(CommandLine, CheckListsWhatIsMissingAndSaysItInItsExitStatus) {
  const fs::path dir = Scratch();
  ASSERT_EQ(
      RunObzornik(dir, {"demo", "d", "--enterprises", "12", "--year", "2025", "--last-month", "6"})
          .status,
      0);
  auto check = [&](std::vector<std::string> more) {
    std::vector<std::string> args = {"-C", "d", "check", "--tick", "Отрасль", "--year", "2025"};
    args.insert(args.end(), more.begin(), more.end());
    return RunObzornik(dir, args);
  };
  std::set<std::string> industrial;
  for (const std::string& line :
       Lines(RunObzornik(dir, {"-C", "d", "list", "--tick", "Отрасль"}).out))
    if (util::SplitString(line, "\t").at(2) == "1") industrial.insert(line.substr(0, 5));
  ASSERT_FALSE(industrial.empty());

  // September asked, data up to June: every industrial enterprise steps back in П-1.
  ProgramRun all = check({"--month", "9"});
  EXPECT_EQ(all.status, 0) << all.err;
  EXPECT_EQ(check({"--month", "9", "--strict"}).status, 3);
  const std::vector<std::string> lines = Lines(all.out);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Форма\tполных\tнеполных\tиз"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "П-1\t0\t" + std::to_string(industrial.size()) + "\t" +
                          std::to_string(industrial.size())),
            lines.end())
      << all.out;
  EXPECT_EQ(lines.back(),
            "Период: сентябрь 2025 г., за выбранный месяц, подробный профиль, "
            "принадлежность: любая");

  ProgramRun p1 = check({"--month", "9", "--missing", "p1", "--strict"});
  EXPECT_EQ(p1.status, 3);
  std::set<std::string> listed;
  for (const std::string& line : Lines(p1.out)) {
    if (line.empty()) break;
    if (!StartsWith(line, "Код\t")) listed.insert(line.substr(0, 5));
  }
  EXPECT_EQ(listed, industrial);
  EXPECT_EQ(check({"--missing", "p9"}).status, 2);

  ProgramRun to_file = check({"--month", "9", "--out", "c.csv"});
  ASSERT_EQ(to_file.status, 0) << to_file.err;
  EXPECT_EQ(to_file.out, (fs::canonical(dir / "d") / "c.csv").string() + "\n");
  EXPECT_NE(ReadFileBytes((dir / "d" / "c.csv").string()).find("\r\nПериод: сентябрь 2025 г."),
            std::string::npos);
}

#ifdef OBZ_GUI_BUILD
// A display that cannot be opened is said in one line with exit status 2.
TEST_F(CommandLine, UnreachableDisplayIsOneLine) {
  ProgramRun run =
      RunObzornik(root_, {"-C", "inst"}, {"DISPLAY=:97", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "obzornik: cannot open the display :97; run a command instead (obzornik --help)\n");
}
#endif

}  // namespace
#endif  // _WIN32
