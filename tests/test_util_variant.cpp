/*
 * Checks the text VariantText gives for each kind of value, one table row per case. The default
 * text appears for the empty Variant alone: an empty string still gives an empty text.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "platform/datetime.h"
#include "platform/text.h"
#include "util/variant.h"

namespace util {
namespace {

using namespace platform::literals;

TEST(VariantText, Cases) {
  // Dates are plain numbers here, so a time of day is simply added to the day, as in the 9:05:07
  // row.
  const double date = *platform::EncodeDate(2008, 12, 15);
  const struct {
    Variant value;
    std::string text;
  } cases[] = {
      {Variant(), "dflt"},
      {Variant(std::int64_t{0}), "0"},
      {Variant(std::int64_t{-12}), "-12"},
      {Variant(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
      {Variant(12.5), "12,5"},
      {Variant(-0.25), "-0,25"},
      {Variant(12.0), "12"},
      {Variant(0.1 + 0.2), "0,3"},
      {Variant(1e20), "1E20"},
      {Variant(DateTime{date}), "15.12.2008"},
      {Variant(DateTime{date + *platform::EncodeTime(9, 5, 7)}), "15.12.2008 9:05:07"},
      {Variant(" 00123 "), " 00123 "},
      {Variant(std::string()), ""},
      {Variant(u"Завод №\u00A09"), "Завод №\u00A09"_w},
      {Variant(true), "True"},
      {Variant(false), "False"},
  };
  for (const auto& c : cases) EXPECT_EQ(VariantText(c.value, "dflt"), c.text);
}

}  // namespace
}  // namespace util
