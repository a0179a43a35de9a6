/*
 * Reads and writes whole files in binary mode, so line ends stay as they are on Windows too, and
 * hides the platform's differences in paths, process id and environment.
 */
#include "support/file_bytes.h"

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/files.h"

namespace testsupport {

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(platform::FsPath(path), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFileBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(platform::FsPath(path), std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Native(std::string path) {
#ifdef _WIN32
  for (char& c : path)
    if (c == '/') c = '\\';
#endif
  return path;
}

int ProcessId() {
#ifdef _WIN32
  return ::_getpid();
#else
  return ::getpid();
#endif
}

void SetEnvironment(const char* name, const std::string& value) {
#ifdef _WIN32
  ::_putenv_s(name, value.c_str());
#else
  ::setenv(name, value.c_str(), 1);
#endif
}

// Only the pointer to the name is kept, so the name must outlive the object; a string literal
// does.
ScopedEnvironment::ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
  const char* old = std::getenv(name);
  // The old value is copied before the change, because setting the variable may invalidate the
  // pointer from getenv.
  old_ = old ? old : "";
  SetEnvironment(name, value);
}

ScopedEnvironment::~ScopedEnvironment() { SetEnvironment(name_, old_); }

}  // namespace testsupport
