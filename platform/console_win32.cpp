// The Windows side of the standard streams: the wide command line, consoles
// written in UTF-16, redirected streams in binary mode.
#include <windows.h>
// Needs the types of windows.h.
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include "platform/console.h"
#include "platform/wide_text.h"

namespace platform {

namespace {

// The console behind a stream; null when the stream goes to a file or a pipe.
HANDLE ConsoleOf(std::FILE* stream) {
  auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
  DWORD mode = 0;
  if (handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode)) return nullptr;
  return handle;
}

}  // namespace

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (!wide) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> args;
  for (int i = 0; i < count; ++i) args.push_back(Utf8FromWide(wide[i]));
  ::LocalFree(wide);
  return args;
}

std::optional<std::string> ExampleForShell(std::string_view posix_line) {
  if (posix_line.find('|') != std::string_view::npos) return std::nullopt;
  std::string line(posix_line);
  for (char& c : line)
    if (c == '\'') c = '"';
  return line;
}

void PrepareStandardStreams() {
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);
}

bool IsTerminal(std::FILE* stream) { return ConsoleOf(stream) != nullptr; }

void WriteUtf8(std::FILE* stream, std::string_view utf8) {
  HANDLE console = ConsoleOf(stream);
  if (!console) {
    std::fwrite(utf8.data(), 1, utf8.size(), stream);
    return;
  }
  std::fflush(stream);
  std::wstring wide = WideFromUtf8(utf8);
  const wchar_t* rest = wide.data();
  DWORD left = static_cast<DWORD>(wide.size());
  while (left > 0) {
    DWORD written = 0;
    if (!::WriteConsoleW(console, rest, left, &written, nullptr) || written == 0) break;
    rest += written;
    left -= written;
  }
}

}  // namespace platform
