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
