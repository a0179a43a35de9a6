// Every real-world table of the shared corpus is read with TDBF_Data and
// compared with what an independent reader saw (expected/*.json), field by
// field, wherever the two sets of rules agree (see the corpus README).
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dbf/dbf_data.h"
#include "dbf/table_check.h"
#include "platform/datetime.h"
#include "platform/files.h"
#include "platform/text.h"
#include "support/corpus.h"
#include "support/file_bytes.h"
#include "support/json.h"
#include "support/scratch_dir.h"
#include "util/strings.h"

namespace {

namespace fs = std::filesystem;
using namespace platform::literals;

const std::string kCorpus = testsupport::CorpusDbfDir();

using testsupport::Json;
using testsupport::LoadJson;

// Gives two lower-case digits per byte, so 0xA8 becomes "a8"; the test compares these texts
// directly with the hex stored in the JSON. The loop variable has to be unsigned: a signed char of
// 0x80 or more would shift to a negative index into the digits.
std::string Hex(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Reads the digits in pairs, so "4b4f" gives "KO". A leftover single digit is dropped by the loop
// bound, and std::stoi throws on a pair that does not start with a hex digit.
std::string Unhex(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

// The result is a view into s, so it is valid only as long as the caller's buffer. Text made up
// wholly of the given characters gives an empty view.
std::string_view RightTrimmed(std::string_view s, std::string_view chars) {
  std::size_t end = s.find_last_not_of(chars);
  return end == std::string_view::npos ? std::string_view() : s.substr(0, end + 1);
}

// The 1251 form of an expected text when both rules agree on every character:
// ASCII for every code page; for cp866 tables also the Cyrillic letters and the
// other characters code pages 866 and 1251 share. nullopt otherwise.
std::optional<std::string> Agreed1251(const std::string& utf8, const std::string& encoding,
                                      std::uint8_t code_page_mode) {
  // The round trip detects characters that code page 1251 cannot hold: they do not come back as
  // the same UTF-8, and the text is then left out of the comparison.
  std::string text = platform::Utf8ToCp1251(utf8);
  if (platform::Cp1251ToUtf8(text) != utf8) return std::nullopt;
  // A table marked as 1251 is read as it is stored.
  if (encoding == "cp1251" && code_page_mode == dbf::kCodePageNone) return text;
  // One character outside the agreed set disqualifies the whole text, since a partly comparable
  // string could not be checked with a plain equality.
  for (unsigned char c : text) {
    if (c < 0x80) continue;
    if (encoding != "cp866" || code_page_mode != dbf::kCodePageDosToWin) return std::nullopt;
    // In code page 1251 the bytes from 0xC0 up are the basic Cyrillic letters; the listed bytes
    // are the other shared characters.
    bool shared =
        c >= 0xC0 || std::string_view("\xA8\xB8\xB9\xB0\xB7\xA4\xA0\xAA\xBA\xAF\xBF\xA1\xA2")
                             .find(static_cast<char>(c)) != std::string_view::npos;
    if (!shared) return std::nullopt;
  }
  return text;
}

// The tolerance is relative to b, about 4.4e-16 when b is 1, which allows for two number parsers
// that round the last bits differently. When b is 0 only an exact zero passes. The equality test
// comes first so that equal infinities match, as their difference is not a number.
bool SameDouble(double a, double b) {
  return a == b || std::fabs(a - b) <= 2 * std::fabs(b) * std::numeric_limits<double>::epsilon();
}

// Facts about one table that CompareValue needs for every field. They are set once before the
// walk; only the counter changes afterwards.
struct TableContext {
  std::string name;
  std::string encoding;
  std::string memo_kind;  // "", "dbt", "fpt"
  std::uint8_t version = 0;
  std::uint8_t code_page_mode = dbf::kCodePageDosToWin;
  // Block numbers above this are expected to read as an empty memo. It stays 0 when the memo file
  // is not a ".dbt".
  std::uint32_t memo_next_free = 0;
  int compared = 0;
};

// Assembles the first four bytes in little-endian order: 05 01 00 00 gives 261. Bytes that cannot
// be read stay zero because the buffer is cleared first. The last byte is widened before its shift
// so that it does not land in the sign bit of an int.
std::uint32_t MemoNextFree(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char b[4] = {};
  in.read(reinterpret_cast<char*>(b), 4);
  return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

// Holds one converted value against the other reader's. Cases that end in break reach the counter
// at the bottom, while those that return early are not counted. The ASSERT macros need a void
// function and leave only this one, so after a failed type check the caller goes on to the next
// field.
void CompareValue(const dbf::TDBF_FieldDef& def, std::string_view raw, const util::Variant& ours,
                  const Json& expected, TableContext& ctx, const std::string& where) {
  const std::string& tag = expected["type"].text;
  const Json& value = expected["value"];
  if (tag == "error" || tag == "bytes") return;  // the other reader failed; nothing to hold to
  switch (def.FieldType) {
    case 'C': {
      ASSERT_EQ(ours.Type(), util::VarType::String) << where;
      if (tag != "str") return;
      std::string_view cut = value.text;
      // The expected text ends at its first NUL and then loses its trailing blanks: "AB  "
      // followed by NUL and "zz" becomes "AB". The explicit length 2 is needed because the set of
      // characters itself contains a NUL.
      cut = RightTrimmed(cut.substr(0, cut.find('\0')), std::string_view(" \0", 2));
      auto agreed = Agreed1251(std::string(cut), ctx.encoding, ctx.code_page_mode);
      if (!agreed) return;
      // Only trailing blanks are ignored; leading ones must match.
      EXPECT_EQ(RightTrimmed(ours.AsString(), " "), *agreed) << where;
      break;
    }
    case 'N': {
      ASSERT_EQ(ours.Type(), util::VarType::Double) << where;
      // A null from the other reader must be 0.0 here. Decimals are stored in the JSON as text, so
      // they are parsed at this point; other tags carry a JSON number.
      double want = tag == "null"      ? 0.0
                    : tag == "decimal" ? std::strtod(value.text.c_str(), nullptr)
                                       : value.number;
      EXPECT_TRUE(SameDouble(ours.AsDouble(), want))
          << where << ": " << ours.AsDouble() << " vs " << want;
      break;
    }
    case 'F':
      if (tag == "float") {
        // This type is compared through the value's text, which is parsed here, so no variant type
        // is asserted first.
        EXPECT_TRUE(
            SameDouble(static_cast<double>(util::ParseNumber(ours.AsString())), value.number))
            << where;
      }
      break;
    case 'D': {
      ASSERT_EQ(ours.Type(), util::VarType::DateTime) << where;
      // 1900-01-01 is the value expected for every field in which the other reader found no date.
      double want = *platform::EncodeDate(1900, 1, 1);
      if (tag == "date") {
        // The text has the form "2024-02-29": year at 0, month at 5, day at 8.
        want = *platform::EncodeDate(std::stoi(value.text.substr(0, 4)),
                                     std::stoi(value.text.substr(5, 2)),
                                     std::stoi(value.text.substr(8, 2)));
      }
      EXPECT_EQ(ours.AsDateTime().days, want) << where;
      break;
    }
    case 'L':
      ASSERT_EQ(ours.Type(), util::VarType::Boolean) << where;
      // A logical field that the other reader gives as anything but a boolean must read as false.
      EXPECT_EQ(ours.AsBool(), tag == "bool" && value.boolean) << where;
      break;
    case 'M': {
      ASSERT_EQ(ours.Type(), util::VarType::String) << where;
      // Both forms are kept: the trimmed one decides whether there is a block number, while the
      // untrimmed one is itself the expected value of a blank ".fpt" field.
      std::string_view pointer = raw.substr(0, raw.find('\0'));
      std::string_view trimmed = pointer;
      while (!trimmed.empty() && static_cast<unsigned char>(trimmed.front()) <= 32)
        trimmed.remove_prefix(1);
      while (!trimmed.empty() && static_cast<unsigned char>(trimmed.back()) <= 32)
        trimmed.remove_suffix(1);
      if (ctx.memo_kind == "fpt") {
        // The ".fpt" file is never opened: the value is the block number as text.
        if (trimmed.empty()) {
          EXPECT_EQ(ours.AsString(), pointer) << where;
        } else if (trimmed.find_first_not_of("0123456789") == std::string_view::npos &&
                   trimmed.size() <= 9) {
          // Nine digits at most always fit an unsigned long. Converting to a number and back drops
          // leading zeros, so "007" is expected as "7", and block 0 as an empty text.
          unsigned long block = std::stoul(std::string(trimmed));
          EXPECT_EQ(ours.AsString(), block == 0 ? "" : std::to_string(block)) << where;
        }
        break;
      }
      if (ctx.memo_kind != "dbt") return;
      if (trimmed.empty()) {
        EXPECT_EQ(RightTrimmed(ours.AsString(), " "), "") << where;
        break;
      }
      // With a next free block of 5, a pointer of 6 must give an empty text, while 5 is still
      // compared with the other reader's memo.
      if (std::stoul(std::string(trimmed)) > ctx.memo_next_free) {
        EXPECT_EQ(ours.AsString(), "") << where;
        break;
      }
      if (tag != "str") return;
      auto agreed = Agreed1251(value.text, ctx.encoding, ctx.code_page_mode);
      if (!agreed) return;
      // Memo text is compared whole, trailing blanks included, unlike the character fields above.
      EXPECT_EQ(ours.AsString(), *agreed) << where;
      break;
    }
    default:
      return;  // binary types of other dialects: the raw bytes were compared
  }
  ++ctx.compared;
}

// The table names, none without the corpus (the listing runs while the tests are found).
std::vector<std::string> CorpusTables() {
  std::vector<std::string> names;
  if (!testsupport::HaveCorpus()) return names;
  for (const auto& entry : fs::directory_iterator(kCorpus))
    if (entry.path().extension() == ".dbf") names.push_back(entry.path().stem().string());
  // The order of a directory listing is unspecified; sorting keeps the order of the generated
  // tests stable.
  std::sort(names.begin(), names.end());
  return names;
}

using Corpus = testsupport::CorpusTest;
class CorpusTable : public testsupport::CorpusTest,
                    public ::testing::WithParamInterface<std::string> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CorpusTable);  // no corpus, no tables

// The parameterized tests cover whatever files are found, so a missing table would just mean one
// test less. The fixed count makes that a failure.
TEST_F(Corpus, HoldsTwentyFourTables) { EXPECT_EQ(CorpusTables().size(), 24u); }

// Checks go from the outside in: header, field descriptors, record count, then each record's raw
// bytes and converted values. Later steps rely on earlier ones, so a table that does not open or
// has another field count ends the test at once.
TEST_P(CorpusTable, ReadsAsTheIndependentReaderWhereTheRulesAgree) {
  const std::string& name = GetParam();
  Json expected = LoadJson(kCorpus + "/expected/" + name + ".json");
  const Json& reader = expected["dbfread"];
  std::string memo = reader["memo_file"].IsNull() ? "" : reader["memo_file"].text;
  // The last three characters of the file name give the kind, "dbt" or "fpt". The length check
  // asks for at least one character in front of the dot and extension.
  std::string memo_kind = memo.size() > 4 ? memo.substr(memo.size() - 3) : "";
  // Read before the table opens its files: on Windows it opens them without sharing.
  std::uint32_t memo_next_free = memo_kind == "dbt" ? MemoNextFree(kCorpus + "/" + memo) : 0;
  dbf::TDBF_Data table(kCorpus + "/" + name);
  ASSERT_TRUE(table.IsOpen());

  // Header and descriptors.
  const Json& h = expected["header"];
  dbf::TDBF_Header header = table.ReadHeader();
  EXPECT_EQ(Hex(std::string_view(reinterpret_cast<const char*>(&header.Version), 1)),
            h["hex"].text.substr(0, 2));
  EXPECT_EQ(header.RecordCount, h["numrecords"].number);
  EXPECT_EQ(header.HeaderLength, h["headerlen"].number);
  EXPECT_EQ(header.RecordLength, h["recordlen"].number);
  // A slot cut short by the end of the file is no descriptor.
  std::vector<std::string> slots;
  // The slots are hex text, so 64 digits are the 32 bytes of one complete descriptor.
  for (const Json& slot : expected["descriptors"]["slots"].items)
    if (slot.text.size() == 64) slots.push_back(Unhex(slot.text));
  ASSERT_EQ(table.FieldCount(), slots.size());
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const std::string& slot = slots[i];
    dbf::TDBF_FieldDef def = table.GetFieldDef(static_cast<std::uint8_t>(i));
    // The name ends at the first NUL or after ten characters; min also covers a slot without any
    // NUL, where find returns npos.
    EXPECT_EQ(def.Name, slot.substr(0, std::min<std::size_t>(slot.find('\0'), 10)).substr(0, 10));
    EXPECT_EQ(def.FieldType, slot[11]);
    // Through the unsigned cast a length byte such as 0xFE compares as 254 and not as a negative
    // number.
    EXPECT_EQ(def.Len, static_cast<std::uint8_t>(slot[16]));
    EXPECT_EQ(def.Dec, static_cast<std::uint8_t>(slot[17]));
  }

  // The walk visits the header's count, never more than the file holds.
  std::int64_t size = static_cast<std::int64_t>(fs::file_size(kCorpus + "/" + name + ".dbf"));
  std::int64_t body = size - header.HeaderLength;
  // Rounds up, so a record cut off by the end of the file still counts: 250 bytes of body with
  // records of 100 give (250 + 99) / 100 = 3. The first test also keeps a zero record length out
  // of the division.
  std::uint64_t held =
      header.RecordLength == 0 || body <= 0
          ? 0
          : (static_cast<std::uint64_t>(body) + header.RecordLength - 1) / header.RecordLength;
  EXPECT_EQ(table.RecordCount(), std::min<std::uint64_t>(header.RecordCount, held));

  TableContext ctx;
  ctx.name = name;
  ctx.encoding = expected["encoding"].text;
  ctx.version = header.Version;
  ctx.code_page_mode = table.CodePageMode();
  ctx.memo_kind = memo_kind;
  ctx.memo_next_free = memo_next_free;

  // Records by index; the fields whose layout both readers share.
  std::map<std::uint32_t, const Json*> by_index;
  const Json& records = expected["records"];
  for (const Json& r : records.items)
    if (r["index"].kind == Json::kNumber)  // null: not on a record boundary of ours
      by_index[static_cast<std::uint32_t>(r["index"].number)] = &r;
  // Counts the leading fields whose lengths agree. The first difference shifts everything after it
  // in the record, so later fields are left out even if their own lengths match.
  std::size_t shared_fields = 0;
  const Json& fields = reader["fields"];
  while (shared_fields < fields.items.size() && shared_fields < table.FieldCount() &&
         fields.items[shared_fields]["length"].number ==
             table.GetFieldDef(static_cast<std::uint8_t>(shared_fields)).Len)
    ++shared_fields;
  bool comparable =
      reader["status"].text == "ok" && reader["header_problems"].items.empty() && !records.IsNull();
  // Past a field the other reader sized differently, its records are misaligned.
  std::uint32_t last_index = shared_fields < table.FieldCount() ? 0 : 0xFFFFFFFF;

  int live = 0, deleted = 0;
  for (table.First(true); !table.Eof(); table.Next(true)) {
    (table.IsDeleted() ? deleted : live)++;
    std::uint32_t index = table.RecNo() - 1;
    auto it = by_index.find(index);
    // If the layouts differ, last_index is 0 and only the first record is compared, because it
    // starts at the same place for both readers. Skipped records have already been counted as live
    // or deleted.
    if (!comparable || it == by_index.end() || index > last_index) continue;
    const Json& r = *it->second;
    std::string where = name + " record " + std::to_string(table.RecNo());
    EXPECT_EQ(table.IsDeleted(), r["deleted"].boolean) << where;
    for (std::size_t f = 0; f < shared_fields; ++f) {
      auto i = static_cast<std::uint8_t>(f);
      std::string field_where = where + " field " + table.GetFieldDef(i).Name;
      std::string_view raw = table.RawField(i);
      // Raw bytes come first and stop the test when they differ, so a mismatch reported by
      // CompareValue points to the conversion and not to the position of the field.
      ASSERT_EQ(Hex(raw), r["raw"].items[f].text) << field_where;
      ++ctx.compared;
      CompareValue(table.GetFieldDef(i), raw, table.FieldByIndex(i), r["values"].items[f], ctx,
                   field_where);
    }
  }
  EXPECT_EQ(static_cast<std::uint32_t>(live + deleted), table.RecordCount());
  // Totals are comparable only if both readers saw the same records: nothing skipped, equal counts
  // and one shared layout.
  if (comparable && reader["skipped_offsets"].items.empty() &&
      records.items.size() == table.RecordCount() && last_index == 0xFFFFFFFF) {
    EXPECT_EQ(live, reader["live_count"].number);
    EXPECT_EQ(deleted, reader["deleted_count"].number);
  }
  RecordProperty("values_compared", ctx.compared);
  // Every table both readers read must really be compared.
  if (comparable && table.RecordCount() > 0 && shared_fields > 0) {
    EXPECT_GT(ctx.compared, 0) << name;
  }
}

// The checks for damage that shifts the records stay silent on what real programs wrote.
TEST_P(CorpusTable, ShowsNoSignOfShiftedRecords) {
  const std::string base = kCorpus + "/" + GetParam();
  std::vector<std::string> warnings = dbf::TableWarnings(base);
  dbf::TDBF_Data table(base);
  for (table.First(true); !table.Eof(); table.Next(true)) {
  }
  for (std::string& warning : dbf::RecordWarnings(table, base)) warnings.push_back(warning);
  table.Close();
  for (const std::string& warning : warnings)
    for (const std::string& sign : {"байт версии"_w, "меньше длины записи"_w, "метка удаления"_w})
      EXPECT_EQ(warning.find(sign), std::string::npos) << warning;
}

// Of the corpus only the table of Windows 1251 texts without a code page byte is read in
// the other code page (866, as every unmarked table is) and named so.
TEST_P(CorpusTable, NamesTextsReadInTheOtherCodePageOnlyWhereTheyAre) {
  const std::string base = kCorpus + "/" + GetParam();
  const std::vector<std::string> warnings = dbf::CodePageWarnings(base);
  if (GetParam() == "innaklkvt20180904")
    EXPECT_EQ(warnings,
              std::vector<std::string>{platform::DisplayPath(base + ".dbf") +
                                       ": тексты записаны в кодовой странице 1251, а читаются как "
                                       "866 (байт кодовой страницы 0x00): буквы искажены"_w});
  else
    EXPECT_EQ(warnings, std::vector<std::string>{});
}

// The table name becomes the test's name suffix, so each file name has to be unique and made of
// letters, digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(All, CorpusTable, ::testing::ValuesIn(CorpusTables()),
                         [](const auto& param_info) { return param_info.param; });

TEST_F(Corpus, DbaseIvMemosEndAtTheirStoredLength) {
  // dbase_8b has no 0x1A in its memo file: every memo used to run to the file's end.
  dbf::TDBF_Data table(kCorpus + "/dbase_8b");
  ASSERT_TRUE(table.IsOpen());
  std::uint8_t memo = table.FieldIndex("MEMO");
  // FieldIndex answers 255 for a name it does not find.
  ASSERT_NE(memo, 255);
  std::vector<std::string> memos;
  for (table.First(true); !table.Eof(); table.Next(true))
    memos.push_back(table.FieldByIndex(memo).AsString());
  // The texts are compared untrimmed: line breaks at the end of a memo belong to it, and the last
  // entry is ten blanks.
  const std::vector<std::string> expected = {
      "First memo\r\n", "Second memo\n", "Thierd memo\n", "Fourth memo\n", "Fifth memoo\n",
      "Sixth memoo\n",  "Seventh memo",  "Eigth memomo",  "Nineth memoo",  "          "};
  EXPECT_EQ(memos, expected);
}

TEST_F(Corpus, TableWithoutItsMemoFileGivesBlockNumbers) {
  // dbase_83 read without its ".dbt": a copy of the data file alone.
  const testsupport::ScratchDir scratch("dbf_nomemo");
  const fs::path& dir = scratch.Path();
  fs::copy_file(kCorpus + "/dbase_83.dbf", dir / "dbase_83.dbf",
                fs::copy_options::overwrite_existing);
  // The corpus is read-only; a read-only copy could not be deleted on Windows.
  fs::permissions(dir / "dbase_83.dbf", fs::perms::owner_write, fs::perm_options::add);
  Json expected = LoadJson(kCorpus + "/expected/dbase_83.json");
  dbf::TDBF_Data table((dir / "dbase_83").string());
  ASSERT_TRUE(table.IsOpen());
  std::uint8_t memo = table.FieldIndex("DESC");
  ASSERT_NE(memo, 255);
  int checked = 0;
  for (table.First(true); !table.Eof(); table.Next(true)) {
    std::string pointer(table.RawField(memo));
    // Strips leading blanks only; a field of nothing but blanks becomes empty and is skipped
    // below, as std::stoul would throw on it.
    std::string trimmed = pointer.substr(pointer.find_first_not_of(' ') == std::string::npos
                                             ? pointer.size()
                                             : pointer.find_first_not_of(' '));
    if (trimmed.empty()) continue;
    EXPECT_EQ(table.FieldByIndex(memo), util::Variant(std::to_string(std::stoul(trimmed))));
    ++checked;
  }
  // Without this the test would also pass if every pointer were blank.
  EXPECT_GT(checked, 0);
}

}  // namespace
