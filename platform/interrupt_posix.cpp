/*
 * Keeps two fixed tables, one of paths and one of running programs, and cleans up after them when
 * SIGINT, SIGTERM or SIGHUP arrives. Constructors claim a slot, fill it and then mark it active;
 * destructors mark it free again. The handler may break in between any two instructions, so it
 * takes no lock, allocates nothing and acts on active slots only. It ends the programs first, then
 * removes the paths, and finally lets the signal kill the process.
 */
#include "platform/interrupt.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// Slot states: a slot is taken by one compare-and-swap, filled, then published.
enum SlotState : int { kFree = 0, kFilling = 1, kActive = 2 };

constexpr int kPathSlots = 32;
constexpr int kProgramSlots = 16;
constexpr int kMaxDepth = 48;
constexpr int kProgramWaitMs = 5000;
constexpr int kInterruptSignals[] = {SIGINT, SIGTERM, SIGHUP};

struct PathSlot {
  std::atomic<int> state{kFree};
  char path[PATH_MAX];
};

struct ProgramSlot {
  std::atomic<int> state{kFree};
  int wake_fd = -1;
  int done_fd = -1;
};

PathSlot g_paths[kPathSlots];
ProgramSlot g_programs[kProgramSlots];
std::atomic<bool> g_cleaning{false};

// An atomic built on a lock could deadlock in the handler when the interrupted thread holds that
// lock.
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

// Claims the first free slot and leaves it in kFilling, which the handler skips until the caller
// stores kActive. A full table gives -1, and the caller then goes unregistered.
template <typename Slot, int N>
int TakeSlot(Slot (&slots)[N]) {
  for (int i = 0; i < N; ++i) {
    int expected = kFree;
    if (slots[i].state.compare_exchange_strong(expected, kFilling)) return i;
  }
  return -1;
}

bool IsDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

bool RemoveAt(int dir_fd, const char* name, int depth);

// Removes everything inside the open folder. Entries removed while the folder is
// read may hide others from the same pass, so passes repeat until one removes nothing.
void RemoveContents(int fd, int depth) {
  alignas(dirent64) char buffer[2048];
  for (int pass = 0; pass < 64; ++pass) {
    bool removed_any = false;
    if (::lseek(fd, 0, SEEK_SET) != 0) return;
    for (;;) {
      ssize_t n = ::getdents64(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      for (ssize_t at = 0; at < n;) {
        const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
        // Advanced before the checks below, or the continue would read the same entry forever.
        at += entry->d_reclen;
        if (IsDotOrDotDot(entry->d_name)) continue;
        if (RemoveAt(fd, entry->d_name, depth)) removed_any = true;
      }
    }
    if (!removed_any) return;
  }
}

// Unlinks first and opens only what turns out to be a folder, so a symbolic link is removed itself
// and its target stays. A name that is already gone counts as removed.
bool RemoveAt(int dir_fd, const char* name, int depth) {
  if (::unlinkat(dir_fd, name, 0) == 0) return true;
  if (errno == ENOENT) return true;
  if (errno != EISDIR && errno != EPERM) return false;
  // Each level holds an open descriptor and a 2048-byte buffer on the stack, so the descent stops
  // here; a folder this deep stays, and so do its parents.
  if (depth >= kMaxDepth) return false;
  int fd = ::openat(dir_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;
  RemoveContents(fd, depth + 1);
  ::close(fd);
  return ::unlinkat(dir_fd, name, AT_REMOVEDIR) == 0 || errno == ENOENT;
}

long MonotonicMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  // For example, 12 s and 345678901 ns give 12345.
  return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

// Waits until the read end reports its end (the supervisor has exited) or the time is up.
void WaitForEnd(int done_fd, long deadline_ms) {
  char sink[64];
  for (;;) {
    // Computed anew each round, so interrupted polls and arriving bytes do not lengthen the wait.
    long left = deadline_ms - MonotonicMs();
    if (left <= 0) return;
    pollfd p{done_fd, POLLIN, 0};
    int ready = ::poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return;
    ssize_t n = ::read(done_fd, sink, sizeof sink);
    // Bytes that arrive are thrown away; only a read of 0, when no write end is open any more,
    // means the end.
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) return;
  }
}

void OnInterrupt(int sig) {
  int saved_errno = errno;
  if (!g_cleaning.exchange(true)) {
    // All are woken before the first wait, so they shut down side by side and share one deadline
    // of 5 seconds.
    for (ProgramSlot& slot : g_programs)
      if (slot.state.load() == kActive) {
        char wake = 'k';
        [[maybe_unused]] ssize_t ignored = ::send(slot.wake_fd, &wake, 1, MSG_NOSIGNAL);
      }
    long deadline = MonotonicMs() + kProgramWaitMs;
    for (ProgramSlot& slot : g_programs)
      if (slot.state.load() == kActive) WaitForEnd(slot.done_fd, deadline);
    // Only after the programs, which could still be writing into these folders.
    for (PathSlot& slot : g_paths)
      if (slot.state.load() == kActive) RemoveTreeNow(slot.path);
  }
  // Die by the signal as without the handler: it is delivered once the handler returns.
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  ::sigemptyset(&plain.sa_mask);
  ::sigaction(sig, &plain, nullptr);
  ::raise(sig);
  errno = saved_errno;
}

}  // namespace

void InstallInterruptCleanup() {
  // A file-size limit then makes a write fail with EFBIG, which the writers report, instead
  // of ending the program with its temporary files left behind.
  ::signal(SIGXFSZ, SIG_IGN);
  for (int sig : kInterruptSignals) {
    struct sigaction old {};
    // A signal ignored from the start, as under nohup, stays ignored.
    if (::sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction handler {};
    handler.sa_handler = OnInterrupt;
    ::sigemptyset(&handler.sa_mask);
    // Blocks the other two signals as well while the handler runs, so that none interrupts the
    // clean-up on this thread.
    for (int other : kInterruptSignals) ::sigaddset(&handler.sa_mask, other);
    handler.sa_flags = SA_RESTART;
    ::sigaction(sig, &handler, nullptr);
  }
}

RemoveOnInterrupt::RemoveOnInterrupt(const std::string& os_path) {
  // The slot must also hold the terminating zero, so a path of PATH_MAX bytes is already too long.
  if (os_path.empty() || os_path.size() >= PATH_MAX) return;
  slot_ = TakeSlot(g_paths);
  if (slot_ < 0) return;
  std::memcpy(g_paths[slot_].path, os_path.c_str(), os_path.size() + 1);
  // Stored last: a handler that sees kActive also sees the whole path.
  g_paths[slot_].state.store(kActive);
}

RemoveOnInterrupt::~RemoveOnInterrupt() {
  if (slot_ >= 0) g_paths[slot_].state.store(kFree);
}

EndOnInterrupt::EndOnInterrupt(int wake_fd, int done_fd) {
  slot_ = TakeSlot(g_programs);
  if (slot_ < 0) return;
  g_programs[slot_].wake_fd = wake_fd;
  g_programs[slot_].done_fd = done_fd;
  g_programs[slot_].state.store(kActive);
}

// Only frees the slot; the descriptors stay open and belong to the caller.
EndOnInterrupt::~EndOnInterrupt() {
  if (slot_ >= 0) g_programs[slot_].state.store(kFree);
}

bool RemoveTreeNow(const char* os_path) { return RemoveAt(AT_FDCWD, os_path, 0); }

}  // namespace platform
