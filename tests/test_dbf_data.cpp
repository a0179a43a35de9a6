// The DBF reader over memory files: layouts, value decoding, memos, code pages,
// untrusted headers and the file layer's failures.
#include "dbf/dbf_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <ios>
#include <string>
#include <vector>

#include "dbf/memory_file.h"
#include "platform/clock.h"
#include "platform/datetime.h"
#include "support/dbf_builder.h"
#include "support/scratch_dir.h"
#include "util/strings.h"

namespace {

using dbftest::DbfBuilder;
using util::Variant;

// The result of EncodeDate is dereferenced unchecked, so the callers here must pass a date that
// exists.
double Date(int y, int m, int d) { return *platform::EncodeDate(y, m, d); }

// Writes the low bytes of v with the lowest first, as the DBF and memo structures store numbers:
// Le(400, 4) gives 90 01 00 00. At most 8 bytes may be asked for, since a shift by 64 bits or more
// is undefined.
std::string Le(std::uint64_t v, int bytes) {
  std::string s(static_cast<std::size_t>(bytes), '\0');
  for (int i = 0; i < bytes; ++i) s[i] = static_cast<char>(v >> (8 * i));
  return s;
}

// Each test gets its own set of memory files. scoped_ refers to files_ and so must stay declared
// after it: members are built in declaration order and destroyed in reverse.
class DbfDataTest : public ::testing::Test {
 protected:
  // With the default base the table is "t.dbf" and its memo file "t.dbt", which the tests open as
  // "t". Installing again under the same base replaces the stored table.
  void Install(const DbfBuilder& b, const std::string& base = "t") { b.Install(files_, base); }

  dbf::TMemoryFileClass files_;
  dbf::ScopedFileClass scoped_{files_};
};

TEST(TypedFieldSize, FollowsTheSizeTable) {
  struct Case {
    char type;
    int len, dec, size;
  } cases[] = {
      {'B', 10, 0, 4},  {'M', 10, 0, 4},  {'D', 8, 0, 4},     {'T', 8, 0, 4},   {'L', 1, 0, 1},
      {'d', 8, 0, 8},   {'P', 10, 0, 11}, {'P', 255, 0, 256}, {'C', 37, 0, 37}, {'X', 5, 2, 5},
      {'I', 0, 0, 1},   {'I', 2, 0, 1},   {'I', 3, 0, 2},     {'I', 4, 0, 2},   {'I', 5, 0, 3},
      {'I', 7, 0, 3},   {'I', 8, 0, 4},   {'I', 9, 0, 4},     {'I', 10, 0, 5},  {'I', 12, 0, 5},
      {'I', 13, 0, 6},  {'I', 14, 0, 6},  {'I', 15, 0, 7},    {'I', 16, 0, 7},  {'I', 17, 0, 8},
      {'I', 255, 0, 8}, {'F', 7, 0, 4},   {'F', 8, 0, 6},     {'F', 11, 0, 6},  {'F', 12, 0, 8},
      {'F', 15, 0, 8},  {'F', 16, 0, 10}, {'N', 15, 1, 8},    {'N', 7, 2, 4},   {'N', 20, 3, 10},
      {'N', 15, 0, 7},  {'N', 4, 0, 2},   {'N', 17, 0, 8},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dbf::TypedFieldSize(c.type, static_cast<std::uint8_t>(c.len),
                                  static_cast<std::uint8_t>(c.dec)),
              c.size)
        << c.type << c.len << "," << c.dec;
}

TEST_F(DbfDataTest, VersionByteChoosesTheLayout) {
  // 0x7E and 0x7F lie on the two sides of the border. 0x83 and 0xFF both have the top bit set yet
  // differ in layout, so the byte must be compared as an unsigned value and not by that bit.
  struct Case {
    std::uint8_t version;
    bool typed;
  } cases[] = {{0x03, false}, {0x83, false}, {0x7E, false}, {0x7F, true}, {0xFF, true}};
  for (const Case& c : cases) {
    Install(DbfBuilder(c.version).Field("A", 'C', 3).Field("B", 'N', 15, 1).Record());
    dbf::TDBF_Data t("t");
    ASSERT_TRUE(t.IsOpen());
    EXPECT_EQ(t.TypedLayout(), c.typed) << int{c.version};
    // Offsets add up Len in the text layout and Size in the typed one.
    EXPECT_EQ(t.GetFieldDef(0).Offset, 1);
    // Byte 0 is the deletion mark and A takes bytes 1 to 3. A C field is as large as its length in
    // the typed layout too, so B starts at 4 in both.
    EXPECT_EQ(t.GetFieldDef(1).Offset, 4);
    // Size is filled in for the typed layout alone, where N 15,1 is an eight-byte double; the text
    // layout leaves it 0.
    EXPECT_EQ(t.GetFieldDef(1).Size, c.typed ? 8 : 0);
  }
}

TEST_F(DbfDataTest, EmptyTableIsAtEofAtOnce) {
  Install(DbfBuilder().Field("A", 'C', 3));
  dbf::TDBF_Data t("t");
  ASSERT_TRUE(t.IsOpen());
  t.First(true);
  EXPECT_TRUE(t.Eof());
  // With no record to read, a field gives the empty text instead of an error.
  EXPECT_EQ(t.FieldText("A"), Variant(""));
}

TEST_F(DbfDataTest, WalksDeletedRecordsAndStopsPastTheEnd) {
  DbfBuilder b;
  b.Field("A", 'C', 2);
  b.Record().Text(0, "r1").Record(true).Text(0, "r2").Record().Text(0, "r3");
  Install(b);
  dbf::TDBF_Data t("t");
  std::string seen;
  for (t.First(true); !t.Eof(); t.Next(true)) {
    // The field is asked for in lower case, and FieldText drops the blanks that pad a value. The
    // deleted second record is visited like the others and shows up by its star.
    seen += t.FieldText("a").AsString() + (t.IsDeleted() ? "*" : "") + ";";
  }
  EXPECT_EQ(seen, "r1;r2*;r3;");
  // Further steps past the end must neither leave the end nor keep counting: with three records
  // the number stops at 3 + 2 = 5, however often Next is called.
  for (int i = 0; i < 5; ++i) t.Next(true);
  EXPECT_TRUE(t.Eof());
  EXPECT_EQ(t.RecNo(), 5u);  // record count + 2 at most
}

TEST_F(DbfDataTest, NamesMatchIgnoringCase) {
  Install(DbfBuilder()
              .Field("EKOD", 'C', 4)
              .Field("NAME", 'C', 3)
              .Record()
              .Text(0, "1234")
              .Text(1, "abc"));
  dbf::TDBF_Data t("t");
  for (const char* name : {"EKOD", "ekod", "EkOd"}) EXPECT_EQ(t.FieldByName(name), Variant("1234"));
  EXPECT_EQ(t.FieldByName(""), Variant(""));
  EXPECT_EQ(t.FieldByName("NOPE"), Variant(""));
  EXPECT_EQ(t.FieldIndex("name"), 1);
  // 255 means "not found". It cannot clash with a real field, because a table has at most 255
  // fields and their indexes end at 254.
  EXPECT_EQ(t.FieldIndex("nope"), 255);
  // The remembered name does not stick to the wrong field.
  EXPECT_EQ(t.FieldByName("ekod"), Variant("1234"));
  EXPECT_EQ(t.FieldByIndex(1), Variant("abc"));
  // The last lookup by name was "ekod", so NAME was set by FieldByIndex(1): access by index moves
  // the remembered field too. The lookup of EKOD below must therefore search again and not reuse
  // field 1.
  EXPECT_EQ(t.LastFieldName(), "NAME");
  EXPECT_EQ(t.FieldByName("EKOD"), Variant("1234"));
}

TEST_F(DbfDataTest, TheFirstOfTwoFieldsOfANameIsFoundInAnyCase) {
  Install(DbfBuilder()
              .Field("\xC8\xCC\xFF", 'C', 2)  // "ИМЯ"
              .Field("\xE8\xEC\xFF", 'C', 2)  // "имя": the same name in other letters
              .Record()
              .Text(0, "ab")
              .Text(1, "cd"));
  dbf::TDBF_Data t("t");
  EXPECT_EQ(t.FieldByName("\xE8\xEC\xFF"), Variant("ab"));
  EXPECT_EQ(t.FieldByName("\xC8\xEC\xFF"), Variant("ab"));
}

// A field that reaches one byte past the record reads that byte as a blank, on the last
// record of the file as on any other.
TEST_F(DbfDataTest, AByteOfAFieldPastTheRecordIsABlank) {
  Install(DbfBuilder()
              .Field("A", 'C', 3)
              .StoredRecordLength(3)
              .NoEofMarker()
              .RawRecord(" ab")
              .RawRecord(" cd"));
  dbf::TDBF_Data t("t");
  std::vector<Variant> values;
  for (t.First(true); !t.Eof(); t.Next(true)) values.push_back(t.FieldByIndex(0));
  EXPECT_EQ(values, (std::vector<Variant>{Variant("ab "), Variant("cd ")}));
}

// A descriptor has 32 bytes: the name from byte 0, the type at 11 and the length at 16. Here the
// name fills all 11 bytes without a closing NUL, so the reader has to stop by count or it would
// run into the type.
TEST_F(DbfDataTest, StoredNameOfElevenCharactersKeepsTen) {
  std::string d(32, '\0');
  std::memcpy(d.data(), "ABCDEFGHIJK", 11);
  d[11] = 'C';
  d[16] = 2;
  DbfBuilder b;
  b.RawDescriptor(d, 2).Record().Text(0, "xy");
  Install(b);
  dbf::TDBF_Data t("t");
  EXPECT_EQ(t.GetFieldDef(0).Name, "ABCDEFGHIJ");
  EXPECT_EQ(t.FieldByName("abcdefghij"), Variant("xy"));
  // An index past the last field yields a default definition, so callers may ask without checking
  // FieldCount first.
  dbf::TDBF_FieldDef none = t.GetFieldDef(1);
  EXPECT_EQ(none, dbf::TDBF_FieldDef{});
}

// One stored field and the value it must read as. Text shorter than len is padded with blanks by
// the builder, and a stored text with a NUL inside needs the string constructor that takes a
// length.
struct TextCase {
  char type;
  int len, dec;
  std::string stored;
  Variant expected;
};

// Joins the memory files of the fixture with a parameter, so each case reads a one-record table of
// its own.
class TextLayoutValues : public DbfDataTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextLayoutValues, ReadsAsTheRulesSay) {
  const TextCase& c = GetParam();
  Install(
      DbfBuilder()
          .Field("F", c.type, static_cast<std::uint8_t>(c.len), static_cast<std::uint8_t>(c.dec))
          .Record()
          .Text(0, c.stored));
  dbf::TDBF_Data t("t");
  // FieldByName keeps the trailing blanks of a C field, unlike FieldText, so "ABC" in a field of
  // 10 comes back with seven blanks.
  EXPECT_EQ(t.FieldByName("F"), c.expected) << "'" << c.stored << "'";
}

