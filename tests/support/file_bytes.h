// Whole files as bytes, for tests that write fixtures and read results back.
#pragma once

#include <string>
#include <string_view>

namespace testsupport {

/// The bytes of a file (an OS path); empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);
/// Creates or overwrites a file with the bytes.
void WriteFileBytes(const std::string& path, std::string_view bytes);

/// A path written with "/" as the OS writes it: with "\\" on Windows.
std::string Native(std::string path);

/// The id of the test process (for names of private temporary folders).
int ProcessId();

/// Sets an environment variable of the test process (setenv, or _putenv_s on Windows).
void SetEnvironment(const char* name, const std::string& value);

/// Sets an environment variable while it lives, then gives it back the value it had (an
/// empty one where it was unset).
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::string& value);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name_;
  std::string old_;
};

}  // namespace testsupport
