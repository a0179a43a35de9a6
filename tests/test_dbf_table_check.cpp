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
using namespace std::string_literals;
using dbftest::DbfBuilder;

// Two fields of 5 bytes (record length 11) and three records.
DbfBuilder ThreeRecords() {
  DbfBuilder b;
  b.Field("A", 'C', 5).Field("B", 'N', 5);
  for (const char* a : {"one", "two", "three"}) b.Record().Text(0, a).Right(1, "7");
  return b;
}

std::vector<std::string> WarningsOf(const std::string& dbf) {
  dbf::TMemoryFileClass files;
  files.SetFile("t.dbf", dbf);
  dbf::ScopedFileClass scoped(files);
  return dbf::TableWarnings("t");
}

TEST(TableWarnings, NameWhatIsWrongWithTheHeader) {
  const std::string good = ThreeRecords().Dbf();  // ends with the 0x1A byte
  const std::size_t header_length = 32 + 2 * 32 + 1;
  struct Case {
    const char* what;
    std::string dbf;
    std::vector<std::string> warnings;
  };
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
  files.SetFile("t.dbf", ThreeRecords().StoredRecordCount(2).Dbf());
  dbf::ScopedFileClass scoped(files);
  EXPECT_EQ(dbf::TableWarnings("t").size(), 1u);
  auto table = dbf::LoadFormTable("t", "");
  ASSERT_TRUE(table);
  EXPECT_EQ(table->RowCount(), 2);
  EXPECT_EQ(files.OpenFiles(), 0);
}

// Every warning of a table, those of the walk included, as a form table load gives them.
std::vector<std::string> LoadWarningsOf(const std::string& dbf) {
  dbf::TMemoryFileClass files;
  files.SetFile("t.dbf", dbf);
  dbf::ScopedFileClass scoped(files);
  std::vector<std::string> warnings = dbf::TableWarnings("t", {"KOD_ZAV", "KOD_STR"});
  dbf::LoadFormTable("t", "", false, true, nullptr, &warnings);
  return warnings;
}

// A form table of three records whose keys are KOD_ZAV and KOD_STR.
DbfBuilder FormTable(std::uint8_t version = 0x03) {
  DbfBuilder b(version);
  b.Field("KOD_ZAV", 'C', 5).Field("KOD_STR", 'C', 3).Field("M01_1", 'N', 10, 1);
  for (const char* code : {"10001", "10002", "10003"})
    b.Record().Text(0, code).Text(1, "01").Right(2, "42230.6");
  return b;
}

// Damage that shifts every value of a record names the table and what is wrong, once.
TEST(TableWarnings, NameStructuralDamageOnce) {
  const std::string good = FormTable().Dbf();
  const std::size_t header_length = 32 + 3 * 32 + 1;
  const std::size_t record_length = 1 + 5 + 3 + 10;
  std::string one_byte_longer_header = good;
  one_byte_longer_header[8] = static_cast<char>(header_length + 1);
  std::string byte_inserted = good;
  byte_inserted.insert(header_length + record_length + 7, "7");
  std::string byte_lost = good;
  byte_lost.erase(header_length + 3, 1);
  std::string field_length_zero = good;
  field_length_zero[32 + 2 * 32 + 16] = 0;
  std::string version_7f = good;
  version_7f[0] = 0x7F;
  std::string version_01 = good;
  version_01[0] = 0x01;
  DbfBuilder renamed;
  renamed.Field("KOD_ZAW", 'C', 5).Field("KOD_STR", 'C', 3);
  renamed.Record().Text(0, "10001").Text(1, "01");
  DbfBuilder twice;
  twice.Field("KOD_ZAV", 'C', 5).Field("KOD_STR", 'C', 3).Field("KOD_ZAV", 'C', 5);
  twice.Record().Text(0, "10001").Text(1, "01").Text(2, "10002");
  const char* const kShifted =
      " a deletion mark that is neither a blank nor \"*\", so the records are not where the "
      "header puts them";
  struct Case {
    const char* what;
    std::string dbf;
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {"a sound form table", good, {}},
      {"a deleted record", FormTable().Record(true).Text(0, "10004").Dbf(), {}},
      {"a header one byte too long",
       one_byte_longer_header,
       {"t.dbf: 3 records (the first is record 1) have"s + kShifted}},
      {"a byte inserted into a record", byte_inserted, {"t.dbf: record 3 has"s + kShifted}},
      {"a byte lost inside a record",
       byte_lost,
       {"t.dbf: 2 records (the first is record 2) have"s + kShifted}},
      {"a field length of 0",
       field_length_zero,
       {"t.dbf: the fields take 9 bytes, fewer than the record length 19, so the values are "
        "read from the wrong places"}},
      {"the typed layout's version byte on a text table",
       version_7f,
       {"t.dbf: the version byte 0x7F marks the typed layout, but the fields are laid out as "
        "text"}},
      {"an unknown version byte",
       version_01,
       {"t.dbf: the version byte 0x01 is none a table program writes"}},
      {"the key field renamed", renamed.Dbf(), {"t.dbf: the field KOD_ZAV is missing"}},
      {"the key field twice",
       twice.Dbf(),
       {"t.dbf: the field KOD_ZAV is there 2 times; only the first is read"}},
  };
  for (const Case& c : cases) EXPECT_EQ(LoadWarningsOf(c.dbf), c.warnings) << c.what;
}

class SpecialFiles : public ::testing::Test {
 protected:
  std::string Base(const char* name) const { return (dir_ / name).string(); }
  const testsupport::ScratchDir scratch_{"special"};
  const fs::path& dir_ = scratch_.Path();
};

TEST_F(SpecialFiles, AreNeverOpenedAsTables) {
#ifdef _WIN32
  GTEST_SKIP() << "no FIFOs, /dev/zero or unprivileged symbolic links on Windows";
#else
  ASSERT_EQ(::mkfifo((dir_ / "fifo.dbf").c_str(), 0600), 0);
  fs::create_directories(dir_ / "folder.dbf");
  fs::create_symlink("/dev/zero", dir_ / "device.dbf");
  for (const char* name : {"fifo", "folder", "device"}) {
    // A FIFO without a writer would block the open; /dev/zero would never end.
    dbf::TDBF_Data table(Base(name), "r", 1);
    EXPECT_FALSE(table.IsOpen()) << name;
    EXPECT_EQ(table.RecordCount(), 0u) << name;
    table.First(true);
    EXPECT_TRUE(table.Eof()) << name;
    EXPECT_EQ(dbf::LoadFormTable(Base(name), ""), nullptr) << name;
    EXPECT_EQ(table.OpenFailure(), dbf::TOpenFailure::kNotRegularFile) << name;
    EXPECT_EQ(dbf::TableWarnings(Base(name)),
              std::vector<std::string>{Base(name) + ".dbf is not a regular file"});
  }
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
  b.Field("M", 'M', 10).Record().Right(0, "1");
  ASSERT_TRUE(b.WriteFiles(Base("t")));
  ASSERT_EQ(::mkfifo((dir_ / "t.dbt").c_str(), 0600), 0);
  dbf::TDBF_Data table(Base("t"));
  ASSERT_TRUE(table.IsOpen());
  EXPECT_EQ(table.FieldByName("M").AsString(), "1");  // as without a memo file
#endif
}

}  // namespace
