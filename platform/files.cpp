#include "platform/files.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <system_error>

#include "platform/interrupt.h"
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
  return static_cast<bool>(ReplaceFile(path1251, bytes));
}

namespace {

std::string OsError(int err) { return std::error_code(err, std::generic_category()).message(); }

// The folder of a UTF-8 OS path, "." for a bare name.
std::string OsFolderOf(const std::string& os_path) {
  std::size_t slash = os_path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : os_path.substr(0, slash);
}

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
  if (dot != std::string_view::npos && dot > parts.name) parts.dot = dot;
  return parts;
}

std::string RandomHex() {
  unsigned char random[8] = {};
  if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    std::random_device device;
    for (unsigned char& byte : random) byte = static_cast<unsigned char>(device());
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char byte : random) {
    hex += kHex[byte >> 4];
    hex += kHex[byte & 15];
  }
  return hex;
}

// A new file of a folder under an unpredictable name, removed again unless Commit
// says it has been renamed into place; the interrupt handler removes it too.
class TempFile {
 public:
  TempFile() = default;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
  }

  // Creates the file; empty on success, else the OS's reason.
  std::string Create(const std::string& os_folder) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string path = os_folder + "/.obz-" + RandomHex() + ".tmp";
      // O_EXCL: a name that exists in any form, a symbolic link included, is never opened.
      int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd >= 0) {
        fd_ = fd;
        path_ = std::move(path);
        guard_ = std::make_unique<RemoveOnInterrupt>(path_);
        return {};
      }
      if (errno != EEXIST) return OsError(errno);
    }
    return "no free temporary file name";
  }

  // Writes everything, gives the file the mode of the file it replaces (when there is
  // one) and flushes it to the disk; empty on success, else the OS's reason.
  std::string WriteAll(std::string_view bytes, const std::string& os_target) {
    const char* at = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
      ssize_t n = ::write(fd_, at, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return OsError(n < 0 ? errno : ENOSPC);
      at += n;
      left -= static_cast<std::size_t>(n);
    }
    struct stat old {};
    if (::lstat(os_target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
      ::fchmod(fd_, old.st_mode & 07777);
    if (::fsync(fd_) != 0 && errno != EINVAL) return OsError(errno);
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return OsError(errno);
    return {};
  }

  const std::string& Path() const { return path_; }
  void Commit() {
    path_.clear();
    guard_.reset();
  }

 private:
  int fd_ = -1;
  std::string path_;
  std::unique_ptr<RemoveOnInterrupt> guard_;
};

// Makes a rename in the folder last through a crash; failures change nothing.
void SyncFolder(const std::string& os_folder) {
  int fd = ::open(os_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

enum class Move { kDone, kNameTaken, kFailed };

// Moves `temp` to `os_target` unless a file of that name exists; `error` gets the
// OS's reason of a failure.
Move MoveIfFree(const std::string& temp, const std::string& os_target, std::string& error) {
  auto failed = [&error](int err) {
    error = OsError(err);
    return Move::kFailed;
  };
  if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, os_target.c_str(), RENAME_NOREPLACE) == 0)
    return Move::kDone;
  if (errno == EEXIST) return Move::kNameTaken;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return failed(errno);
  // A file system without the no-replace rename: a hard link does the same.
  if (::link(temp.c_str(), os_target.c_str()) == 0) {
    ::unlink(temp.c_str());
    return Move::kDone;
  }
  if (errno == EEXIST) return Move::kNameTaken;
  if (errno != EPERM && errno != ENOTSUP && errno != EMLINK) return failed(errno);
  // Nor hard links (FAT): take the name with an empty file, then rename over it.
  int fd = ::open(os_target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return errno == EEXIST ? Move::kNameTaken : failed(errno);
  ::close(fd);
  if (::rename(temp.c_str(), os_target.c_str()) != 0) {
    int err = errno;
    ::unlink(os_target.c_str());
    return failed(err);
  }
  return Move::kDone;
}

constexpr int kMaxNumbered = 9999;

}  // namespace

WriteOutcome ReplaceFile(std::string_view path1251, std::string_view bytes) {
  WriteOutcome outcome{std::string(path1251), {}};
  std::string os_path = OsPath(path1251);
  if (os_path.empty()) {
    outcome.error = "no file name";
    return outcome;
  }
  std::string folder = OsFolderOf(os_path);
  TempFile temp;
  outcome.error = temp.Create(folder);
  if (outcome.error.empty()) outcome.error = temp.WriteAll(bytes, os_path);
  if (!outcome.error.empty()) return outcome;
  if (::rename(temp.Path().c_str(), os_path.c_str()) != 0) {
    outcome.error = OsError(errno);
    return outcome;
  }
  temp.Commit();
  SyncFolder(folder);
  return outcome;
}

WriteOutcome WriteNewFile(std::string_view path1251, std::string_view bytes) {
  WriteOutcome outcome{std::string(path1251), {}};
  std::string os_path = OsPath(path1251);
  if (os_path.empty()) {
    outcome.error = "no file name";
    return outcome;
  }
  std::string folder = OsFolderOf(os_path);
  TempFile temp;
  outcome.error = temp.Create(folder);
  if (outcome.error.empty()) outcome.error = temp.WriteAll(bytes, {});
  if (!outcome.error.empty()) return outcome;
  for (int n = 1; n <= kMaxNumbered; ++n) {
    outcome.path = NumberedName(path1251, n);
    Move move = MoveIfFree(temp.Path(), OsPath(outcome.path), outcome.error);
    if (move == Move::kFailed) return outcome;
    if (move == Move::kDone) {
      temp.Commit();
      SyncFolder(folder);
      return outcome;
    }
  }
  outcome.error = "every numbered name is taken";
  return outcome;
}

WriteOutcome ReserveNewFile(std::string_view path1251) {
  WriteOutcome outcome{std::string(path1251), {}};
  for (int n = 1; n <= kMaxNumbered; ++n) {
    outcome.path = NumberedName(path1251, n);
    std::string os_path = OsPath(outcome.path);
    if (os_path.empty()) {
      outcome.error = "no file name";
      return outcome;
    }
    int fd = ::open(os_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return outcome;
    }
    if (errno != EEXIST) {
      outcome.error = OsError(errno);
      return outcome;
    }
  }
  outcome.error = "every numbered name is taken";
  return outcome;
}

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
  std::string name(path1251.substr(0, parts.dot));
  return name + std::string(extension);
}

