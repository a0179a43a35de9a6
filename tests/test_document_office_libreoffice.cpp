// The LibreOffice layer: where soffice is found, a program run with its arguments and its
// time limit, the Windows command line, file URLs; and the converter run: a fake
// LibreOffice (a shell script) that crashes, hangs, writes garbage or leaves detached
// processes behind, the format check of what it wrote, the end of everything it started,
// also when the caller is interrupted or killed.
#include "document/office/libreoffice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "support/file_bytes.h"

namespace {

#ifdef _WIN32
constexpr const char* kSofficeOnPath = "\\soffice.exe";
constexpr const char* kPathList = ";";
// A program that takes about 30 seconds.
const std::vector<std::string> kSlowProgram = {"C:\\windows\\system32\\ping.exe", "-n", "30",
                                               "127.0.0.1"};
#else
constexpr const char* kSofficeOnPath = "/soffice";
constexpr const char* kPathList = ":/bin";
const std::vector<std::string> kSlowProgram = {"/bin/sleep", "30"};
#endif

TEST(OfficeProgram, FoundOnThePathOrWhereTheSettingsSay) {
  platform::TempFolder folder;
  std::string fake = platform::OsPath(folder.Path() + "/my-office");
  testsupport::WriteFileBytes(fake, "#!/bin/sh\n");
  std::filesystem::permissions(platform::FsPath(fake), std::filesystem::perms::owner_all);
  EXPECT_EQ(platform::FindSoffice(fake), fake);
  const testsupport::ScopedEnvironment path("PATH", "/nonexistent-folder");
  EXPECT_EQ(platform::FindSoffice(folder.Path() + "/missing"), std::nullopt);
  testsupport::SetEnvironment("PATH", folder.Path() + kPathList);
  std::filesystem::rename(platform::FsPath(fake), platform::FsPath(folder.Path() + kSofficeOnPath));
  EXPECT_EQ(platform::FindSoffice(""), folder.Path() + kSofficeOnPath);
}

TEST(RunProgram, ArgumentsReachTheProgramUnchangedAndATimeLimitKillsIt) {
  platform::TempFolder folder;
  // The program repeats the name of a table it cannot open.
  const std::string odd = "a b; rm -rf x $(id) \"q\" \\\"\\ %PATH% end\\";
  auto run =
      platform::RunProgram({OBZ_EXECUTABLE, "dbf", odd}, folder.Path(), std::chrono::seconds(20));
  EXPECT_TRUE(run.started);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.output.find("cannot open the table " + odd + "\n"), std::string::npos)
      << run.output;

  auto began = std::chrono::steady_clock::now();
  auto slow = platform::RunProgram(kSlowProgram, folder.Path(), std::chrono::milliseconds(300));
  EXPECT_TRUE(slow.timed_out);
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(20));

  auto missing =
      platform::RunProgram({folder.Path() + "/nothing"}, folder.Path(), std::chrono::seconds(5));
  EXPECT_FALSE(missing.started);
}

TEST(QuoteArgument, TheWindowsRuntimeReadsEachArgumentBack) {
  const std::pair<const char*, const char*> cases[] = {
      {"plain", "plain"},
      {"", "\"\""},
      {"a b", "\"a b\""},
      {"tab\there", "\"tab\there\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"C:\\dir\\", "C:\\dir\\"},                  // no blank: backslashes stay single
      {"C:\\my dir\\", "\"C:\\my dir\\\\\""},      // doubled before the closing quote
      {"x\\\"y z", "\"x\\\\\\\"y z\""},            // one backslash and a quote: three and a quote
      {"\\\\server\\a b", "\"\\\\server\\a b\""},  // backslashes before other bytes stay
  };
  for (const auto& [arg, quoted] : cases) EXPECT_EQ(platform::QuoteArgument(arg), quoted) << arg;
  EXPECT_EQ(platform::CommandLine({"C:\\LO\\soffice.exe", "--convert-to", "a b"}),
            "C:\\LO\\soffice.exe --convert-to \"a b\"");
}

TEST(FileUrl, EncodesEveryByteOutsideTheUnreservedSet) {
  EXPECT_EQ(document::office::FileUrl("/tmp/obz-office-a_b.c~/profile"),
            "file:///tmp/obz-office-a_b.c~/profile");
  EXPECT_EQ(document::office::FileUrl("/tmp/a b%#?\xD0\x9F"), "file:///tmp/a%20b%25%23%3F%D0%9F");
  EXPECT_EQ(document::office::FileUrl("C:/Temp/x"), "file:///C:/Temp/x");
#ifdef _WIN32
  EXPECT_EQ(document::office::FileUrl("C:\\Temp\\obz-office-1\\profile"),
            "file:///C:/Temp/obz-office-1/profile");
#endif
}

}  // namespace

