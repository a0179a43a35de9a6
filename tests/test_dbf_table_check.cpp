// Warnings about damaged tables, and tables named by files that are no tables (a FIFO,
// a directory, a device), which the reader must refuse without waiting.
#include "dbf/table_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dbf/dbf_data.h"
#include "dbf/form_table.h"
#include "dbf/memory_file.h"
#include "support/dbf_builder.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using dbftest::DbfBuilder;

// Two fields of 5 bytes (record length 11) and three records.
DbfBuilder ThreeRecords() {
  // A record takes one deletion flag byte and two 5-byte fields: 1 + 5 + 5 = 11. The cases further
  // down cut and miscount the file by this length.
  DbfBuilder b;
  b.Field("A", 'C', 5).Field("B", 'N', 5);
  for (const char* a : {"one", "two", "three"}) b.Record().Text(0, a).Right(1, "7");
  return b;
}

// Serves the image from memory as "t.dbf". The scope object makes this file layer the current one
// and is destroyed before it, being declared later. The reader adds ".dbf" itself, so it is given
// only "t".
std::vector<std::string> WarningsOf(const std::string& dbf) {
  dbf::TMemoryFileClass files;
  files.SetFile("t.dbf", dbf);
  dbf::ScopedFileClass scoped(files);
  return dbf::TableWarnings("t");
}

TEST(TableWarnings, NameWhatIsWrongWithTheHeader) {
  const std::string good = ThreeRecords().Dbf();  // ends with the 0x1A byte
  // 32 bytes of fixed header, 32 for each of the two field descriptors and one terminator byte:
  // 97.
  const std::size_t header_length = 32 + 2 * 32 + 1;
  struct Case {
    const char* what;
    std::string dbf;
    std::vector<std::string> warnings;
  };
  // The cut inside a record keeps 97 + 11 + 4 bytes: one whole record and four bytes of the
  // second. With record length 8 the count is set to 4, because 33 data bytes hold four such
  // records and only the field warning remains. With header length 64 the 131-byte file has 67
  // bytes after the header, which is six records of 11 and the end byte.
  const Case cases[] = {
      {"a sound table", good, {}},
      {"without its end byte", ThreeRecords().NoEofMarker().Dbf(), {}},
      {"no records at all", DbfBuilder().Field("A", 'C', 5).Dbf(), {}},
      {"cut right after its header",
       good.substr(0, header_length),
       {"t.dbf: the header promises 3 records, but the file ends after its header"}},
      {"cut inside the header",
       good.substr(0, 20),
       {"t.dbf: the file is shorter than a table header (20 bytes)"}},
      {"cut inside a record",
       good.substr(0, header_length + 11 + 4),
       {"t.dbf: the header counts 3 records, the file holds 1 and part of another"}},
      {"a count beyond the records",
       ThreeRecords().StoredRecordCount(5).Dbf(),
       {"t.dbf: the header counts 5 records, the file holds 3"}},
      {"a count short of the records",
       ThreeRecords().StoredRecordCount(1).Dbf(),
       {"t.dbf: the header counts 1 record, the file holds 3; the others are not read"}},
      {"record length 0",
       ThreeRecords().StoredRecordLength(0).Dbf(),
       {"t.dbf: the record length is 0, so none of its 3 records can be read"}},
      {"a record length the fields do not fit",
       ThreeRecords().StoredRecordLength(8).StoredRecordCount(4).Dbf(),
       {"t.dbf: the fields take 11 bytes, more than the record length 8"}},
      {"a header length inside the descriptors",
       ThreeRecords().StoredHeaderLength(64).Dbf(),
       {"t.dbf: the header length 64 ends inside the field descriptors (2 fields take 97 bytes)",
        "t.dbf: the header counts 3 records, the file holds 6; the others are not read"}},
  };
  for (const Case& c : cases) EXPECT_EQ(WarningsOf(c.dbf), c.warnings) << c.what;
}

