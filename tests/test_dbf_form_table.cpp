// The form table loader: field lists, deleted records, column kinds, and the
// direct cell path checked against the text path on random values.
#include "dbf/form_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "dbf/memory_file.h"
#include "platform/datetime.h"
#include "support/dbf_builder.h"

namespace {

using dbftest::DbfBuilder;
using util::Variant;

std::vector<std::string> ColumnNames(const util::TableArray& t) {
  std::vector<std::string> names;
  for (const auto& c : t.Columns()) names.push_back(c.Name);
  return names;
}

class FormTableTest : public ::testing::Test {
 protected:
  // "form" has ten records. "small" lacks K01_1, so a listed field that the table does not have
  // can be tried. The codes are written as "  1001 ", with blanks on both sides, so a comparison
  // with "1001" also checks the trimming.
  void SetUp() override {
    DbfBuilder b;
    b.Field("KOD_ZAV", 'C', 8).Field("KOD_STR", 'N', 4).Field("K01_1", 'N', 15, 1);
    for (int i = 1; i <= 10; ++i)
      b.Record(i == 3 || i == 7)
          .Text(0, "  " + std::to_string(1000 + i) + " ")
          .Right(1, std::to_string(i))
          .Right(2, std::to_string(i) + ".5");
    b.Install(files_, "form");
    DbfBuilder small;
    small.Field("KOD_ZAV", 'C', 8).Field("KOD_STR", 'N', 4).Record().Text(0, "1").Right(1, "2");
    small.Install(files_, "small");
  }

