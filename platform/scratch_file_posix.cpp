/*
 * Keeps the scratch data in a file reached through one descriptor, made by the first write. Append
 * and ReadAt give explicit offsets and ignore the file position, whereas CopyTo writes at the
 * position of its target, so AppendCopyOf seeks first. size_ grows only after a whole write has
 * succeeded, and reads are checked against it. The first failed write sets failed_, which bars
 * further appends.
 */
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/scratch_file.h"

namespace platform {

bool ScratchFile::Create() {
  const char* dir = std::getenv("TMPDIR");
  const std::string folder = dir && *dir ? dir : "/tmp";
  int fd = -1;
#ifdef O_TMPFILE
  // A file without a name that can be given one later (ReplaceFileWithScratch). Nobody
  // can open it meanwhile, so it takes the mode a new file of the user gets.
  fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  // On failure, for instance on a file system without O_TMPFILE, control falls through to a named
  // file that is unlinked at once.
  if (fd >= 0) {
    handle_ = fd;
    return true;
  }
#endif
  std::string pattern = folder + "/.obz-scratch-XXXXXX";
  // mkstemp writes the chosen name into the string, so the unlink below sees the real path.
  fd = ::mkstemp(pattern.data());  // O_EXCL, mode 0600
  if (fd < 0) return false;
  ::unlink(pattern.c_str());
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  handle_ = fd;
  return true;
}

// A failed creation is remembered too, so it is not tried again.
bool ScratchFile::Writable() {
  if (failed_ || saved_ || (handle_ == kNone && !Create())) {
    failed_ = true;
    return false;
  }
  return true;
}

bool ScratchFile::Append(std::string_view bytes) {
  if (!Writable()) return false;
  const int fd = static_cast<int>(handle_);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(size_ + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Bytes already written by earlier rounds lie past size_, where ReadAt does not reach.
      failed_ = true;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  size_ += bytes.size();
  return true;
}

bool ScratchFile::ReadAt(std::uint64_t offset, std::size_t size, std::string& out) const {
  if (offset + size > size_) return false;
  // Must come before the read: with nothing appended yet there is no descriptor.
  if (size == 0) return true;
  const std::size_t start = out.size();
  out.resize(start + size);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(static_cast<int>(handle_), out.data() + start + done, size - done,
                              static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    // Zero means the file ended early, which counts as a failure. The string is cut back so the
    // caller finds it as it was.
    if (n <= 0) {
      out.resize(start);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

namespace {

// A write may take only part of the bytes, so it repeats until all are out, moving the target's
// position along.
bool WriteAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool ScratchFile::CopyTo(std::intptr_t target, std::uint64_t offset, std::uint64_t size) const {
  if (offset + size > size_) return false;
  const int out = static_cast<int>(target);
#ifdef __linux__
  // In the kernel; where it cannot (another file system, an older kernel) it stops at
  // once, and what is left is read and written.
  auto from = static_cast<loff_t>(offset);
  while (size > 0) {
    // The call advances from itself and leaves this file's own position alone; the null pointer
    // makes it use and advance the target's position. A later fallback therefore continues where
    // the kernel stopped: if 6 of 10 MB were copied, 4 MB remain from offset + 6 MB.
    const ssize_t n = ::copy_file_range(static_cast<int>(handle_), &from, out, nullptr,
                                        static_cast<std::size_t>(size), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    size -= static_cast<std::uint64_t>(n);
  }
  offset = static_cast<std::uint64_t>(from);
#endif
  // With size down to 0 this reads nothing and returns true.
  return ReadPieces(offset, size, [out](std::string_view piece) { return WriteAll(out, piece); });
}

bool ScratchFile::AppendCopyOf(const ScratchFile& from, std::uint64_t offset, std::uint64_t size) {
  if (!Writable()) return false;
  const int fd = static_cast<int>(handle_);
  // Append uses pwrite, which does not move the file position, so it has to be set to the end of
  // the data here.
  if (::lseek(fd, static_cast<off_t>(size_), SEEK_SET) < 0 || !from.CopyTo(handle_, offset, size)) {
    failed_ = true;
    return false;
  }
  size_ += size;
  return true;
}

bool ScratchFile::Truncate(std::uint64_t size) {
  // Gives false before the first write, even for size 0, as there is no file to cut.
  if (saved_ || handle_ == kNone || size > size_) return false;
  if (::ftruncate(static_cast<int>(handle_), static_cast<off_t>(size)) != 0) return false;
  size_ = size;
  return true;
}

void ScratchFile::StartWriteBack(std::uint64_t offset, std::uint64_t size) const {
#ifdef __linux__
  // The result is ignored because this is only a head start and not a guarantee that the data is
  // on disk.
  if (handle_ != kNone && size > 0)
    ::sync_file_range(static_cast<int>(handle_), static_cast<off_t>(offset),
                      static_cast<off_t>(size), SYNC_FILE_RANGE_WRITE);
#else
  (void)offset;
  (void)size;
#endif
}

// Leaves size_ and the flags alone; move assignment overwrites them right after.
void ScratchFile::Close() {
  if (handle_ != kNone) ::close(static_cast<int>(handle_));
  handle_ = kNone;
}

}  // namespace platform