TEST(TableWarnings, TheTableIsReadAsItsHeaderSaysAllTheSame) {
  // Warnings name the damage; the walk and the loader read what they did before.
  dbf::TMemoryFileClass files;
  // The file holds three records while its header counts two.
  files.SetFile("t.dbf", ThreeRecords().StoredRecordCount(2).Dbf());
  dbf::ScopedFileClass scoped(files);
  EXPECT_EQ(dbf::TableWarnings("t").size(), 1u);
  auto table = dbf::LoadFormTable("t", "");
  ASSERT_TRUE(table);
  // The header's count wins over the file's size, so the third record is not loaded.
  EXPECT_EQ(table->RowCount(), 2);
  // Checked while the loaded table is still alive, so the table itself must not keep its file open
  // either.
  EXPECT_EQ(files.OpenFiles(), 0);
}

// Gives each test a scratch directory for file system objects that the in-memory layer cannot
// imitate.
class SpecialFiles : public ::testing::Test {
 protected:
  std::string Base(const char* name) const { return (dir_ / name).string(); }
  const testsupport::ScratchDir scratch_{"special"};
  // Refers to the path held by scratch_, so scratch_ has to be declared first.
  const fs::path& dir_ = scratch_.Path();
};

TEST_F(SpecialFiles, AreNeverOpenedAsTables) {
#ifdef _WIN32
  GTEST_SKIP() << "no FIFOs, /dev/zero or unprivileged symbolic links on Windows";
#else
  ASSERT_EQ(::mkfifo((dir_ / "fifo.dbf").c_str(), 0600), 0);
  fs::create_directories(dir_ / "folder.dbf");
  // The link points at a device, so the check has to judge the target and not the link.
  fs::create_symlink("/dev/zero", dir_ / "device.dbf");
  for (const char* name : {"fifo", "folder", "device"}) {
    // A FIFO without a writer would block the open; /dev/zero would never end.
    dbf::TDBF_Data table(Base(name), "r", 1);
    // A refused table must stay usable as an empty one: no records, and at its end even after
    // First.
    EXPECT_FALSE(table.IsOpen()) << name;
    EXPECT_EQ(table.RecordCount(), 0u) << name;
    table.First(true);
    EXPECT_TRUE(table.Eof()) << name;
    EXPECT_EQ(dbf::LoadFormTable(Base(name), ""), nullptr) << name;
    EXPECT_EQ(table.OpenFailure(), dbf::TOpenFailure::kNotRegularFile) << name;
    EXPECT_EQ(dbf::TableWarnings(Base(name)),
              std::vector<std::string>{Base(name) + ".dbf is not a regular file"});
  }
  // An absent file is no damage, so it yields no warning, unlike a file of the wrong kind.
  EXPECT_TRUE(dbf::TableWarnings(Base("missing")).empty());
  // The file layer itself refuses them too, should one be swapped in after a check.
  dbf::TFile file;
  EXPECT_FALSE(file.Open((dir_ / "fifo.dbf").string(), dbf::kAccessRead));
  EXPECT_FALSE(file.Open("/dev/zero", dbf::kAccessRead));
#endif
}

TEST_F(SpecialFiles, AMemoFileThatIsAFifoIsLeftClosed) {
#ifdef _WIN32
  GTEST_SKIP() << "no FIFOs on Windows";
#else
  DbfBuilder b(0x83);
  // The memo field stores a block number as right-aligned text, here "1".
  b.Field("M", 'M', 10).Record().Right(0, "1");
  ASSERT_TRUE(b.WriteFiles(Base("t")));
  // mkfifo fails on an existing name, so this also relies on WriteFiles having made no t.dbt of
  // its own.
  ASSERT_EQ(::mkfifo((dir_ / "t.dbt").c_str(), 0600), 0);
  dbf::TDBF_Data table(Base("t"));
  ASSERT_TRUE(table.IsOpen());
  EXPECT_EQ(table.FieldByName("M").AsString(), "1");  // as without a memo file
#endif
}

}  // namespace
