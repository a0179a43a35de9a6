// Our settings-file (INI) reader, with the semantics of the Windows profile
// functions: section and key names ignore case, the first occurrence wins, the
// keys of a section keep their file order, blanks around names and values are
// removed, a value in matching quotes is unquoted, lines starting with ";" are
// comments. Texts are code page 1251: a valid UTF-8 file (BOM or not) is
// converted, any other file is taken as 1251.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

class IniFile {
 public:
  /// Reads a file; a missing or unreadable file gives an empty INI.
  static IniFile Load(std::string_view path1251);
  /// Parses the bytes of a settings file.
  static IniFile Parse(std::string_view bytes);

  /// The value of `key` in `section`, or `default_value` when either is missing.
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view default_value) const;
  /// The key names of `section` in file order (each once); empty for a missing section.
  std::vector<std::string> KeysOf(std::string_view section) const;
  bool HasSection(std::string_view section) const;
  bool HasKey(std::string_view section, std::string_view key) const;

 private:
  struct Section {
    std::vector<std::pair<std::string, std::string>> entries;  // key, value in file order
    std::unordered_map<std::string, std::size_t> by_key;       // folded key -> entry
  };
  const Section* FindSection(std::string_view name) const;
  static const std::string* FindValue(const Section& s, std::string_view key);

  std::vector<Section> sections_;
  std::unordered_map<std::string, std::size_t> by_section_;  // folded name -> section
};

}  // namespace platform
