/*
 * Converts documents by running soffice as a child process on files in a temporary folder. Convert
 * writes the input into a new run folder, has RunProgram start the program and wait for it, then
 * reads the result back and deletes the run folder. The profile lies beside the run folders and is
 * used again by later runs. Failures to start, to finish in time or to produce output reach the
 * caller as std::runtime_error.
 */
#include "platform/office/libreoffice.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "platform/files.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kOutputKept = 4096;

// Folders often carry the execute bit too, hence the test for a regular file. stat follows links,
// so a link to a program counts.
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

void WriteWholeFile(const std::string& os_path, std::string_view bytes) {
  std::ofstream out(os_path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a full disk shows up in the test below and not unnoticed in the
  // destructor.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + os_path);
}

}  // namespace

// A configured path that is not an executable file is no error: the search goes on through the
// PATH.
std::optional<std::string> FindSoffice(std::string_view configured) {
  if (!configured.empty()) {
    std::string path = OsPath(configured);
    if (IsExecutableFile(path)) return path;
  }
  const char* env_path = std::getenv("PATH");
  std::string_view dirs = env_path ? env_path : "/usr/local/bin:/usr/bin:/bin";
  while (!dirs.empty()) {
    std::size_t colon = dirs.find(':');
    std::string_view dir = dirs.substr(0, colon);
    // Without a colon this was the last entry, and the empty view ends the loop. "/a::/b" yields
    // "/a", an empty entry and "/b".
    dirs = colon == std::string_view::npos ? std::string_view{} : dirs.substr(colon + 1);
    if (dir.empty()) continue;  // an empty entry would mean the current folder: skip it
    std::string candidate = std::string(dir) + "/soffice";
    if (IsExecutableFile(candidate)) return candidate;
  }
  return std::nullopt;
}

TempFolder::TempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/obz-office-XXXXXX";
  // mkdtemp replaces the X characters in place, so it needs a writable, zero-terminated buffer.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!::mkdtemp(buffer.data()))
    throw std::runtime_error("cannot create a temporary folder: " +
                             std::error_code(errno, std::generic_category()).message());
  path_ = buffer.data();
}

TempFolder::~TempFolder() {
  // With an error code remove_all reports failures there instead of throwing, which a destructor
  // must not do.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

// Forks, runs the program in its own process group and polls until it exits or the limit passes.
// Empty argv, files that cannot be opened and a failed fork return the default result, with
// started false. The output goes to a file and not a pipe, so a talkative program never blocks on
// a full pipe.
ProcessResult RunProgram(const std::vector<std::string>& argv, const std::string& work_dir,
                         std::chrono::milliseconds limit) {
  ProcessResult result;
  if (argv.empty()) return result;
  std::string log_path = work_dir + "/.run-output.log";
  int log_fd = ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  int null_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (log_fd < 0 || null_fd < 0) {
    if (log_fd >= 0) ::close(log_fd);
    if (null_fd >= 0) ::close(null_fd);
    return result;
  }
  // Everything the child needs is prepared before fork: after it only
  // async-signal-safe calls are allowed.
  std::vector<char*> args;
  // The pointers borrow the strings of argv, which outlive the call; execv wants them non-const.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);  // its own group, so a timeout kills whatever it started too
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // and it does not outlive a killed caller
    ::dup2(null_fd, 0);
    ::dup2(log_fd, 1);
    ::dup2(log_fd, 2);
    if (::chdir(work_dir.c_str()) != 0) ::_exit(126);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(log_fd);
  ::close(null_fd);
  if (pid < 0) return result;
  ::setpgid(pid, pid);  // also from here, whichever of the two runs first
  result.started = true;

  auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  for (;;) {
    // Does not block, so the deadline is checked about every 10 ms. On a timeout the whole group
    // is killed, and the blocking waitpid then reaps the child so that no zombie stays.
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(-pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      result.timed_out = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // After a timeout or death by a signal exit_code keeps its -1.
  if (!result.timed_out && WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  if (result.exit_code == 127) result.started = false;  // execv failed

  // The output is an extra for messages: when the log cannot be read it stays empty and the result
  // still stands.
  try {
    result.output = ReadWholeFile(log_path);
    // Keeps the end, where the last messages are: of 5000 bytes the first 904 go.
    if (result.output.size() > kOutputKept)
      result.output.erase(0, result.output.size() - kOutputKept);
  } catch (const std::exception&) {
  }
  return result;
}

std::string FileUrl(std::string_view os_path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (char ch : os_path) {
    // A plain char may be negative, which would spoil the shift and the index into kHex.
    auto c = static_cast<unsigned char>(ch);
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      url += ch;
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 15];
    }
  }
  return url;
}

// Also creates the temporary folder, so it throws std::runtime_error when that fails.
LibreOffice::LibreOffice(std::string soffice, std::chrono::milliseconds limit)
    : soffice_(std::move(soffice)), limit_(limit) {}

std::string LibreOffice::Convert(std::string_view bytes, std::string_view input_ext,
                                 std::string_view target_ext) {
  // Each run gets fresh folders, and the input a fixed plain name, so that no
  // name from outside reaches the command line.
  std::string run_dir = folder_.Path() + "/run" + std::to_string(++runs_);
  std::string out_dir = run_dir + "/out";
  fs::create_directories(out_dir);
  // "doc" and ".doc" both give ".doc". The check below lets no slash through, so the input file
  // cannot land outside the run folder.
  std::string ext(input_ext);
  if (ext.empty() || ext.front() != '.') ext.insert(0, ".");
  for (char c : ext)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.')
      throw std::runtime_error("unsupported file extension");
  std::string input = run_dir + "/document" + ext;
  WriteWholeFile(input, bytes);

  std::vector<std::string> argv = {
      soffice_,       "-env:UserInstallation=" + FileUrl(folder_.Path() + "/profile"),
      "--headless",   "--invisible",
      "--norestore",  "--nologo",
      "--nodefault",  "--nolockcheck",
      "--convert-to", std::string(target_ext),
      "--outdir",     out_dir,
      input};
  ProcessResult run = RunProgram(argv, run_dir, limit_);
  // The target may name a filter after a colon: "pdf:writer_pdf_Export" gives "pdf", and the
  // result is looked for as document.pdf.
  std::string target_base(target_ext.substr(0, target_ext.find(':')));
  std::string output = out_dir + "/document." + target_base;
  std::error_code ignored;
  if (!run.started) throw std::runtime_error("LibreOffice could not be started: " + soffice_);
  if (run.timed_out) {
    fs::remove_all(run_dir, ignored);
    throw std::runtime_error("LibreOffice did not finish within the time limit");
  }
  // The file decides, not the exit code, which only goes into the message together with the
  // program's output.
  if (!fs::exists(output)) {
    fs::remove_all(run_dir, ignored);
    throw std::runtime_error("LibreOffice produced no " + target_base + " document (exit code " +
                             std::to_string(run.exit_code) + "): " + run.output);
  }
  // Read before the run folder, which holds it, is removed.
  std::string converted = ReadWholeFile(output);
  fs::remove_all(run_dir, ignored);
  return converted;
}

}  // namespace platform
