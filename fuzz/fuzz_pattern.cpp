// libFuzzer target: the wildcard match of the tree's filter. Input: the text, a NUL, the
// pattern. A pattern without wildcards matches exactly the texts it begins.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tree/node.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t nul = input.find('\0');
  std::string_view text = input.substr(0, nul);
  std::string_view pattern = nul == std::string_view::npos ? input : input.substr(nul + 1);
  bool matched = tree::MatchPattern(text, pattern);
  if (pattern.find_first_of("*?#@\\") == std::string_view::npos &&
      matched != text.starts_with(pattern))
    __builtin_trap();
  if (tree::MatchPattern(text, "*") != true) __builtin_trap();
  return 0;
}
