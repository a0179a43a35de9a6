// The tables the program writes for spreadsheets: no cell of outside data runs as a formula.
#include "commands/table_file.h"

#include <gtest/gtest.h>

#include <string>

#include "support/file_bytes.h"
#include "support/scratch_dir.h"

namespace {

// A leading sign alone does not decide: numbers such as -3,5 and +12 stay as they are, while +7
// 495 000 and -x get the quote. A lone minus is left alone, but a lone equals sign is not.
TEST(SpreadsheetSafeCell, PutsAQuoteBeforeWhatWouldBeAFormula) {
  const struct {
    const char* cell;
    const char* written;
  } cases[] = {
      {"=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0"},
      {"+7 495 000", "'+7 495 000"},
      {"-x", "'-x"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\tx", "'\tx"},
      {"\rx", "'\rx"},
      {"a=b", "a=b"},
      {"", ""},
      {"-3,5", "-3,5"},
      {"-1\xA0"
       "234",
       "-1\xA0"
       "234"},
      {"+12", "+12"},
      {"12,5%", "12,5%"},
      {"-", "-"},
      {"=", "'="},
      {"-,", "'-,"},
      {"1,2,3", "1,2,3"},
  };
  for (const auto& c : cases) EXPECT_EQ(commands::SpreadsheetSafeCell(c.cell), c.written) << c.cell;
}

// Tabs become semicolons after a UTF-8 byte order mark, and the empty cell between two tabs
// survives. Quoting works per cell, so =1+1 changes while -2 beside it does not.
TEST(WriteUtf8Table, WritesEveryCellSafe) {
  const testsupport::ScratchDir scratch("table_file");
  const std::string out = (scratch.Path() / "x.csv").string();
  ASSERT_EQ(commands::WriteUtf8Table(out, "=1+1\t-2\tname\r\n@x\t\t+\r\n"), std::nullopt);
  EXPECT_EQ(testsupport::ReadFileBytes(out), "\xEF\xBB\xBF'=1+1;-2;name\r\n'@x;;+\r\n");
}

}  // namespace