  // files_ has to stay declared before scoped_. Members are built in declaration order and
  // destroyed in reverse, so the scope made from files_ ends while files_ still exists.
  dbf::TMemoryFileClass files_;
  dbf::ScopedFileClass scoped_{files_};
};

// A list item is a field name in either case or a zero-based field number, and blanks and tabs
// around it are ignored. Thus "0" gives kod_zav, "2;2;k01_1" gives the same column three times,
// and in "3;254;255;-1;999;+1;x" only "+1" hits a field, number 1. Items that match nothing are
// dropped, while a blank list means all fields.
TEST_F(FormTableTest, FieldListsChooseTheColumns) {
  struct Case {
    const char* table;
    const char* list;
    std::vector<std::string> columns;
  } cases[] = {
      {"form", "KOD_ZAV;KOD_STR;K01_1", {"kod_zav", "kod_str", "k01_1"}},
      {"small", "KOD_ZAV;KOD_STR;K01_1", {"kod_zav", "kod_str"}},
      {"form", " kod_zav ; KOD_STR\t;K01_1;", {"kod_zav", "kod_str", "k01_1"}},
      {"form", "", {"kod_zav", "kod_str", "k01_1"}},
      {"form", "  \t ", {"kod_zav", "kod_str", "k01_1"}},
      {"form", "0", {"kod_zav"}},
      {"form", "2;2;k01_1", {"k01_1", "k01_1", "k01_1"}},
      {"form", "3;254;255;-1;999;+1;x", {"kod_str"}},
  };
  for (const Case& c : cases) {
    auto t = dbf::LoadFormTable(c.table, c.list, false);
    ASSERT_NE(t, nullptr) << c.list;
    EXPECT_EQ(ColumnNames(*t), c.columns) << c.list;
  }
  // A list whose items all match nothing is not the same as a blank list: it gives a null table
  // instead of all columns, as a table that does not exist does.
  EXPECT_EQ(dbf::LoadFormTable("form", "NOPE;7;255", false), nullptr);
  EXPECT_EQ(dbf::LoadFormTable("absent", "", false), nullptr);
  EXPECT_EQ(files_.OpenFiles(), 0);
}

TEST_F(FormTableTest, DeletedRecordsAreSkippedAndIdsKeepTheRecordNumbers) {
  auto t = dbf::LoadFormTable("form", "KOD_ZAV;KOD_STR;K01_1", false);
  ASSERT_NE(t, nullptr);
  // Ids are the 1-based record numbers, so skipping records 3 and 7 leaves gaps and the fourth row
  // has id 5. A row position has to be looked up by id, not computed from it.
  EXPECT_EQ(t->RowIndex(), (util::ArInt{1, 2, 4, 5, 6, 8, 9, 10}));
  for (bool mark : t->RowMarks()) EXPECT_FALSE(mark);
  EXPECT_TRUE(t->Frozen());
  EXPECT_TRUE(t->Tracking());
  EXPECT_FALSE(t->Modified());
  t->First();
  EXPECT_EQ(t->GetValue(Variant("kod_zav")), Variant("1001"));  // trimmed
  EXPECT_EQ(t->GetValue(Variant("kod_str")), Variant(std::int64_t{1}));
  EXPECT_EQ(t->GetValue(Variant("k01_1")), Variant(1.5));

  // With deleted records included all ten rows load, and the marks tell them apart: true at
  // positions 2 and 6, which are records 3 and 7.
  auto all = dbf::LoadFormTable("form", "", true);
  ASSERT_EQ(all->RowCount(), 10);
  EXPECT_EQ(all->RowMarks(), (std::vector<bool>{false, false, true, false, false, false, true,
                                                false, false, false}));
}

// Keys are compared with the trimmed cell, so "1002" finds the text "  1002 ". A key without a
// record, such as "9999", adds nothing, and an empty key set keeps no row but still gives a table.
// The deletion rule applies to matching records too.
TEST_F(FormTableTest, RecordFilterKeepsTheRowsOfItsKeysAsTheWholeLoadHasThem) {
  struct Case {
    const char* list;
    dbf::RecordFilter filter;
    bool include_deleted;
    util::ArInt ids;
  } cases[] = {
      {"KOD_ZAV;KOD_STR;K01_1", {"KOD_ZAV", {"1002", "1005", "9999"}}, false, {2, 5}},
      {"kod_str;kod_zav", {"kod_zav", {"1003", "1004"}}, false, {4}},  // 3 is deleted
      {"KOD_ZAV;KOD_STR", {"KOD_ZAV", {"1003", "1004"}}, true, {3, 4}},
      {"KOD_ZAV", {"KOD_ZAV", {}}, false, {}},
      // A key that is no loaded C column decides nothing: every record is kept.
      {"KOD_STR;K01_1", {"KOD_ZAV", {"1002"}}, false, {1, 2, 4, 5, 6, 8, 9, 10}},
      {"KOD_ZAV;KOD_STR", {"KOD_STR", {"2"}}, false, {1, 2, 4, 5, 6, 8, 9, 10}},
  };
  for (const Case& c : cases) {
    auto whole = dbf::LoadFormTable("form", c.list, c.include_deleted);
    auto some = dbf::LoadFormTable("form", c.list, c.include_deleted, true, &c.filter);
    ASSERT_NE(some, nullptr) << c.list;
    EXPECT_EQ(some->RowIndex(), c.ids) << c.list;
    EXPECT_EQ(ColumnNames(*some), ColumnNames(*whole));
    // Each kept row holds the cells of the same record in the whole load.
    for (some->First(); !some->Eof(); some->Next()) {
      const auto& all_ids = whole->RowIndex();
      // The same record can sit at different positions in the two tables, so it is found by id. In
      // the first case record 5 is at position 1 of the filtered table and at position 3 of the
      // whole one, whose ids start 1, 2, 4, 5.
      const auto at = std::find(all_ids.begin(), all_ids.end(), some->RowIndex()[some->Current()]);
      ASSERT_NE(at, all_ids.end());
      whole->MoveTo(static_cast<int>(at - all_ids.begin()));
      for (int col = 1; col <= some->ColumnCount(); ++col)
        EXPECT_EQ(some->GetValue(Variant(col)), whole->GetValue(Variant(col))) << c.list;
    }
  }
}

TEST_F(FormTableTest, AllDeletedGivesColumnsAndNoRows) {
  DbfBuilder b;
  b.Field("KOD_ZAV", 'C', 4).Record(true).Record(true);
  b.Install(files_, "gone");
  auto t = dbf::LoadFormTable("gone", "", false);
  // A table whose records are all deleted differs from one that cannot be loaded: it is not null
  // and keeps its columns.
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->ColumnCount(), 1);
  EXPECT_EQ(t->RowCount(), 0);
}

