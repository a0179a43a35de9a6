// libFuzzer target: a table's data and memo bytes through the file layer.
// Input: byte 0 flags (bit 0 a memo file, bit 1 short reads, bit 2 deleted
// records loaded), bytes 1..4 the data file's length (little-endian, cut to
// what is there), the data file, then the memo file.
//
// The work per input follows the input: values are read by index (a lookup by name, linear
// over up to 255 fields, is made for one field per record), the walk of every value stops
// after kRecordsWalked records, and the loader, which reads every record the file holds, runs
// when those records times the bytes their fields span (up to 255 fields of 255 bytes, past
// a record length of 1) stay within kLoadBudget.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dbf/dbf_data.h"
#include "dbf/form_table.h"
#include "dbf/memory_file.h"
#include "dbf/table_check.h"

namespace {

constexpr std::uint32_t kRecordsWalked = 32;
constexpr std::uint64_t kLoadBudget = 1 << 15;

// Bytes the loader goes through: every record the walk visits, each as wide as its fields.
std::uint64_t LoadBytes(const dbf::TDBF_Data& table) {
  std::uint64_t width = std::uint64_t{table.ReadHeader().RecordLength} + 1;
  for (const dbf::TDBF_FieldDef& f : table.Fields().Fields)
    width = std::max<std::uint64_t>(width, std::uint64_t{f.Offset} + f.Len + f.Size);
  return width * table.RecordCount();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  const std::uint8_t flags = data[0];
  std::size_t length = data[1] | (data[2] << 8) | (data[3] << 16) | (std::size_t{data[4]} << 24);
  const char* rest = reinterpret_cast<const char*>(data + 5);
  const std::size_t rest_size = size - 5;
  if (length > rest_size) length = rest_size;

  dbf::TMemoryFileClass files;
  files.SetFile("t.dbf", std::string(rest, length));
  if (flags & 1) files.SetFile("t.dbt", std::string(rest + length, rest_size - length));
  if (flags & 2) files.SetReadChunk(3);
  dbf::ScopedFileClass scoped(files);

  // Every value of the first records, each memo with it: the memo reads of a table cost about
  // one pass over the memo file, however its memos point into it.
  std::vector<std::string> warnings;
  bool load = false;
  {
    dbf::TDBF_Data table("t");
    load = LoadBytes(table) <= kLoadBudget;
    for (table.First(true); !table.Eof() && table.RecNo() <= kRecordsWalked; table.Next(true)) {
      for (int i = 0; i < table.FieldCount(); ++i) {
        auto index = static_cast<std::uint8_t>(i);
        table.FieldByIndex(index);
        table.RawField(index);
      }
      const std::uint8_t named = static_cast<std::uint8_t>(table.RecNo() % 256);
      table.FieldText(table.GetFieldDef(named).Name);
      table.FieldValue(util::Variant(std::int64_t{300}));
      table.IsDeleted();
    }
    warnings = dbf::RecordWarnings(table, "t");
    table.Close();
    const std::string* memo = files.FindFile("t.dbt");
    const std::int64_t memo_size = memo ? static_cast<std::int64_t>(memo->size()) : 0;
    if (files.BytesRead("t.dbt") > 2 * memo_size + 4) __builtin_trap();
  }
  if (load) dbf::LoadFormTable("t", "", (flags & 4) != 0, true, nullptr, &warnings);
  dbf::TableWarnings("t", {"KOD_ZAV", "KOD_STR"});
  if (files.OpenFiles() != 0) __builtin_trap();  // every reader closes its files
  return 0;
}
