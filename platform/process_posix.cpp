// Finding and running programs on POSIX; process_win32.cpp is the Windows twin.
#include "platform/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string_view>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <thread>

#include "platform/files.h"
#include "platform/interrupt.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kOutputKept = 4096;

bool IsExecutableFile(const std::string& os_path) {
  struct stat st {};
  return ::stat(os_path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         ::access(os_path.c_str(), X_OK) == 0;
}

std::string ReadWholeFile(const std::string& os_path) {
  std::ifstream in(os_path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + os_path);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace

std::optional<std::string> FindSoffice(std::string_view configured) {
  if (!configured.empty()) {
    std::string path = OsPath(configured);
    if (IsExecutableFile(path)) return path;
  }
  return FindProgram("soffice");
}

std::optional<std::string> FindProgram(std::string_view name) {
  const char* env_path = std::getenv("PATH");
  std::string_view dirs = env_path ? env_path : "/usr/local/bin:/usr/bin:/bin";
  while (!dirs.empty()) {
    std::size_t colon = dirs.find(':');
    std::string_view dir = dirs.substr(0, colon);
    dirs = colon == std::string_view::npos ? std::string_view{} : dirs.substr(colon + 1);
    if (dir.empty()) continue;  // an empty entry would mean the current folder: skip it
    std::string candidate = std::string(dir) + "/" + std::string(name);
    if (IsExecutableFile(candidate)) return candidate;
  }
  return std::nullopt;
}

namespace {

constexpr std::string_view kTempPrefix = "obz-office-";

std::string TempBase() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp && *tmp ? tmp : "/tmp";
}

}  // namespace

void RemoveLeftoverTempFolders() {
  const std::string base = TempBase();
  DIR* dir = ::opendir(base.c_str());
  if (!dir) return;
  std::vector<std::string> leftovers;
  while (const dirent* entry = ::readdir(dir)) {
    const std::uint64_t number = TempFolderOwner(entry->d_name);
    const auto owner = static_cast<pid_t>(number);
    if (number == 0 || number > 0x7fffffff || owner == ::getpid()) continue;
    if (::kill(owner, 0) == 0 || errno != ESRCH) continue;  // it runs (or is not ours to ask)
    const std::string path = base + "/" + entry->d_name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid())
      leftovers.push_back(path);
  }
  ::closedir(dir);
  for (const std::string& path : leftovers) RemoveTreeNow(path.c_str());
}

TempFolder::TempFolder() {
  std::string pattern =
      TempBase() + "/" + std::string(kTempPrefix) + std::to_string(::getpid()) + "-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!::mkdtemp(buffer.data()))
    throw std::runtime_error("cannot create a temporary folder: " +
                             std::error_code(errno, std::generic_category()).message());
  path_ = buffer.data();
  on_interrupt_ = std::make_unique<RemoveOnInterrupt>(path_);
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

namespace {

// ---- the supervisor: a forked process that starts the program and ends everything
// it started. It runs in the child of a fork of a possibly many-threaded process, so
// it uses system calls only: no allocation, no locks, no C++ library. ----

// What the supervisor tells the caller, in this order: kStarted (value: the program's
// pid), then kExited (value: its wait status) or kEnded (killed when told to). kNoFork
// (value: errno) when the program could not be forked.
enum ReportKind : int { kStarted = 1, kExited = 2, kEnded = 3, kNoFork = 4 };
struct Report {
  int kind = 0;
  int value = 0;
};

// File descriptors inside the supervisor.
constexpr int kWakeFd = 3;    // a socket; readable (a byte or its end): end everything now
constexpr int kReportFd = 4;  // the reports

constexpr int kSupervisorSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

void SetDisposition(int sig, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  ::sigemptyset(&action.sa_mask);
  ::sigaction(sig, &action, nullptr);
}

void SendReport(int kind, int value) {
  Report report{kind, value};
  [[maybe_unused]] ssize_t ignored = ::write(kReportFd, &report, sizeof report);
}

bool ParsePid(const char* text, pid_t& pid) {
  pid = 0;
  if (*text == '\0') return false;
  for (; *text; ++text) {
    if (*text < '0' || *text > '9') return false;
    pid = pid * 10 + (*text - '0');
  }
  return true;
}

// Kills every child listed in /proc/thread-self/children; false when that list
// cannot be read.
bool KillListedChildren() {
  int fd = ::open("/proc/thread-self/children", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[512];
  pid_t pid = 0;
  bool in_number = false;
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      if (buffer[i] >= '0' && buffer[i] <= '9') {
        pid = (in_number ? pid * 10 : 0) + (buffer[i] - '0');
        in_number = true;
      } else if (in_number) {
        ::kill(pid, SIGKILL);
        in_number = false;
      }
    }
  }
  if (in_number) ::kill(pid, SIGKILL);
  ::close(fd);
  return true;
}

// Without that list: every process of /proc whose parent is this one.
void KillChildrenFoundInProc() {
  int proc = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (proc < 0) return;
  const pid_t self = ::getpid();
  alignas(dirent64) char entries[2048];
  for (;;) {
    ssize_t n = ::getdents64(proc, entries, sizeof entries);
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
      at += entry->d_reclen;
      pid_t pid = 0;
      if (!ParsePid(entry->d_name, pid)) continue;
      char path[64] = "";
      std::size_t len = 0;
      for (const char* part : {entry->d_name, "/stat"})
        for (; *part && len + 1 < sizeof path; ++part) path[len++] = *part;
      path[len] = '\0';
      int stat_fd = ::openat(proc, path, O_RDONLY | O_CLOEXEC);
      if (stat_fd < 0) continue;
      char stat[512];
      ssize_t got = ::read(stat_fd, stat, sizeof stat - 1);
      ::close(stat_fd);
      if (got <= 0) continue;
      stat[got] = '\0';
      // "pid (name) state ppid ...": the name may hold anything, so read after the last ")".
      const char* close_paren = nullptr;
      for (const char* c = stat; *c; ++c)
        if (*c == ')') close_paren = c;
      if (!close_paren || close_paren[1] == '\0' || close_paren[2] == '\0') continue;
      const char* ppid_text = close_paren + 3;  // past ") S"
      while (*ppid_text == ' ') ++ppid_text;
      pid_t ppid = 0;
      for (; *ppid_text >= '0' && *ppid_text <= '9'; ++ppid_text)
        ppid = ppid * 10 + (*ppid_text - '0');
      if (ppid == self) ::kill(pid, SIGKILL);
    }
  }
  ::close(proc);
}

