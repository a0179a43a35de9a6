#include "platform/files.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/text.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

// Lower case of every 1251 byte, worked out from its code point: Latin A-Z,
// Cyrillic U+0400..U+042F and U+0490 (Ґ) have their lower case 0x20 / 0x50 / 1 above.
constexpr std::array<char, 256> MakeLowerTable() {
  std::array<char, 256> t{};
  for (int b = 0; b < 256; ++b) {
    char32_t cp = Cp1251CodePoint(static_cast<unsigned char>(b));
    char32_t lower = cp;
    if (cp >= U'A' && cp <= U'Z') lower = cp + 0x20;
    if (cp >= 0x0400 && cp <= 0x040F) lower = cp + 0x50;
    if (cp >= 0x0410 && cp <= 0x042F) lower = cp + 0x20;
    if (cp == 0x0490) lower = 0x0491;
    int out = Cp1251ByteOf(lower);
    t[b] = static_cast<char>(out < 0 ? b : out);
  }
  return t;
}

constexpr std::array<char, 256> kLower = MakeLowerTable();

bool Exists(const std::string& utf8) {
  std::error_code ec;
  return fs::exists(fs::path(utf8), ec);
}

// The single entry of `folder` (UTF-8, "" = current directory) whose name
// equals `name1251` ignoring case; empty when there is none or more than one.
// Entries whose names code page 1251 cannot hold are never matched.
std::string FindNoCase(const std::string& folder, std::string_view name1251) {
  std::error_code ec;
  fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec);
  if (ec) return {};
  std::string found;
  int matches = 0;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return {};
    std::string entry = it->path().filename().string();
    if (!IsValidUtf8(entry)) continue;
    std::string entry1251 = Utf8ToCp1251(entry);
    if (Cp1251ToUtf8(entry1251) != entry) continue;
    if (SameText1251(entry1251, name1251)) {
      found = std::move(entry);
      ++matches;
    }
  }
  return matches == 1 ? found : std::string{};
}

}  // namespace

char LowerCase1251(char c) { return kLower[static_cast<unsigned char>(c)]; }

std::string LowerCase1251(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = LowerCase1251(c);
  return lower;
}

bool SameText1251(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerCase1251(a[i]) != LowerCase1251(b[i])) return false;
  return true;
}

std::string OsPath(std::string_view path1251) {
  std::string slashed(path1251);
  for (char& c : slashed)
    if (c == '\\') c = '/';
  std::string exact = Cp1251ToUtf8(slashed);
  if (exact.empty() || Exists(exact)) return exact;

  // Resolve component by component: "DATA/Sprpr.DBF" finds "data/SPRPR.dbf".
  std::string resolved;  // UTF-8, ends in "/" unless empty
  std::size_t pos = 0;
  if (slashed[0] == '/') {
    resolved = "/";
    pos = 1;
  }
  while (pos <= slashed.size()) {
    std::size_t end = slashed.find('/', pos);
    bool last = end == std::string::npos;
    if (last) end = slashed.size();
    std::string_view component = std::string_view(slashed).substr(pos, end - pos);
    std::string name_utf8 = Cp1251ToUtf8(component);
    bool searchable = !component.empty() && component != "." && component != "..";
    if (searchable && !Exists(resolved + name_utf8)) {
      std::string match = FindNoCase(resolved, component);
      // No single match: this name and the rest stay as written (nothing
      // further down can exist), under the folders found so far.
      if (match.empty()) return resolved + Cp1251ToUtf8(std::string_view(slashed).substr(pos));
      name_utf8 = std::move(match);
    }
    resolved += name_utf8;
    if (last) break;
    resolved += '/';
    pos = end + 1;
  }
  return resolved;
}

bool FileExists(std::string_view path1251) {
  std::error_code ec;
  fs::file_status st = fs::status(fs::path(OsPath(path1251)), ec);
  return !ec && fs::exists(st) && !fs::is_directory(st);
}

std::int64_t FileSizeOf(std::string_view path1251) {
  std::error_code ec;
  fs::path p(OsPath(path1251));
  if (!fs::is_regular_file(p, ec)) return -1;
  auto size = fs::file_size(p, ec);
  return ec ? -1 : static_cast<std::int64_t>(size);
}

std::string CurrentDirectory() {
  std::error_code ec;
  std::string dir = Utf8ToCp1251(fs::current_path(ec).string());
  if (ec) return {};
  while (!dir.empty() && dir.back() == '/') dir.pop_back();
  return dir;
}

bool WriteTextFile(std::string_view path1251, std::string_view bytes) {
  std::FILE* f = std::fopen(OsPath(path1251).c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (std::fclose(f) != 0) ok = false;
  return ok;
}

}  // namespace platform
