// What the program leaves in temporary places while it works (a converter's
// private folder, a result being written, a converter and everything it
// started) is registered here, so that SIGINT, SIGTERM or SIGHUP end the
// converters and remove those paths before the program dies by the signal.
//
//   platform::InstallInterruptCleanup();            // once, at start
//   platform::RemoveOnInterrupt guard(os_path);     // while the path is temporary
//
// Registration is lock-free and may happen on any thread; the handler uses
// only async-signal-safe calls.
#pragma once

#include <cstdint>

#include <string>

namespace platform {

/// Installs the handlers of SIGINT, SIGTERM and SIGHUP (a signal the program was
/// started with ignored stays ignored). The handler ends the registered converters,
/// removes the registered paths and then lets the signal end the program. SIGXFSZ is
/// ignored, so a write past a file-size limit fails instead of killing the program.
void InstallInterruptCleanup();

/// A file or a folder (with all it holds) removed when the program is interrupted
/// while the guard lives. The guard never removes the path itself.
class RemoveOnInterrupt {
 public:
  explicit RemoveOnInterrupt(const std::string& os_path);
  ~RemoveOnInterrupt();
  RemoveOnInterrupt(const RemoveOnInterrupt&) = delete;
  RemoveOnInterrupt& operator=(const RemoveOnInterrupt&) = delete;

 private:
  int slot_ = -1;  // -1: not registered (every slot in use or the path too long)
};

/// A running program tree that an interrupt ends: the handler sends a byte to
/// `wake_fd` (a socket) and then waits (a few seconds at most) for `done_fd` to reach its end,
/// which its supervisor closes once everything it started is gone.
class EndOnInterrupt {
 public:
  EndOnInterrupt(int wake_fd, int done_fd);
  ~EndOnInterrupt();
  EndOnInterrupt(const EndOnInterrupt&) = delete;
  EndOnInterrupt& operator=(const EndOnInterrupt&) = delete;

 private:
  int slot_ = -1;
};

/// A running program tree in a Windows job object (handles as integers) that an interrupt
/// ends, before any path is removed: the handler terminates the job and waits (a few
/// seconds at most) for `process` to be gone, so no file of the paths is held open then.
/// Windows only.
class EndJobOnInterrupt {
 public:
  EndJobOnInterrupt(std::intptr_t job, std::intptr_t process);
  ~EndJobOnInterrupt();
  EndJobOnInterrupt(const EndJobOnInterrupt&) = delete;
  EndJobOnInterrupt& operator=(const EndJobOnInterrupt&) = delete;

 private:
  int slot_ = -1;
};

/// Removes a file, or a folder with everything under it, using only system calls
/// (so a signal handler may use it); symbolic links are removed, never followed.
/// True when nothing is left under the path.
bool RemoveTreeNow(const char* os_path);

}  // namespace platform