// In a date, a month or day that is no number counts as 1 ("2020XX29" is 29 January 2020), but a
// numeric date that does not exist, such as month 13 or 31 February, falls back to 1 January 1900,
// as do blanks and a bad year. An N value must be a number as a whole, so "12abc" is 0, though a
// NUL ends it early. An F field of the text layout is returned as its text, blanks included.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextLayoutValues,
    ::testing::Values(
        TextCase{'C', 10, 0, "ABC", Variant("ABC       ")},
        TextCase{'C', 6, 0, std::string("ab\0cd ", 6), Variant("ab")},
        TextCase{'D', 8, 0, "        ", Variant(util::DateTime{Date(1900, 1, 1)})},
        TextCase{'D', 8, 0, "20190315", Variant(util::DateTime{Date(2019, 3, 15)})},
        TextCase{'D', 8, 0, "2019    ", Variant(util::DateTime{Date(2019, 1, 1)})},
        TextCase{'D', 8, 0, "00000000", Variant(util::DateTime{Date(1900, 1, 1)})},
        TextCase{'D', 8, 0, "20191301", Variant(util::DateTime{Date(1900, 1, 1)})},
        TextCase{'D', 8, 0, "20190231", Variant(util::DateTime{Date(1900, 1, 1)})},
        TextCase{'D', 8, 0, "NotAYear", Variant(util::DateTime{Date(1900, 1, 1)})},
        TextCase{'D', 8, 0, "2020XX29", Variant(util::DateTime{Date(2020, 1, 29)})},
        TextCase{'N', 6, 2, " 12.50", Variant(12.5)}, TextCase{'N', 6, 2, "      ", Variant(0.0)},
        TextCase{'N', 6, 0, "  -17", Variant(-17.0)}, TextCase{'N', 6, 0, "12abc", Variant(0.0)},
        TextCase{'N', 8, 0, std::string("1234.\0  ", 8), Variant(1234.0)},
        TextCase{'F', 8, 2, "   12.50", Variant("   12.50")},
        TextCase{'L', 1, 0, "?", Variant(false)}, TextCase{'L', 1, 0, " ", Variant(false)},
        TextCase{'L', 1, 0, "y", Variant(true)}, TextCase{'L', 1, 0, "T", Variant(true)},
        TextCase{'L', 1, 0, "1", Variant(true)}, TextCase{'L', 1, 0, "F", Variant(false)},
        TextCase{'L', 1, 0, "N", Variant(false)}, TextCase{'X', 3, 0, "x y", Variant("x y")}));

TEST_F(DbfDataTest, CodePage866TextIsConverted) {
  // а р ё № and a box-drawing character (stays as it is).
  std::string stored = "\xA0\xE0\xF1\xFC\xB3";
  Install(DbfBuilder().Field("C", 'C', 5).Record().Text(0, stored));
  {
    dbf::TDBF_Data t("t");
    // Each of the first four bytes moves to its 1251 place, for instance A0 to E0 for the first
    // letter; B3 has no letter to become and passes through.
    EXPECT_EQ(t.FieldByName("C"), Variant("\xE0\xF0\xB8\xB9\xB3"));
  }
  std::uint8_t saved = dbf::DefaultCodePageMode;
  // The default is global and is taken over when a reader is constructed. It is put back right
  // after that, so later tests see the old value while raw keeps 0.
  dbf::DefaultCodePageMode = 0;
  dbf::TDBF_Data raw("t");
  dbf::DefaultCodePageMode = saved;
  EXPECT_EQ(raw.CodePageMode(), 0);
  EXPECT_EQ(raw.FieldByName("C"), Variant(stored));
  // The mode can change on an open table and holds from the next read on: the same record now
  // gives the converted text without being fetched again.
  raw.SetCodePageMode(dbf::kCodePageWinToDos);
  EXPECT_EQ(raw.FieldByName("C"), Variant(util::WinToDos(stored)));
}

