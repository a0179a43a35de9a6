// Hints to the operating system about the program's own memory.
// POSIX in memory_posix.cpp, Windows in memory_win32.cpp.
#pragma once

#include <cstddef>

namespace platform {

/// Asks the system to back a large buffer that is about to be filled with huge pages, so
/// that its first writes fault once per huge page instead of once per page. Only a hint:
/// the buffer's bytes and size never change, and a buffer under a huge page, a system
/// without them (Windows, where they need a privilege) or a refusal leave it as it is.
void AdviseHugePages(void* data, std::size_t bytes);

}  // namespace platform