TEST_F(FormTableTest, ColumnKindsAndCells) {
  DbfBuilder b;
  b.Field("C", 'C', 7)
      .Field("NF", 'N', 8, 2)
      .Field("NI", 'N', 12)
      .Field("D", 'D', 8)
      .Field("L", 'L', 1)
      .Field("F", 'F', 8, 2)
      .Field("M", 'M', 10)
      .Field("Y", 'Y', 8);
  b.Record()
      .Text(0, "  ABC  ")
      .Right(1, "-12.25")
      .Right(2, "3000000000")
      .Text(3, "20240229")
      .Text(4, "t")
      .Right(5, "12.50")
      .Text(6, "")
      .Text(7, "odd");
  // This record covers cells that do not parse. The fields not set here stay blank, "12.5" is a
  // fraction in a field without decimals, and "x" is no number. The first cell holds code page 866
  // bytes, which the loader turns into 1251.
  b.Record().Text(0, "\x8F\xE0\xAE\xAC").Right(2, "12.5").Right(5, "x");
  b.Install(files_, "kinds");
  auto t = dbf::LoadFormTable("kinds", "", false);
  ASSERT_NE(t, nullptr);
  std::vector<std::uint8_t> kinds;
  for (int i = 0; i < t->ColumnCount(); ++i) kinds.push_back(t->ColumnKind(i));
  EXPECT_EQ(kinds, (std::vector<std::uint8_t>{util::vkString, util::vkFloat, util::vkInt64,
                                              util::vkDateTime, util::vkBoolean, util::vkFloat,
                                              util::vkString, util::vkString}));
  t->First();
  EXPECT_EQ(t->GetValue(Variant("c")), Variant("ABC"));
  EXPECT_EQ(t->GetValue(Variant("nf")), Variant(-12.25));
  EXPECT_EQ(t->GetValue(Variant("ni")), Variant(std::int64_t{3000000000}));  // beyond 32 bits
  EXPECT_EQ(t->GetValue(Variant("d")), Variant(util::DateTime{*platform::EncodeDate(2024, 2, 29)}));
  EXPECT_EQ(t->GetValue(Variant("l")), Variant(true));
  EXPECT_EQ(t->GetValue(Variant("f")), Variant(12.5));  // a point-written F value
  EXPECT_EQ(t->GetValue(Variant("m")), Variant(""));
  EXPECT_EQ(t->GetValue(Variant("y")), Variant("odd"));
  t->Next();
  EXPECT_EQ(t->GetValue(Variant("c")), Variant("\xCF\xF0\xEE\xEC"));  // "Пром" in 1251
  EXPECT_EQ(t->GetValue(Variant("ni")), Variant(std::int64_t{0}));    // a fraction
  EXPECT_EQ(t->GetValue(Variant("f")), Variant(0.0));
  EXPECT_EQ(t->GetValue(Variant("d")), Variant(util::DateTime{*platform::EncodeDate(1900, 1, 1)}));
}

TEST(FieldTypeToKind, Table) {
  struct Case {
    char letter;
    bool decimals;
    std::uint8_t fallback;
    util::TValueKind kind;
  } cases[] = {
      {'B', false, 0, util::vkString},
      {'C', true, 0, util::vkString},
      {'M', false, 0, util::vkString},
      {'P', false, 0, util::vkString},
      {'D', false, 0, util::vkDateTime},
      {'T', false, 0, util::vkDateTime},
      {'d', false, 0, util::vkDateTime},
      {'F', false, 0, util::vkFloat},
      {'L', false, 0, util::vkBoolean},
      {'N', true, 0, util::vkFloat},
      {'N', false, 0, util::vkInt64},
      {'I', true, 0, util::vkInt64},
      {'Y', false, 0, util::vkString},
      {'G', false, 255, util::vkString},
      {'0', false, util::vkFloat, util::vkFloat},
      {'c', false, util::vkInt64, util::vkInt64},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dbf::FieldTypeToKind(c.letter, c.decimals, c.fallback), c.kind) << c.letter;
}

TEST_F(FormTableTest, ReadFieldDefsCopiesTheFieldSet) {
  dbf::TDBF_Fields fields;
  dbf::ReadFieldDefs("form", fields);
  ASSERT_EQ(fields.Count, 3);
  EXPECT_EQ(fields.Fields[2].Name, "K01_1");
  // One byte of deletion mark, 8 of KOD_ZAV and 4 of KOD_STR come before this field: 1 + 8 + 4 =
  // 13. The field name keeps the case it was built with, unlike the column names of a loaded
  // table.
  EXPECT_EQ(fields.Fields[2].Offset, 13);
  // The set still holds three fields here, so the call has to clear it when the table cannot be
  // read. Leftovers would describe another table.
  dbf::ReadFieldDefs("absent", fields);
  EXPECT_EQ(fields.Count, 0);
  EXPECT_TRUE(fields.Fields.empty());
  EXPECT_EQ(files_.OpenFiles(), 0);
}

