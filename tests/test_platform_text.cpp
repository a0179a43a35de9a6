#include <gtest/gtest.h>

#include "platform/text.h"

using namespace platform;
using namespace platform::literals;

TEST(Cp1251Literal, ConvertsAtCompileTime) {
  static_assert("Аб"_wv == "\xC0\xE1");
  EXPECT_EQ("Отрасль"_w, "\xCE\xF2\xF0\xE0\xF1\xEB\xFC");
  EXPECT_EQ("№ 9"_w, "\xB9 9");
  EXPECT_EQ(""_w, "");
}

TEST(Cp1251, EveryByteRoundTripsThroughUtf8AndUtf16) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(all)), all);
  EXPECT_EQ(Utf16ToCp1251(Cp1251ToUtf16(all)), all);
  EXPECT_TRUE(IsValidUtf8(Cp1251ToUtf8(all)));
}

TEST(Cp1251, UnmappableAndMalformedBecomeQuestionMarks) {
  EXPECT_EQ(Utf8ToCp1251("a\xE2\x82\xBF"
                         "b"),
            "a?b");  // bitcoin sign
  EXPECT_EQ(Utf8ToCp1251("\xFF\xC3"), "??");
  EXPECT_EQ(Utf16ToCp1251(u"x\U0001F600y"), "x?y");
  EXPECT_FALSE(IsValidUtf8("\xC0\xE1"));
}

// A path from the OS survives the trip through the program's 1251 form whatever it holds;
// what 1251 holds stays one byte a character.
TEST(PathFromOs, CarriesEveryPathBackExactly) {
  struct Case {
    const char* os_path;
    const char* carried;  // nullptr: only the round trip is checked
  };
  const Case cases[] = {
      {"/tmp/out/report.csv", "/tmp/out/report.csv"},
      {"Отрасль/№ 9.csv", "\xCE\xF2\xF0\xE0\xF1\xEB\xFC/\xB9 9.csv"},
      {"Gr\xC3\xB6\xC3\x9F"
       "e.csv",
       "Gr\x98\xC3\xB6\x98\xC3\x9F"
       "e.csv"},
      {"M\xC3\xBCller/\xF0\x9F\x98\x80", "M\x98\xC3\xBCller/\x98\xF0\x9F\x98\x80"},
      {"bad\xE9name", "bad\x98\xFF\xE9name"},    // Latin-1 byte, not UTF-8
      {"\xC2\x98x", "\x98\xC2\x98x"},            // U+0098 itself is carried too
      {"\xE2\x82\xAC\xC3", "\x88\x98\xFF\xC3"},  // euro sign held by 1251, then a cut sequence
      {"", ""},
  };
  for (const Case& c : cases) {
    const std::string carried = PathFromOs(c.os_path);
    if (c.carried) {
      EXPECT_EQ(carried, c.carried) << c.os_path;
    }
    EXPECT_EQ(Cp1251ToUtf8(carried), c.os_path);
  }
  EXPECT_EQ(Cp1251ToUtf16(PathFromOs("M\xC3\xBCller\xF0\x9F\x98\x80\xE9")),
            u"M\u00FCller\U0001F600\uFFFD");
}

// The comparison made as the path is converted agrees with converting it first, escapes,
// stray bytes and names one byte longer or shorter included.
TEST(PathFromOs, EqualsComparesAsTheConvertedPathWould) {
  auto fold = [](char c) { return c == 'A' ? 'a' : c; };
  const char* os_paths[] = {"a.csv",
                            "A.csv",
                            "a.cs",
                            "a.csvx",
                            "Отрасль",
                            ("Gr\xC3\xB6"
                             "e"),
                            "bad\xE9",
                            "\xC3",
                            ""};
  const std::string names[] = {"a.csv",
                               "a.cs",
                               "A.csvx",
                               "\xCE\xF2\xF0\xE0\xF1\xEB\xFC",
                               ("Gr\x98\xC3\xB6"
                                "e"),
                               "bad\x98\xFF\xE9",
                               "bad\x98\xFF",
                               "",
                               "\x98"};
  for (const char* os_path : os_paths) {
    for (const std::string& name : names) {
      std::string converted = PathFromOs(os_path), folded_name = name;
      for (char& c : converted) c = fold(c);
      for (char& c : folded_name) c = fold(c);
      EXPECT_EQ(PathFromOsEquals(os_path, name, fold), converted == folded_name)
          << os_path << " / " << name;
    }
  }
}

// A 0x98 of 1251 text that does not start a carried character keeps its old meaning.
TEST(PathFromOs, PlainBytesAroundTheEscapeByteAreUnchanged) {
  const char* texts[] = {"\x98", "a\x98", "\x98\xD0\x90",  // U+0410 is held by 1251: no escape
                         ("\x98\xFF"
                          "a"),
                         "\x98\x98"};
  for (const char* text : texts) {
    std::string expected;
    for (unsigned char b : std::string_view(text)) AppendUtf8(expected, Cp1251CodePoint(b));
    EXPECT_EQ(Cp1251ToUtf8(text), expected) << text;
  }
}
