// The POSIX side of the file layer; files_win32.cpp is its Windows twin.
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <system_error>

#include "platform/error_text.h"
#include "platform/files.h"
#include "platform/interrupt.h"
#include "platform/os_file.h"
#include "platform/text.h"

namespace platform {

using namespace platform::literals;

namespace {

// Gives the new file `fd` what the regular file it replaces has: its owner and group and
// its extended attributes where the process may set them, and its mode (after the owner,
// whose change clears the set-id bits).
void TakeOverFile(int fd, const std::string& os_target, const struct stat& old) {
  if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) &&
      ::fchown(fd, old.st_uid, old.st_gid) != 0) {
    // Not the process's to give away: the group alone, where the process is in it.
    [[maybe_unused]] const int grouped = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
  }
  const ssize_t size = ::listxattr(os_target.c_str(), nullptr, 0);
  if (size > 0) {
    std::string names(static_cast<std::size_t>(size), '\0');
    const ssize_t got = ::listxattr(os_target.c_str(), names.data(), names.size());
    for (std::size_t at = 0; got > 0 && at < static_cast<std::size_t>(got);) {
      const char* name = names.c_str() + at;
      at += std::char_traits<char>::length(name) + 1;
      const ssize_t length = ::getxattr(os_target.c_str(), name, nullptr, 0);
      if (length < 0) continue;
      std::string value(static_cast<std::size_t>(length), '\0');
      const ssize_t read = ::getxattr(os_target.c_str(), name, value.data(), value.size());
      if (read >= 0) ::fsetxattr(fd, name, value.data(), static_cast<std::size_t>(read), 0);
    }
  }
  ::fchmod(fd, old.st_mode & 07777);
}

int OsFlags(OsFile::Access access) {
  switch (access) {
    case OsFile::kWrite:
      return O_WRONLY;
    case OsFile::kReadWrite:
      return O_RDWR;
    default:
      return O_RDONLY;
  }
}

int OsWhence(OsFile::Origin origin) {
  switch (origin) {
    case OsFile::kFromCurrent:
      return SEEK_CUR;
    case OsFile::kFromEnd:
      return SEEK_END;
    default:
      return SEEK_SET;
  }
}

std::string OsError(int err) { return ErrnoText(err); }

// The OS path of a file to replace or remove: its folder found as OsPath finds it (ignoring
// case), the name itself exactly as written, so that "A.CSV" never replaces a file "a.csv".
// (A new file takes no name that exists in another case: see WriteNewFile.)
std::string TargetOsPath(std::string_view path1251) {
  const std::size_t cut = path1251.find_last_of("\\/");
  if (cut == std::string_view::npos) return Cp1251ToUtf8(path1251);
  std::string folder = cut == 0 ? std::string("/") : OsPath(path1251.substr(0, cut));
  if (folder.back() != '/') folder += '/';
  return folder + Cp1251ToUtf8(path1251.substr(cut + 1));
}