TEST_F(DbfDataTest, TextLayoutMemos) {
  DbfBuilder b(0x83);
  b.Field("M", 'M', 10);
  // 703 characters do not fit one 512-byte block, so this memo has to be read on into a second
  // one.
  std::string long_text(700, 'x');
  long_text += "end";
  b.MemoBlock(12, "memo at twelve\x1Atail");
  std::uint32_t long_block = b.TextMemo(long_text);
  std::uint32_t open_block = b.TextMemo("runs to the end", /*terminate=*/false);
  b.Record().Right(0, "12");
  b.Record().Right(0, std::to_string(long_block));
  b.Record().Right(0, "0000000000");
  b.Record().Right(0, "abc");
  b.Record().Text(0, "");
  b.Record().Right(0, std::to_string(open_block));
  // The memo header's next free block must lie above the blocks in use, since a memo at or past it
  // reads as empty; the table further down shows this with 10 against block 12.
  b.NextFree(20);
  Install(b);
  dbf::TDBF_Data t("t");
  std::vector<Variant> values;
  for (t.First(true); !t.Eof(); t.Next(true)) values.push_back(t.FieldByName("M"));
  ASSERT_EQ(values.size(), 6u);
  EXPECT_EQ(values[0], Variant("memo at twelve"));
  EXPECT_EQ(values[1], Variant(long_text));
  EXPECT_EQ(values[2], Variant(""));  // block 0
  EXPECT_EQ(values[3], Variant(""));  // not a number: block 0
  // A blank memo field is handed back as its ten stored blanks, whereas a zero or unreadable block
  // number gives the empty text.
  EXPECT_EQ(values[4], Variant("          "));
  // This memo has no end byte, so whatever fills the rest of the file follows its text; the
  // comparison is limited to the 15 characters written.
  EXPECT_EQ(values[5].AsString().substr(0, 15), "runs to the end");

  // Next free block below the memo's block: the empty text.
  files_.SetFile("t.dbt", DbfBuilder().MemoBlock(12, "memo\x1A").NextFree(10).Dbt());
  dbf::TDBF_Data low("t");
  EXPECT_EQ(low.FieldByName("M"), Variant(""));

  // Without a memo file the value is the block number.
  files_.RemoveFile("t.dbt");
  dbf::TDBF_Data bare("t");
  EXPECT_EQ(bare.FieldByName("M"), Variant("12"));
}

// In the typed layout a memo block holds 508 bytes of text and then the number of the next block
// in 4 bytes, lowest first; link 0 ends the chain.
TEST_F(DbfDataTest, TypedLayoutMemoChains) {
  DbfBuilder b(0x7F);
  b.Field("M", 'M', 10).Field("B", 'B', 10);
  std::string text;
  // 1300 characters take three blocks (508 + 508 + 284). As 508 is no multiple of 26, the blocks
  // start with a, o and c, so a swapped or repeated block changes the text.
  for (int i = 0; i < 1300; ++i) text += static_cast<char>('a' + i % 26);
  std::uint32_t chain = b.TypedMemo(text);
  // Block 10 links to itself, block 11 links beyond the next free block.
  std::string self(512, 'S');
  std::memcpy(self.data() + 508, Le(10, 4).data(), 4);
  b.MemoBlock(10, self);
  std::string far(512, 'F');
  std::memcpy(far.data() + 508, Le(400, 4).data(), 4);
  b.MemoBlock(11, far);
  std::uint32_t cut = b.TypedMemo("before\x1A after");
  b.Record().UInt(0, chain).UInt(1, 0);
  b.Record().UInt(0, 10).UInt(1, cut);
  b.Record().UInt(0, 11);
  b.Record().UInt(0, 0);
  Install(b);
  dbf::TDBF_Data t("t");
  t.First(true);
  EXPECT_EQ(t.FieldByName("M"), Variant(text));
  EXPECT_EQ(t.FieldByName("B"), Variant(""));
  t.Next(true);
  // A block that links to itself is read once and the chain ends there; following the link again
  // would never finish.
  EXPECT_EQ(t.FieldByName("M"), Variant(std::string(508, 'S')));
  EXPECT_EQ(t.FieldByName("B"), Variant("before"));
  t.Next(true);
  // Link 400 points past the blocks in use, so the chain ends after the 508 bytes already read and
  // nothing is reported as an error.
  EXPECT_EQ(t.FieldByName("M"), Variant(std::string(508, 'F')));
  t.Next(true);
  EXPECT_EQ(t.FieldByName("M"), Variant(""));
}

TEST_F(DbfDataTest, MemosWithoutEndBytesStopWhereTheNextMemoStarts) {
  // Three dBASE III memos with no 0x1A: each one ends where the next record's memo
  // starts, whatever order the records list them in; the last runs to the file's end.
  DbfBuilder b(0x83);
  b.Field("M", 'M', 10);
  std::uint32_t two_blocks = b.TextMemo(std::string(700, 'a'), /*terminate=*/false);
  std::uint32_t one_block = b.TextMemo("bbb", /*terminate=*/false);
  std::uint32_t last = b.TextMemo("ccc", /*terminate=*/false);
  // The memo that lies last in the file is named by the first record, so the end of a memo cannot
  // be taken from the next record: the starts of all records have to be gathered and put in order.
  b.Record().Right(0, std::to_string(last));
  b.Record().Right(0, std::to_string(two_blocks));
  b.Record().Right(0, std::to_string(one_block));
  b.Record().Right(0, std::to_string(two_blocks));  // two records share a memo
  Install(b);
  dbf::TDBF_Data t("t");
  std::vector<std::string> values;
  for (t.First(true); !t.Eof(); t.Next(true)) values.push_back(t.FieldByName("M").AsString());
  ASSERT_EQ(values.size(), 4u);
  // Without an end byte the NUL fill of the block belongs to the value: 512 - 3 = 509 of them
  // here, and 1024 - 700 = 324 for the memo of two blocks below.
  EXPECT_EQ(values[0], "ccc" + std::string(509, '\0'));
  EXPECT_EQ(values[1], std::string(700, 'a') + std::string(324, '\0'));
  EXPECT_EQ(values[2], "bbb" + std::string(509, '\0'));
  // Another record with the same start must not count as the "next" memo, or a shared memo would
  // be cut to nothing.
  EXPECT_EQ(values[3], values[1]);
}

TEST_F(DbfDataTest, AMemoFieldReachingPastTheRecordStopsAtTheNextMemoToo) {
  // The record length (6) cuts the memo field (10 bytes at 1): its last bytes read as
  // blanks, never as the next record's, when the memo starts are gathered as well.
  DbfBuilder b(0x83);
  b.Field("M", 'M', 10);
  for (char block : {'1', '2', '3'}) b.TextMemo(std::string(600, block), /*terminate=*/false);
  // Memos of two blocks at 1, 3 and 5; the last record is deleted ("*").
  b.RawRecord(std::string(" ") + "    1" + std::string(5, ' '));
  b.RawRecord(std::string(" ") + "    3" + std::string(5, ' '));
  b.RawRecord(std::string("*") + "    5" + std::string(5, ' '));
  b.StoredRecordLength(6);
  // The builder still writes 11 bytes a record (the mark and the 10-byte field) although the
  // header now says 6, so the surplus bytes are cut out below.
  std::string dbf = b.Dbf();
  files_.SetFile("t.dbt", b.Dbt());
  // Records of 6 bytes: keep the first 6 of each 11 the builder wrote.
  const std::size_t header = 32 + 32 + 1;
  std::string cut = dbf.substr(0, header);
  // Each kept record is the mark and the first five bytes of the field, which hold the block
  // number. In the joined file the second record's field is followed by the star of the third,
  // which would spoil its number if it were read along.
  for (int r = 0; r < 3; ++r) cut += dbf.substr(header + 11 * r, 6);
  files_.SetFile("t.dbf", cut);
  dbf::TDBF_Data t("t");
  std::vector<std::size_t> sizes;
  for (t.First(true); !t.Eof(); t.Next(true)) sizes.push_back(t.FieldByName("M").AsString().size());
  // Two blocks each. The second memo ends at block 5 because the deleted third record names that
  // block: deleted records count when the starts are gathered.
  EXPECT_EQ(sizes, (std::vector<std::size_t>{1024, 1024, 1024}));
}

