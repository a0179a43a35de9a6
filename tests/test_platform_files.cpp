#include "platform/files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#ifndef _WIN32
#include <sys/xattr.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/text.h"
#include "support/file_bytes.h"
#include "support/full_disk.h"
#include "support/scratch_dir.h"

using namespace platform::literals;

namespace platform {
namespace {

namespace fs = std::filesystem;

using testsupport::Native;

// A fresh folder under the system temp dir; the test's current directory while it lives.
class FilesTest : public ::testing::Test {
 protected:
  // Creates a file (UTF-8 relative path) holding `bytes`, with its folders.
  static void Make(const std::string& utf8, const std::string& bytes = "x") {
    fs::path p = FsPath(utf8);
    if (p.has_parent_path()) fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  std::string Root1251() const { return Utf8ToCp1251(Utf8Path(root_)); }

  const testsupport::ScratchDir scratch_{"files"};
  const fs::path& root_ = scratch_.Path();
  const testsupport::CurrentDir in_root_{root_};
};

TEST(LowerCase1251, LatinAndCyrillicLetters) {
  EXPECT_TRUE(SameText1251("SPRPR.DBF", "sprpr.dbf"));
  EXPECT_TRUE(SameText1251("ОТЧЁТ"_w, "отчёт"_w));
  EXPECT_TRUE(SameText1251("ЇЄЎІҐЂЉ"_w, "їєўіґђљ"_w));
  EXPECT_FALSE(SameText1251("Е"_w, "Ё"_w));
  EXPECT_FALSE(SameText1251("a_", "a-"));
  EXPECT_FALSE(SameText1251("ab", "abc"));
  EXPECT_EQ(LowerCase1251("Форма P1_TLG.DBF"_w), "форма p1_tlg.dbf"_w);
  // Non-letters keep their byte.
  for (char c : "0123456789_.-№ "_w) EXPECT_EQ(LowerCase1251(c), c);
}

TEST_F(FilesTest, BackslashesBecomeSlashes) {
  Make("data/a.txt");
  EXPECT_EQ(OsPath("data\\a.txt"), Native("data/a.txt"));
  EXPECT_EQ(OsPath("data/a.txt"), Native("data/a.txt"));
  EXPECT_TRUE(FileExists("data\\a.txt"));
  EXPECT_TRUE(FileExists("data/a.txt"));
  EXPECT_EQ(OsPath(Root1251() + "\\data\\a.txt"), Utf8Path(root_) + Native("/data/a.txt"));
}

struct FindCase {
  const char* on_disk;  // UTF-8
  const char* asked;    // UTF-8, converted to 1251 for the call
  const char* resolved;
};

TEST_F(FilesTest, CaseInsensitiveFallbackPerComponent) {
  const FindCase cases[] = {
      {"data/SPRPR.dbf", "DATA\\Sprpr.DBF", "data/SPRPR.dbf"},
      {"P1_TLG.DBF", "p1_tlg.dbf", "P1_TLG.DBF"},
      {"Стат/2008/Форма.DBF", "стат\\2008\\ФОРМА.dbf", "Стат/2008/Форма.DBF"},
      {"Ёлка/Ї.txt", "ёЛКА/ї.TXT", "Ёлка/Ї.txt"},
      {"a/b/c/d.txt", "A/B/C/D.TXT", "a/b/c/d.txt"},
      {"x/./y.txt", "X/./Y.TXT", "x/./y.txt"},
  };
  for (const auto& c : cases) {
    Make(c.on_disk);
    std::string asked = Utf8ToCp1251(c.asked);
#ifdef _WIN32
    // The file system itself ignores case: the name goes as asked.
    EXPECT_EQ(OsPath(asked), Native(Cp1251ToUtf8(asked))) << c.asked;
#else
    EXPECT_EQ(OsPath(asked), c.resolved) << c.asked;
#endif
    EXPECT_TRUE(FileExists(asked)) << c.asked;
  }
}

TEST_F(FilesTest, ExactNameWinsOverOtherCases) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows file names ignore case: the two names are one file";
#endif
  Make("Same.txt", "1");
  Make("SAME.txt", "22");
  EXPECT_EQ(OsPath("SAME.txt"), "SAME.txt");
  EXPECT_EQ(FileSizeOf("Same.txt"), 1);
  // Two case-insensitive matches and no exact one: the name stays as written.
  EXPECT_EQ(OsPath("same.txt"), "same.txt");
  EXPECT_FALSE(FileExists("same.txt"));
}

TEST_F(FilesTest, MissingNamesStayAsWrittenUnderFoundFolders) {
  Make("out/old.csv");
#ifdef _WIN32
  EXPECT_EQ(OsPath("OUT\\new.csv"), "OUT\\new.csv");
#else
  EXPECT_EQ(OsPath("OUT\\new.csv"), "out/new.csv");
#endif
  EXPECT_EQ(OsPath("nowhere\\Sub\\f.dbf"), Native("nowhere/Sub/f.dbf"));
  EXPECT_EQ(OsPath("Файл"_w), "Файл");
  EXPECT_EQ(OsPath(""), "");
  EXPECT_FALSE(FileExists(""));
  EXPECT_FALSE(FileExists("nowhere\\f.dbf"));
}

TEST_F(FilesTest, SizeOfFilesOnly) {
  Make("data/t.dbf", std::string(1234, 'z'));
  Make("empty.dbf", "");
  EXPECT_EQ(FileSizeOf("DATA\\T.DBF"), 1234);
  EXPECT_EQ(FileSizeOf("empty.dbf"), 0);
  EXPECT_EQ(FileSizeOf("missing.dbf"), -1);
  EXPECT_EQ(FileSizeOf("data"), -1);
  EXPECT_FALSE(FileExists("DATA"));  // a folder is not a file
  EXPECT_TRUE(FileExists("data\\T.DBF"));
}

TEST_F(FilesTest, CurrentDirectoryIn1251WithoutSeparator) {
  fs::create_directories(FsPath("Отчёты"));
  fs::current_path(FsPath("Отчёты"));
  std::string dir = CurrentDirectory();
  EXPECT_EQ(dir, Root1251() + Native("/") + "Отчёты"_w);
  EXPECT_NE(dir.back(), Native("/")[0]);
  fs::current_path("/");
#ifdef _WIN32
  dir = CurrentDirectory();  // the drive's root: "C:" + "\settings.ini"
  EXPECT_TRUE(dir.size() == 2 && dir[1] == ':') << dir;
#else
  EXPECT_EQ(CurrentDirectory(), "");  // the root: "" + "\settings.ini" is "/settings.ini"
#endif
}

TEST_F(FilesTest, WriteTextFileCreatesAndOverwrites) {
  fs::create_directories(FsPath("Out"));
  const std::string name = "out\\Отчёт 15.12.2008 9_05_07.csv"_w;
  ASSERT_TRUE(WriteTextFile(name, "first, longer text"));
  ASSERT_TRUE(WriteTextFile(name, "\xC0\xE1\xE2&\r\n"));
  EXPECT_EQ(testsupport::ReadFileBytes("Out/Отчёт 15.12.2008 9_05_07.csv"), "\xC0\xE1\xE2&\r\n");
  EXPECT_EQ(FileSizeOf(name), 6);
  EXPECT_FALSE(WriteTextFile("no\\such\\folder\\f.csv", "x"));
  EXPECT_FALSE(WriteTextFile("Out", "x"));  // a folder
}

// The names in a folder, "." for the current one.
std::set<std::string> NamesIn(const fs::path& folder = ".") {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(Utf8Path(entry.path().filename()));
  return names;
}

TEST(ResultNames, NumberedWithExtensionAndFolder) {
  struct Case {
    const char* path;
    const char* numbered3;
    const char* as_rtf;
    const char* folder;
  };
  const Case cases[] = {
      {"out\\20.12.2026 9_05_07.csv", "out\\20.12.2026 9_05_07 (3).csv",
       "out\\20.12.2026 9_05_07.rtf", "out"},
      {"/r/a.b/x", "/r/a.b/x (3)", "/r/a.b/x.rtf", "/r/a.b"},
      {"x.tar.gz", "x.tar (3).gz", "x.tar.rtf", ""},
      {".hidden", ".hidden (3)", ".hidden.rtf", ""},
      {"/top.doc", "/top (3).doc", "/top.rtf", "/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NumberedName(c.path, 3), c.numbered3) << c.path;
    EXPECT_EQ(NumberedName(c.path, 1), c.path) << c.path;
    EXPECT_EQ(WithExtension(c.path, ".rtf"), c.as_rtf) << c.path;
    EXPECT_EQ(FolderOf(c.path), c.folder) << c.path;
  }
  EXPECT_EQ(DisplayPath("C:\\work/out\\20.12.2026 9_05_07.doc"),
            Native("C:/work/out/20.12.2026 9_05_07.doc"));
}

TEST_F(FilesTest, ReplaceFileKeepsTheModeAndLeavesNoTemporaryFile) {
  Make("r.csv", "old");
#ifndef _WIN32
  fs::permissions("r.csv", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
#endif
  WriteOutcome written = ReplaceFile("r.csv", "new text");
  ASSERT_TRUE(written) << written.error;
  EXPECT_EQ(written.path, "r.csv");
  EXPECT_EQ(testsupport::ReadFileBytes("r.csv"), "new text");
#ifndef _WIN32  // Windows files have no POSIX mode
  EXPECT_EQ(fs::status("r.csv").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
#endif
  EXPECT_EQ(NamesIn(), (std::set<std::string>{"r.csv"}));
  fs::create_directory("dir");
  EXPECT_FALSE(ReplaceFile("dir", "x"));  // a folder is never replaced
  EXPECT_TRUE(fs::is_directory("dir"));
  EXPECT_EQ(NamesIn(), (std::set<std::string>{"r.csv", "dir"}));
}

// A replaced result keeps its owner, group and extended attributes where the process may
// give them (the owner only as root; attributes where the file system holds them).
TEST_F(FilesTest, ReplaceFileKeepsTheOwnerAndTheExtendedAttributes) {
#ifdef _WIN32
  GTEST_SKIP() << "no POSIX owners or extended attributes";
#else
  Make("r.csv", "old");
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown("r.csv", 12345, 23456), 0);
  }
  const bool attributes = ::setxattr("r.csv", "user.obz", "kept", 4, 0) == 0;
  ASSERT_TRUE(ReplaceFile("r.csv", "new text"));
  struct stat st {};
  ASSERT_EQ(::stat("r.csv", &st), 0);
  if (root) {
    EXPECT_EQ(st.st_uid, 12345u);
    EXPECT_EQ(st.st_gid, 23456u);
  }
  if (attributes) {
    char value[16] = {};
    EXPECT_EQ(::getxattr("r.csv", "user.obz", value, sizeof value), 4);
    EXPECT_EQ(std::string(value), "kept");
  }
  if (!root && !attributes) GTEST_SKIP() << "neither root nor extended attributes here";
#endif
}

// A shared result folder: names planted by someone else are never written through.
TEST_F(FilesTest, ReplaceFileNeverWritesThroughASymbolicLink) {
#ifdef _WIN32
  GTEST_SKIP() << "symbolic links need a privilege on Windows";
#endif
  Make("victim", "precious");
  fs::create_symlink(root_ / "victim", "r.csv.obz-saving");
  fs::create_symlink(root_ / "victim", "link.csv");
  ASSERT_TRUE(ReplaceFile("r.csv", "result"));
  ASSERT_TRUE(ReplaceFile("link.csv", "result"));
  EXPECT_EQ(testsupport::ReadFileBytes("victim"), "precious");
  EXPECT_EQ(testsupport::ReadFileBytes("r.csv"), "result");
  EXPECT_FALSE(fs::is_symlink("link.csv"));  // the link itself is replaced
  EXPECT_EQ(testsupport::ReadFileBytes("link.csv"), "result");
}

// A result is replaced and removed under its name as given, never under another case of
// it ("--out A.CSV" must not replace "a.csv"); only its folder is found ignoring case.
TEST_F(FilesTest, ResultsKeepTheCaseOfTheirName) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows file names ignore case: the names are one file";
#endif
  Make("out/a.csv", "old");
  ASSERT_TRUE(ReplaceFile("OUT\\A.CSV", "new"));
  ASSERT_TRUE(ReplaceFile("Out\\A.csv", "newer"));
  EXPECT_EQ(NamesIn("out"), (std::set<std::string>{"a.csv", "A.CSV", "A.csv"}));
  EXPECT_TRUE(RemoveFile("out\\A.Csv"));
  EXPECT_EQ(testsupport::ReadFileBytes("out/a.csv"), "old");
  EXPECT_EQ(testsupport::ReadFileBytes("out/A.CSV"), "new");
  EXPECT_EQ(testsupport::ReadFileBytes("out/A.csv"), "newer");
}

TEST_F(FilesTest, AFailedWriteLeavesTheOldFileWhole) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no file size limit of a process";
#else
  const std::string old_text(18000, 'a');
  Make("out/r.csv", old_text);
  {
    testsupport::FileSizeLimit limit(4096);
    WriteOutcome written = ReplaceFile("out\\r.csv", std::string(20000, 'b'));
    EXPECT_FALSE(written);
    EXPECT_FALSE(written.error.empty());
    EXPECT_FALSE(WriteTextFile("out\\r.csv", std::string(20000, 'b')));
    EXPECT_FALSE(WriteNewFile("out\\r.csv", std::string(20000, 'b')));
  }
  EXPECT_EQ(testsupport::ReadFileBytes("out/r.csv"), old_text);
  EXPECT_EQ(NamesIn("out"), (std::set<std::string>{"r.csv"}));
#endif
}

TEST_F(FilesTest, AFullDiskLeavesTheOldFileWhole) {
#ifdef _WIN32
  GTEST_SKIP() << "no tmpfs on Windows";
#else
  testsupport::TinyDisk disk(64 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
  const std::string target = disk.Path() + "/r.csv";
  testsupport::WriteFileBytes(target, std::string(18000, 'a'));
  WriteOutcome written = ReplaceFile(Utf8ToCp1251(target), std::string(60000, 'b'));
  EXPECT_FALSE(written);
  EXPECT_NE(written.error.find("Недостаточно места на диске"_w), std::string::npos)
      << Cp1251ToUtf8(written.error);
  EXPECT_EQ(testsupport::ReadFileBytes(target), std::string(18000, 'a'));
  EXPECT_EQ(NamesIn(disk.Path()), (std::set<std::string>{"r.csv"}));
#endif
}

// A part of a scratch file goes into the result between the pieces: file to file on the
// same file system, read and written across file systems (the tmpfs of TinyDisk).
TEST_F(FilesTest, ScratchPartsGoIntoTheResultInPlace) {
  std::string bytes;
  for (int i = 0; bytes.size() < (std::size_t{5} << 20); ++i) bytes += std::to_string(i) + ' ';
  ScratchFile scratch;
  ASSERT_TRUE(scratch.Append(bytes));
  auto content = [&scratch](std::uint64_t offset, std::uint64_t size) {
    return [&scratch, offset, size](const FileSinks& sinks) {
      const bool given =
          sinks.bytes("head|") && sinks.scratch(scratch, offset, size) && sinks.bytes("|tail");
      return given ? std::string() : std::string("not written");
    };
  };
  ASSERT_TRUE(ReplaceFileFromPieces("r.rtf", content(3, bytes.size() - 3)));
  EXPECT_TRUE(testsupport::ReadFileBytes("r.rtf") == "head|" + bytes.substr(3) + "|tail");
  EXPECT_FALSE(ReplaceFileFromPieces("r.rtf", content(3, bytes.size())));  // past its end
  EXPECT_EQ(NamesIn(), (std::set<std::string>{"r.rtf"}));
#ifndef _WIN32
  testsupport::TinyDisk disk(64 * 1024);
  if (!disk.Mounted()) return;  // no tmpfs can be mounted here
  const std::string target = Utf8ToCp1251(disk.Path() + "/r.rtf");
  ASSERT_TRUE(ReplaceFileFromPieces(target, content(10, 20000)));
  const std::string small = "head|" + bytes.substr(10, 20000) + "|tail";
  EXPECT_EQ(testsupport::ReadFileBytes(disk.Path() + "/r.rtf"), small);
  WriteOutcome full = ReplaceFileFromPieces(target, content(0, 200000));
  EXPECT_FALSE(full);
  EXPECT_NE(full.error.find("Недостаточно места на диске"_w), std::string::npos)
      << Cp1251ToUtf8(full.error);
  EXPECT_EQ(testsupport::ReadFileBytes(disk.Path() + "/r.rtf"), small);
  EXPECT_EQ(NamesIn(disk.Path()), (std::set<std::string>{"r.rtf"}));
#endif
}

// A long result already in a scratch file is not copied: the file itself takes the name.
TEST_F(FilesTest, AScratchFileBecomesTheResultItself) {
  Make("r.rtf", "old");
#ifndef _WIN32
  fs::permissions("r.rtf", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
#endif
  ScratchFile none;
  EXPECT_FALSE(ReplaceFileWithScratch("r.rtf", none));  // not made yet
  ScratchFile scratch;
  ASSERT_TRUE(scratch.Append("new document"));
#ifdef _WIN32
  EXPECT_FALSE(ReplaceFileWithScratch("r.rtf", scratch));  // written the usual way there
  EXPECT_EQ(testsupport::ReadFileBytes("r.rtf"), "old");
#else
  testsupport::TinyDisk disk(64 * 1024);
  if (disk.Mounted()) {  // another file system: nothing changes, the scratch file goes on
    testsupport::WriteFileBytes(disk.Path() + "/r.rtf", "old");
    EXPECT_FALSE(ReplaceFileWithScratch(Utf8ToCp1251(disk.Path() + "/r.rtf"), scratch));
    EXPECT_EQ(testsupport::ReadFileBytes(disk.Path() + "/r.rtf"), "old");
    EXPECT_EQ(NamesIn(disk.Path()), (std::set<std::string>{"r.rtf"}));
    EXPECT_FALSE(scratch.saved());
  }
  ASSERT_TRUE(scratch.Append(" whole"));
  ASSERT_TRUE(ReplaceFileWithScratch("r.rtf", scratch));
  EXPECT_EQ(testsupport::ReadFileBytes("r.rtf"), "new document whole");
  EXPECT_EQ(fs::status("r.rtf").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(NamesIn(), (std::set<std::string>{"r.rtf"}));
  // The saved file is only read from now on, and outlives the scratch file.
  EXPECT_TRUE(scratch.saved());
  EXPECT_FALSE(scratch.Append("more"));
  EXPECT_FALSE(scratch.Truncate(3));
  EXPECT_FALSE(ReplaceFileWithScratch("s.rtf", scratch));
  std::string read;
  EXPECT_TRUE(scratch.ReadAt(4, 8, read));
  EXPECT_EQ(read, "document");
  scratch = ScratchFile();
  EXPECT_EQ(testsupport::ReadFileBytes("r.rtf"), "new document whole");
#endif
}

TEST_F(FilesTest, NewFilesAreNumberedAndNeverReplaceOne) {
  fs::create_directories("Out");
  const std::string name = "out\\20.12.2026 9_05_07.csv";
  std::vector<std::string> written;
  for (const char* text : {"first", "second", "third"}) {
    WriteOutcome outcome = WriteNewFile(name, text);
    ASSERT_TRUE(outcome) << outcome.error;
    written.push_back(outcome.path);
  }
  EXPECT_EQ(written, (std::vector<std::string>{name, "out\\20.12.2026 9_05_07 (2).csv",
                                               "out\\20.12.2026 9_05_07 (3).csv"}));
  EXPECT_EQ(testsupport::ReadFileBytes("Out/20.12.2026 9_05_07.csv"), "first");
  EXPECT_EQ(testsupport::ReadFileBytes("Out/20.12.2026 9_05_07 (3).csv"), "third");
  // A name that exists in another case is taken too, as on Windows.
  Make("Out/A.CSV", "upper");
  EXPECT_EQ(WriteNewFile("out\\a.csv", "lower").path, "out\\a (2).csv");
  EXPECT_EQ(testsupport::ReadFileBytes("Out/A.CSV"), "upper");
  // A reserved name is taken as well; replacing it afterwards is the caller's right.
  WriteOutcome reserved = ReserveNewFile(name);
  ASSERT_TRUE(reserved) << reserved.error;
  EXPECT_EQ(reserved.path, "out\\20.12.2026 9_05_07 (4).csv");
  EXPECT_EQ(FileSizeOf(reserved.path), 0);
  EXPECT_FALSE(WriteNewFile("no\\such\\folder\\x.csv", "x"));
  EXPECT_FALSE(ReserveNewFile("no\\such\\folder\\x.csv"));
}

TEST_F(FilesTest, RunsInTheSameSecondKeepEveryResult) {
  constexpr int kWriters = 8;
  std::vector<std::string> names(kWriters);
  std::vector<std::thread> writers;
  for (int i = 0; i < kWriters; ++i)
    writers.emplace_back([&names, i] {
      names[i] = WriteNewFile("same.csv", std::string(100000, static_cast<char>('a' + i))).path;
    });
  for (auto& w : writers) w.join();
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), std::size_t{kWriters});
  for (int i = 0; i < kWriters; ++i)
    EXPECT_EQ(testsupport::ReadFileBytes(Cp1251ToUtf8(names[i])),
              std::string(100000, static_cast<char>('a' + i)));
  EXPECT_EQ(NamesIn().size(), std::size_t{kWriters});
}

TEST_F(FilesTest, FolderChecksBeforeTheWork) {
  Make("file.txt");
  EXPECT_EQ(FolderWriteProblem(""), "");
  EXPECT_EQ(FolderWriteProblem(Root1251()), "");
  EXPECT_NE(FolderWriteProblem("missing"), "");
  EXPECT_NE(FolderWriteProblem("file.txt"), "");
  EXPECT_EQ(CreateFolders("out\\2026\\декабрь"_w), "");
  EXPECT_TRUE(fs::is_directory(FsPath("out/2026/декабрь")));
  EXPECT_EQ(CreateFolders("out"), "");  // already there
  EXPECT_NE(CreateFolders("file.txt\\sub"), "");
#ifndef _WIN32
  if (::geteuid() != 0) {  // root may write anywhere
    fs::create_directory("locked");
    fs::permissions("locked", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_NE(FolderWriteProblem("locked"), "");
  }
#else
  // A folder in which no file can be made, although it is one: Wine's view of the
  // processes' folder (the test runs as root, for whom permissions mean nothing).
  if (fs::is_directory("Z:\\proc")) {
    EXPECT_NE(FolderWriteProblem("Z:\\proc"), "");
  }
#endif
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// Names 1251 lacks (and bytes that are not UTF-8) reach the OS as they were, through the
// current directory and through a path given by the user; the case-insensitive search
// still finds the tables beside them.
TEST_F(FilesTest, CarriedPathsReachTheOsExactly) {
#ifdef _WIN32
  const std::string folder = "M\xC3\xBCller \xE2\x9C\x93";  // "Müller ✓": names are UTF-16 there
#else
  const std::string folder = "M\xC3\xBCller \xE2\x9C\x93 \xE9";  // "Müller ✓ " and a Latin-1 byte
#endif
  Make(folder + "/data/SPRPR.DBF");
  fs::current_path(FsPath(folder));
  const std::string dir = CurrentDirectory();
  EXPECT_EQ(FsPath(OsPath(dir)), root_ / FsPath(folder));
  EXPECT_TRUE(FileExists(dir + "\\data\\sprpr.dbf"));
  // The same file: found by its case on Linux, named as typed where names ignore case.
  std::error_code ec;
  EXPECT_TRUE(fs::equivalent(FsPath(OsPath(dir + "\\data\\sprpr.dbf")),
                             root_ / FsPath(folder + "/data/SPRPR.DBF"), ec));

  const std::string out = PathFromOs(
      "Gr\xC3\xB6\xC3\x9F"
      "e.csv");
  ASSERT_TRUE(WriteTextFile(dir + "\\" + out, "x"));
  EXPECT_TRUE(fs::exists(root_ / FsPath(folder + "/Gr\xC3\xB6\xC3\x9F"
                                                 "e.csv")));
  EXPECT_TRUE(FileExists(dir + "\\" +
                         PathFromOs("GR\xC3\xB6\xC3\x9F"
                                    "E.CSV")));
}

}  // namespace
}  // namespace platform
