// A temporary file of this process for data too large to keep in memory: appended to
// at its end, read anywhere, and gone when the object is destroyed (on POSIX it has no
// name from the start, so not even a crash leaves it behind). POSIX in
// scratch_file_posix.cpp, Windows in scratch_file_win32.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

class ScratchFile {
 public:
  ScratchFile() = default;  // the file is made by the first Append
  ~ScratchFile() { Close(); }
  ScratchFile(ScratchFile&& other) noexcept
      : handle_(other.handle_), size_(other.size_), failed_(other.failed_) {
    other.handle_ = kNone;
    other.size_ = 0;
  }
  ScratchFile& operator=(ScratchFile&& other) noexcept {
    if (this != &other) {
      Close();
      handle_ = other.handle_;
      size_ = other.size_;
      failed_ = other.failed_;
      other.handle_ = kNone;
      other.size_ = 0;
    }
    return *this;
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  /// Appends the bytes; false when the file cannot be made or written: then they are not
  /// in it (the size stays), and no later Append is tried.
  bool Append(std::string_view bytes);
  /// Appends `size` bytes from `offset` to `out`; false when they cannot be read.
  bool ReadAt(std::uint64_t offset, std::size_t size, std::string& out) const;
  std::uint64_t size() const { return size_; }

 private:
  void Close();
  bool Create();
  static constexpr std::intptr_t kNone = -1;
  std::intptr_t handle_ = kNone;  // a descriptor, or a Windows HANDLE
  std::uint64_t size_ = 0;
  bool failed_ = false;
};

}  // namespace platform