std::string FolderOf(std::string_view path1251) {
  std::size_t slash = path1251.find_last_of("\\/");
  if (slash == std::string_view::npos) return {};
  return std::string(path1251.substr(0, slash == 0 ? 1 : slash));
}

std::string FolderWriteProblem(std::string_view folder1251) {
  std::string os_folder = folder1251.empty() ? std::string(".") : OsPath(folder1251);
  struct stat st {};
  if (::stat(os_folder.c_str(), &st) != 0) return OsError(errno);
  if (!S_ISDIR(st.st_mode)) return OsError(ENOTDIR);
  if (::access(os_folder.c_str(), W_OK | X_OK) != 0) return OsError(errno);
  return {};
}

std::string CreateFolders(std::string_view folder1251) {
  std::error_code ec;
  fs::path os_folder(OsPath(folder1251));
  fs::create_directories(os_folder, ec);
  if (ec) return ec.message();
  if (!fs::is_directory(os_folder, ec)) return OsError(ENOTDIR);
  return {};
}

std::string DisplayPath(std::string_view path1251) {
  std::string shown(path1251);
  std::replace(shown.begin(), shown.end(), '\\', '/');
  return shown;
}

bool RemoveFile(std::string_view path1251) {
  std::string os_path = OsPath(path1251);
  return ::unlink(os_path.c_str()) == 0 || errno == ENOENT;
}

}  // namespace platform