// A number text for a field of `len` characters: mostly plain decimals, with
// blanks, signs, leading zeros, long digit runs, exponents and junk mixed in.
std::string RandomNumberText(std::mt19937_64& rng, int len, int dec) {
  // Gives 0 to n - 1. n must be positive, since 0 would be a division by zero.
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<std::uint64_t>(n)); };
  auto digits = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('0' + pick(10));
    return s;
  };
  std::string s;
  // Numbers 0 to 8 each pick one odd form and 9 to 14 fall to the default, so the plain decimal
  // comes up about 6 times in 15.
  switch (pick(15)) {
    case 0:
      s = "";
      break;
    case 1:
      s = digits(1 + pick(len)) + "." + digits(pick(4));  // maybe "123."
      break;
    case 2:
      s = digits(1 + pick(3)) + "E" + (pick(2) ? "-" : "") + digits(1 + pick(2));
      break;
    case 3:
      s = std::string(1 + pick(3), '0') + digits(pick(6));
      break;
    case 4:
      s = digits(1 + pick(3)) + (pick(2) ? "x" : ".1.2");
      break;
    case 5:
      s = "-" + digits(pick(3)) + "." + digits(1 + pick(dec + 1));
      break;
    case 6:
      s = digits(16 + pick(3));  // more digits than the general text keeps
      break;
    case 7:
      // std::string(1, '\0') puts a real zero byte inside the text. A "\0" literal would add
      // nothing, because appending a C string stops at its first zero.
      s = digits(1 + pick(6)) + "." + digits(1 + pick(3)) + std::string(1, '\0') + "x1";
      break;
    case 8:
      s = "+" + digits(1 + pick(4)) + (pick(2) ? "." + digits(1 + pick(6)) : "") + " " +
          (pick(2) ? "" : "7");
      break;
    default:
      // The sign and the point take two characters, so len - dec - 2 digits still fit: for length
      // 15 and one decimal at most 12 digits, and 1 + 12 + 1 + 1 = 15. std::max keeps pick from
      // getting 0 or less in a narrow field.
      s = (pick(4) == 0 ? "-" : "") + digits(1 + pick(std::max(1, len - dec - 2)));
      if (dec > 0) s += "." + digits(dec);
      break;
  }
  if (s.size() > static_cast<std::size_t>(len)) s.resize(static_cast<std::size_t>(len));
  return s;
}

TEST_F(FormTableTest, DirectPathStoresWhatTheTextPathStores) {
  struct FieldSpec {
    const char* name;
    char type;
    int len, dec;
  } field_defs[] = {{"KOD_ZAV", 'C', 10, 0}, {"A", 'N', 15, 1}, {"B", 'N', 15, 0},
                    {"C", 'N', 20, 5},       {"D", 'N', 19, 0}, {"E", 'F', 12, 3},
                    {"G", 'D', 8, 0},        {"H", 'L', 1, 0},  {"I", 'N', 5, 1},
                    {"J", 'N', 7, 0},        {"K", 'N', 16, 4}};
  DbfBuilder b;
  for (const auto& s : field_defs)
    b.Field(s.name, s.type, static_cast<std::uint8_t>(s.len), static_cast<std::uint8_t>(s.dec));
  std::mt19937_64 rng(20240517);
  const char* texts[] = {"  ab ", "\x80\xA0 \xFC", "", "x\0y", "  \t"};
  const char* dates[] = {"20240101", "        ", "19991231", "20231301", "2020    "};
  for (int r = 0; r < 4000; ++r) {
    b.Record(rng() % 10 == 0);
    b.Text(0, texts[rng() % 5]);
    // These are the positions of the N and F fields in field_defs. Positions 0, 6 and 7 are the
    // text, date and logical fields, filled separately. Inserting a field in the list shifts the
    // positions after it, and they must be changed here too.
    for (std::size_t f : {1, 2, 3, 4, 5, 8, 9, 10}) {
      std::string v = RandomNumberText(rng, field_defs[f].len, field_defs[f].dec);
      if (rng() % 2)
        b.Right(f, v);
      else
        b.Text(f, v);
    }
    b.Text(6, dates[rng() % 5]).Text(7, rng() % 2 ? "T" : "?");
  }
  b.Install(files_, "random");
  for (bool include_deleted : {false, true}) {
    auto direct = dbf::LoadFormTable("random", "", include_deleted, true);
    auto text = dbf::LoadFormTable("random", "", include_deleted, false);
    ASSERT_NE(direct, nullptr);
    ASSERT_NE(text, nullptr);
    // The loop below moves both tables in step and tests only one of them for the end, so equal
    // rows have to be certain first.
    ASSERT_EQ(direct->RowIndex(), text->RowIndex());
    ASSERT_EQ(direct->RowMarks(), text->RowMarks());
    int compared = 0;
    for (direct->First(), text->First(); !direct->Eof(); direct->Next(), text->Next()) {
      for (int c = 1; c <= direct->ColumnCount(); ++c) {
        Variant a = direct->GetValue(Variant(c)), e = text->GetValue(Variant(c));
        ASSERT_EQ(a.Type(), e.Type());
        if (a.Type() == util::VarType::Double) {
          double x = a.AsDouble(), y = e.AsDouble();
          // Doubles are compared by their bytes, since == would take -0.0 for 0.0 and miss a lost
          // sign.
          ASSERT_EQ(std::memcmp(&x, &y, sizeof x), 0)
              << "row " << direct->RowNo() << " column " << c << ": " << x << " vs " << y;
        } else {
          ASSERT_EQ(a, e) << "row " << direct->RowNo() << " column " << c;
        }
        ++compared;
      }
    }
    // Guards against a loop that compared little or nothing. With about 3600 live records and 11
    // columns, some 39,600 cells are expected.
    EXPECT_GT(compared, 20000);
  }
}

