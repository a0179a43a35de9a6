#include "platform/files.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#ifndef _WIN32
#include <dirent.h>
#endif

#include "platform/error_text.h"
#include "platform/text.h"

namespace platform {

using namespace platform::literals;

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
    // For example Ё, U+0401, becomes ё, U+0451.
    if (cp >= 0x0400 && cp <= 0x040F) lower = cp + 0x50;
    if (cp >= 0x0410 && cp <= 0x042F) lower = cp + 0x20;
    if (cp == 0x0490) lower = 0x0491;
    int out = Cp1251ByteOf(lower);
    // A negative result means no byte for the lower-case form, and the byte then maps to itself.
    t[b] = static_cast<char>(out < 0 ? b : out);
  }
  return t;
}

// Built at compile time, so folding is one array lookup and does not depend on the process's
// locale.
constexpr std::array<char, 256> kLower = MakeLowerTable();

#ifndef _WIN32
bool Exists(const std::string& utf8) {
  std::error_code ec;
  return fs::exists(FsPath(utf8), ec);
}

// The single entry of `folder` (UTF-8, "" = current directory) whose name
// equals `name1251` ignoring case; empty when there is none or more than one.
// A folder of many files is read once for every new file written into it: its entries are
// read as they are, and each name is compared as it is converted.
std::string FindNoCase(const std::string& folder, std::string_view name1251) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return {};
  std::string found;
  int matches = 0;
  // readdir returns null both at the end and on an error, and only errno tells them apart, so it
  // is cleared before each call, also after a `continue`.
  for (errno = 0; const dirent* entry = ::readdir(dir); errno = 0) {
    const std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    // The typed pointer selects the single-character overload of LowerCase1251.
    char (*fold)(char) = LowerCase1251;
    if (PathFromOsEquals(name, name1251, fold)) {
      found = name;
      ++matches;
    }
  }
  // Taken before closedir, which may change errno.
  const bool complete = errno == 0;
  ::closedir(dir);
  // A folder read only in part could hold a second match, so one match found there does not count.
  return matches == 1 && complete ? found : std::string{};
}
#endif

}  // namespace

// Without the cast, bytes from 0x80 up would be negative indexes where char is signed.
char LowerCase1251(char c) { return kLower[static_cast<unsigned char>(c)]; }

std::string LowerCase1251(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = LowerCase1251(c);
  return lower;
}

bool SameText1251(std::string_view a, std::string_view b) {
  // 1251 has one byte per character and folding keeps the length, so different sizes settle it.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerCase1251(a[i]) != LowerCase1251(b[i])) return false;
  return true;
}

// The char8_t view makes std::filesystem read the bytes as UTF-8 instead of the platform's narrow
// encoding.
std::filesystem::path FsPath(std::string_view os_path) {
  return fs::path(
      std::u8string_view(reinterpret_cast<const char8_t*>(os_path.data()), os_path.size()));
}

std::string Utf8Path(const std::filesystem::path& path) {
  std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}

std::string AbsoluteOsPath(std::string_view path1251) {
  std::error_code ec;
  std::filesystem::path path = std::filesystem::absolute(FsPath(OsPath(path1251)), ec);
  if (ec) return OsPath(path1251);
  return Utf8Path(path.lexically_normal());
}

std::error_code ChangeDirectory(std::string_view os_path) {
  std::error_code ec;
  fs::current_path(FsPath(os_path), ec);
  return ec;
}