// Kills the program's group and every process adopted so far, and reaps them, until
// no child is left: a process whose parent dies is adopted by this subreaper and
// found in the next round. The group is signalled in the first round only: once its
// members are gone its number may be given to someone else's group.
void EndEverything(pid_t group) {
  for (bool first = true;; first = false) {
    if (first) ::kill(-group, SIGKILL);
    if (!KillListedChildren()) KillChildrenFoundInProc();
    int status = 0;
    pid_t reaped = ::waitpid(-1, &status, 0);
    if (reaped < 0 && errno == ECHILD) return;
  }
}

[[noreturn]] void Supervise(char* const* args, char* const* env, const char* work_dir, int null_fd,
                            int log_fd, int wake_fd, int report_fd) {
  // Signals for the caller's process group reach the supervisor too: it ends when
  // the caller says so or goes away, never half-way.
  for (int sig : kSupervisorSignals) SetDisposition(sig, SIG_IGN);
  SetDisposition(SIGCHLD, SIG_DFL);
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);

  // 0 /dev/null, 1 and 2 the log, 3 the wake pipe, 4 the reports; nothing else stays open.
  int wake = ::fcntl(wake_fd, F_DUPFD_CLOEXEC, 10);
  int report = ::fcntl(report_fd, F_DUPFD_CLOEXEC, 10);
  if (wake < 0 || report < 0) ::_exit(125);
  ::dup2(null_fd, 0);
  ::dup2(log_fd, 1);
  ::dup2(log_fd, 2);
  ::dup3(wake, kWakeFd, O_CLOEXEC);
  ::dup3(report, kReportFd, O_CLOEXEC);
  if (::close_range(kReportFd + 1, ~0U, 0) != 0)
    for (int fd = kReportFd + 1; fd < 4096; ++fd) ::close(fd);

  pid_t program = ::fork();
  if (program < 0) {
    SendReport(kNoFork, errno);
    ::_exit(0);
  }
  if (program == 0) {
    for (int sig : kSupervisorSignals) SetDisposition(sig, SIG_DFL);
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // should the supervisor itself be killed
    if (::chdir(work_dir) != 0) ::_exit(126);
    ::execve(args[0], args, env);
    ::_exit(127);
  }
  ::setpgid(program, program);  // also from here, whichever of the two runs first
  SendReport(kStarted, program);

  int status = 0;
  bool told = false;
  for (;;) {
    pollfd wake_poll{kWakeFd, POLLIN, 0};
    if (::poll(&wake_poll, 1, 20) > 0) {
      told = true;
      break;
    }
    bool exited = false;
    int reaped_status = 0;
    for (pid_t reaped; (reaped = ::waitpid(-1, &reaped_status, WNOHANG)) > 0;)
      if (reaped == program) {
        status = reaped_status;
        exited = true;
      }
    if (exited) break;
  }
  EndEverything(program);  // also what the program left running when it exited
  SendReport(told ? kEnded : kExited, status);
  ::_exit(0);
}

bool ReadReport(int fd, Report& report) {
  for (;;) {
    ssize_t n = ::read(fd, &report, sizeof report);
    if (n < 0 && errno == EINTR) continue;
    return n == static_cast<ssize_t>(sizeof report);
  }
}