// A table large enough to be read in ranges side by side gives the rows, cells and
// odd-mark warning of one walk over it (the text path reads it in one walk).
TEST_F(FormTableTest, ATableReadInRangesGivesWhatOneWalkGives) {
  struct Case {
    const char* what;
    std::vector<std::uint32_t> odd_marks;  // records whose deletion mark is neither " " nor "*"
  } cases[] = {
      {"no odd marks", {}},
      {"odd marks in several ranges", {1, 5, 42'501, 70'001, 70'002, 169'999}},
      {"an odd mark in the last range only", {150'000}},
  };
  constexpr std::uint32_t kRecords = 170'003;
  for (const Case& c : cases) {
    DbfBuilder b;
    b.Field("KOD_ZAV", 'C', 6).Field("KOD_STR", 'N', 4);
    for (std::uint32_t r = 1; r <= kRecords; ++r) {
      // Codes run from "100000" to "104999", except that each 997th record has the short code "0".
      // A record listed in odd_marks must not be a multiple of 997, because the raw record below
      // needs a six-character code to reach its 11 bytes: 1 + 6 + 4.
      const std::string code = std::to_string(r % 997 == 0 ? 0 : 100'000 + r % 5000);
      const std::string row = std::to_string(r % 10'000);
      if (std::find(c.odd_marks.begin(), c.odd_marks.end(), r) != c.odd_marks.end())
        b.RawRecord("#" + code + std::string(4 - row.size(), ' ') + row);
      else
        b.Record(r % 13 == 0).Text(0, r % 7 == 0 ? "" : code).Right(1, row);
    }
    b.Install(files_, "big");
    for (bool include_deleted : {false, true}) {
      std::vector<std::string> split_warnings, whole_warnings;
      auto split = dbf::LoadFormTable("big", "", include_deleted, true, nullptr, &split_warnings);
      auto whole = dbf::LoadFormTable("big", "", include_deleted, false, nullptr, &whole_warnings);
      ASSERT_NE(split, nullptr) << c.what;
      ASSERT_NE(whole, nullptr) << c.what;
      EXPECT_EQ(split_warnings, whole_warnings) << c.what;
      EXPECT_EQ(split_warnings.empty(), c.odd_marks.empty()) << c.what;
      ASSERT_EQ(split->RowIndex(), whole->RowIndex()) << c.what;
      ASSERT_EQ(split->RowMarks(), whole->RowMarks()) << c.what;
      EXPECT_EQ(split->LastId(), whole->LastId()) << c.what;
      for (split->First(), whole->First(); !split->Eof(); split->Next(), whole->Next())
        for (int col = 1; col <= split->ColumnCount(); ++col)
          ASSERT_EQ(split->GetValue(Variant(col)), whole->GetValue(Variant(col)))
              << c.what << ": row " << split->RowNo() << " column " << col;
      // The rows kept select as those of one walk: the texts of every range are found.
      auto view = split->SelectRows(Variant("kod_zav"), Variant("104999"));
      auto expected = whole->SelectRows(Variant("kod_zav"), Variant("104999"));
      EXPECT_EQ(view->RowIndex(), expected->RowIndex()) << c.what;
      // 34 records are built from this code: 4999, 9999 and so on up to 169999. Five of them get a
      // blank code instead and two more are deleted, so in the table without odd marks 27 remain
      // when deleted records are skipped.
      EXPECT_GT(view->RowCount(), 20) << c.what;
    }
    EXPECT_EQ(files_.OpenFiles(), 0);
  }
}

}  // namespace
