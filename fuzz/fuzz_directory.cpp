// libFuzzer target: a directory table loaded into the classification tree, then the tree
// filtered, ticked and collected. Input as fuzz_dbf_data (byte 0 flags: bit 0 a memo file,
// bit 1 short reads; bytes 1..4 the data file's length; the data file; the memo file),
// and the last 8 bytes of the input, when there are more, also as a filter pattern.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "dbf/memory_file.h"
#include "directory/directory_tree.h"
#include "tree/checkable.h"
#include "tree/tree.h"

namespace {

constexpr std::size_t kRecords = 128;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  const std::uint8_t flags = data[0];
  std::size_t length = data[1] | (data[2] << 8) | (data[3] << 16) | (std::size_t{data[4]} << 24);
  const char* rest = reinterpret_cast<const char*>(data + 5);
  const std::size_t rest_size = size - 5;
  if (length > rest_size) length = rest_size;
  // The load reads every record the file holds: the data file is cut after kRecords records,
  // so the work per input stays within bounds whatever its size.
  std::size_t data_length = length;
  if (length >= 12) {
    const auto* header = reinterpret_cast<const std::uint8_t*>(rest);
    const std::size_t header_length = header[8] | (header[9] << 8);
    const std::size_t record_length = std::max<std::size_t>(header[10] | (header[11] << 8), 1);
    data_length = std::min(length, header_length + kRecords * record_length + 1);
  }

  dbf::TMemoryFileClass files;
  files.SetFile("t.dbf", std::string(rest, data_length));
  if (flags & 1) files.SetFile("t.dbt", std::string(rest + length, rest_size - length));
  if (flags & 2) files.SetReadChunk(3);
  dbf::ScopedFileClass scoped(files);

  tree::TTree tree(nullptr, nullptr, nullptr, "root");
  directory::TDirectoryLoad report;
  directory::TArRecPred records = directory::LoadDirectoryTree(tree, "t", true, report);
  if (files.OpenFiles() != 0) __builtin_trap();
  // Every leaf points into the directory.
  for (void* leaf : tree.CollectData())
    if (leaf &&
        (leaf < static_cast<void*>(records.begin()) || leaf >= static_cast<void*>(records.end())))
      __builtin_trap();
  tree.ClickAt(1, 0);
  // The patterns themselves are fuzz_pattern's: one fixed and one of the input's here.
  tree.Filter("#*");
  if (size > 13) tree.Filter(std::string(reinterpret_cast<const char*>(data + size - 8), 8));
  if (auto* branch = tree.FindByPath("\xCE\xF2\xF0\xE0\xF1\xEB\xFC"))  // "Отрасль"
    branch->Click(1, 0);
  tree.CollectData();
  return 0;
}
