// A shell script standing in for soffice, for the tests of conversions (POSIX shells).
#pragma once

#include <string>

namespace testsupport {

/// Writes the executable script `path`: it finds --convert-to and --outdir as soffice gets
/// them and then runs the shell code `behaviour` with $target the file LibreOffice would
/// write and $pidfile (`pidfile`) where a process of interest may leave its pid.
void WriteFakeOffice(const std::string& path, const std::string& pidfile,
                     const std::string& behaviour);

}  // namespace testsupport
