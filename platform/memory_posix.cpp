// The POSIX side of the memory hints; memory_win32.cpp is its Windows twin.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "platform/memory.h"

namespace platform {

void AdviseHugePages(void* data, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  constexpr std::size_t kHugePage = std::size_t{2} << 20;
  const long page = ::sysconf(_SC_PAGESIZE);
  if (data == nullptr || bytes < kHugePage || page <= 0) return;
  // madvise takes whole pages: the pages that lie inside the buffer.
  const auto size = static_cast<std::uintptr_t>(page);
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t begin = (start + size - 1) / size * size;
  const std::uintptr_t end = (start + bytes) / size * size;
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

}  // namespace platform
