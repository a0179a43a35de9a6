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

  // Reading every value costs records x fields reads, each up to a whole memo:
  // the inputs are kept to a budget of cells so that a run stays fast.
  constexpr std::uint64_t kCellBudget = 512;
  std::uint64_t cells = 0;
  {
    dbf::TDBF_Data table("t");
    cells = std::uint64_t{table.RecordCount()} * (table.FieldCount() + 1u);
    std::uint64_t read = 0;
    for (table.First(true); !table.Eof() && read < kCellBudget; table.Next(true)) {
      for (int i = 0; i < table.FieldCount(); ++i, ++read) {
        auto index = static_cast<std::uint8_t>(i);
        table.FieldByIndex(index);
        table.FieldText(table.GetFieldDef(index).Name);
        table.RawField(index);
      }
      table.FieldValue(util::Variant(std::int64_t{300}));
      table.IsDeleted();
      ++read;
    }
    table.Close();
  }
  if (cells <= kCellBudget) dbf::LoadFormTable("t", "", (flags & 4) != 0);
  dbf::TDBF_Fields fields;
  dbf::ReadFieldDefs("t", fields);
  if (files.OpenFiles() != 0) __builtin_trap();  // every reader closes its files
  return 0;
}
