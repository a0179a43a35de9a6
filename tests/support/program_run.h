// Runs the obzornik executable in a folder and captures what it did, for the end-to-end
// tests of the command line (POSIX only: fork and exec).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

struct ProgramRun {
  int status = -1;  // the exit status; -1 when it did not exit (killed by a signal)
  std::string out;
  std::string err;
};

/// Limits of one run; 0 is none.
struct RunLimits {
  unsigned seconds = 0;             // SIGALRM ends the program after this time
  std::uint64_t address_space = 0;  // bytes of virtual memory (RLIMIT_AS)
  std::uint64_t file_size = 0;      // bytes a written file may reach (RLIMIT_FSIZE)
  bool as_nobody = false;           // run by root: as user and group 65534, so modes apply
};

/// Runs OBZ_EXECUTABLE with `args` (passed as they are) in `dir`, stdin from /dev/null.
/// `env` entries ("NAME=value", or "NAME" to remove NAME) change the environment first.
ProgramRun RunObzornik(const std::filesystem::path& dir, const std::vector<std::string>& args,
                       const std::vector<std::string>& env = {}, RunLimits limits = {});

/// The lines of what a program wrote, without their "\n"; the last one may lack it.
std::vector<std::string> Lines(const std::string& text);

}  // namespace testsupport
