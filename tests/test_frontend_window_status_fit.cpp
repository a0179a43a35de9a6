// Where a long status text breaks into two lines, its tip, and the folder a click opens.
#include "frontend/window/status_fit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/text.h"
#include "support/scratch_dir.h"

namespace {

using frontend::window::ResultFolderOf;
using frontend::window::StatusTip;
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

// The tip is the result's path; a line shown shortened has its whole text first.
TEST(StatusTip, ThePathAfterTheWholeTextWhenTheLineIsShortened) {
  struct Case {
    std::string_view text, path;
    bool shortened;
    std::string tip;
  } cases[] = {
      {"saved: a.csv", "/out/a.csv", false, "/out/a.csv"},
      {"saved: a.csv", "/out/a.csv", true, "saved: a.csv\n/out/a.csv"},
      {"nothing found", "", false, ""},
      {"nothing found", "", true, "nothing found"},
      {"", "", false, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StatusTip(c.text, c.path, c.shortened), c.tip) << c.text << " " << c.shortened;
}

// A file opens the folder it is in; a folder (the documents of a split) opens itself.
TEST(ResultFolderOf, TheFoldersOfFilesAndFoldersThemselves) {
  const testsupport::ScratchDir scratch("status_folder");
  const std::string dir = platform::PathFromOs(platform::Utf8Path(scratch.Path()));
  std::filesystem::create_directories(scratch.Path() / "split.d");
  std::ofstream(scratch.Path() / "r.csv") << "x";
  EXPECT_EQ(ResultFolderOf(dir + "/r.csv"), dir);
  EXPECT_EQ(ResultFolderOf(dir + "/split.d"), dir + "/split.d");
  EXPECT_EQ(ResultFolderOf(dir + "/gone.csv"), dir);  // removed since: its folder still opens
  EXPECT_EQ(ResultFolderOf(""), "");
}

}  // namespace