#ifdef _WIN32
std::string OsPath(std::string_view path1251) {
  std::string slashed(path1251);
  for (char& c : slashed)
    if (c == '/') c = '\\';
  return Cp1251ToUtf8(slashed);
}
#else
std::string OsPath(std::string_view path1251) {
  std::string slashed(path1251);
  for (char& c : slashed)
    if (c == '\\') c = '/';
  std::string exact = Cp1251ToUtf8(slashed);
  // A path that exists as written wins over any other spelling, and the folders are not read for
  // it.
  if (exact.empty() || Exists(exact)) return exact;

  // Resolve component by component: "DATA/Sprpr.DBF" finds "data/SPRPR.dbf".
  std::string resolved;  // UTF-8, ends in "/" unless empty
  std::size_t pos = 0;
  // An absolute path starts its search in the root, not in the current directory.
  if (slashed[0] == '/') {
    resolved = "/";
    pos = 1;
  }
  // `<=` gives a path ending in "/" one last, empty component, so "DATA/" resolves to "data/" with
  // its slash kept.
  while (pos <= slashed.size()) {
    std::size_t end = slashed.find('/', pos);
    bool last = end == std::string::npos;
    if (last) end = slashed.size();
    std::string_view component = std::string_view(slashed).substr(pos, end - pos);
    std::string name_utf8 = Cp1251ToUtf8(component);
    // Empty components (from "//" or a final slash), "." and ".." are copied as they are; there is
    // no entry to look for.
    bool searchable = !component.empty() && component != "." && component != "..";
    // Tested under the folders resolved so far, so a component found by case lets the ones below
    // it match exactly.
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
#endif

// Anything but a folder counts, a device or FIFO included, whereas FileSizeOf accepts regular
// files only. An error counts as missing.
bool FileExists(std::string_view path1251) {
  std::error_code ec;
  fs::file_status st = fs::status(FsPath(OsPath(path1251)), ec);
  return !ec && fs::exists(st) && !fs::is_directory(st);
}

std::string InputFileProblem(std::string_view path1251, std::int64_t max_bytes,
                             std::string_view kind) {
  if (IsSpecialOsFile(OsPath(path1251))) return "не является обычным файлом"_w;
  const std::int64_t size = FileSizeOf(path1251);
  if (size <= max_bytes) return {};
  const std::int64_t units = size % 10;
  const std::int64_t tens = size % 100;
  const bool few = units >= 2 && units <= 4 && (tens < 12 || tens > 14);
  return "занимает "_w + std::to_string(size) + (few ? " байта"_w : " байт"_w) +
         ", больше, чем может занимать "_w + std::string(kind);
}

std::int64_t FileSizeOf(std::string_view path1251) {
  std::error_code ec;
  fs::path p = FsPath(OsPath(path1251));
  if (!fs::is_regular_file(p, ec)) return -1;
  auto size = fs::file_size(p, ec);
  return ec ? -1 : static_cast<std::int64_t>(size);
}

// Stripping the separators turns the root "/" into an empty text, which is also the result when
// the directory cannot be determined.
std::string CurrentDirectory() {
  std::error_code ec;
  fs::path current = fs::current_path(ec);
  if (ec) return {};
  std::string dir = PathFromOs(Utf8Path(current));
  while (!dir.empty() && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
  return dir;
}

// A missing name gives false too, so false does not mean that a regular file is there.
bool IsSpecialOsFile(std::string_view os_path) {
  std::error_code ec;
  fs::file_status st = fs::status(FsPath(os_path), ec);
  return !ec && fs::exists(st) && !fs::is_regular_file(st);
}

std::optional<std::string> ReadOsFile(std::string_view os_path) {
  std::FILE* f = OpenFile(FsPath(os_path), "rb");
  if (!f) return std::nullopt;
  std::string bytes;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
  // fread returns 0 at the end and on an error alike. The stream must be asked before fclose, and
  // the bytes of a broken read are dropped, not returned as a shorter file.
  bool ok = std::ferror(f) == 0;
  std::fclose(f);
  if (!ok) return std::nullopt;
  return bytes;
}

// The whole-text and the piecewise writes are the scratch-aware replace with fewer sinks.
WriteOutcome ReplaceFile(std::string_view path1251, std::string_view bytes) {
  return ReplaceFileInPieces(path1251, [bytes](const PieceSink& write) {
    return write(bytes) ? std::string() : "не записано"_w;
  });
}

WriteOutcome ReplaceFileInPieces(std::string_view path1251, const PieceSource& content) {
  return ReplaceFileFromPieces(path1251,
                               [&content](const FileSinks& sinks) { return content(sinks.bytes); });
}

// Keeps only success or failure; a caller that needs the reason uses ReplaceFile.
bool WriteTextFile(std::string_view path1251, std::string_view bytes) {
  return static_cast<bool>(ReplaceFile(path1251, bytes));
}

namespace {

// Where the name part of a 1251 path starts, and where its extension does (npos: none;
// a leading dot starts no extension).
struct NameParts {
  std::size_t name = 0;
  std::size_t dot = std::string_view::npos;
};

NameParts SplitName(std::string_view path1251) {
  NameParts parts;
  std::size_t slash = path1251.find_last_of("\\/");
  parts.name = slash == std::string_view::npos ? 0 : slash + 1;
  std::size_t dot = path1251.rfind('.');
  // A dot before the name belongs to a folder, as in "a.b\x", and one at its start is part of the
  // name, as in ".profile"; neither starts an extension.
  if (dot != std::string_view::npos && dot > parts.name) parts.dot = dot;
  return parts;
}

}  // namespace

// Counting starts at 1 for the plain name, so a loop from 1 tries the unnumbered name first. Only
// the last extension moves behind the number: "a.tar.gz" with 2 gives "a.tar (2).gz".
std::string NumberedName(std::string_view path1251, int n) {
  std::string name(path1251);
  if (n <= 1) return name;
  NameParts parts = SplitName(path1251);
  name.insert(parts.dot == std::string_view::npos ? name.size() : parts.dot,
              " (" + std::to_string(n) + ")");
  return name;
}

std::string ExtensionOf(std::string_view path1251) {
  NameParts parts = SplitName(path1251);
  if (parts.dot == std::string_view::npos) return {};
  return LowerCase1251(path1251.substr(parts.dot));
}

std::string WithExtension(std::string_view path1251, std::string_view extension) {
  NameParts parts = SplitName(path1251);
  // With no extension, dot is npos and substr takes the whole path, so the new extension is simply
  // appended.
  std::string name(path1251.substr(0, parts.dot));
  return name + std::string(extension);
}

std::string FolderOf(std::string_view path1251) {
  std::size_t slash = path1251.find_last_of("\\/");
  if (slash == std::string_view::npos) return {};
  // A name directly in the root keeps its separator: "\x" gives "\", because an empty text would
  // mean a bare name.
  return std::string(path1251.substr(0, slash == 0 ? 1 : slash));
}

namespace {

// The system's text for an error, in code page 1251: on Windows the runtime's text as it
// comes; on POSIX systems the error is an errno value.
std::string ErrorText(const std::error_code& ec) {
#ifdef _WIN32
  return ec.message();
#else
  return ErrnoText(ec.value());
#endif
}

}  // namespace

bool FolderExists(std::string_view path1251) {
  std::error_code ec;
  return fs::is_directory(FsPath(OsPath(path1251)), ec);
}

std::string CreateFolders(std::string_view folder1251) {
  std::error_code ec;
  fs::path os_folder = FsPath(OsPath(folder1251));
  fs::create_directories(os_folder, ec);
  if (ec) return ErrorText(ec);
  if (!fs::is_directory(os_folder, ec))
    return ErrorText(std::make_error_code(std::errc::not_a_directory));
  return {};
}

// Changes separators only; unlike OsPath it keeps the spelling and the 1251 bytes, so the result
// is not a path to open.
std::string DisplayPath(std::string_view path1251) {
  std::string shown(path1251);
#ifdef _WIN32
  std::replace(shown.begin(), shown.end(), '/', '\\');
#else
  std::replace(shown.begin(), shown.end(), '\\', '/');
#endif
  return shown;
}

}  // namespace platform
