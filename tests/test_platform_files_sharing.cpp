// Tables read on Windows while other programs hold them (Windows builds only).
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files.h"
#include "platform/os_file.h"
#include "support/scratch_dir.h"
#include "support/win32_held_file.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

class SharingTest : public ::testing::Test {
 protected:
  void Make(const std::string& name, const std::string& bytes) const {
    std::ofstream(root_ / name, std::ios::binary) << bytes;
  }
  const testsupport::ScratchDir scratch_{"sharing"};
  const fs::path& root_ = scratch_.Path();
};

// A table read while another program holds it: other readers never stop it, whatever they
// share; a program that writes it, or holds it for itself, does (the wait mode tries again).
struct HeldCase {
  const char* holder;
  DWORD access;
  DWORD share;
  bool readable;
};

class TableHeldByAnother : public SharingTest, public ::testing::WithParamInterface<HeldCase> {};

TEST_P(TableHeldByAnother, ReadersShareAndWritersAreRefused) {
  const HeldCase& c = GetParam();
  Make("SPRPR.DBF", "table");
  testsupport::HeldFile other(root_ / "SPRPR.DBF", c.access, c.share);
  ASSERT_TRUE(other.IsOpen());
  OsFile table;
  EXPECT_EQ(table.Open(Utf8Path(root_ / "SPRPR.DBF"), OsFile::kRead), c.readable);
  if (c.readable) {
    char bytes[8] = {};
    EXPECT_EQ(table.Read(bytes, sizeof bytes), 5);
  }
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

INSTANTIATE_TEST_SUITE_P(
    ShareModes, TableHeldByAnother,
    ::testing::Values(HeldCase{"a reader sharing reading", GENERIC_READ, FILE_SHARE_READ, true},
                      HeldCase{"a reader sharing everything", GENERIC_READ, kShareAll, true},
                      HeldCase{"a reader sharing reading and writing", GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, true},
                      HeldCase{"a reader sharing nothing", GENERIC_READ, 0, false},
                      HeldCase{"a writer sharing everything", GENERIC_WRITE, kShareAll, false},
                      HeldCase{"a writer sharing reading", GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ, false},
                      HeldCase{"a writer sharing nothing", GENERIC_WRITE, 0, false}),
    [](const ::testing::TestParamInfo<HeldCase>& param) {
      std::string name;
      for (const char* p = param.param.holder; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      return name;
    });

// While the program reads a table, nobody may write it, nor remove or replace it.
TEST_F(SharingTest, ATableBeingReadCannotBeWrittenOrReplaced) {
  Make("SPRPR.DBF", "table");
  Make("NEW.DBF", "other");
  OsFile table;
  ASSERT_TRUE(table.Open(Utf8Path(root_ / "SPRPR.DBF"), OsFile::kRead));
  EXPECT_TRUE(testsupport::HeldFile(root_ / "SPRPR.DBF", GENERIC_READ, kShareAll).IsOpen());
  EXPECT_FALSE(testsupport::HeldFile(root_ / "SPRPR.DBF", GENERIC_WRITE, kShareAll).IsOpen());
  EXPECT_FALSE(::MoveFileExW((root_ / "NEW.DBF").c_str(), (root_ / "SPRPR.DBF").c_str(),
                             MOVEFILE_REPLACE_EXISTING));
  EXPECT_FALSE(::DeleteFileW((root_ / "SPRPR.DBF").c_str()));
  table.Close();
  EXPECT_TRUE(testsupport::HeldFile(root_ / "SPRPR.DBF", GENERIC_WRITE, 0).IsOpen());
}

}  // namespace
}  // namespace platform
