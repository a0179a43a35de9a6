// A file of the operating system, opened by a UTF-8 OS path (see OsPath).
// POSIX descriptors in files_posix.cpp, Windows handles in files_win32.cpp.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

class OsFile {
 public:
  enum Access : int { kRead = 0, kWrite = 1, kReadWrite = 2 };
  enum Origin : int { kFromStart = 0, kFromCurrent = 1, kFromEnd = 2 };

  OsFile() = default;
  ~OsFile() { Close(); }
  OsFile(const OsFile&) = delete;
  OsFile& operator=(const OsFile&) = delete;

  /// Opens an existing regular file (never waiting for a FIFO's writer). On Windows a file
  /// opened for reading is shared with other readers only, one opened for writing with no one.
  bool Open(std::string_view os_path, Access access);
  /// Creates or truncates a file, open for reading and writing.
  bool Create(std::string_view os_path);
  bool IsOpen() const { return handle_ != kClosed; }
  /// Bytes read (0 at the end, -1 on an error or when closed).
  int Read(void* buffer, int count);
  /// Bytes written (-1 on an error or when closed).
  int Write(const void* buffer, int count);
  /// The new position, or -1.
  std::int64_t Seek(std::int64_t offset, Origin origin);
  /// Size of the open file; -1 when unknown.
  std::int64_t Size() const;
  void Close();

 private:
  static constexpr std::intptr_t kClosed = -1;
  std::intptr_t handle_ = kClosed;  // a descriptor, or a Windows HANDLE
};

}  // namespace platform
