/*
 * Decodes raw column values: code numbers are looked up by linear scan in the constant tables of
 * codes.h, and texts are split or parsed. No function keeps state, so calls may come in any order.
 * Unknown codes and unreadable numbers give empty or zero results, not errors. Returned views and
 * region pointers refer to the constant tables, so they need no owner.
 */
#include "directory/codes.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace directory {

std::string_view OwnershipTextOf(int kfs) {
  for (const auto& entry : kOwnershipCodes)
    if (entry.code == kfs) return entry.text;
  return {};
}

TLegalForm LegalFormOf(int kopf) {
  for (const auto& entry : kLegalFormCodes)
    if (entry.code == kopf) return {entry.text, entry.own_kind};
  return {};
}

std::uint8_t SectorOf(std::string_view gos_sector) {
  if (gos_sector.empty()) return 0;
  switch (static_cast<unsigned char>(gos_sector.front())) {
    case 0xC0:  // Cyrillic А: joint-stock
      return 2;
    case 0xC3:  // Cyrillic Г: state
      return 1;
    default:
      return 0;
  }
}

const TRegion* FindRegion(std::uint16_t region_code) {
  // Bound by reference because the entry's address is returned; a copy would dangle.
  for (const auto& entry : kRegions)
    if (entry.code == region_code) return &entry;
  return nullptr;
}

THead SplitHeadMemo(std::string_view prim) {
  THead head;
  std::string_view rest = prim;
  if (auto dash = prim.find(" -"); dash != std::string_view::npos) {
    head.post = std::string(prim.substr(0, dash));
    rest = prim.substr(dash + 2);
  }
  head.name = std::string(rest.substr(0, rest.find_first_of("\r\n")));
  return head;
}

int IntOfText(std::string_view text) {
  std::size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return 0;
  text.remove_prefix(start);
  // from_chars takes a minus but no plus, so the plus is removed here; "+-5" must then be refused
  // explicitly.
  if (text.front() == '+') {
    text.remove_prefix(1);
    if (text.empty() || text.front() == '-') return 0;
  }
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return 0;
  return value;
}

std::int64_t RoundHalfEven(double value) {
  if (std::isnan(value)) return 0;
  // 2^63 is exactly representable; everything at or beyond it saturates.
  constexpr double kLimit = 9223372036854775808.0;
  if (value >= kLimit) return std::numeric_limits<std::int64_t>::max();
  // -2^63 itself fits, hence the strict comparison.
  if (value < -kLimit) return std::numeric_limits<std::int64_t>::min();
  // Under the default rounding mode 2.5 gives 2 and 3.5 gives 4.
  return static_cast<std::int64_t>(std::nearbyint(value));
}

}  // namespace directory
