// The memory hints: a hint never changes a buffer, whatever range it is given.
#include "platform/memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

namespace {

TEST(AdviseHugePages, LeavesAnyBufferAsItIs) {
  std::vector<std::uint64_t> large(3 << 17);  // 3 MB, filled before and after the hint
  std::iota(large.begin(), large.end(), 0);
  struct Case {
    std::size_t offset, bytes;
  } cases[] = {{0, large.size() * 8}, {3, large.size() * 8 - 3}, {0, 4096}, {0, 0}};
  for (const Case& c : cases)
    platform::AdviseHugePages(reinterpret_cast<char*>(large.data()) + c.offset, c.bytes);
  platform::AdviseHugePages(nullptr, 1 << 22);
  for (std::size_t i = 0; i < large.size(); ++i) ASSERT_EQ(large[i], i);
  large.resize(large.size() * 2, 7);  // the memory stays usable as any other
  EXPECT_EQ(large.back(), 7u);
}

}  // namespace
