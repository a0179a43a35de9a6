// Opening a folder in the system's file manager (Windows builds only; the Qt window opens
// folders through Qt).
#pragma once

#include <string_view>

namespace platform {

/// Opens the folder (code page 1251, a relative one from the current directory) in the
/// file manager, the path handed over as it is, never through a command line. False when
/// the system refused.
bool OpenFolder(std::string_view folder1251);

}  // namespace platform
