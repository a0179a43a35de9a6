// The code tables of the directory table and the decoding of one record's codes.
// Every text is code page 1251.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace directory {

using namespace platform::literals;

/// KFS (form of ownership) → `OwnershipText`.
struct TOwnershipCode {
  int code;
  std::string_view text;
};

inline constexpr std::array<TOwnershipCode, 11> kOwnershipCodes = {{
    {11, "государственная собственность"_wv},
    {12, "федеральная собственность"_wv},
    {13, "собственность субъектов Российской Федерации"_wv},
    {16, "частная собственность"_wv},
    {17, "смешанная российская собственность"_wv},
    {31, "совместная федеральная и иностранная собственность"_wv},
    {32, "совместная собственность субъектов Российской Федерации и иностранная собственность"_wv},
    {40, "смешанная российская собственность с долей государственной собственности"_wv},
    {41, "смешанная российская собственность с долей федеральной собственности"_wv},
    {42,
     "смешанная российская собственность с долей собственности субъектов Российской "
     "Федерации"_wv},
    {43,
     "смешанная российская собственность с долями федеральной собственности и "
     "собственности субъектов Российской Федерации"_wv},
}};

/// KOPF (legal form) → `LegalFormText` and `OwnKind`.
struct TLegalFormCode {
  int code;
  std::string_view text;
  std::uint8_t own_kind;
};

inline constexpr std::array<TLegalFormCode, 8> kLegalFormCodes = {{
    {40, "унитарное предприятие"_wv, 0},
    {41, "унитарное предприятие, основанное на праве оперативного управления"_wv, 1},
    {42, "унитарное предприятие, основанное на праве хозяйственного ведения"_wv, 2},
    {47, "открытое акционерное общество"_wv, 3},
    {65, "общество с ограниченной ответственностью"_wv, 4},
    {67, "закрытое акционерное общество"_wv, 5},
    {81, "учреждение"_wv, 0},
    {82, "государственная корпорация"_wv, 0},
}};

/// `RegionCode` → federal district and region, in the order the folders are created.
struct TRegion {
  std::uint16_t code;
  std::string_view district;
  std::string_view region;
};

inline constexpr std::array<TRegion, 34> kRegions = {{
    {1101, "Центральный ФО"_wv, "Белгородская область"_wv},
    {1102, "Центральный ФО"_wv, "Брянская область"_wv},
    {1103, "Центральный ФО"_wv, "Владимирская область"_wv},
    {1107, "Центральный ФО"_wv, "Костромская область"_wv},
    {1110, "Центральный ФО"_wv, "г.Москва"_wv},
    {1111, "Центральный ФО"_wv, "Московская область"_wv},
    {1113, "Центральный ФО"_wv, "Рязанская область"_wv},
    {1115, "Центральный ФО"_wv, "Тамбовская область"_wv},
    {1117, "Центральный ФО"_wv, "Тульская область"_wv},
    {2206, "Северо-Западный ФО"_wv, "г.Санкт-Петербург"_wv},
    {2207, "Северо-Западный ФО"_wv, "Ленинградская область"_wv},
    {3312, "Южный ФО"_wv, "Волгоградская область"_wv},
    {3313, "Южный ФО"_wv, "Ростовская область"_wv},
    {4401, "Приволжский ФО"_wv, "Республика Башкортостан"_wv},
    {4402, "Приволжский ФО"_wv, "Республика Марий Эл"_wv},
    {4403, "Приволжский ФО"_wv, "Республика Молдовия"_wv},
    {4404, "Приволжский ФО"_wv, "Республика Татарстан (Татарстан)"_wv},
    {4406, "Приволжский ФО"_wv, "Чувашская Ресрублика (Чаваш Республики)"_wv},
    {4407, "Приволжский ФО"_wv, "Кировская область"_wv},
    {4408, "Приволжский ФО"_wv, "Нижегородская область"_wv},
    {4409, "Приволжский ФО"_wv, "Оренбургская область"_wv},
    {4410, "Приволжский ФО"_wv, "Пензенская область"_wv},
    {4411, "Приволжский ФО"_wv, "Пермская область"_wv},
    {4412, "Приволжский ФО"_wv, "Самарская область"_wv},
    {4413, "Приволжский ФО"_wv, "Саратовская область"_wv},
    {5501, "Уральский ФО"_wv, "Курганская область"_wv},
    {5502, "Уральский ФО"_wv, "Свердловская область"_wv},
    {5504, "Уральский ФО"_wv, "Челябинская область"_wv},
    {6605, "Сибирский ФО"_wv, "Алтайский край"_wv},
    {6606, "Сибирский ФО"_wv, "Красноярский край"_wv},
    {6608, "Сибирский ФО"_wv, "Кемеровская область"_wv},
    {6609, "Сибирский ФО"_wv, "Новосибирская область"_wv},
    {6611, "Сибирский ФО"_wv, "Томская область"_wv},
    {7703, "Дальневосточный ФО"_wv, "Хабаровский край"_wv},
}};

/// `OwnershipText` of a KFS code; empty for codes outside the table.
std::string_view OwnershipTextOf(int kfs);

struct TLegalForm {
  std::string_view text;      ///< empty for codes outside the table
  std::uint8_t own_kind = 0;  ///< 0 for codes outside the table
};
/// `LegalFormText` and `OwnKind` of a KOPF code.
TLegalForm LegalFormOf(int kopf);

/// `Sector` of a GOS_SECTOR text: its first byte Cyrillic А (0xC0) gives 2, Cyrillic Г (0xC3)
/// gives 1, anything else (an empty text included) 0.
std::uint8_t SectorOf(std::string_view gos_sector);

/// The region table entry of a `RegionCode`; nullptr when the code is not in the table.
const TRegion* FindRegion(std::uint16_t region_code);

/// The head of the enterprise, from the memo PRIM whose first line reads
/// "<position> - <name>".
struct THead {
  std::string post;
  std::string name;
};
/// `HeadPost` is the text before the first " -"; `HeadName` what follows the " -" up to the
/// first carriage return or line feed (the rest of the text when there is none). Without " -" the
/// post is empty and the name is the first line.
THead SplitHeadMemo(std::string_view prim);

/// A field text read as a 32-bit decimal integer: optional leading blanks, an optional sign,
/// digits and nothing after them; 0 for any other text or a value out of range.
int IntOfText(std::string_view text);

/// Rounds to the nearest integer, halves to the even neighbour; NaN gives 0 and values
/// beyond the 64-bit range give its nearest end.
std::int64_t RoundHalfEven(double value);

}  // namespace directory