// The caller's side of one supervised run. However the run ends (the program exits,
// the time is up, the pump throws), the destructor has the supervisor end everything
// and waits for it.
class SupervisedRun {
 public:
  SupervisedRun(pid_t supervisor, int wake_fd, int report_fd)
      : supervisor_(supervisor), wake_fd_(wake_fd), report_fd_(report_fd) {
    on_interrupt_.emplace(wake_fd, report_fd);
  }
  SupervisedRun(const SupervisedRun&) = delete;
  SupervisedRun& operator=(const SupervisedRun&) = delete;
  ~SupervisedRun() {
    if (!finished_) {
      Report ignored;
      End(ignored);
    }
    on_interrupt_.reset();  // before the descriptors it names are closed
    ::close(wake_fd_);
    ::close(report_fd_);
    int status = 0;
    while (::waitpid(supervisor_, &status, 0) < 0 && errno == EINTR) {
    }
  }

  // The first report: false when the program could not be forked.
  bool Started() {
    Report report;
    if (!ReadReport(report_fd_, report) || report.kind != kStarted) {
      finished_ = true;
      return false;
    }
    program_ = report.value;
    return true;
  }

  // Waits at most `wait` for the last report; false when it has not come.
  bool Wait(std::chrono::milliseconds wait, Report& report) {
    pollfd ready{report_fd_, POLLIN, 0};
    int n = ::poll(&ready, 1, static_cast<int>(wait.count()));
    if (n <= 0) return false;
    Finish(report);
    return true;
  }

  // Tells the supervisor to end everything and waits for its last report.
  void End(Report& report) {
    char wake = 'k';
    [[maybe_unused]] ssize_t ignored = ::send(wake_fd_, &wake, 1, MSG_NOSIGNAL);
    Finish(report);
  }

 private:
  void Finish(Report& report) {
    finished_ = true;
    if (ReadReport(report_fd_, report)) return;
    // The supervisor died without a word (killed from outside): end the group at least.
    if (program_ > 0) ::kill(-program_, SIGKILL);
    report = Report{kEnded, 0};
  }

  pid_t supervisor_;
  pid_t program_ = 0;
  int wake_fd_;
  int report_fd_;
  bool finished_ = false;
  std::optional<EndOnInterrupt> on_interrupt_;
};

}  // namespace

ProcessResult RunProgram(const std::vector<std::string>& argv, const std::string& work_dir,
                         std::chrono::milliseconds limit, const WaitPump& pump) {
  ProcessResult result;
  if (argv.empty()) return result;
  std::string log_path = work_dir + "/.run-output.log";
  int log_fd = ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  int null_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  int wake[2] = {-1, -1};
  int report[2] = {-1, -1};
  bool ready = log_fd >= 0 && null_fd >= 0 &&
               ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, wake) == 0 &&
               ::pipe2(report, O_CLOEXEC) == 0;
  // Everything the supervisor needs is prepared before fork: after it only
  // async-signal-safe calls are allowed.
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // The program's own temporary files (LibreOffice leaves a folder there when it is
  // killed) go into the work folder, which its caller removes.
  const std::string tmpdir = "TMPDIR=" + work_dir;
  std::vector<char*> env;
  for (char** e = environ; *e; ++e)
    if (std::string_view(*e).substr(0, 7) != "TMPDIR=") env.push_back(*e);
  env.push_back(const_cast<char*>(tmpdir.c_str()));
  env.push_back(nullptr);
  pid_t supervisor = ready ? ::fork() : -1;
  if (supervisor == 0)
    Supervise(args.data(), env.data(), work_dir.c_str(), null_fd, log_fd, wake[0], report[1]);
  for (int fd : {log_fd, null_fd, wake[0], report[1]})
    if (fd >= 0) ::close(fd);
  if (supervisor < 0) {
    for (int fd : {wake[1], report[0]})
      if (fd >= 0) ::close(fd);
    return result;
  }

  Report last;
  {
    SupervisedRun run(supervisor, wake[1], report[0]);
    if (!run.Started()) return result;
    result.started = true;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    constexpr auto kPumpEvery = std::chrono::milliseconds(50);
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left <= std::chrono::milliseconds::zero()) {
        run.End(last);
        result.timed_out = true;
        break;
      }
      if (run.Wait(std::min(left, kPumpEvery), last)) break;
      if (pump) pump();
    }
  }
  if (last.kind == kExited && WIFEXITED(last.value)) result.exit_code = WEXITSTATUS(last.value);
  if (last.kind == kExited && WIFSIGNALED(last.value)) result.signal = WTERMSIG(last.value);
  if (last.kind == kEnded && !result.timed_out) result.signal = SIGKILL;
  if (result.exit_code == 127) result.started = false;  // execv failed

  try {
    result.output = ReadWholeFile(log_path);
    if (result.output.size() > kOutputKept)
      result.output.erase(0, result.output.size() - kOutputKept);
  } catch (const std::exception&) {
  }
  return result;
}

}  // namespace platform
