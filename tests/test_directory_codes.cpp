/*
 * Checks the functions that turn raw directory fields into codes and texts: ownership, legal form,
 * sector, region, head of the enterprise, integers and rounded amounts. They share one rule for
 * input they do not know or cannot parse: the result is an empty text, zero or a null pointer, not
 * an error. Callers can therefore pass on whatever a table holds. Each table of cases pairs normal
 * values with those at the edge of the rule.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "directory/codes.h"
#include "platform/text.h"

using namespace directory;
using namespace platform::literals;

TEST(DirectoryCodes, OwnershipTextByKfs) {
  struct Case {
    int kfs;
    std::string_view text;
  };
  // Unknown codes give an empty text. The row with -11 makes sure that the sign is not dropped on
  // the way to 11.
  const Case cases[] = {
      {11, "государственная собственность"_wv},
      {16, "частная собственность"_wv},
      {43,
       "смешанная российская собственность с долями федеральной собственности и "
       "собственности субъектов Российской Федерации"_wv},
      {14, ""},
      {0, ""},
      {-11, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(OwnershipTextOf(c.kfs), c.text) << c.kfs;
}

TEST(DirectoryCodes, LegalFormAndOwnKindByKopf) {
  struct Case {
    int kopf;
    std::string_view text;
    int own_kind;
  };
  // Only 41, 42, 47, 65 and 67 have an own kind, numbered 1 to 5. Others may have a text and own
  // kind 0, so a text does not imply a kind.
  const Case cases[] = {
      {40, "унитарное предприятие"_wv, 0},
      {41, "унитарное предприятие, основанное на праве оперативного управления"_wv, 1},
      {42, "унитарное предприятие, основанное на праве хозяйственного ведения"_wv, 2},
      {47, "открытое акционерное общество"_wv, 3},
      {65, "общество с ограниченной ответственностью"_wv, 4},
      {67, "закрытое акционерное общество"_wv, 5},
      {81, "учреждение"_wv, 0},
      {82, "государственная корпорация"_wv, 0},
      {66, "", 0},
      {0, "", 0},
  };
  for (const auto& c : cases) {
    TLegalForm form = LegalFormOf(c.kopf);
    EXPECT_EQ(form.text, c.text) << c.kopf;
    EXPECT_EQ(form.own_kind, c.own_kind) << c.kopf;
  }
}

TEST(DirectoryCodes, SectorByFirstByte) {
  struct Case {
    std::string text;
    int sector;
  };
  // Only a capital Cyrillic "Г" or "А" as the very first byte counts. A Latin "A" looks the same
  // but is another byte, and neither case nor leading blanks are evened out.
  const Case cases[] = {
      {"Государственный"_w, 1},
      {"Г"_w, 1},
      {"Акционерный"_w, 2},
      {"А "_w, 2},
      {"A latin", 0},
      {"а"_w, 0},
      {"г"_w, 0},
      {"", 0},
      {" Г"_w, 0},
      {"Ё"_w, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(SectorOf(c.text), c.sector) << c.text;
}

TEST(DirectoryCodes, RegionTableHasUniqueCodesWhoseDigitsNameTheDistrict) {
  std::set<int> codes;
  for (const auto& region : kRegions) {
    EXPECT_TRUE(codes.insert(region.code).second) << region.code;
    // The result points at the table's own element, not at a copy.
    EXPECT_EQ(FindRegion(region.code), &region);
    // First two digits repeat one district digit 1..7, in table order.
    int district = region.code / 100;
    // A doubled digit is a multiple of 11: region 4406 gives 44, and 44 % 11 is 0.
    EXPECT_EQ(district % 11, 0) << region.code;
  }
  EXPECT_EQ(FindRegion(1110)->region, "г.Москва"_wv);
  EXPECT_EQ(FindRegion(1110)->district, "Центральный ФО"_wv);
  EXPECT_EQ(FindRegion(4406)->region, "Чувашская Ресрублика (Чаваш Республики)"_wv);
  EXPECT_EQ(FindRegion(1104), nullptr);
  EXPECT_EQ(FindRegion(0), nullptr);
}

TEST(DirectoryCodes, HeadFromMemo) {
  struct Case {
    std::string memo;
    std::string post;
    std::string name;
  };
  // The position is the text before the first " -"; the name runs from there to the first line
  // break of either kind. The blank after the dash stays in the name. For " -\r\n" both parts are
  // empty.
  const Case cases[] = {
      {"Генеральный директор - Иванов И.И.\r\nтел. 123"_w, "Генеральный директор"_w,
       " Иванов И.И."_w},
      {"Директор - Петров\r\n"_w, "Директор"_w, " Петров"_w},
      // Only the first " -" separates; a later one stays in the name.
      {"Директор - Сидоров - Белов\r\n"_w, "Директор"_w, " Сидоров - Белов"_w},
      // Without a line break the rest of the text is the name.
      {"Директор - Петров"_w, "Директор"_w, " Петров"_w},
      // Without " -" there is no position and the first line is the name.
      {"Петров П.П.\r\nтел"_w, "", "Петров П.П."_w},
      {"", "", ""},
      {" -\r\n", "", ""},
      // A bare line feed ends the name as well, so the next line stays out of it.
      {"Директор - Волков В.В.\nГлавбух - Орлова\n"_w, "Директор"_w, " Волков В.В."_w},
      {"Директор - Волков\n\rтел"_w, "Директор"_w, " Волков"_w},
  };
  for (const auto& c : cases) {
    THead head = SplitHeadMemo(c.memo);
    EXPECT_EQ(head.post, c.post) << c.memo;
    EXPECT_EQ(head.name, c.name) << c.memo;
  }
}

TEST(DirectoryCodes, IntegerOfFieldText) {
  struct Case {
    std::string_view text;
    int value;
  };
  // The whole text has to be a number. Leading blanks are accepted, but a trailing blank, a comma
  // or a value too large for int gives 0, which cannot be told from a real zero.
  const Case cases[] = {
      {"1110", 1110}, {"  42", 42}, {"+7", 7},   {"-3", -3},         {"", 0},
      {"   ", 0},     {"12 ", 0},   {"1,5", 0},  {"abc", 0},         {"+-1", 0},
      {"+", 0},       {"-", 0},     {"0x10", 0}, {"99999999999", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(IntOfText(c.text), c.value) << c.text;
}

TEST(DirectoryCodes, RoundHalfEvenOfFixedAssets) {
  struct Case {
    double value;
    std::int64_t rounded;
  };
  // Ties go to the even neighbour: 1.5 and 2.5 both give 2. A double near 1e15 still holds the
  // half exactly, so that row is a true tie.
  const Case cases[] = {
      {0.5, 0},   {1.5, 2},    {2.5, 2},    {-0.5, 0},
      {-1.5, -2}, {2.4999, 2}, {2.5001, 3}, {1e15 + 0.5, 1000000000000000},
      {0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.value;
  EXPECT_EQ(RoundHalfEven(std::nan("")), 0);
  // Converting a double beyond the range of the integer is undefined in C++, so such values have
  // to be clamped to the limits first.
  EXPECT_EQ(RoundHalfEven(1e30), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(RoundHalfEven(-1e30), std::numeric_limits<std::int64_t>::min());
}
