/*
 * Checks that the in-memory scroll bar keeps its position in range and calls its handler when the
 * kept position changes. A recorder owns the bar and logs the position read back inside the
 * handler, so the tests compare both the final state and the order of notifications. Changes of
 * maximum and page size are covered too, since they can move the position.
 */
#include "platform/ui/scroll_bar.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::MemoryScrollBar;

struct Recorder {
  MemoryScrollBar bar;
  std::vector<int> seen;
  explicit Recorder(int max, int page = 0) : bar(max, page) {
    // The handler captures this, so a Recorder must stay where it was built; a copy's handler
    // would still refer to the original.
    bar.SetOnChange([this] { seen.push_back(bar.Position()); });
  }
};

struct ClampCase {
  int max;
  int page;
  int wanted;
  int kept;
};

class ScrollBarClamp : public testing::TestWithParam<ClampCase> {};

TEST_P(ScrollBarClamp, KeepsPositionInRangeAndNotifiesOnChangeOnly) {
  const ClampCase c = GetParam();
  Recorder r(c.max, c.page);
  r.bar.SetPosition(c.wanted);
  EXPECT_EQ(r.bar.Position(), c.kept);
  EXPECT_EQ(r.seen, c.kept == 0 ? std::vector<int>{} : std::vector<int>{c.kept});
}

// A page above 1 lowers the limit to max - page + 1: 10 - 4 + 1 = 7. For 3 and 8 that is negative,
// so 0 is kept.
INSTANTIATE_TEST_SUITE_P(Cases, ScrollBarClamp,
                         testing::Values(ClampCase{10, 0, 5, 5}, ClampCase{10, 0, 10, 10},
                                         ClampCase{10, 0, 11, 10}, ClampCase{10, 0, -3, 0},
                                         ClampCase{10, 4, 10, 7}, ClampCase{10, 1, 10, 10},
                                         ClampCase{3, 8, 2, 0}, ClampCase{0, 0, 1, 0}));

TEST(ScrollBar, SettingTheSamePositionDoesNotNotify) {
  Recorder r(10);
  r.bar.SetPosition(4);
  r.bar.SetPosition(4);
  r.bar.SetPosition(40);  // clamped to 10: a change
  r.bar.SetPosition(12);  // clamped to 10 again: no change
  EXPECT_EQ(r.seen, (std::vector<int>{4, 10}));
}

TEST(ScrollBar, LoweringTheMaximumPullsThePositionInAndNotifies) {
  Recorder r(10);
  r.bar.SetPosition(8);
  r.bar.SetMax(5);
  EXPECT_EQ(r.bar.Position(), 5);
  r.bar.SetMax(20);  // raising it keeps the position
  // The limit becomes 20 - 18 + 1 = 3, which moves the position from 5.
  r.bar.SetPageSize(18);
  EXPECT_EQ(r.bar.Position(), 3);
  EXPECT_EQ(r.seen, (std::vector<int>{8, 5, 3}));
}

TEST(ScrollBar, NegativeMaximumAndPageCountAsZero) {
  Recorder r(10);
  r.bar.SetMax(-5);
  r.bar.SetPageSize(-1);
  EXPECT_EQ(r.bar.Max(), 0);
  EXPECT_EQ(r.bar.PageSize(), 0);
  r.bar.SetPosition(3);
  EXPECT_EQ(r.bar.Position(), 0);
  EXPECT_TRUE(r.seen.empty());
}

TEST(ScrollBar, RemovedHandlerIsNotCalled) {
  Recorder r(10);
  r.bar.SetOnChange({});
  r.bar.SetPosition(3);
  EXPECT_EQ(r.bar.Position(), 3);
  EXPECT_TRUE(r.seen.empty());
}

}  // namespace
