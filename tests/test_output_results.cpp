// Result files of the report commands on a small demo installation: date-time names that
// never replace a file, --out replaced atomically, save problems found before the work, a
// failed conversion that keeps the old file and the built document, the lines of a failed
// CSV export under a new name, a full disk, and an interrupted conversion.
#ifdef _WIN32
#include <gtest/gtest.h>

TEST(ResultFilesOnWindows, RunsObzornikThroughForkWithSignalsAndFullDisks) {
  GTEST_SKIP() << "runs obzornik through fork and exec, with a converter made of a shell "
                  "script, signals, a file size limit and a tmpfs; on Windows "
                  "scripts/test-windows.sh compares obzornik.exe with the "
                  "Linux program";
}
#else
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <set>
#include <thread>

#include "commands/demo.h"
#include "commands/installation.h"
#include "output/csv_export.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/ui/messages.h"
#include "support/demo_installation.h"
#include "support/fake_office.h"
#include "support/file_bytes.h"
#include "support/full_disk.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"
#include "support/test_machine.h"

namespace {

using namespace platform::literals;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

using testsupport::ProgramRun;

class ResultFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testsupport::WriteDemo(dir_, {.enterprises = 3, .year = 2025, .last_month = 12}));
    fs::create_directories(dir_ / "tmp");
  }

  // The program in the installation with the arguments, TMPDIR inside it and `env` besides.
  ProgramRun Obzornik(const std::vector<std::string>& args,
                      std::vector<std::string> env = {}) const {
    std::vector<std::string> argv = {"-C", dir_.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    env.push_back("TMPDIR=" + (dir_ / "tmp").string());
    return testsupport::RunObzornik(dir_, argv, env);
  }

  // Sets the fake converter as the settings' Office program.
  void UseFakeOffice(const std::string& behaviour) {
    const std::string fake = (dir_ / "fake-soffice").string();
    testsupport::WriteFakeOffice(fake, PidFile(), behaviour);
    std::string ini = testsupport::ReadFileBytes((dir_ / "settings.ini").string());
    std::size_t other = ini.find('\n', ini.find("[Other]"));
    ASSERT_NE(other, std::string::npos);
    // BinaryDoc: a .doc result goes through the converter as well.
    ini.insert(other + 1, "Office=" + fake + "\r\nBinaryDoc=1\r\n");
    testsupport::WriteFileBytes((dir_ / "settings.ini").string(), ini);
  }
  std::string PidFile() const { return (dir_ / "tmp" / "converter.pid").string(); }

  // The code of the first enterprise of the installation (UTF-8).
  std::string FirstCode() const {
    const testsupport::CurrentDir in_dir(dir_);
    const commands::Installation inst = commands::LoadInstallation(testsupport::TestMachine());
    return inst.directory.size() > 0 ? platform::Cp1251ToUtf8(inst.directory[0].Code) : "";
  }

  std::set<std::string> Names(const fs::path& folder) const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
  }

  const testsupport::ScratchDir scratch_{"results"};
  const fs::path& dir_ = scratch_.Path();
};

const std::string kCrash = "printf '%%PDF-1.4 partial' > \"$target\"; kill -SEGV $$";
const std::string kOldPdf = "%PDF-1.4\nthe user's earlier document\n%%EOF\n";

