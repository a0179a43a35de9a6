#include "platform/ini.h"

#include <cstdio>
#include <memory>

#include "platform/files.h"
#include "platform/text.h"

namespace platform {

namespace {

// The line feed is absent because Parse splits at it; \x1A is the Ctrl-Z end mark of old DOS text
// files.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\x1A';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Takes off one pair only. A lone quote stays as it is, and two quotes with nothing between them
// give an empty value.
std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

// UTF-16 of either byte order, as Windows editors save "Unicode" files ("Unicode big
// endian" the other order).
std::string Utf16BytesToCp1251(std::string_view bytes, bool big_endian) {
  std::u16string text;
  text.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    text += static_cast<char16_t>(big_endian ? first << 8 | second : second << 8 | first);
  }
  return Utf16ToCp1251(text);
}

// UTF-16 saved without its BOM: a text of code page 1251 or UTF-8 holds no NUL byte, so two
// first characters of printable ASCII, each with a NUL beside it, tell UTF-16 and its order.
bool Utf16WithoutBom(std::string_view bytes, bool& big_endian) {
  if (bytes.size() < 4) return false;
  big_endian = bytes[0] == '\0';
  for (std::size_t i = 0; i < 4; i += 2) {
    const char zero = bytes[big_endian ? i : i + 1];
    const char ascii = bytes[big_endian ? i + 1 : i];
    const bool printable =
        (ascii >= 0x20 && ascii < 0x7F) || ascii == '\r' || ascii == '\n' || ascii == '\t';
    if (zero != '\0' || !printable) return false;
  }
  return true;
}

// The file's text in code page 1251.
std::string To1251(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xFE")) return Utf16BytesToCp1251(bytes.substr(2), false);
  if (bytes.starts_with("\xFE\xFF")) return Utf16BytesToCp1251(bytes.substr(2), true);
  if (bool big_endian = false; Utf16WithoutBom(bytes, big_endian))
    return Utf16BytesToCp1251(bytes, big_endian);
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  if (IsValidUtf8(bytes)) return Utf8ToCp1251(bytes);
  return std::string(bytes);
}

// Names compare ignoring case: they are looked up by their lower-case form.
std::string Fold(std::string_view name) { return LowerCase1251(name); }

std::string ReadWholeFile(std::string_view path1251) {
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, Closer> f(OpenFile(FsPath(OsPath(path1251)), "rb"));
  std::string bytes;
  if (!f) return bytes;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) bytes.append(buf, n);
  return bytes;
}

}  // namespace

IniFile IniFile::Load(std::string_view path1251) { return Parse(ReadWholeFile(path1251)); }

IniFile IniFile::Parse(std::string_view bytes) {
  IniFile ini;
  // rest, line, key and value are views into this string, so it must live until the loop ends;
  // what is kept is copied.
  const std::string text = To1251(bytes);
  std::string_view rest = text;
  Section* current = nullptr;  // null before the first section and in a repeated one
  while (!rest.empty()) {
    std::size_t eol = rest.find_first_of("\r\n");
    std::string_view line = Trim(rest.substr(0, eol));
    // One end character is cut at a time, so CR LF yields an extra empty line, which is skipped.
    rest = eol == std::string_view::npos ? std::string_view{} : rest.substr(eol + 1);
    if (line.empty() || line.front() == ';') continue;

    // The last bracket ends the name: [a]b] gives a]b. A line with [ but no ] falls through and is
    // read as a key.
    std::size_t close = line.rfind(']');
    if (line.front() == '[' && close != std::string_view::npos) {
      // The first section of a name wins; a repeated one is skipped whole.
      auto [it, added] =
          ini.by_section_.try_emplace(Fold(Trim(line.substr(1, close - 1))), ini.sections_.size());
      if (added) ini.sections_.emplace_back();
      // Another emplace_back may move the sections, but current is set anew right after each one,
      // so it never points at old storage.
      current = added ? &ini.sections_.back() : nullptr;
      continue;
    }
    if (!current) continue;

    std::size_t eq = line.find('=');
    std::string_view key = Trim(line.substr(0, eq));
    if (key.empty()) continue;
    std::string_view value =
        eq == std::string_view::npos ? std::string_view{} : Unquote(Trim(line.substr(eq + 1)));
    // The first key of a name wins.
    if (current->by_key.try_emplace(Fold(key), current->entries.size()).second)
      current->entries.emplace_back(std::string(key), std::string(value));
  }
  return ini;
}

const IniFile::Section* IniFile::FindSection(std::string_view name) const {
  auto it = by_section_.find(Fold(name));
  return it == by_section_.end() ? nullptr : &sections_[it->second];
}

const std::string* IniFile::FindValue(const Section& s, std::string_view key) {
  auto it = s.by_key.find(Fold(key));
  return it == s.by_key.end() ? nullptr : &s.entries[it->second].second;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view default_value) const {
  // A key that is present with an empty value returns the empty string, not the default.
  if (const Section* s = FindSection(section))
    if (const std::string* v = FindValue(*s, key)) return *v;
  return std::string(default_value);
}

std::vector<std::string> IniFile::KeysOf(std::string_view section) const {
  std::vector<std::string> keys;
  if (const Section* s = FindSection(section))
    for (const auto& e : s->entries) keys.push_back(e.first);
  return keys;
}

bool IniFile::HasSection(std::string_view section) const { return FindSection(section); }

bool IniFile::HasKey(std::string_view section, std::string_view key) const {
  const Section* s = FindSection(section);
  return s && FindValue(*s, key);
}

}  // namespace platform
