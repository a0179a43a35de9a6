// Programs run from the program: finding them, running one with an argument vector (never
// through a shell) under a supervisor that ends everything it started, and the private
// temporary folders they work in. What the OS does differently lives in process_posix.cpp
// and process_win32.cpp.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class RemoveOnInterrupt;

/// Where soffice is: `configured` (a path in code page 1251, the settings key
/// Office of section Other) when it names an executable file, otherwise the
/// first `soffice` on the PATH (on Windows first LibreOffice's install folder
/// under the program files folders, then `soffice.exe` on the PATH); nullopt
/// when none exists. The result is an OS path (UTF-8).
std::optional<std::string> FindSoffice(std::string_view configured);

/// The first program `name` (".exe" added on Windows) in the folders of the PATH, as an OS
/// path; nullopt when there is none.
std::optional<std::string> FindProgram(std::string_view name);

/// Removes the temporary folders (TempFolder) that processes which no longer run left behind
/// under the temporary folder, such as those of a program killed during a conversion; a
/// folder of a running process, or of another user, stays. Run when a command starts.
void RemoveLeftoverTempFolders();
/// The process a temporary folder's name "obz-office-PID-…" names; 0 for any other name.
std::uint64_t TempFolderOwner(std::string_view name);

/// A private temporary folder, removed with everything in it when destroyed.
class TempFolder {
 public:
  /// Creates a fresh folder "obz-office-PID-…" under $TMPDIR (or /tmp; on Windows the
  /// user's temporary folder); throws std::runtime_error when it cannot.
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  /// The folder's OS path (UTF-8), without a trailing "/".
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::unique_ptr<RemoveOnInterrupt> on_interrupt_;  // an interrupt removes it too
};

/// The outcome of one program run.
struct ProcessResult {
  bool started = false;
  bool timed_out = false;
  int exit_code = -1;  // the exit status, or -1 when it did not exit by itself
  int signal = 0;      // the signal that ended it; 0 when it exited or was timed out
  std::string output;  // what it wrote to stdout and stderr, cut to a few kilobytes
};

/// Called again and again (about every 50 ms) while a program runs, so that a window
/// can repaint and answer its events.
using WaitPump = std::function<void()>;

/// Runs `argv` (argv[0] an executable path) with stdin from /dev/null and
/// stdout+stderr captured, in `work_dir`, under a supervisor process that adopts
/// whatever the program starts (a child subreaper): when the program ends, when
/// `limit` passes, when `pump` throws, when the caller is interrupted or dies,
/// everything it started is killed, a process that detached itself with setsid
/// included. Nothing it started outlives the call. On Windows the program runs in
/// a job object that kills everything in it when the job closes (at the end of the
/// call, at the time limit, or when the caller dies).
ProcessResult RunProgram(const std::vector<std::string>& argv, const std::string& work_dir,
                         std::chrono::milliseconds limit, const WaitPump& pump = {});

/// One argument as the Windows runtime reads it back from a command line: unchanged
/// when it holds no blank or quote, else quoted with the quotes and the backslashes
/// before them escaped.
std::string QuoteArgument(std::string_view arg);
/// The Windows command line of an argument vector (UTF-8).
std::string CommandLine(const std::vector<std::string>& argv);

}  // namespace platform
