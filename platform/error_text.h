// The reason of a failed system call as the user reads it, in code page 1251.
#pragma once

#include <string>

namespace platform {

#ifndef _WIN32
/// The reason for an errno value: a Russian text of the program's own for the common
/// reasons, so that the command line (C locale) and the window (the user's locale) say the
/// same; the C library's text for the rest, whatever the locale's code page.
std::string ErrnoText(int err);
#endif

}  // namespace platform
