// The CSV sink's name filter: every one of CsvNames in any case, nothing else.
#include <gtest/gtest.h>

#include <string>

#include "output/csv_export.h"
#include "platform/files.h"
#include "platform/text.h"

namespace {

using namespace platform::literals;

// Works byte by byte on Windows-1251 text, whatever the locale; digits, underscores and other
// bytes outside the three cases pass through unchanged.
std::string Upper1251(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    auto b = static_cast<unsigned char>(c);
    if (b >= 'a' && b <= 'z') c = static_cast<char>(b - 32);
    if (b >= 0xE0) c = static_cast<char>(b - 32);  // а..я
    // ё lies outside the а..я block and its capital is 16 lower, not 32, so it needs its own case.
    if (b == 0xB8) c = static_cast<char>(0xA8);    // ё
  }
  return out;
}

TEST(CsvNames, EveryNameIsAcceptedInAnyCaseWithItsValue) {
  for (std::string_view name : output::CsvNames) {
    EXPECT_TRUE(output::IsCsvName(name));
    for (const std::string& spelled : {std::string(name), Upper1251(name)}) {
      std::string line;
      // The line starts empty, so the exact match shows the sink adds the value and one &, without
      // the name.
      output::CsvSink(line, spelled, "7", false);
      EXPECT_EQ(line, "7&") << platform::Cp1251ToUtf8(spelled);
    }
  }
}

TEST(CsvNames, OtherNamesAddNothing) {
  const std::string others[] = {
      "",
      "okp",
      "okpo ",
      "п1_31"_w,
      "тыс.кв.м\\cell"_w,
      std::string(200, 'a'),
      "наименование_предприятия"_w + std::string(100, '_'),
  };
  for (const std::string& name : others) {
    EXPECT_FALSE(output::IsCsvName(platform::LowerCase1251(name)));
    // A non-empty start shows that a rejected name neither adds a separator nor clears what the
    // line already holds.
    std::string line = "x&";
    output::CsvSink(line, name, "7", false);
    EXPECT_EQ(line, "x&") << platform::Cp1251ToUtf8(name);
  }
}

}  // namespace
