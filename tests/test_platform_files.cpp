#include "platform/files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/text.h"
#include "support/file_bytes.h"

using namespace platform::literals;

namespace platform {
namespace {

namespace fs = std::filesystem;

// A fresh folder under the system temp dir; the test's current directory while it lives.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_cwd_ = fs::current_path();
    root_ = fs::temp_directory_path() /
            ("obz_files_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
    fs::current_path(root_);
  }
  void TearDown() override {
    fs::current_path(old_cwd_);
    fs::remove_all(root_);
  }
  // Creates a file (UTF-8 relative path) holding `bytes`, with its folders.
  static void Make(const std::string& utf8, const std::string& bytes = "x") {
    fs::path p(utf8);
    if (p.has_parent_path()) fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  std::string Root1251() const { return Utf8ToCp1251(root_.string()); }

  fs::path old_cwd_, root_;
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
  EXPECT_EQ(OsPath("data\\a.txt"), "data/a.txt");
  EXPECT_TRUE(FileExists("data\\a.txt"));
  EXPECT_TRUE(FileExists("data/a.txt"));
  EXPECT_EQ(OsPath(Root1251() + "\\data\\a.txt"), root_.string() + "/data/a.txt");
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
    EXPECT_EQ(OsPath(asked), c.resolved) << c.asked;
    EXPECT_TRUE(FileExists(asked)) << c.asked;
  }
}

TEST_F(FilesTest, ExactNameWinsOverOtherCases) {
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
  EXPECT_EQ(OsPath("OUT\\new.csv"), "out/new.csv");
  EXPECT_EQ(OsPath("nowhere\\Sub\\f.dbf"), "nowhere/Sub/f.dbf");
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
  fs::create_directories("Отчёты");
  fs::current_path("Отчёты");
  std::string dir = CurrentDirectory();
  EXPECT_EQ(dir, Root1251() + "/" + "Отчёты"_w);
  EXPECT_NE(dir.back(), '/');
  fs::current_path("/");
  EXPECT_EQ(CurrentDirectory(), "");  // the root: "" + "\settings.ini" is "/settings.ini"
}

TEST_F(FilesTest, WriteTextFileCreatesAndOverwrites) {
  fs::create_directories("Out");
  const std::string name = "out\\Отчёт 15.12.2008 9_05_07.csv"_w;
  ASSERT_TRUE(WriteTextFile(name, "first, longer text"));
  ASSERT_TRUE(WriteTextFile(name, "\xC0\xE1\xE2&\r\n"));
  EXPECT_EQ(testsupport::ReadFileBytes("Out/Отчёт 15.12.2008 9_05_07.csv"), "\xC0\xE1\xE2&\r\n");
  EXPECT_EQ(FileSizeOf(name), 6);
  EXPECT_FALSE(WriteTextFile("no\\such\\folder\\f.csv", "x"));
  EXPECT_FALSE(WriteTextFile("Out", "x"));  // a folder
}

}  // namespace
}  // namespace platform
