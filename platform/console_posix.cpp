// The POSIX side of the standard streams; console_win32.cpp is its Windows twin.
#include <unistd.h>

#include "platform/console.h"

namespace platform {

std::optional<std::string> ExampleForShell(std::string_view posix_line) {
  return std::string(posix_line);
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

void PrepareStandardStreams() {}

bool IsTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) != 0; }

void WriteUtf8(std::FILE* stream, std::string_view utf8) {
  std::fwrite(utf8.data(), 1, utf8.size(), stream);
}

}  // namespace platform