#ifdef _WIN32
TEST(ConverterOnWindows, RunsAFakeLibreOfficeMadeOfShellScripts) {
  GTEST_SKIP() << "the fake converters are shell scripts";
}

// The program's temporary files go into its work folder, which the caller removes: a
// converter ended half-way leaves nothing in the user's temporary folder.
TEST(RunProgram, TheProgramsTemporaryFolderIsItsWorkFolder) {
  platform::TempFolder folder;
  for (const char* name : {"%TEMP%", "%TMP%"}) {
    auto run = platform::RunProgram({"C:\\windows\\system32\\cmd.exe", "/c", "echo", name},
                                    folder.Path(), std::chrono::seconds(20));
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.output, folder.Path() + "\r\n") << name;
  }
}
#else
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "document/office/automation.h"
#include "document/office/document_check.h"
#include "document/office/office_engine.h"
#include "platform/interrupt.h"
#include "support/fake_office.h"
#include "support/scratch_dir.h"
#include "support/stored_zip.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using document::office::LibreOffice;

constexpr std::string_view kPdf = "%PDF-1.4\n1 0 obj\n<<>>\nendobj\ntrailer\n<<>>\n%%EOF\n";

// A script standing in for soffice in a folder of its own (WriteFakeOffice).
class FakeOffice {
 public:
  explicit FakeOffice(const std::string& behaviour) {
    testsupport::WriteFakeOffice(Path(), PidFile(), behaviour);
  }
  std::string Path() const { return (folder_.Path() / "soffice").string(); }
  std::string PidFile() const { return (folder_.Path() / "pid").string(); }
  // The pid the script left, waiting for it a while (0 when none came).
  pid_t WaitForPid() const {
    for (int i = 0; i < 500; ++i) {
      std::ifstream in(PidFile());
      pid_t pid = 0;
      if (in >> pid && pid > 0) return pid;
      std::this_thread::sleep_for(10ms);
    }
    return 0;
  }

 private:
  // Not registered for removal on interrupt: a forked copy of the test that is interrupted
  // must leave it alone.
  testsupport::ScratchDir folder_{"fake_office"};
};

// A detached process that records its pid and waits to be killed; the script goes
// on once the pid is there.
const std::string kDetach =
    "setsid sh -c 'echo $$ > \"$0\"; exec sleep 600' \"$pidfile\" &\n"
    "while [ ! -s \"$pidfile\" ]; do sleep 0.01; done\n";
const std::string kWritePdf =
    "printf '%%PDF-1.4\\n1 0 obj\\n<<>>\\nendobj\\n%%%%EOF\\n' > \"$target\"";

