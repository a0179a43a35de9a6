/*
 * The Windows side of the scratch file: one synchronous handle to a temporary file that the system
 * deletes when the handle is closed. Append and ReadAt pass their offset in an OVERLAPPED, while
 * CopyTo writes at the target's current position, so AppendCopyOf sets that position first. As
 * elsewhere, size_ moves only after a complete write, and a failed one sets failed_ for good.
 */
#include <windows.h>

#include <string>
#include <string_view>

#include "platform/scratch_file.h"

namespace platform {
namespace {

HANDLE AsHandle(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }

// Splits the offset into the two 32-bit halves the API wants: 0x100000010 gives Offset 0x10 and
// OffsetHigh 1.
OVERLAPPED At(std::uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

}  // namespace

bool ScratchFile::Create() {
  wchar_t folder[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, folder);
  // A length above MAX_PATH means the buffer was too small and holds no path. Passing 0 makes
  // GetTempFileNameW create an empty file to claim the name, which is why CREATE_ALWAYS is used
  // below.
  if (length == 0 || length > MAX_PATH || ::GetTempFileNameW(folder, L"obz", 0, name) == 0)
    return false;
  // The name GetTempFileNameW reserved is opened again to be deleted when it is closed.
  HANDLE h = ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  // The claimed file exists already, and without a handle nothing would delete it on close.
  if (h == INVALID_HANDLE_VALUE) {
    ::DeleteFileW(name);
    return false;
  }
  handle_ = reinterpret_cast<std::intptr_t>(h);
  return true;
}

bool ScratchFile::Writable() {
  if (failed_ || saved_ || (handle_ == kNone && !Create())) {
    failed_ = true;
    return false;
  }
  return true;
}

bool ScratchFile::Append(std::string_view bytes) {
  if (!Writable()) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::size_t left = bytes.size() - done;
    // WriteFile takes a 32-bit count, so large data goes in steps of at most 1 GiB; 2.5 GiB takes
    // at least three.
    const DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
    OVERLAPPED at = At(size_ + done);
    DWORD put = 0;
    if (!::WriteFile(AsHandle(handle_), bytes.data() + done, chunk, &put, &at) || put == 0) {
      failed_ = true;
      return false;
    }
    done += put;
  }
  size_ += bytes.size();
  return true;
}

bool ScratchFile::ReadAt(std::uint64_t offset, std::size_t size, std::string& out) const {
  if (offset + size > size_) return false;
  if (size == 0) return true;
  const std::size_t start = out.size();
  out.resize(start + size);
  std::size_t done = 0;
  while (done < size) {
    const std::size_t left = size - done;
    const DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
    OVERLAPPED at = At(offset + done);
    DWORD got = 0;
    // Success with zero bytes means the end of the file, which would otherwise loop forever. The
    // string is restored to its old length.
    if (!::ReadFile(AsHandle(handle_), out.data() + start + done, chunk, &got, &at) || got == 0) {
      out.resize(start);
      return false;
    }
    done += got;
  }
  return true;
}

bool ScratchFile::CopyTo(std::intptr_t target, std::uint64_t offset, std::uint64_t size) const {
  // The null OVERLAPPED makes WriteFile use and advance the target's file position, so successive
  // pieces follow one another.
  return ReadPieces(offset, size, [target](std::string_view piece) {
    while (!piece.empty()) {
      const DWORD chunk = piece.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(piece.size());
      DWORD put = 0;
      if (!::WriteFile(AsHandle(target), piece.data(), chunk, &put, nullptr) || put == 0)
        return false;
      piece.remove_prefix(put);
    }
    return true;
  });
}

bool ScratchFile::AppendCopyOf(const ScratchFile& from, std::uint64_t offset, std::uint64_t size) {
  if (!Writable()) return false;
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(size_);
  // Reads and writes with an OVERLAPPED also move the position of a synchronous handle, so it may
  // be anywhere before this call.
  if (!::SetFilePointerEx(AsHandle(handle_), end, nullptr, FILE_BEGIN) ||
      !from.CopyTo(handle_, offset, size)) {
    failed_ = true;
    return false;
  }
  size_ += size;
  return true;
}

bool ScratchFile::Truncate(std::uint64_t size) {
  if (saved_ || handle_ == kNone || size > size_) return false;
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(size);
  // SetEndOfFile cuts at the current position, so the pointer has to be moved first. Later writes
  // are unaffected, as they set their own place.
  if (!::SetFilePointerEx(AsHandle(handle_), end, nullptr, FILE_BEGIN) ||
      !::SetEndOfFile(AsHandle(handle_)))
    return false;
  size_ = size;
  return true;
}

void ScratchFile::StartWriteBack(std::uint64_t, std::uint64_t) const {}

// Resetting the handle makes a second call harmless, and closing it is what removes the file.
void ScratchFile::Close() {
  if (handle_ != kNone) ::CloseHandle(AsHandle(handle_));
  handle_ = kNone;
}

}  // namespace platform
