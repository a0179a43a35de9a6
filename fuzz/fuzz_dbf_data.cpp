// libFuzzer target: a table's data and memo bytes through the file layer.
// Input: byte 0 flags (bit 0 a memo file, bit 1 short reads, bit 2 deleted
// records loaded), bytes 1..4 the data file's length (little-endian, cut to
// what is there), the data file, then the memo file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dbf/dbf_data.h"
#include "dbf/form_table.h"
#include "dbf/memory_file.h"
#include "dbf/table_check.h"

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

  // Every value of every record, each memo with it: the memo reads of a table cost about
  // one pass over the memo file, however its memos point into it.
  {
    dbf::TDBF_Data table("t");
    for (table.First(true); !table.Eof(); table.Next(true)) {
      for (int i = 0; i < table.FieldCount(); ++i) {
        auto index = static_cast<std::uint8_t>(i);
        table.FieldByIndex(index);
        table.FieldText(table.GetFieldDef(index).Name);
        table.RawField(index);
      }
      table.FieldValue(util::Variant(std::int64_t{300}));
      table.IsDeleted();
    }
    table.Close();
    const std::string* memo = files.FindFile("t.dbt");
    const std::int64_t memo_size = memo ? static_cast<std::int64_t>(memo->size()) : 0;
    if (files.BytesRead("t.dbt") > 2 * memo_size + 4) __builtin_trap();
  }
  dbf::LoadFormTable("t", "", (flags & 4) != 0);
  dbf::TableWarnings("t");
  dbf::TDBF_Fields fields;
  dbf::ReadFieldDefs("t", fields);
  if (files.OpenFiles() != 0) __builtin_trap();  // every reader closes its files
  return 0;
}