TEST_F(DbfDataTest, ReadingEveryMemoReadsTheMemoFileAboutOnce) {
  // 300 memos of one block each, none ended: before each memo ran on to the end of
  // the file, so the texts grew with the square of the file.
  for (std::uint8_t version : {std::uint8_t{0x83}, std::uint8_t{0x7F}}) {
    DbfBuilder b(version);
    b.Field("M", 'M', 10);
    const bool typed = version == 0x7F;
    for (int i = 0; i < 300; ++i) {
      std::string block(512, static_cast<char>('a' + i % 26));
      if (typed) {  // every block links to the next one
        // Block i + 1 links to block i + 2, so a chain followed without regard to the other
        // records would run through all the memos behind it. The last link, 301, leads past the
        // file.
        std::string link = Le(static_cast<std::uint64_t>(i + 2), 4);
        std::memcpy(block.data() + 508, link.data(), 4);
      }
      b.MemoBlock(static_cast<std::uint32_t>(i + 1), block);
      if (typed)
        b.Record().UInt(0, static_cast<std::uint64_t>(i + 1));
      else
        b.Record().Right(0, std::to_string(i + 1));
    }
    Install(b);
    const std::size_t memo_size = b.Dbt().size();
    dbf::TDBF_Data t("t");
    std::size_t total = 0;
    for (t.First(true); !t.Eof(); t.Next(true)) {
      std::string text = t.FieldByName("M").AsString();
      // Neighbouring blocks hold different letters, so a text made of one repeated letter has
      // taken nothing from the next memo.
      EXPECT_EQ(text.find_first_not_of(text.substr(0, 1)), std::string::npos) << t.RecNo();
      total += text.size();
    }
    EXPECT_LE(total, memo_size) << int{version};
    // Together with the upper limit this shows that the texts are complete: one full block for
    // each memo, less a block of slack. Memos running on to the end would add up to 300 * 301 / 2
    // = 45150 blocks instead of about 300.
    EXPECT_GE(total, 300u * (typed ? 508u : 512u) - 512u) << int{version};
    // Twice the file leaves room for some bytes being read again, but not for a cost that grows
    // with the square of the memo count.
    EXPECT_LE(files_.BytesRead("t.dbt"), static_cast<std::int64_t>(2 * memo_size)) << int{version};
  }
}

TEST_F(DbfDataTest, RecordsSharingLongMemosReadThemOnce) {
  // 400 records take turns between two memos of 40 blocks each, none ended.
  DbfBuilder b(0x83);
  b.Field("M", 'M', 10);
  std::uint32_t first = b.TextMemo(std::string(40 * 512, 'a'), /*terminate=*/false);
  std::uint32_t second = b.TextMemo(std::string(40 * 512, 'b'), /*terminate=*/false);
  // The records alternate, so remembering just the last memo read would not help: both have to be
  // kept.
  for (int i = 0; i < 400; ++i) b.Record().Right(0, std::to_string(i % 2 ? second : first));
  Install(b);
  dbf::TDBF_Data t("t");
  for (t.First(true); !t.Eof(); t.Next(true))
    ASSERT_EQ(t.FieldByName("M").AsString().size(), 40u * 512) << t.RecNo();
  // The limit is the whole memo file and one more block. Reading 40 blocks anew for each of the
  // 400 records would come to 16000 blocks, against the 80 that hold the texts.
  EXPECT_LE(files_.BytesRead("t.dbt"), static_cast<std::int64_t>(b.Dbt().size() + 512));
}

TEST_F(DbfDataTest, TypedChainsNeverRunIntoAnotherMemosBlocks) {
  // Records 1 to 3 start at blocks 1 to 3, and all three chains link on to block 4,
  // which links to block 5. The first memo to read block 4 keeps it.
  DbfBuilder b(0x7F);
  b.Field("M", 'M', 10);
  auto block = [](char fill, std::uint32_t link) {
    std::string bytes(512, fill);
    std::memcpy(bytes.data() + 508, Le(link, 4).data(), 4);
    return bytes;
  };
  // Blocks 1 and 2 link to block 4 and block 3 links straight to block 5, so the chains meet at
  // different places.
  b.MemoBlock(1, block('a', 4)).MemoBlock(2, block('b', 4)).MemoBlock(3, block('c', 5));
  b.MemoBlock(4, block('d', 5)).MemoBlock(5, block('e', 0));
  for (std::uint64_t start : {1, 2, 3}) b.Record().UInt(0, start);
  Install(b);
  dbf::TDBF_Data t("t");
  t.First(true);
  // The first record is read first and takes blocks 1, 4 and 5, which makes 3 * 508 = 1524
  // characters. The outcome depends on this order: the later records find 4 and 5 taken and end
  // after their own block.
  EXPECT_EQ(t.FieldByName("M"),
            Variant(std::string(508, 'a') + std::string(508, 'd') + std::string(508, 'e')));
  t.Next(true);
  EXPECT_EQ(t.FieldByName("M"), Variant(std::string(508, 'b')));
  t.Next(true);
  EXPECT_EQ(t.FieldByName("M"), Variant(std::string(508, 'c')));
}

TEST_F(DbfDataTest, DbaseIvMemoBlocksAreReadByTheirStoredLength) {
  // A block FF FF 08 00, the length, the text, then the 0x1F fill dBASE IV leaves.
  auto header_block = [](std::uint32_t length, std::string text) {
    // The signature is built with an explicit length of 4 because it contains a NUL. The stored
    // length counts the text after these 8 bytes, as "Hello world" with 11 shows.
    return std::string("\xFF\xFF\x08\x00", 4) + Le(length, 4) + text;
  };
  DbfBuilder b(0x8B);
  b.Field("M", 'M', 10);
  b.MemoBlock(1, header_block(11, "Hello world\x1F \x1F \x1F"));
  // Length 5 covers the word "short" and nothing else; the rest of the block must not appear in
  // the value.
  b.MemoBlock(2, header_block(5, "short\x1A text, with an end byte inside the length"));
  std::string long_text(900, 'L');
  // The 8 header bytes leave 504 characters in the first block. The other 396 follow in block 4
  // without a header of their own.
  b.MemoBlock(3, header_block(900, long_text.substr(0, 504)));
  b.MemoBlock(4, long_text.substr(504));
  b.MemoBlock(5, header_block(0xFFFFFFFF, "claims 4 GB"));      // runs into block 6
  b.MemoBlock(6, header_block(0xFFFFFFFF, "claims 4 GB too"));  // runs to the file's end
  // Block 4 is left out because it continues the memo of block 3 and starts none.
  for (int block : {1, 2, 3, 5, 6}) b.Record().Right(0, std::to_string(block));
  Install(b);
  dbf::TDBF_Data t("t");
  std::vector<std::string> values;
  for (t.First(true); !t.Eof(); t.Next(true)) values.push_back(t.FieldByName("M").AsString());
  ASSERT_EQ(values.size(), 5u);
  EXPECT_EQ(values[0], "Hello world");
  EXPECT_EQ(values[1], "short");
  EXPECT_EQ(values[2], long_text);
  // A stored length beyond the space available is cut down to where the next memo starts, or to
  // the end of the file for block 6. What is left of the block after its header and the 11
  // characters is 493 NULs.
  EXPECT_EQ(values[3], "claims 4 GB" + std::string(512 - 8 - 11, '\0'));
  EXPECT_EQ(values[4], "claims 4 GB too" + std::string(512 - 8 - 15, '\0'));
}

