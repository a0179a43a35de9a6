// Where a long status text breaks into two lines.
#include "frontend/window/status_fit.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

using frontend::window::TwoLineCut;

// Every character 1 pixel wide.
std::size_t Cut(std::string_view text, int width) {
  return TwoLineCut(
      text.size(), [&](std::size_t i) { return char32_t{static_cast<unsigned char>(text[i])}; },
      [](std::size_t begin, std::size_t end) { return static_cast<int>(end - begin); }, width);
}

TEST(StatusFit, TheLatestBreakWhoseFirstLineFitsIsTakenWhenTheRestFitsToo) {
  struct Case {
    std::string_view text;
    int width;
    std::size_t cut;
  } cases[] = {
      {"aaa bbb ccc", 8, 8},         // "aaa bbb " | "ccc": the blank ends the first line
      {"aaa bbb ccc", 4, 0},         // "bbb ccc" does not fit after "aaa "
      {"C:\\out\\file.csv", 8, 7},   // "C:\out\" | "file.csv"
      {"/home/user/x.csv", 11, 11},  // "/home/user/" | "x.csv"
      {"abcdefghij", 5, 0},          // nowhere to break
      {"a b", 3, 2},                 // fits on one line too, but the break is still there
      {" abc", 2, 0},                // "abc" after the break is wider than the line
  };
  for (const Case& c : cases) EXPECT_EQ(Cut(c.text, c.width), c.cut) << c.text << " " << c.width;
}

}  // namespace
