// Runs the obzornik executable in a folder and captures what it did, for the end-to-end
// tests of the command line.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

struct ProgramRun {
  int status = -1;  // the exit status; -1 when it did not exit (killed by a signal)
  std::string out;
  std::string err;
};

/// Runs OBZ_EXECUTABLE with `args` (passed as they are) in `dir`, stdin from /dev/null.
/// `env` entries ("NAME=value", or "NAME" to remove NAME) change the environment first.
ProgramRun RunObzornik(const std::filesystem::path& dir, const std::vector<std::string>& args,
                       const std::vector<std::string>& env = {});

/// The bytes of a file; empty when it cannot be read.
std::string FileText(const std::filesystem::path& path);

}  // namespace testsupport