bool Gone(pid_t pid) {
  // The supervisor reaps what it kills, so a killed process disappears; allow it a moment.
  for (int i = 0; i < 500; ++i) {
    if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

std::string ConvertWith(const FakeOffice& fake, document::office::ConversionLimit limit = 10s) {
  LibreOffice office(fake.Path(), limit);
  return office.Convert("{\\rtf1 x}", ".rtf", "pdf");
}

std::string FailureOf(const FakeOffice& fake, document::office::ConversionLimit limit = 10s) {
  try {
    ConvertWith(fake, limit);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "converted";
}

TEST(Converter, EveryFailureIsNamed) {
  struct Case {
    const char* what;
    std::string behaviour;
    std::string message;
  };
  const Case cases[] = {
      {"crash after writing", "printf '%%PDF-1.4 partial' > \"$target\"; kill -SEGV $$",
       "LibreOffice завершился по сигналу 11"},
      {"garbage", "printf 'garbage' > \"$target\"",
       "LibreOffice создал повреждённый документ pdf (не документ PDF)"},
      {"cut short", "printf '%%PDF-1.4\\n1 0 obj\\n' > \"$target\"",
       "LibreOffice создал повреждённый документ pdf (обрезан (нет %%EOF))"},
      {"exit status", "echo 'Error: source file could not be loaded' >&2; exit 3",
       "LibreOffice завершился с кодом 3: Error: source file could not be loaded"},
      {"nothing written", "exit 0", "LibreOffice не создал документ pdf"},
      {"good output, bad status", kWritePdf + "; exit 1", "LibreOffice завершился с кодом 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(FailureOf(FakeOffice(c.behaviour)), c.message) << c.what;
  EXPECT_EQ(ConvertWith(FakeOffice(kWritePdf)).substr(0, 8), "%PDF-1.4");
}

TEST(Converter, AHangingConverterIsKilledWithWhatItStarted) {
  FakeOffice fake(kDetach + "exec sleep 600");
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(FailureOf(fake, 300ms), "LibreOffice не закончил работу за 1 с");
  EXPECT_LT(std::chrono::steady_clock::now() - started, 60s);  // not the sleep's 10 minutes
  pid_t detached = fake.WaitForPid();
  ASSERT_GT(detached, 0);
  EXPECT_TRUE(Gone(detached));
}

TEST(Converter, ADetachedProcessDiesWithASuccessfulConversion) {
  FakeOffice fake(kDetach + kWritePdf);
  EXPECT_EQ(ConvertWith(fake).substr(0, 5), "%PDF-");
  pid_t detached = fake.WaitForPid();
  ASSERT_GT(detached, 0);
  EXPECT_TRUE(Gone(detached));
}

TEST(Converter, TheTimeLimitGrowsWithTheDocument) {
  const document::office::ConversionLimit limit(60s, 20s);
  struct Case {
    std::size_t bytes;
    std::chrono::milliseconds expected;
  };
  for (const Case& c : {Case{0, 60s}, Case{1, 80s}, Case{1 << 20, 80s}, Case{(1 << 20) + 1, 100s},
                        Case{23u << 20, 60s + 23 * 20s}})
    EXPECT_EQ(limit.For(c.bytes), c.expected) << c.bytes;
  EXPECT_EQ(document::office::ConversionLimit(2min).For(100u << 20), 2min);
}

// The program's temporary files go into its work folder, which the caller removes: a
// converter killed half-way leaves nothing in the system's temporary folder.
TEST(RunProgram, TheProgramsTemporaryFolderIsItsWorkFolder) {
  platform::TempFolder folder;
  testsupport::ScopedEnvironment tmpdir("TMPDIR", "/nonexistent-tmp");
  auto run = platform::RunProgram({"/bin/sh", "-c", "echo \"$TMPDIR\"; env | grep -c '^TMPDIR='"},
                                  folder.Path(), 10s);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.output, folder.Path() + "\n1\n");
}

TEST(RunProgram, ThePumpRunsWhileWaitingAndAThrowingPumpEndsTheProgram) {
  platform::TempFolder folder;
  int pumps = 0;
  auto run = platform::RunProgram({"/bin/sleep", "0.3"}, folder.Path(), 10s, [&] { ++pumps; });
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_GT(pumps, 0);

  FakeOffice fake("echo $$ > \"$pidfile\"; exec sleep 600");
  EXPECT_THROW(platform::RunProgram({fake.Path()}, folder.Path(), 60s,
                                    [&] {
                                      if (fake.WaitForPid() > 0) throw std::runtime_error("stop");
                                    }),
               std::runtime_error);
  EXPECT_TRUE(Gone(fake.WaitForPid()));
}

TEST(RunProgram, ExitStatusAndSignalOfParallelRuns) {
  platform::TempFolder folder;
  std::vector<platform::ProcessResult> results(4);
  std::vector<std::thread> runs;
  for (int i = 0; i < 4; ++i)
    runs.emplace_back([&, i] {
      std::string script =
          i == 3 ? "sleep 0.1; kill -TERM $$" : "sleep 0.1; exit " + std::to_string(i);
      results[i] = platform::RunProgram({"/bin/sh", "-c", script}, folder.Path(), 20s);
    });
  for (auto& r : runs) r.join();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(results[i].exit_code, i);
    EXPECT_EQ(results[i].signal, 0);
  }
  EXPECT_EQ(results[3].exit_code, -1);
  EXPECT_EQ(results[3].signal, SIGTERM);
}

// A forked copy of this test runs `body` and reports through its exit status.
pid_t Fork(const std::function<void()>& body) {
  pid_t pid = ::fork();
  if (pid == 0) {
    body();
    ::_exit(0);
  }
  return pid;
}

TEST(RunProgram, NothingOutlivesAKilledCaller) {
  FakeOffice fake(kDetach + "exec sleep 600");
  platform::TempFolder folder;
  pid_t caller = Fork([&] { platform::RunProgram({fake.Path()}, folder.Path(), 600s); });
  pid_t detached = fake.WaitForPid();
  ASSERT_GT(detached, 0);
  ::kill(caller, SIGKILL);
  int status = 0;
  ::waitpid(caller, &status, 0);
  EXPECT_TRUE(Gone(detached));
}

TEST(Interrupt, SigtermEndsTheConverterAndRemovesItsFolders) {
  FakeOffice fake(kDetach + "exec sleep 600");
  const testsupport::ScratchDir tmp("caller_tmp");  // the caller's temporary folder
  pid_t caller = Fork([&] {
    ::setenv("TMPDIR", tmp.Path().c_str(), 1);
    platform::InstallInterruptCleanup();
    try {
      ConvertWith(fake, 600s);
    } catch (...) {
    }
    ::_exit(3);  // the signal should have ended it before
  });
  pid_t detached = fake.WaitForPid();
  ASSERT_GT(detached, 0);
  ASSERT_FALSE(fs::is_empty(tmp.Path()));  // the private folder with its profile
  ::kill(caller, SIGTERM);
  int status = 0;
  ::waitpid(caller, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_TRUE(Gone(detached));
  EXPECT_TRUE(fs::is_empty(tmp.Path()));
}

TEST(Interrupt, RemoveTreeNowRemovesLinksNotWhatTheyPointAt) {
  platform::TempFolder folder;
  const fs::path root(folder.Path());
  fs::create_directories(root / "keep");
  testsupport::WriteFileBytes((root / "keep/precious").string(), "x");
  fs::create_directories(root / "tree/a/b/c");
  for (int i = 0; i < 300; ++i)  // more entries than one directory read returns
    testsupport::WriteFileBytes((root / "tree/a" / ("f" + std::to_string(i))).string(), "y");
  fs::create_directory_symlink(root / "keep", root / "tree/a/b/link");
  EXPECT_TRUE(platform::RemoveTreeNow((root / "tree").c_str()));
  EXPECT_FALSE(fs::exists(root / "tree"));
  EXPECT_TRUE(fs::exists(root / "keep/precious"));
  EXPECT_TRUE(platform::RemoveTreeNow((root / "missing").c_str()));
}

// ---- what the engine makes of a failed conversion ----

TEST(EngineSave, AFailedConversionKeepsTheOldFile) {
  FakeOffice fake("printf '%%PDF-1.4 partial' > \"$target\"; kill -SEGV $$");
  document::office::SetOfficeProgram(fake.Path());
  platform::TempFolder folder;
  const std::string pdf = folder.Path() + "/r.pdf";
  testsupport::WriteFileBytes(pdf, kPdf);
  document::office::AutoRef app = document::office::NewOfficeEngine();
  document::office::Call(document::office::Get(app, "Documents").ToObject(), "Add");
  document::office::AutoRef doc = document::office::Get(app, "ActiveDocument").ToObject();
  try {
    document::office::Call(doc, "SaveAs", {pdf});
    ADD_FAILURE() << "saved";
  } catch (const document::office::AutomationError& e) {
    EXPECT_STREQ(e.what(), "LibreOffice завершился по сигналу 11");
  }
  EXPECT_EQ(testsupport::ReadFileBytes(pdf), kPdf);
  // The work is still there, to be kept as RTF under any name.
  document::office::Call(doc, "SaveAs", {pdf, 6});
  EXPECT_EQ(testsupport::ReadFileBytes(pdf).substr(0, 5), "{\\rtf");
  EXPECT_THROW(document::office::Call(doc, "SaveAs", {pdf, 17}), document::office::AutomationError);
  document::office::Call(app, "Quit", {false});
  document::office::SetOfficeProgram("");
}

// ---- the format check, on small fixtures and on what LibreOffice writes ----

// A zip of stored entries with these names (empty contents).
std::string Zip(std::initializer_list<std::string_view> names) {
  std::vector<std::pair<std::string, std::string> > entries;
  for (std::string_view name : names) entries.emplace_back(name, "");
  return testsupport::StoredZip(entries);
}

// An OLE header with 512-byte sectors, one FAT sector (0) and the directory at sector 1.
std::string CompoundFile(std::size_t sectors) {
  std::string file(512 * (sectors + 1), '\0');
  file.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
  file[0x1E] = 9;
  file[0x2C] = 1;
  file[0x30] = 1;
  file.replace(0x4C, 4, std::string(4, '\0'));
  return file;
}

TEST(DocumentCheck, WholeDocumentsPassAndCutOrForeignOnesFail) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* ext;
    bool whole;
  };
  const std::string docx = Zip({"[Content_Types].xml", "_rels/.rels", "word/document.xml"});
  const std::string odt = Zip({"mimetype", "content.xml", "styles.xml"});
  const Case cases[] = {
      {"pdf", std::string(kPdf), "pdf", true},
      {"pdf with a filter", std::string(kPdf) + "\n", "pdf:writer_pdf_Export", true},
      {"pdf cut", std::string(kPdf.substr(0, 30)), "pdf", false},
      {"seven bytes", "garbage", "pdf", false},
      {"docx", docx, "docx", true},
      {"docx in upper case", docx, "DOCX", true},
      {"docx cut", docx.substr(0, docx.size() - 10), "docx", false},
      {"odt as docx", odt, "docx", false},
      {"odt", odt, "odt", true},
      {"zip without content", Zip({"mimetype"}), "odt", false},
      {"doc", CompoundFile(2), "doc", true},
      {"doc without its directory sector", CompoundFile(1), "doc", false},
      {"doc header only", CompoundFile(2).substr(0, 512), "doc", false},
      {"rtf as doc", "{\\rtf1 x}", "doc", false},
      {"rtf", "{\\rtf1 x}\r\n", "rtf", true},
      {"rtf cut", "{\\rtf1 {x", "rtf", false},
      {"empty", "", "pdf", false},
      {"a format without a check", "anything", "txt", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(document::office::DocumentFormatProblem(c.bytes, c.ext).empty(), c.whole) << c.what;
}

TEST(DocumentCheck, WhatLibreOfficeWritesPassesAndItsFirstHalfFails) {
  auto soffice = platform::FindSoffice(document::office::OfficeProgram());
  if (!soffice) GTEST_SKIP() << "soffice is not installed";
  LibreOffice office(*soffice, 2min);
  const std::string rtf =
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\pard Hello\\par}";
  for (const char* ext : {"doc", "docx", "odt", "pdf"}) {
    std::string bytes = office.Convert(rtf, ".rtf", ext);
    EXPECT_EQ(document::office::DocumentFormatProblem(bytes, ext), "") << ext;
    EXPECT_NE(document::office::DocumentFormatProblem(bytes.substr(0, bytes.size() / 2), ext), "")
        << ext;
  }
}

// The folders of processes that no longer run go; those of running processes, folders of
// other names and files stay.
TEST(TempFolder, LeftoversOfProcessesThatNoLongerRunAreRemoved) {
  const testsupport::ScratchDir scratch("leftovers");
  const fs::path& dir = scratch.Path();
  const char* old = std::getenv("TMPDIR");
  const std::string saved = old ? old : "";
  ::setenv("TMPDIR", dir.c_str(), 1);
  const pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ASSERT_GT(dead, 0);
  ::waitpid(dead, nullptr, 0);
  const std::string gone = "obz-office-" + std::to_string(dead) + "-a";
  const std::string mine = "obz-office-" + std::to_string(::getpid()) + "-b";
  fs::create_directories(dir / gone / "profile");
  std::ofstream(dir / gone / "profile" / "x") << "x";
  fs::create_directories(dir / mine);
  fs::create_directories(dir / "obz-office-c");
  std::ofstream(dir / ("obz-office-" + std::to_string(dead) + "-file")) << "x";
  {
    platform::TempFolder own;  // named after this process
    EXPECT_EQ(fs::path(own.Path())
                  .filename()
                  .string()
                  .rfind("obz-office-" + std::to_string(::getpid()) + "-", 0),
              0u);
    platform::RemoveLeftoverTempFolders();
    EXPECT_TRUE(fs::exists(own.Path()));
  }
  if (old)
    ::setenv("TMPDIR", saved.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
  EXPECT_FALSE(fs::exists(dir / gone));
  EXPECT_TRUE(fs::exists(dir / mine));
  EXPECT_TRUE(fs::exists(dir / "obz-office-c"));
  EXPECT_TRUE(fs::exists(dir / ("obz-office-" + std::to_string(dead) + "-file")));
}

}  // namespace
#endif
