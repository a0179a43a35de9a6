/*
 * Checks the string helpers: splitting, number parsing, padding, repetition, noun forms after a
 * count, and conversion between code pages 866 and 1251. Tables pair inputs with exact results,
 * and a failing input is printed to identify its row. The mapping test takes its expectations from
 * a code point table kept here and the platform's 1251 lookup, so the converters are not judged by
 * their own output alone. The tests share no state.
 */
#include "util/strings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/text.h"

using namespace platform::literals;

namespace util {
namespace {

struct SplitCase {
  const char* text;
  const char* separator;
  Ars expected;
};

// A text with n separators gives n + 1 pieces, so "a;b;" ends in an empty piece and "" gives one
// empty piece, not an empty list. An empty separator leaves the text whole, and spaces around
// pieces are kept.
TEST(SplitString, PiecesBetweenSeparators) {
  const SplitCase cases[] = {
      {"KOD_ZAV;KOD_STR;K01_1", ";", {"KOD_ZAV", "KOD_STR", "K01_1"}},
      {"a;b;", ";", {"a", "b", ""}},
      {";a", ";", {"", "a"}},
      {"a;;b", ";", {"a", "", "b"}},
      {"abc", ";", {"abc"}},
      {"", ";", {""}},
      {";", ";", {"", ""}},
      {"a;b", "", {"a;b"}},
      {"a::b:c", "::", {"a", "b:c"}},
      {" a ; b ", ";", {" a ", " b "}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplitString(c.text, c.separator), c.expected) << c.text;
    // The list starts with an element so that an overload that appended instead of replacing would
    // fail.
    Ars out = {"stale"};
    SplitString(c.text, c.separator, out);
    EXPECT_EQ(out, c.expected) << c.text;
  }
}

TEST(AppendInt, GrowsByOne) {
  ArInt list;
  AppendInt(list, 5);
  AppendInt(list, -2147483647 - 1);
  EXPECT_EQ(list, (ArInt{5, -2147483647 - 1}));
}

struct NumberCase {
  const char* text;
  long double expected;
};

// Point and comma both serve as the decimal mark, and digits may be absent on either side of it.
// The comparison is exact and in long double, so expected values need the L suffix: 0.03 differs
// from 0.03L where long double is wider.
TEST(ParseNumber, AcceptedForms) {
  const NumberCase cases[] = {
      {"12.5", 12.5L},
      {"12,5", 12.5L},
      {"  12.5  ", 12.5L},
      {"-3", -3.0L},
      {"+7", 7.0L},
      {"3E2", 300.0L},
      {"3e-2", 0.03L},
      {"1,5E+1", 15.0L},
      {".5", 0.5L},
      {"5.", 5.0L},
      {",", 0.0L},
      {"-,", 0.0L},
      {"0", 0.0L},
      {"007", 7.0L},
      {"1.E2", 100.0L},
      {"   -0,25", -0.25L},
      {"123456789012345678901234567890", 123456789012345678901234567890.0L},
      {"0.1234567890123456789012345678", 0.1234567890123456789012345678L},
      {"2147483648", 2147483648.0L},
      {"9999999999999999999", 9999999999999999999.0L},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseNumber(c.text), c.expected) << c.text;
}

// Refused text gives 0 and no error, so a caller cannot tell it from a real zero. Tabs, inner
// spaces and a second decimal mark are refused, and so is a magnitude beyond the range of double,
// such as 1e309, even where long double could hold it.
TEST(ParseNumber, AnythingElseIsZero) {
  const char* cases[] = {"",     "   ", "abc", "1.2.3", "1,2,3",   "1,2.3", "12a",
                         "- 5",  "5 5", "1e",  "1e+",   "E5",      "+",     "-",
                         "--5",  "\t5", "5\t", "0x10",  "1e99999", "1e309", "-2e400",
                         "1,5.", "inf", "nan", ".",     "1 .5"};
  for (const char* text : cases) EXPECT_EQ(ParseNumber(text), 0.0L) << '"' << text << '"';
  // Zero and minus zero compare equal, so the sign bit has to be tested separately.
  EXPECT_FALSE(std::signbit(ParseNumber("-0")));
  EXPECT_EQ(ParseNumber("1e308"), 1e308L);
  EXPECT_EQ(ParseNumber("1e-400"), 1e-400L);  // tiny numbers stay: a double takes them as 0
}

TEST(ParseNumber, FastAndGeneralPathsAgree) {
  // Numbers with an exponent of 0 go the general way; the same digits without it the fast way.
  const char* cases[] = {"12345,6",
                         "0,1",
                         "9999999999999999,9",
                         "1234567890123456789",
                         "0,000000000000000000000000001",
                         "-98765,4321"};
  for (const char* text : cases)
    EXPECT_EQ(ParseNumber(text), ParseNumber(std::string(text) + "E0")) << text;
}

struct PadCase {
  int width;
  std::int64_t value;
  const char* expected;
};

// The minus sign counts towards the width and zeros go ahead of it: "-5" has two characters, so
// width 3 adds one zero and gives "0-5". Longer text is returned uncut.
TEST(ZeroPadInt, ZerosInFrontOfTheWholeText) {
  const PadCase cases[] = {{2, 7, "07"},   {2, 12, "12"},   {3, 1, "001"},     {3, 1234, "1234"},
                           {3, -5, "0-5"}, {0, 0, "0"},     {1, 0, "0"},       {5, -12, "00-12"},
                           {2, -5, "-5"},  {4, 0, "0000"},  {255, 1, nullptr}, {3, 10, "010"},
                           {3, 99, "099"}, {2, 100, "100"}, {5, 999, "00999"}, {1, 1000, "1000"}};
  for (const auto& c : cases) {
    std::string got = ZeroPadInt(static_cast<std::uint8_t>(c.width), c.value);
    if (c.expected) {
      EXPECT_EQ(got, c.expected) << c.width << " " << c.value;
    } else {
      EXPECT_EQ(got, std::string(254, '0') + "1");
    }
  }
  // INT64_MIN has no positive counterpart in 64 bits, so code that negated it first would
  // overflow.
  EXPECT_EQ(ZeroPadInt(2, INT64_MIN), "-9223372036854775808");
}

TEST(RepeatStr, CountTimes) {
  EXPECT_EQ(RepeatStr(" ", 0), "");
  EXPECT_EQ(RepeatStr("", 5), "");
  EXPECT_EQ(RepeatStr("ab", 3), "ababab");
  EXPECT_EQ(RepeatStr("x", 65535).size(), 65535u);
}

// The noun's form follows the last two digits: 11 to 14 take the form of "many".
TEST(CountOf, NounFormFollowsTheLastDigits) {
  // The last two digits outrank the last one: 22 ends in 2 and takes "записи", but 112 ends in 12
  // and takes "записей".
  const struct {
    std::uint64_t n;
    const char* form;
  } cases[] = {{0, "записей"},   {1, "запись"},    {2, "записи"},           {4, "записи"},
               {5, "записей"},   {11, "записей"},  {12, "записей"},         {14, "записей"},
               {21, "запись"},   {22, "записи"},   {101, "запись"},         {111, "записей"},
               {112, "записей"}, {1004, "записи"}, {4294967295u, "записей"}};
  for (const auto& c : cases)
    EXPECT_EQ(CountOf(c.n, "запись"_w, "записи"_w, "записей"_w),
              std::to_string(c.n) + " " + platform::Utf8ToCp1251(c.form))
        << c.n;
}

// Code points of code page 866 bytes 0x80..0xFF, written out independently of the tables.
char32_t Cp866CodePoint(int b) {
  // Indexed by byte minus 0x80: byte 0xFC is entry 124, 0x2116, the number sign. Lower bytes are
  // ASCII and equal their code points.
  static const char32_t high[128] = {
      0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A,
      0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425,
      0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430,
      0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
      0x043C, 0x043D, 0x043E, 0x043F, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
      0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
      0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
      0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
      0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x0440, 0x0441, 0x0442,
      0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D,
      0x044E, 0x044F, 0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E, 0x00B0,
      0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0};
  return b < 0x80 ? char32_t(b) : high[b - 0x80];
}

TEST(DosToWin, EveryCharacterBothCodePagesHoldIsMapped) {
  int mapped = 0;
  for (int b = 0; b < 256; ++b) {
    // A negative result means that code page 1251 has no such character, as with box-drawing ones;
    // DosToWinChar must return those bytes unchanged.
    int win = platform::Cp1251ByteOf(Cp866CodePoint(b));
    char dos = static_cast<char>(b);
    if (win >= 0) {
      ++mapped;
      EXPECT_EQ(DosToWin(std::string(1, dos)), std::string(1, static_cast<char>(win))) << b;
      EXPECT_EQ(WinToDos(std::string(1, static_cast<char>(win))), std::string(1, dos)) << b;
    } else {
      EXPECT_EQ(DosToWinChar(dos), dos) << "866 byte " << b << " has no 1251 form: stays";
    }
  }
  EXPECT_EQ(mapped, 128 + 64 + 2 + 11);  // ASCII, А-я, Ё ё, the 11 other shared characters
}

TEST(DosToWin, WinToDosLeavesBytesWithout866FormAlone) {
  // Starts at 0x80 because the two code pages share ASCII. A byte has no 866 form if the search
  // over the upper half finds no equal code point.
  for (int b = 0x80; b < 256; ++b) {
    bool in866 = false;
    for (int d = 0x80; d < 256; ++d)
      in866 =
          in866 || Cp866CodePoint(d) == platform::Cp1251CodePoint(static_cast<unsigned char>(b));
    if (!in866) {
      EXPECT_EQ(WinToDosChar(static_cast<char>(b)), static_cast<char>(b)) << b;
    }
  }
}

TEST(DosToWin, RoundTripKeepsLettersAndAscii) {
  std::string text;
  for (int b = 0; b < 0x80; ++b) text += static_cast<char>(b);
  text += "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмнопрстуфхцчшщъыьэюяЁё"_w;
  text += "№°·¤\u00A0ЄєЇїЎў"_w;
  EXPECT_EQ(DosToWin(WinToDos(text)), text);
  EXPECT_EQ(WinToDos(text).size(), text.size());
}

TEST(DosToWin, NumberSignSurvives) {
  EXPECT_EQ(DosToWin("\x87\xA0\xA2\xAE\xA4 \xFC 9"), "Завод № 9"_w);
  EXPECT_EQ(WinToDos("Завод № 9"_w), "\x87\xA0\xA2\xAE\xA4 \xFC 9");
}

TEST(DosToWin, InPlaceMatchesCopy) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  std::string copy = all;
  // Converting in place works because one byte maps to one byte, so the length stays the same.
  DosToWinInPlace(copy.data(), copy.size());
  EXPECT_EQ(copy, DosToWin(all));
  copy = all;
  WinToDosInPlace(copy.data(), copy.size());
  EXPECT_EQ(copy, WinToDos(all));
}

}  // namespace
}  // namespace util
