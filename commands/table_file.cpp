#include "commands/table_file.h"

#include "platform/files.h"
#include "platform/text.h"

namespace shell {

std::optional<std::string> WriteUtf8Table(const std::string& out, const std::string& table_tabs) {
  std::string text = table_tabs;
  for (char& c : text) c = c == '\t' ? ';' : c;
  platform::WriteOutcome saved =
      platform::ReplaceFile(out, "\xEF\xBB\xBF" + platform::Cp1251ToUtf8(text));
  if (saved) return std::nullopt;
  return saved.error;
}

}  // namespace shell
