// The Windows side of the memory hints; memory_posix.cpp is its POSIX twin.
#include "platform/memory.h"

namespace platform {

// Large pages on Windows need the "Lock pages in memory" privilege and memory allocated
// for them: ordinary buffers take no hint.
void AdviseHugePages(void* data, std::size_t bytes) {
  (void)data;
  (void)bytes;
}

}  // namespace platform