TEST_F(DbfDataTest, LanguageDriverChoosesTheCodePage) {
  // "Яя" in 866 is 9F EF, in 1251 DF FF.
  struct Case {
    // The language driver byte of the header, the two letters as that code page stores them, and
    // the conversion the reader must choose. Whatever the marking, the value must come out in
    // 1251.
    std::uint8_t marking;
    std::string stored;
    std::uint8_t mode;
  };
  const Case cases[] = {
      {0x00, "\x9F\xEF", dbf::kCodePageDosToWin},  // unmarked: as every table before
      {0x26, "\x9F\xEF", dbf::kCodePageDosToWin}, {0x65, "\x9F\xEF", dbf::kCodePageDosToWin},
      {0xC9, "\xDF\xFF", dbf::kCodePageNone},     {0x57, "\xDF\xFF", dbf::kCodePageNone},
      {0x03, "\xDF\xFF", dbf::kCodePageNone},     {0xC8, "\xDF\xFF", dbf::kCodePageNone},
      {0x01, "\x9F\xEF", dbf::kCodePageDosToWin},  // a DOS code page other than 866
      {0xF0, "\x9F\xEF", dbf::kCodePageDosToWin},  // not a known driver
  };
  for (const Case& c : cases) {
    Install(DbfBuilder()
                .LanguageDriver(c.marking)
                .Field("C", 'C', 4)
                .Field("M", 'M', 10)
                .Record()
                .Text(0, c.stored));
    dbf::TDBF_Data t("t");
    // ReadHeader gives the byte as stored, also for values the reader does not know.
    EXPECT_EQ(t.ReadHeader().LanguageDriver(), c.marking);
    EXPECT_EQ(t.CodePageMode(), c.mode) << int{c.marking};
    EXPECT_EQ(t.FieldByName("C"), Variant("\xDF\xFF  ")) << int{c.marking};
    EXPECT_EQ(t.FieldText("C"), Variant("\xDF\xFF")) << int{c.marking};
  }
  // A marked table decides for itself; an unmarked one follows DefaultCodePageMode.
  std::uint8_t saved = dbf::DefaultCodePageMode;
  // Both tables hold the same two bytes, so the different results can come from the marking alone.
  // The default stays changed until both readers are constructed, since they take the mode at that
  // moment.
  dbf::DefaultCodePageMode = dbf::kCodePageNone;
  Install(DbfBuilder().LanguageDriver(0x26).Field("C", 'C', 2).Record().Text(0, "\x9F\xEF"));
  dbf::TDBF_Data marked("t");
  Install(DbfBuilder().Field("C", 'C', 2).Record().Text(0, "\x9F\xEF"));
  dbf::TDBF_Data unmarked("t");
  dbf::DefaultCodePageMode = saved;
  EXPECT_EQ(marked.FieldByName("C"), Variant("\xDF\xFF"));
  EXPECT_EQ(unmarked.FieldByName("C"), Variant("\x9F\xEF"));
}

TEST_F(DbfDataTest, TypedLayoutValues) {
  DbfBuilder b(0xFF);
  b.Field("I1", 'I', 2)         // 1 byte
      .Field("I7", 'I', 15)     // 7 bytes
      .Field("N0", 'N', 4)      // 2 bytes, as I
      .Field("F4", 'F', 7)      // single
      .Field("F6", 'F', 10)     // six-byte real
      .Field("F8", 'N', 15, 2)  // double
      .Field("F10", 'F', 20)    // extended
      .Field("D", 'D', 8)
      .Field("D0", 'D', 8)
      .Field("T", 'T', 8)
      .Field("DT", 'd', 8)
      .Field("L", 'L', 1)
      .Field("C", 'C', 6)
      .Field("P", 'P', 5)
      .Field("Q", 'Q', 3);
  // These bytes are copied from the machine's own float and double, so the test counts on a
  // little-endian host with IEEE numbers.
  float single = -2.5f;
  double dbl = 1234.25;
  double dt = 45000.75;
  // A D field counts days with 1 January of year 1 as day 1, and 693594 is the day that DateTime
  // calls 0, so 693594 + 2 is 1 January 1900. A T field counts milliseconds: 43200000 of them are
  // half a day, 0.5. The P field starts with its length, 3, and its characters are stored here
  // XORed with 3.
  b.Record()
      .UInt(0, 0xFF)
      .UInt(1, 0x00FFFFFFFFFFFFFFull)
      .UInt(2, 0x8001)
      .Bytes(3, std::string(reinterpret_cast<const char*>(&single), 4))
      // 1.5 as a six-byte real: exponent 129, fraction 0.5 (bit 38).
      .Bytes(4, std::string("\x81\x00\x00\x00\x00\x40", 6))
      .Bytes(5, std::string(reinterpret_cast<const char*>(&dbl), 8))
      // -3.25 as 80-bit extended: mantissa 0xD000..., exponent 16384, sign set.
      .Bytes(6, Le(0xD000000000000000ull, 8) + Le(0xC000, 2))
      .UInt(7, 693594 + 2)
      .UInt(8, 0)
      .UInt(9, 43200000)
      .Bytes(10, std::string(reinterpret_cast<const char*>(&dt), 8))
      .UInt(11, 2)
      .Bytes(12, std::string("\xA0\xE0 \0zz", 6))
      .Bytes(13, std::string("\x03") + static_cast<char>('a' ^ 3) + static_cast<char>('b' ^ 3) +
                     static_cast<char>('c' ^ 3))
      .Bytes(14, "abc");
  Install(b);
  dbf::TDBF_Data t("t");
  // Integers are unsigned: FF is 255 and not -1, and 0x8001 in the two-byte field is 32769.
  EXPECT_EQ(t.FieldByName("I1"), Variant(std::int64_t{255}));
  EXPECT_EQ(t.FieldByName("I7"), Variant(std::int64_t{0x00FFFFFFFFFFFFFF}));
  EXPECT_EQ(t.FieldByName("N0"), Variant(std::int64_t{0x8001}));
  EXPECT_EQ(t.FieldByName("F4"), Variant(-2.5));
  EXPECT_EQ(t.FieldByName("F6"), Variant(1.5));
  EXPECT_EQ(t.FieldByName("F8"), Variant(1234.25));
  // The mantissa 0xD000000000000000 stands for 1.625, its leading 1 being stored, and exponent
  // 16384 less the bias 16383 doubles it to 3.25.
  EXPECT_EQ(t.FieldByName("F10"), Variant(-3.25));
  EXPECT_EQ(t.FieldByName("D"), Variant(util::DateTime{Date(1900, 1, 1)}));
  // Day 0 means no date and becomes DateTime 0; subtracting the day offset from it would give a
  // large negative value.
  EXPECT_EQ(t.FieldByName("D0"), Variant(util::DateTime{0}));
  EXPECT_EQ(t.FieldByName("T"), Variant(util::DateTime{0.5}));
  EXPECT_EQ(t.FieldByName("DT"), Variant(util::DateTime{dt}));
  // The byte is 2, so a logical value is true for more than just 1.
  EXPECT_EQ(t.FieldByName("L"), Variant(true));
  EXPECT_EQ(t.FieldByName("C"), Variant("\xE0\xF0"));  // converted, cut at NUL, trimmed
  EXPECT_EQ(t.FieldByName("P"), Variant("abc"));
  EXPECT_EQ(t.FieldByName("Q"), Variant(""));
}

