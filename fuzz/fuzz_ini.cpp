// libFuzzer target: the settings-file reader on any bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/ini.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  platform::IniFile ini = platform::IniFile::Parse(bytes);
  for (std::string_view section : {"Other", "Name", "PathP1", "", "other"}) {
    // Keys the reader lists are read back through their own section, while "Spr" is also asked for
    // where it may be absent. Results are ignored; only crashes or sanitizer reports count.
    for (const std::string& key : ini.KeysOf(section)) ini.ReadString(section, key, "");
    ini.ReadString(section, "Spr", "default");
    ini.HasSection(section);
  }
  return 0;
}
