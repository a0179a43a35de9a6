/*
 * Forks a child that redirects its streams, applies the requested environment and limits, and then
 * executes the program. The parent waits for it and turns the wait status and two temporary files
 * into a ProgramRun. Everything set between fork and exec belongs to the child alone, so the test
 * process keeps its own folder, environment and limits.
 */
#include "support/program_run.h"

// The program is run through fork and exec; the Windows test run compares obzornik.exe
// with the Linux program in scripts/test-windows.sh instead.
#ifndef _WIN32
#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "support/file_bytes.h"
#endif

namespace testsupport {

// A final newline ends the last line and adds no empty one: "a\n\nb\n" gives "a", "" and "b", and
// empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

#ifndef _WIN32
ProgramRun RunObzornik(const std::filesystem::path& dir, const std::vector<std::string>& args,
                       const std::vector<std::string>& env, RunLimits limits) {
  ProgramRun run;
  char out_name[] = "/tmp/obz_run_out_XXXXXX";
  char err_name[] = "/tmp/obz_run_err_XXXXXX";
  // mkstemp fills in the X's in place, so the arrays later name the files to read and unlink.
  // Files, unlike pipes, cannot fill up and block the child while the parent waits.
  const int out_fd = ::mkstemp(out_name);
  const int err_fd = ::mkstemp(err_name);
  if (out_fd < 0 || err_fd < 0) return run;
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in_fd = ::open("/dev/null", O_RDONLY);
    ::dup2(in_fd, 0);
    ::dup2(out_fd, 1);
    ::dup2(err_fd, 2);
    for (const std::string& e : env) {
      const std::size_t eq = e.find('=');
      if (eq == std::string::npos)
        ::unsetenv(e.c_str());
      else
        ::setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
    }
    // A failed setup step exits with 127, the same status as a failed exec. _exit avoids flushing
    // stdio buffers inherited from the parent.
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    if (limits.address_space > 0) {
      const rlimit memory{limits.address_space, limits.address_space};
      if (::setrlimit(RLIMIT_AS, &memory) != 0) ::_exit(127);
    }
    // This limit also covers the captured output, since stdout and stderr are regular files here.
    if (limits.file_size > 0) {
      const rlimit size{limits.file_size, limits.file_size};
      if (::setrlimit(RLIMIT_FSIZE, &size) != 0) ::_exit(127);
    }
    // Groups go first, because after setuid the process may no longer change them.
    if (limits.as_nobody && ::geteuid() == 0) {
      constexpr id_t kNobody = 65534;
      if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
        ::_exit(127);
    }
    if (limits.seconds > 0) ::alarm(limits.seconds);  // the timer outlives exec
    std::vector<char*> argv;
    std::string program = OBZ_EXECUTABLE;
    argv.push_back(program.data());
    // execv takes non-const pointers, so argv points into these copies, which must stay unchanged
    // until the call.
    std::vector<std::string> copies(args);
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
    run.status = WEXITSTATUS(status);
  ::close(out_fd);
  ::close(err_fd);
  run.out = ReadFileBytes(out_name);
  run.err = ReadFileBytes(err_name);
  ::unlink(out_name);
  ::unlink(err_name);
  return run;
}
#endif  // _WIN32

}  // namespace testsupport
