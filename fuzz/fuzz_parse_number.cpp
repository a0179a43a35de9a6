// libFuzzer target: the decimal number reader on any text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "util/strings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  long double value = util::ParseNumber(text);
  // Out of range and malformed texts give 0: the result is always finite.
  if (!std::isfinite(value)) __builtin_trap();
  return 0;
}
