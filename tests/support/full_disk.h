// Write failures for tests: a file size limit of the process (every write past it
// fails as on a full disk), and a small tmpfs mounted for the test when the
// process may mount one.
#pragma once

#ifndef _WIN32  // POSIX only: Windows has neither limit

#include <sys/resource.h>

#include <cstddef>
#include <string>

namespace testsupport {

/// While it lives, no file of the process can grow beyond `bytes` (writes past it
/// fail with EFBIG instead of raising SIGXFSZ).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(std::size_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*old_handler_)(int) = nullptr;
};

/// A tmpfs of `bytes` mounted on a fresh folder, unmounted and removed at the end.
/// Mounted() is false where the process may not mount (the test then skips).
class TinyDisk {
 public:
  explicit TinyDisk(std::size_t bytes);
  ~TinyDisk();
  TinyDisk(const TinyDisk&) = delete;
  TinyDisk& operator=(const TinyDisk&) = delete;
  bool Mounted() const { return mounted_; }
  /// The mount point, an OS path without a trailing "/".
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  bool mounted_ = false;
};

}  // namespace testsupport
#endif
