// The program's standard streams and command line. Texts here are UTF-8: a
// Windows console gets them as UTF-16 (so Cyrillic shows whatever its code
// page), a file or a pipe gets the UTF-8 bytes unchanged on every system.
#pragma once

#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#if defined(__MINGW32__)
#define OBZ_PRINTF_FORMAT(f, a) __attribute__((format(gnu_printf, f, a)))
#else
#define OBZ_PRINTF_FORMAT(f, a) __attribute__((format(printf, f, a)))
#endif

namespace platform {

/// The program's arguments as UTF-8, argv[0] first; on Windows read from the
/// wide-character command line, elsewhere `argv` as given.
std::vector<std::string> ProgramArguments(int argc, char** argv);

/// A command line of the help's examples (written for a POSIX shell) as the system's shell
/// takes it: unchanged on POSIX; on Windows with double quotes for cmd.exe, and nullopt for
/// one that pipes into another program (they are POSIX tools).
std::optional<std::string> ExampleForShell(std::string_view posix_line);

/// Sets up stdout and stderr once at start: on Windows binary mode, so that
/// redirected output holds exactly the bytes written (no "\r" added).
void PrepareStandardStreams();

/// True when the stream is a terminal (on Windows a console).
bool IsTerminal(std::FILE* stream);

/// Writes UTF-8 text to stdout or stderr (see the top of this file).
void WriteUtf8(std::FILE* stream, std::string_view utf8);

/// std::fprintf through WriteUtf8.
void Print(std::FILE* stream, const char* format, ...) OBZ_PRINTF_FORMAT(2, 3);

/// A C++ stream on stdout or stderr that writes through WriteUtf8 on each flush
/// and line end.
std::ostream& Stream(std::FILE* stream);

}  // namespace platform