// The folder of a UTF-8 OS path, "." for a bare name.
std::string OsFolderOf(const std::string& os_path) {
  std::size_t slash = os_path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : os_path.substr(0, slash);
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
    return "не нашлось свободного имени для временного файла"_w;
  }

  // Writes a part of a scratch file at the end; empty on success, else the OS's reason.
  std::string CopyFrom(const ScratchFile& file, std::uint64_t offset, std::uint64_t size) {
    errno = 0;
    if (file.CopyTo(fd_, offset, size)) return {};
    return OsError(errno != 0 ? errno : EIO);
  }

  // Writes the bytes at the end; empty on success, else the OS's reason.
  std::string Write(std::string_view bytes) {
    const char* at = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
      ssize_t n = ::write(fd_, at, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return OsError(n < 0 ? errno : ENOSPC);
      at += n;
      left -= static_cast<std::size_t>(n);
    }
    return {};
  }

  // Gives the file the mode of the file it replaces (when there is one) and flushes it to
  // the disk; empty on success, else the OS's reason.
  std::string Finish(const std::string& os_target) {
    struct stat old {};
    if (!os_target.empty() && ::lstat(os_target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
      TakeOverFile(fd_, os_target, old);
    if (::fsync(fd_) != 0 && errno != EINVAL) return OsError(errno);
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return OsError(errno);
    return {};
  }

  std::string WriteAll(std::string_view bytes, const std::string& os_target) {
    std::string error = Write(bytes);
    return error.empty() ? Finish(os_target) : error;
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

std::FILE* OpenFile(const std::filesystem::path& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

bool RenameOsFile(std::string_view old_os_path, std::string_view new_os_path) {
  return std::rename(std::string(old_os_path).c_str(), std::string(new_os_path).c_str()) == 0;
}

bool DeleteOsFile(std::string_view os_path) { return ::unlink(std::string(os_path).c_str()) == 0; }

bool OsFile::Open(std::string_view os_path, Access access) {
  Close();
  // O_NONBLOCK: a FIFO swapped in after the caller's check must not wait for a writer.
  int fd = ::open(std::string(os_path).c_str(), OsFlags(access) | O_CLOEXEC | O_NONBLOCK);
  struct stat st;
  if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    ::close(fd);
    fd = -1;
  }
  if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  handle_ = fd >= 0 ? fd : kClosed;
  return IsOpen();
}

bool OsFile::Create(std::string_view os_path) {
  Close();
  handle_ = ::open(std::string(os_path).c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (handle_ < 0) handle_ = kClosed;
  return IsOpen();
}

int OsFile::Read(void* buffer, int count) {
  if (!IsOpen() || count < 0) return -1;
  ssize_t got;
  do {
    got = ::read(static_cast<int>(handle_), buffer, static_cast<std::size_t>(count));
  } while (got < 0 && errno == EINTR);
  return static_cast<int>(got);
}

int OsFile::Write(const void* buffer, int count) {
  if (!IsOpen() || count < 0) return -1;
  ssize_t put;
  do {
    put = ::write(static_cast<int>(handle_), buffer, static_cast<std::size_t>(count));
  } while (put < 0 && errno == EINTR);
  return static_cast<int>(put);
}

std::int64_t OsFile::Seek(std::int64_t offset, Origin origin) {
  if (!IsOpen()) return -1;
  return ::lseek(static_cast<int>(handle_), static_cast<off_t>(offset), OsWhence(origin));
}

std::int64_t OsFile::Size() const {
  struct stat st;
  if (!IsOpen() || ::fstat(static_cast<int>(handle_), &st) != 0) return -1;
  return st.st_size;
}

void OsFile::Close() {
  if (IsOpen()) ::close(static_cast<int>(handle_));
  handle_ = kClosed;
}

WriteOutcome ReplaceFileFromPieces(std::string_view path1251,
                                   const std::function<std::string(const FileSinks&)>& content) {
  WriteOutcome outcome{std::string(path1251), {}};
  std::string os_path = TargetOsPath(path1251);
  if (os_path.empty()) {
    outcome.error = "нет имени файла"_w;
    return outcome;
  }
  std::string folder = OsFolderOf(os_path);
  TempFile temp;
  outcome.error = temp.Create(folder);
  if (!outcome.error.empty()) return outcome;
  std::string write_error;
  FileSinks sinks;
  sinks.bytes = [&](std::string_view piece) {
    if (write_error.empty()) write_error = temp.Write(piece);
    return write_error.empty();
  };
  sinks.scratch = [&](const ScratchFile& file, std::uint64_t offset, std::uint64_t size) {
    if (write_error.empty()) write_error = temp.CopyFrom(file, offset, size);
    return write_error.empty();
  };
  const std::string content_error = content(sinks);
  outcome.error = !write_error.empty() ? write_error : content_error;
  if (outcome.error.empty()) outcome.error = temp.Finish(os_path);
  if (!outcome.error.empty()) return outcome;
  if (::rename(temp.Path().c_str(), os_path.c_str()) != 0) {
    outcome.error = OsError(errno);
    return outcome;
  }
  temp.Commit();
  SyncFolder(folder);
  return outcome;
}

bool ReplaceFileWithScratch(std::string_view path1251, ScratchFile& file) {
  const std::string os_path = TargetOsPath(path1251);
  if (os_path.empty() || file.handle() == ScratchFile::kNone || file.saved()) return false;
  const int fd = static_cast<int>(file.handle());
  const std::string folder = OsFolderOf(os_path);
  struct stat st {};
  if (::lstat(os_path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    TakeOverFile(fd, os_path, st);
  } else {
    // A file made in a folder that passes its group on takes that group, as a new file
    // would. (Where it cannot, it keeps its own.)
    [[maybe_unused]] const bool grouped = ::stat(folder.c_str(), &st) == 0 &&
                                          (st.st_mode & S_ISGID) != 0 &&
                                          ::fchown(fd, static_cast<uid_t>(-1), st.st_gid) == 0;
  }
  if (::fsync(fd) != 0 && errno != EINVAL) return false;
  // Only a file made without a name can be linked; another file system refuses (EXDEV).
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  std::string temp;
  for (int attempt = 0; attempt < 100 && temp.empty(); ++attempt) {
    std::string name = folder + "/.obz-" + RandomHex() + ".tmp";
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
      temp = std::move(name);
    else if (errno != EEXIST)
      return false;
  }
  if (temp.empty()) return false;
  RemoveOnInterrupt guard(temp);
  if (::rename(temp.c_str(), os_path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  file.MarkSaved();
  SyncFolder(folder);
  return true;
}

WriteOutcome WriteNewFile(std::string_view path1251, std::string_view bytes) {
  WriteOutcome outcome{std::string(path1251), {}};
  std::string os_path = OsPath(path1251);
  if (os_path.empty()) {
    outcome.error = "нет имени файла"_w;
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
  outcome.error = "все имена с номерами уже заняты"_w;
  return outcome;
}

WriteOutcome ReserveNewFile(std::string_view path1251) {
  WriteOutcome outcome{std::string(path1251), {}};
  for (int n = 1; n <= kMaxNumbered; ++n) {
    outcome.path = NumberedName(path1251, n);
    std::string os_path = OsPath(outcome.path);
    if (os_path.empty()) {
      outcome.error = "нет имени файла"_w;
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
  outcome.error = "все имена с номерами уже заняты"_w;
  return outcome;
}

std::string CrtPath(std::string_view os_path) { return std::string(os_path); }

std::string FolderWriteProblem(std::string_view folder1251) {
  std::string os_folder = folder1251.empty() ? std::string(".") : OsPath(folder1251);
  struct stat st {};
  if (::stat(os_folder.c_str(), &st) != 0) return OsError(errno);
  if (!S_ISDIR(st.st_mode)) return OsError(ENOTDIR);
  if (::access(os_folder.c_str(), W_OK | X_OK) != 0) return OsError(errno);
  return {};
}

bool RemoveFile(std::string_view path1251) {
  std::string os_path = TargetOsPath(path1251);
  return ::unlink(os_path.c_str()) == 0 || errno == ENOENT;
}

}  // namespace platform