TEST_F(DbfDataTest, SixByteRealAndExtendedCornerValues) {
  DbfBuilder b(0x7F);
  // By their lengths R is a six-byte real and X an 80-bit extended.
  b.Field("R", 'F', 10).Field("X", 'F', 16);
  // Zero has to be recognised in both formats. In the six-byte real the leading 1 of the fraction
  // is implied, so all-zero bytes put through the usual formula would give a tiny number and not
  // 0.
  b.Record().Bytes(0, std::string(6, '\0')).Bytes(1, std::string(10, '\0'));
  // -0.375 = -1.5 * 2^-2; +infinity.
  b.Record()
      .Bytes(0, std::string("\x7F\x00\x00\x00\x00\xC0", 6))
      .Bytes(1, Le(1ull << 63, 8) + Le(0x7FFF, 2));
  Install(b);
  dbf::TDBF_Data t("t");
  EXPECT_EQ(t.FieldByName("R"), Variant(0.0));
  EXPECT_EQ(t.FieldByName("X"), Variant(0.0));
  t.Next(true);
  // Exponent 0x7F is 127, less 129 gives -2; the last byte C0 is the sign bit and a fraction of
  // 0.5, which makes -1.5 / 4.
  EXPECT_EQ(t.FieldByName("R"), Variant(-0.375));
  EXPECT_TRUE(std::isinf(t.FieldByName("X").AsDouble()));
}

TEST_F(DbfDataTest, RecordCountNeverExceedsTheFile) {
  struct Case {
    const char* what;
    std::uint32_t stored_count;
    int records;
    std::uint32_t expected;
  } cases[] = {
      {"count as stored", 3, 3, 3},
      {"more than the file holds", 1000, 2, 2},  // the 0x1A byte after them is no record
      {"huge count", 0xFFFFFFFF, 1, 1},
      {"fewer than the file holds", 1, 3, 1},
  };
  for (const Case& c : cases) {
    DbfBuilder b;
    b.Field("A", 'C', 3).StoredRecordCount(c.stored_count);
    for (int i = 0; i < c.records; ++i) b.Record().Text(0, "abc");
    Install(b);
    dbf::TDBF_Data t("t");
    // The count is the smaller of what the header says and what the file holds. In the second case
    // two records of 4 bytes and the end mark leave 9 bytes, and the odd byte must not count as
    // the start of a third record.
    EXPECT_EQ(t.RecordCount(), c.expected) << c.what;
    // The header itself is reported as stored; the limit applies to RecordCount alone.
    EXPECT_EQ(t.ReadHeader().RecordCount, c.stored_count) << c.what;
    std::uint32_t walked = 0;
    for (t.First(true); !t.Eof(); t.Next(true)) ++walked;
    EXPECT_EQ(walked, c.expected) << c.what;
  }
}

TEST_F(DbfDataTest, MissingBytesOfAPartialRecordReadAsBlanks) {
  DbfBuilder b;
  // The end mark is left out because it would come right after "pa" and be read as the third
  // character of A.
  b.Field("A", 'C', 4).Field("N", 'N', 4).StoredRecordCount(2).NoEofMarker();
  b.Record().Text(0, "full").Right(1, "7");
  b.RawRecord(" pa");  // the second record stops after two bytes
  Install(b);
  dbf::TDBF_Data t("t");
  // A record that is cut short still counts, provided the header's count includes it.
  ASSERT_EQ(t.RecordCount(), 2u);
  t.First(true);
  t.Next(true);
  EXPECT_EQ(t.FieldByName("A"), Variant("pa  "));
  EXPECT_EQ(t.FieldByName("N"), Variant(0.0));
  t.Next(true);  // past the end: nothing of the table is left in the buffer
  EXPECT_EQ(t.RecordBytes().find_first_not_of(' '), std::string_view::npos);
}

TEST_F(DbfDataTest, OddHeaders) {
  // Record length 0: no records whatever the count says.
  Install(DbfBuilder().Field("A", 'C', 3).Record().Text(0, "abc").StoredRecordLength(0));
  // A record length of 0 must be caught before the file size is compared with it, as no number of
  // such records would ever fill the file.
  EXPECT_EQ(dbf::TDBF_Data("t").RecordCount(), 0u);
  // Header length beyond the end of the file.
  Install(DbfBuilder().Field("A", 'C', 3).Record().Text(0, "abc").StoredHeaderLength(60000));
  EXPECT_EQ(dbf::TDBF_Data("t").RecordCount(), 0u);
  // A file shorter than a header.
  files_.SetFile("t.dbf", "\x03\x01");
  dbf::TDBF_Data tiny("t");
  // Being open says that the file was found, not that it has a usable header; a caller learns that
  // from the field count.
  EXPECT_TRUE(tiny.IsOpen());
  EXPECT_EQ(tiny.FieldCount(), 0);
  EXPECT_TRUE(tiny.Eof());
}

TEST_F(DbfDataTest, DescriptorScanStops) {
  // No terminator: the records follow; the scan runs to the end of the file.
  DbfBuilder no_end;
  // The mark and 31 characters make a record of 32 bytes, exactly the size of a descriptor, which
  // is why the scan takes it for one more field.
  no_end.Field("A", 'C', 31).NoTerminator().NoEofMarker();
  no_end.Record().Text(0, "value");
  Install(no_end);
  {
    dbf::TDBF_Data t("t");
    EXPECT_EQ(t.FieldCount(), 2);  // the record is read as a descriptor too
    // The record data still starts where the header length says, so the extra field does not
    // disturb the first one.
    EXPECT_EQ(t.FieldByName("A"), Variant("value" + std::string(26, ' ')));
  }
  // More than 255 descriptors: the first 255 are fields.
  DbfBuilder many;
  for (int i = 0; i < 300; ++i) many.Field("F" + std::to_string(i), 'C', 1);
  many.Record();
  Install(many);
  dbf::TDBF_Data t("t");
  // The limit keeps each index in one byte and leaves 255 free as the "not found" answer of
  // FieldIndex.
  EXPECT_EQ(t.FieldCount(), 255);
  EXPECT_EQ(t.GetFieldDef(254).Name, "F254");
  EXPECT_EQ(t.FieldByIndex(254), Variant(" "));
}

TEST_F(DbfDataTest, FieldsReachingPastTheRecordReadBlanks) {
  DbfBuilder b;
  // Four bytes hold the mark and A, so B starts exactly at the end of the record and lies outside
  // it as a whole.
  b.Field("A", 'C', 3).Field("B", 'C', 200).StoredRecordLength(4);
  // The builder still writes the "zzz" to the file behind those four bytes, so a reader that
  // trusted the field length would return it.
  b.Record().Text(0, "abc").Text(1, "zzz");
  Install(b);
  dbf::TDBF_Data t("t");
  EXPECT_EQ(t.FieldByName("A"), Variant("abc"));
  EXPECT_EQ(t.FieldText("B"), Variant(""));  // the bytes after record 1 are not part of it
}

TEST_F(DbfDataTest, FieldValueKeys) {
  Install(DbfBuilder().Field("A", 'C', 1).Field("B", 'C', 1).Record().Text(0, "a").Text(1, "b"));
  dbf::TDBF_Data t("t");
  // Text of either width is taken as a field name, in any case, and a number as a field index. An
  // index without a field and an empty key both give the empty text.
  EXPECT_EQ(t.FieldValue(Variant("b")), Variant("b"));
  EXPECT_EQ(t.FieldValue(Variant(std::u16string(u"A"))), Variant("a"));
  EXPECT_EQ(t.FieldValue(Variant(1)), Variant("b"));
  // 256 is 0x100, and its low byte 0 selects the first field.
  EXPECT_EQ(t.FieldValue(Variant(256)), Variant("a"));  // low 8 bits
  EXPECT_EQ(t.FieldValue(Variant(1.0)), Variant("b"));
  EXPECT_EQ(t.FieldValue(Variant(7)), Variant(""));
  EXPECT_EQ(t.FieldValue(Variant()), Variant(""));
}

