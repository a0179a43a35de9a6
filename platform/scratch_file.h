// A temporary file of this process for data too large to keep in memory: appended to
// at its end, read anywhere, and gone when the object is destroyed (on POSIX it has no
// name from the start, so not even a crash leaves it behind), unless it is saved as a
// file of its own (ReplaceFileWithScratch). POSIX in scratch_file_posix.cpp, Windows in
// scratch_file_win32.cpp.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

class ScratchFile {
 public:
  ScratchFile() = default;  // the file is made by the first Append
  ~ScratchFile() { Close(); }
  ScratchFile(ScratchFile&& other) noexcept
      : handle_(other.handle_), size_(other.size_), failed_(other.failed_), saved_(other.saved_) {
    other.handle_ = kNone;
    other.size_ = 0;
  }
  ScratchFile& operator=(ScratchFile&& other) noexcept {
    if (this != &other) {
      Close();
      handle_ = other.handle_;
      size_ = other.size_;
      failed_ = other.failed_;
      saved_ = other.saved_;
      other.handle_ = kNone;
      other.size_ = 0;
    }
    return *this;
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  /// Appends the bytes; false when the file cannot be made or written: then they are not
  /// in it (the size stays), and no later Append is tried. False too once it is saved.
  bool Append(std::string_view bytes);
  /// Appends `size` bytes of `from` at `offset`, file to file where the system can.
  bool AppendCopyOf(const ScratchFile& from, std::uint64_t offset, std::uint64_t size);
  /// Drops the bytes past `size` (what was appended after it); false when it cannot, or
  /// once the file is saved.
  bool Truncate(std::uint64_t size);
  /// Appends `size` bytes from `offset` to `out`; false when they cannot be read.
  bool ReadAt(std::uint64_t offset, std::size_t size, std::string& out) const;
  /// Gives `size` bytes from `offset` to `write` in pieces of a few megabytes, in order;
  /// false when they cannot be read or `write` gives false.
  template <class Write>
  bool ReadPieces(std::uint64_t offset, std::uint64_t size, Write&& write) const;
  /// Writes `size` bytes from `offset` into the open file `target` (a descriptor, or a
  /// Windows HANDLE) at its position, file to file where the system can, without the
  /// bytes passing through this process; false when they cannot be read or written.
  bool CopyTo(std::intptr_t target, std::uint64_t offset, std::uint64_t size) const;
  std::uint64_t size() const { return size_; }
  /// Starts writing the bytes [offset, offset + size) out to the disk without waiting for
  /// it, so that flushing the file when it is saved finds little left to write. Nothing
  /// where the system has no such call.
  void StartWriteBack(std::uint64_t offset, std::uint64_t size) const;

  /// The open file (a descriptor, or a Windows HANDLE); kNone before the first Append.
  std::intptr_t handle() const { return handle_; }
  /// Says that the file has become a saved file under a name: from now on it is only read.
  void MarkSaved() { saved_ = true; }
  bool saved() const { return saved_; }
  static constexpr std::intptr_t kNone = -1;

 private:
  void Close();
  bool Create();
  bool Writable();                // the file is made (at the first write) and may be written
  std::intptr_t handle_ = kNone;  // a descriptor, or a Windows HANDLE
  std::uint64_t size_ = 0;
  bool failed_ = false;
  bool saved_ = false;
};

template <class Write>
bool ScratchFile::ReadPieces(std::uint64_t offset, std::uint64_t size, Write&& write) const {
  constexpr std::uint64_t kPiece = std::uint64_t{4} << 20;
  std::string piece;
  for (std::uint64_t done = 0; done < size; done += kPiece) {
    piece.clear();
    const auto part = static_cast<std::size_t>(std::min(kPiece, size - done));
    if (!ReadAt(offset + done, part, piece) || !write(std::string_view(piece))) return false;
  }
  return true;
}

}  // namespace platform
