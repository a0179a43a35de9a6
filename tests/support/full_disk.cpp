/*
 * Each class changes the process or system in its constructor and keeps what its destructor needs
 * to undo that: the earlier limits and signal handler, or the folder and whether the mount worked.
 */
#ifndef _WIN32  // POSIX only: Windows has neither limit
#include "support/full_disk.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <vector>

namespace testsupport {

FileSizeLimit::FileSizeLimit(std::size_t bytes) {
  old_handler_ = ::signal(SIGXFSZ, SIG_IGN);
  ::getrlimit(RLIMIT_FSIZE, &old_);
  // Starting from the old limits leaves the hard limit alone, so the destructor may raise the soft
  // one again without privileges.
  rlimit limited = old_;
  limited.rlim_cur = bytes;
  ::setrlimit(RLIMIT_FSIZE, &limited);
}

FileSizeLimit::~FileSizeLimit() {
  ::setrlimit(RLIMIT_FSIZE, &old_);
  ::signal(SIGXFSZ, old_handler_);
}

TinyDisk::TinyDisk(std::size_t bytes) {
  const char* tmp = ::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/obz-disk-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  // An empty path_ tells the destructor that there is no folder to remove.
  if (!::mkdtemp(buffer.data())) return;
  path_ = buffer.data();
  std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
  mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

TinyDisk::~TinyDisk() {
  if (path_.empty()) return;
  // MNT_DETACH detaches the mount even while a file on it is open, so rmdir meets the bare folder.
  if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  ::rmdir(path_.c_str());
}

}  // namespace testsupport
#endif