TEST_F(DbfDataTest, EndOfFileByteAtRecordStartIsABlank) {
  DbfBuilder b;
  // The literal is split after the escape because a and b are hexadecimal digits and would
  // otherwise be read as part of it.
  b.Field("A", 'C', 2)
      .RawRecord(
          "\x1A"
          "ab");
  Install(b);
  dbf::TDBF_Data t("t");
  EXPECT_FALSE(t.IsDeleted());
  // The reader replaces the byte in its copy of the record, so callers see a normal record that is
  // not deleted.
  EXPECT_EQ(t.RecordBytes()[0], ' ');
  EXPECT_EQ(t.FieldByName("A"), Variant("ab"));
}

// Records are read from a read-ahead window of the file, in place when they lie in it
// whole. A table several windows long, whose records straddle the window's edges, reads
// every record as it is stored: the deleted ones, one starting with the end-of-file byte
// (a blank there), and a last record the file cuts short (blanks for its missing bytes).
TEST_F(DbfDataTest, RecordsOfALongTableReadAsStoredAcrossTheReadAhead) {
  constexpr int kRecords = 9000;  // of 97 bytes: about 3.3 windows of 256 KB
  DbfBuilder b;
  // After the mark TXT starts at byte 1, NUM at 41 and PAD at 56, which are the positions used
  // below; 1 + 40 + 15 + 41 makes 97.
  b.Field("TXT", 'C', 40).Field("NUM", 'N', 15, 2).Field("PAD", 'C', 41).NoEofMarker();
  std::vector<std::string> stored;
  for (int r = 0; r < kRecords; ++r) {
    std::string bytes(b.RecordLength(), ' ');
    if (r % 7 == 3) bytes[0] = '*';
    // 4321 leaves 2 when divided by 7, so this record does not carry the deletion mark as well.
    if (r == 4321) bytes[0] = '\x1A';
    const std::string text = "record " + std::to_string(r);
    const std::string number = std::to_string(r) + ".25";
    bytes.replace(1, text.size(), text);
    // Numbers stand at the right of their field: "7.25" has four characters and starts at 41 + 15
    // - 4 = 52.
    bytes.replace(41 + 15 - number.size(), number.size(), number);
    const std::string pad = "pad" + std::to_string(r % 1000);
    bytes.replace(56, pad.size(), pad);
    b.RawRecord(bytes);
    stored.push_back(bytes);
  }
  std::string file = b.Dbf();
  // 47 bytes of the last record remain, up to byte 46. Its number "8999.25" starts at byte 49 and
  // is lost completely, so it reads as 0.
  file.resize(file.size() - 50);  // the last record loses its number and what follows
  stored.back().replace(b.RecordLength() - 50, 50, 50, ' ');
  stored[4321][0] = ' ';
  files_.SetFile("t.dbf", file);

  dbf::TDBF_Data t("t");
  ASSERT_EQ(t.RecordCount(), static_cast<std::uint32_t>(kRecords));
  int r = 0;
  for (t.First(true); !t.Eof(); t.Next(true), ++r) {
    // The whole record is compared and not just its fields, so one byte taken from the wrong place
    // at a window's edge is noticed.
    ASSERT_EQ(t.RecordBytes(), stored[r]) << "record " << r + 1;
    ASSERT_EQ(t.IsDeleted(), stored[r][0] == '*') << "record " << r + 1;
    ASSERT_EQ(t.FieldByName("NUM"), Variant(r == kRecords - 1 ? 0.0 : r + 0.25)) << r + 1;
  }
  EXPECT_EQ(r, kRecords);
}

// A memo read that looks for where the other records' memos start walks the whole table:
// the record in hand still reads as it did before it.
TEST_F(DbfDataTest, AMemoReadKeepsTheRecordInHandFarInALongTable) {
  DbfBuilder b(0x83);
  b.Field("TXT", 'C', 90).Field("MEMO", 'M', 10);
  // The text is longer than one 512-byte block and has no end byte, so the reader must find out
  // where the next memo starts, and the record naming that one is the last of the table.
  const std::uint32_t first = b.TextMemo(std::string(600, 'a'), false);  // runs past a block
  const std::uint32_t second = b.TextMemo("second\x1A");
  // 6000 records of 101 bytes are about 606000 bytes, more than two read-ahead windows, so the
  // walk to the last record cannot leave the window of record 5 in place.
  for (int r = 0; r < 6000; ++r) {
    b.Record().Text(0, "record " + std::to_string(r));
    if (r == 5) b.Right(1, std::to_string(first));
    if (r == 5999) b.Right(1, std::to_string(second));
  }
  Install(b);
  dbf::TDBF_Data t("t");
  t.First(true);
  for (int r = 0; r < 5; ++r) t.Next(true);
  EXPECT_EQ(t.FieldText("TXT"), Variant("record 5"));
  EXPECT_EQ(t.FieldByName("MEMO").AsString().substr(0, 600), std::string(600, 'a'));
  EXPECT_EQ(t.FieldText("TXT"), Variant("record 5"));
  EXPECT_EQ(t.RecordBytes().substr(1, 8), "record 5");
  // The position has to survive as well: the next step leads to record 6 and not to where the
  // search ended.
  t.Next(true);
  EXPECT_EQ(t.FieldText("TXT"), Variant("record 6"));
}

TEST_F(DbfDataTest, MissingTableLeavesAUsableClosedReader) {
  dbf::TDBF_Data t("absent");
  EXPECT_FALSE(t.IsOpen());
  EXPECT_EQ(t.FieldCount(), 0);
  // Moving in a closed reader does no harm: it stands on record 1 of none, which is already the
  // end, so the usual loop runs zero times.
  t.First(true);
  EXPECT_EQ(t.RecNo(), 1u);
  EXPECT_TRUE(t.Eof());
  EXPECT_EQ(t.FieldByIndex(0), Variant(""));
  EXPECT_EQ(t.FieldByName("A"), Variant(""));
}

TEST_F(DbfDataTest, WaitModeRetriesABoundedNumberOfTimes) {
  Install(DbfBuilder().Field("A", 'C', 1).Record().Text(0, "x"));
  const platform::FixedClock clock(0);
  files_.FailOpens("t.dbf", 2);
  {
    dbf::TDBF_Data t("t", "r", 0, true, true, &clock);
    EXPECT_FALSE(t.IsOpen());
    EXPECT_EQ(files_.OpenCalls("t.dbf"), 1);
    EXPECT_EQ(clock.Pauses(), 0);
  }
  {
    dbf::TDBF_Data t("t", "r", 1, true, true, &clock);
    EXPECT_TRUE(t.IsOpen());
    EXPECT_EQ(files_.OpenCalls("t.dbf"), 3);
    EXPECT_EQ(t.FieldByName("A"), Variant("x"));
    EXPECT_EQ(clock.Pauses(), 1);  // the second failure was the reader's of mode 0
  }
  files_.FailOpens("t.dbf", 1000);
  {
    dbf::TDBF_Data t("t", "r", 1, true, true, &clock);
    EXPECT_FALSE(t.IsOpen());
    EXPECT_EQ(files_.OpenCalls("t.dbf"), 3 + dbf::kWaitAttempts);
    EXPECT_EQ(clock.Pauses(), dbf::kWaitAttempts);
    EXPECT_EQ(clock.PausedMs(), dbf::kWaitAttempts * dbf::kWaitPauseMs);
  }
  // Without a clock to wait on, the file is tried once.
  dbf::TDBF_Data t("t", "r", 1);
  EXPECT_FALSE(t.IsOpen());
  EXPECT_EQ(files_.OpenCalls("t.dbf"), 4 + dbf::kWaitAttempts);
}

