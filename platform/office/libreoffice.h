// Document conversion through LibreOffice (`soffice --headless --convert-to`).
// The program is started with an argument vector, never through a shell, works
// on copies in a private temporary folder with its own profile folder (so it
// never meets the user's running office), and is killed after a time limit.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// Where soffice is: `configured` (a path in code page 1251, the settings key
/// Office of section Other) when it names an executable file, otherwise the
/// first `soffice` on the PATH; nullopt when neither exists. The result is an
/// OS path (UTF-8).
std::optional<std::string> FindSoffice(std::string_view configured);

/// A private temporary folder, removed with everything in it when destroyed.
class TempFolder {
 public:
  /// Creates a fresh folder under $TMPDIR (or /tmp); throws std::runtime_error when it cannot.
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  /// The folder's OS path (UTF-8), without a trailing "/".
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

/// The outcome of one program run.
struct ProcessResult {
  bool started = false;
  bool timed_out = false;
  int exit_code = -1;  // the exit status, or -1 when killed by a signal
  std::string output;  // what it wrote to stdout and stderr, cut to a few kilobytes
};

/// Runs `argv` (argv[0] an executable path) with stdin from /dev/null and
/// stdout+stderr captured, in `work_dir`; the program and everything it starts
/// is killed when `limit` passes.
ProcessResult RunProgram(const std::vector<std::string>& argv, const std::string& work_dir,
                         std::chrono::milliseconds limit);

/// One soffice installation used for conversions; it keeps one private
/// profile folder for all its conversions (a profile costs a second to make).
class LibreOffice {
 public:
  /// `soffice` is an OS path as FindSoffice returns it.
  explicit LibreOffice(std::string soffice,
                       std::chrono::milliseconds limit = std::chrono::minutes(10));

  /// Converts the bytes of a document whose file name ends with `input_ext`
  /// (".doc", ".rtf"...) to `target_ext` ("rtf", "doc", "docx", "odt", "pdf")
  /// and returns the converted bytes. Throws std::runtime_error with the
  /// reason on failure (not started, timed out, no output produced).
  std::string Convert(std::string_view bytes, std::string_view input_ext,
                      std::string_view target_ext);

  const std::string& Soffice() const { return soffice_; }

 private:
  std::string soffice_;
  std::chrono::milliseconds limit_;
  TempFolder folder_;
  int runs_ = 0;
};

/// A file: URL of an absolute OS path, every byte outside the unreserved set percent-encoded.
std::string FileUrl(std::string_view os_path);

}  // namespace platform
