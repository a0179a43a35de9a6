/*
 * Reads the process number out of a temporary folder's name and builds Windows command lines from
 * argument lists.
 */
#include "platform/process.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

std::uint64_t TempFolderOwner(std::string_view name) {
  constexpr std::string_view kPrefix = "obz-office-";
  if (!name.starts_with(kPrefix)) return 0;
  name.remove_prefix(kPrefix.size());
  std::uint64_t pid = 0;
  std::size_t i = 0;
  // Ten digits at most, so the number cannot overflow.
  for (; i < name.size() && i < 10 && name[i] >= '0' && name[i] <= '9'; ++i)
    pid = pid * 10 + static_cast<std::uint64_t>(name[i] - '0');
  // "obz-office-123-abc" gives 123; without the dash after the digits the answer is 0.
  return i > 0 && i < name.size() && name[i] == '-' ? pid : 0;
}

std::string QuoteArgument(std::string_view arg) {
  // An empty argument is quoted too, or it would vanish from the line.
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string_view::npos)
    return std::string(arg);
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count double only before a quote: the one inside, or the closing one.
    quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  // These stand before the closing quote: undoubled, the last one would escape it.
  quoted.append(backslashes * 2, '\\');
  quoted += '"';
  return quoted;
}

std::string CommandLine(const std::vector<std::string>& argv) {
  std::string line;
  for (const auto& arg : argv) {
    if (!line.empty()) line += ' ';
    line += QuoteArgument(arg);
  }
  return line;
}

}  // namespace platform