TEST_F(DbfDataTest, ShortReadsAndReadErrors) {
  DbfBuilder b(0x83);
  b.Field("A", 'C', 5).Field("M", 'M', 10);
  std::uint32_t memo = b.TextMemo(std::string(1500, 'm'));
  for (int i = 0; i < 50; ++i)
    b.Record().Text(0, "r" + std::to_string(i)).Right(1, std::to_string(memo));
  Install(b);
  // A read now returns at most 7 bytes, less than one record, so the reader has to go on reading
  // until it has what it asked for and must not take a short read for the end of the file.
  files_.SetReadChunk(7);
  dbf::TDBF_Data t("t");
  int n = 0;
  for (t.First(true); !t.Eof(); t.Next(true), ++n) {
    EXPECT_EQ(t.FieldText("A"), Variant("r" + std::to_string(n)));
    EXPECT_EQ(t.FieldByName("M"), Variant(std::string(1500, 'm')));
  }
  EXPECT_EQ(n, 50);
  files_.SetReadChunk(0);

  // Reads failing from the middle of the records on: blanks, never old bytes.
  std::size_t header = b.Dbf().size() - 50u * b.RecordLength() - 1;
  // Reading fails from the eleventh record on, which is index 10 and so the first one expected to
  // be blank. The records keep being counted, as their number comes from the file size and not
  // from successful reads.
  files_.FailReadsFrom("t.dbf", static_cast<std::int64_t>(header + 10u * b.RecordLength()));
  files_.FailReadsFrom("t.dbt", 600);
  dbf::TDBF_Data failing("t");
  n = 0;
  for (failing.First(true); !failing.Eof(); failing.Next(true), ++n) {
    Variant want = n < 10 ? Variant("r" + std::to_string(n)) : Variant("");
    EXPECT_EQ(failing.FieldText("A"), want) << n;
  }
  EXPECT_EQ(n, 50);
}

TEST_F(DbfDataTest, WritableCloseStampsTodayAndKeepsTheRest) {
  Install(DbfBuilder().Field("A", 'C', 1).Record().Text(0, "x"));
  std::string before = *files_.FindFile("t.dbf");
  // The last moment of a leap day: the stamp is the clock's day, whenever the test runs.
  const platform::FixedClock clock(*platform::EncodeDate(2028, 2, 29) +
                                   *platform::EncodeTime(23, 59, 59, 999));
  {
    dbf::TDBF_Data t("t", "rw", 0, true, true, &clock);
    ASSERT_TRUE(t.Writable());
    t.Close();
  }
  std::string after = *files_.FindFile("t.dbf");
  EXPECT_EQ(static_cast<unsigned char>(after[1]), 28);
  EXPECT_EQ(static_cast<unsigned char>(after[2]), 2);
  EXPECT_EQ(static_cast<unsigned char>(after[3]), 29);
  EXPECT_EQ(after.substr(4), before.substr(4));
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(files_.OpenFiles(), 0);

  // Without a clock the header goes back with the date it had.
  files_.SetFile("t.dbf", before);
  { dbf::TDBF_Data("t", "rw").Close(); }
  EXPECT_EQ(*files_.FindFile("t.dbf"), before);

  // A write-only table cannot read its header and so never writes one back.
  files_.SetFile("t.dbf", before);
  { dbf::TDBF_Data("t", "w").Close(); }
  EXPECT_EQ(*files_.FindFile("t.dbf"), before);

  // A read-only table never writes.
  files_.SetFile("t.dbf", before);
  { dbf::TDBF_Data("t", "R").Close(); }
  EXPECT_EQ(*files_.FindFile("t.dbf"), before);
}

TEST_F(DbfDataTest, LogFileOfAWritableTable) {
  Install(DbfBuilder().Field("A", 'C', 1).Record().Text(0, "x"));
  files_.SetFile("t.log", "old");
  {
    dbf::TDBF_Data t("t", "w");
    EXPECT_TRUE(t.IsOpen());
    // Opening for writing also opens an existing "t.log" beside the table.
    EXPECT_EQ(files_.OpenFiles(), 2);  // the data file and the log
  }
  EXPECT_EQ(*files_.FindFile("t.log"), "old");  // nothing is written to it
  files_.FailOpens("t.log", 1);
  EXPECT_THROW(dbf::TDBF_Data("t", "wr"), std::ios_base::failure);
  // The destructor does not run for an object whose constructor throws, so the data file opened
  // before the log has to be closed on the way out.
  EXPECT_EQ(files_.OpenFiles(), 0);
}

TEST(DbfOsFiles, UpperCaseNamesAndBackslashesAreFound) {
  namespace fs = std::filesystem;
  // Declared first and so destroyed last: the folder is removed after the readers and f have
  // closed their files, which Windows requires.
  const testsupport::ScratchDir scratch("dbf_os");
  const fs::path& dir = scratch.Path();
  DbfBuilder b(0x83);
  b.Field("NAME", 'C', 4).Field("M", 'M', 10);
  std::uint32_t memo = b.TextMemo("memo text");
  b.Record().Text(0, "abcd").Right(1, std::to_string(memo));
  ASSERT_TRUE(b.WriteFiles((dir / "P1").string()));
  fs::rename(dir / "P1.dbf", dir / "P1.DBF");
  fs::rename(dir / "P1.dbt", dir / "P1.DBT");
  {
    // The files are called P1.DBF and P1.DBT by now, so the reader must accept the backslash and
    // find both names whatever their case.
    std::string path = dir.string() + "\\p1";
    dbf::TDBF_Data t(path);
    ASSERT_TRUE(t.IsOpen());
    EXPECT_EQ(t.FieldByName("name"), Variant("abcd"));
    EXPECT_EQ(t.FieldByName("M"), Variant("memo text"));
  }
  // The class operations of the file layer on the same files.
  std::string data = (dir / "p1.dbf").string();
  EXPECT_TRUE(dbf::TFileHandle::FileExists(data));
  EXPECT_EQ(dbf::TFileHandle::FileSizeOf(data), static_cast<std::int64_t>(b.Dbf().size()));
  dbf::TFile f;
  ASSERT_TRUE(f.CreateNew((dir / "new.bin").string()));
  EXPECT_EQ(f.FileName, "new.bin");
  EXPECT_EQ(f.Write("0123456789", 10), 10);
  // Ten bytes less four puts the position at 6, and Seek returns the new position.
  EXPECT_EQ(f.Seek(-4, dbf::kSeekEnd), 6);
  char tail[8] = {};
  // Eight bytes are asked for and four are left, so the count tells how much is valid. The zeroed
  // buffer is what ends the text for the comparison after it.
  EXPECT_EQ(f.Read(tail, 8), 4);
  EXPECT_STREQ(tail, "6789");
  EXPECT_EQ(f.Size(), 10);
  f.Close();
  EXPECT_FALSE(f.IsOpen());
  // A closed file answers with -1, which differs from the 0 to be expected at the end of a file.
  EXPECT_EQ(f.Read(tail, 1), -1);
  EXPECT_TRUE(dbf::TFileHandle::RenameFile((dir / "new.bin").string(), (dir / "old.bin").string()));
  EXPECT_TRUE(dbf::TFileHandle::DeleteFile((dir / "old.bin").string()));
  EXPECT_FALSE(dbf::TFileHandle::FileExists((dir / "old.bin").string()));
}

TEST(DbfParseMode, Modes) {
  struct Case {
    const char* mode;
    // 0 is reading, 1 writing and 2 both. The mode is matched as a whole and in any case, so "rwx"
    // is unknown and, like the empty mode, falls back to reading, the choice that cannot change a
    // table.
    int access;
  } cases[] = {{"r", 0}, {"", 0}, {"x", 0}, {"w", 1}, {"W", 1}, {"rw", 2}, {"WR", 2}, {"rwx", 0}};
  for (const Case& c : cases) EXPECT_EQ(dbf::TDBF_Data::ParseMode(c.mode), c.access) << c.mode;
}

}  // namespace