TEST_F(ResultFilesTest, DateTimeNamesNeverReplaceAnEarlierResult) {
  fs::remove_all(dir_ / "out");  // the result folder of the settings is made when missing
  std::vector<std::string> printed;
  for (int run = 0; run < 3; ++run) {
    ProgramRun csv = Obzornik({"csv", "--tick", "Отрасль", "--year", "2025", "--month", "12"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    printed.push_back(csv.out);
  }
  std::set<std::string> files = Names(dir_ / "out");
  EXPECT_EQ(files.size(), 3u);  // within a second or not, three results
  for (const std::string& name : files) {
    EXPECT_GT(fs::file_size(dir_ / "out" / name), 100u) << name;
    EXPECT_NE(std::find(printed.begin(), printed.end(), (dir_ / "out" / name).string() + "\n"),
              printed.end())
        << name;
  }
  ProgramRun word = Obzornik({"word", "--tick", "Отрасль", "--year", "2025", "--month", "12"},
                             {"PATH=/nonexistent"});
  ASSERT_EQ(word.status, 0) << word.err;
  EXPECT_EQ(Names(dir_ / "out").size(), 4u);
  EXPECT_EQ(word.out.find('\\'), std::string::npos) << word.out;  // the path as the OS writes it
}

// The progress line is for a person at a terminal: a pipe gets it only when asked for.
TEST_F(ResultFilesTest, TheProgressLineStaysOutOfAPipeUnlessAskedFor) {
  const std::vector<std::string> csv = {"csv",     "--tick", "Отрасль", "--year", "2025",
                                        "--month", "12",     "--out",   "p.csv"};
  ProgramRun quiet = Obzornik(csv);
  ASSERT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_EQ(quiet.err.find('\r'), std::string::npos) << quiet.err;
  std::vector<std::string> asked = csv;
  asked.push_back("--progress");
  ProgramRun shown = Obzornik(asked);
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_NE(shown.err.find("\rПрофили 1 из 3 (33 %)"), std::string::npos) << shown.err;
  EXPECT_TRUE(shown.err.ends_with("\rПрофили 3 из 3 (100 %)\n")) << shown.err;
}

TEST_F(ResultFilesTest, OutReplacesItsFileAndSaveProblemsStopBeforeTheWork) {
  testsupport::WriteFileBytes((dir_ / "old.csv").string(), "old");
  ProgramRun replaced =
      Obzornik({"csv", "--tick", "Отрасль", "--year", "2025", "--month", "12", "--out", "old.csv"});
  EXPECT_EQ(replaced.status, 0) << replaced.err;
  EXPECT_GT(fs::file_size(dir_ / "old.csv"), 100u);

  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::string message;  // what stderr holds
  };
  const std::string missing = (dir_ / "missing").string();
  const Case cases[] = {
      {{"csv", "--out", "missing/x.csv"},
       {},
       "Не удалось сохранить missing/x.csv: папка missing: "},
      {{"word", "--out", "missing/x.doc"},
       {},
       "Не удалось сохранить missing/x.doc: папка missing: "},
      {{"preview", "--code", FirstCode(), "--out", "missing/x.rtf"},
       {},
       "Не удалось сохранить missing/x.rtf: папка missing: "},
      {{"word", "--out", "x.pdf"},
       {"PATH=/nonexistent"},
       "Не удалось сохранить x.pdf: для формата .pdf нужен LibreOffice (soffice), он не найден"},
      {{"word", "--out", "x.DOCX"}, {"PATH=/nonexistent"}, "для формата .docx нужен LibreOffice"},
  };
  for (const Case& c : cases) {
    const std::string what = c.args[0] + " " + c.args[2];
    std::vector<std::string> args = c.args;
    // The preview takes no ticks: it shows the enterprise of its --code.
    if (args[0] != "preview") args.insert(args.end(), {"--tick", "Отрасль"});
    args.insert(args.end(), {"--year", "2025"});
    ProgramRun run = Obzornik(args, c.env);
    EXPECT_EQ(run.status, 1) << what;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << what << "\n" << run.err;
    // Found before the work: no converter started, nothing written anywhere.
    EXPECT_FALSE(fs::exists(dir_ / "x.pdf")) << what;
    EXPECT_FALSE(fs::exists(dir_ / "x.DOCX")) << what;
  }
  ProgramRun xlsx =
      Obzornik({"xlsx", "--out", "missing/x.xlsx", "--tick", "Отрасль", "--year", "2025"});
  if (xlsx.err.find("unknown command") == std::string::npos) {  // built with the workbook
    EXPECT_EQ(xlsx.status, 1);
    EXPECT_NE(xlsx.err.find("Не удалось сохранить missing/x.xlsx: папка missing: "),
              std::string::npos)
        << xlsx.err;
  }
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_TRUE(fs::is_empty(dir_ / "out"));
}

TEST_F(ResultFilesTest, AFailedConversionKeepsTheOldFileAndTheDocumentAsRtf) {
  UseFakeOffice(kCrash);
  struct Case {
    const char* out;       // --out, or "" for the date-time name
    const char* old;       // bytes of the file there before, "" for none
    const char* rtf_name;  // where the document is kept, relative to the installation
  };
  const Case cases[] = {
      {"r.pdf", "pdf", "r.rtf"},
      {"r.pdf", "pdf", "r (2).rtf"},  // the first one is kept as well
      {"old.doc", "doc", "old.rtf"},
      {"", "", ""},  // the .doc of the date-time name holds the RTF itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    const std::string old_bytes = std::string(c.old) == "pdf" ? kOldPdf : std::string(c.old);
    if (*c.out) testsupport::WriteFileBytes((dir_ / c.out).string(), old_bytes);
    std::vector<std::string> args = {"word", "--tick",  "Отрасль", "--year",
                                     "2025", "--month", "12"};
    if (*c.out) args.insert(args.end(), {"--out", c.out});
    ProgramRun run = Obzornik(args);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("LibreOffice завершился по сигналу 11"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    fs::path kept;
    if (*c.out) {
      EXPECT_EQ(testsupport::ReadFileBytes((dir_ / c.out).string()), old_bytes);
      kept = dir_ / c.rtf_name;
    } else {
      ASSERT_EQ(Names(dir_ / "out").size(), 1u);
      kept = dir_ / "out" / *Names(dir_ / "out").begin();
      EXPECT_EQ(kept.extension(), ".doc");
    }
    EXPECT_EQ(testsupport::ReadFileBytes(kept.string()).substr(0, 5), "{\\rtf") << kept;
    // Named as the user named the target: relative to the installation for --out.
    const std::string shown = *c.out ? std::string(c.rtf_name) : kept.string();
    EXPECT_NE(run.err.find("Документ сохранён в формате RTF: " + shown), std::string::npos)
        << run.err;
  }
  // No temporary file is left beside the results.
  for (const std::string& name : Names(dir_)) EXPECT_FALSE(name.starts_with(".obz-")) << name;
}

TEST_F(ResultFilesTest, AnInterruptedConversionEndsTheConverterAndLeavesNoTrace) {
  UseFakeOffice(
      "setsid sh -c 'echo $$ > \"$0\"; exec sleep 600' \"$pidfile\" &\n"
      "exec sleep 600");
  testsupport::WriteFileBytes((dir_ / "r.pdf").string(), kOldPdf);
  const std::string dir = dir_.string(), tmp = (dir_ / "tmp").string();
  pid_t obzornik = ::fork();
  if (obzornik == 0) {
    ::setenv("TMPDIR", tmp.c_str(), 1);
    ::execl(OBZ_EXECUTABLE, OBZ_EXECUTABLE, "-C", dir.c_str(), "word", "--tick", "Отрасль",
            "--year", "2025", "--month", "12", "--out", "r.pdf", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  pid_t converter = 0;
  for (int i = 0; i < 3000 && converter == 0; ++i) {
    std::ifstream(PidFile()) >> converter;
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_GT(converter, 0);
  ::kill(obzornik, SIGINT);
  int status = 0;
  ::waitpid(obzornik, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  bool gone = false;
  for (int i = 0; i < 500 && !gone; ++i) {
    gone = ::kill(converter, 0) != 0 && errno == ESRCH;
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(gone);
  EXPECT_EQ(testsupport::ReadFileBytes((dir_ / "r.pdf").string()), kOldPdf);
  EXPECT_EQ(Names(dir_ / "tmp"), (std::set<std::string>{"converter.pid"}));  // no private folder
  for (const std::string& name : Names(dir_)) EXPECT_FALSE(name.starts_with(".obz-")) << name;
}

// ---- in the process: a CSV export that fails half-way, and one that cannot be written ----

// A window whose message loop fails at the second enterprise, as a batch running out of
// memory does.
class FailingUi : public platform::ConsoleUi {
 public:
  void ProcessMessages() override {
    platform::ConsoleUi::ProcessMessages();
    if (ProcessMessagesCalls() == 2) throw std::bad_alloc();
  }
};

class CsvInProcessTest : public ResultFilesTest {
 protected:
  void SetUp() override {
    ResultFilesTest::SetUp();
    in_dir_.emplace(dir_);
    inst_ = commands::LoadInstallation(testsupport::TestMachine());
    for (std::size_t i = 0; i < inst_.directory.size(); ++i)
      selection_.push_back(&inst_.directory[i]);
  }
  std::optional<std::string> Export(platform::ConsoleUi& ui, const std::string& out) {
    indicators::IndicatorContext ctx(ui, testsupport::TestMachine());
    ctx.Window.CBYear = "2025";
    ctx.Window.CBM = 11;
    const indicators::CommandResult result = output::RunCsvExport(
        ctx, inst_.settings, selection_, inst_.period.DefMonth, platform::Utf8ToCp1251(out));
    // Shown as the window and the command line show what stopped a command.
    if (!result) {
      EXPECT_EQ(result.errors().front().kind, indicators::CommandErrorKind::kSave);
      ui.ShowMessage(result.Message());
      return std::nullopt;
    }
    return result.made().files.back();
  }

  std::optional<testsupport::CurrentDir> in_dir_;
  commands::Installation inst_;
  output::Selection selection_;
};

TEST_F(CsvInProcessTest, TheLinesOfAFailedExportGoUnderANewName) {
  ASSERT_EQ(selection_.size(), 3u);
  testsupport::WriteFileBytes("r.csv", "a good earlier export\r\n");
  FailingUi ui;
  EXPECT_THROW(Export(ui, "r.csv"), std::bad_alloc);
  EXPECT_EQ(testsupport::ReadFileBytes("r.csv"), "a good earlier export\r\n");
  const std::string partial = testsupport::ReadFileBytes("r (2).csv");
  EXPECT_EQ(std::count(partial.begin(), partial.end(), '\n'), 3) << partial;  // 2 lines + 1
  ASSERT_FALSE(ui.Messages().empty());
  EXPECT_EQ(ui.Messages().back(), "Строки, собранные до ошибки, записаны в r (2).csv"_w);
}

TEST_F(CsvInProcessTest, AWriteThatFailsLeavesTheOldFileAndSaysWhy) {
  testsupport::WriteFileBytes("r.csv", "a good earlier export\r\n");
  platform::ConsoleUi ui;
  {
    testsupport::FileSizeLimit limit(200);  // as a disk that is full after 200 bytes
    EXPECT_EQ(Export(ui, "r.csv"), std::nullopt);
  }
  EXPECT_EQ(testsupport::ReadFileBytes("r.csv"), "a good earlier export\r\n");
  ASSERT_FALSE(ui.Messages().empty());
  EXPECT_TRUE(ui.Messages().back().starts_with("Не удалось сохранить r.csv: "_w))
      << platform::Cp1251ToUtf8(ui.Messages().back());

  testsupport::TinyDisk disk(64 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
  const std::string target = disk.Path() + "/r.csv";
  testsupport::WriteFileBytes(target, "a good earlier export\r\n");
  {
    std::ofstream filler(disk.Path() + "/filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), block.size())) {
    }
  }
  EXPECT_EQ(Export(ui, target), std::nullopt);
  EXPECT_EQ(testsupport::ReadFileBytes(target), "a good earlier export\r\n");
  EXPECT_NE(ui.Messages().back().find("Недостаточно места на диске"_w), std::string::npos);
  EXPECT_EQ(Names(disk.Path()), (std::set<std::string>{"r.csv", "filler"}));
}

}  // namespace
#endif
