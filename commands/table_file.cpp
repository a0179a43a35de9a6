#include "commands/table_file.h"

#include <string_view>

#include "platform/files.h"
#include "platform/text.h"

namespace commands {

namespace {

// A number as the tables write it: an optional sign, digits with no-break spaces between
// groups, one decimal separator, an optional "%". A spreadsheet reads it as a number.
bool IsPlainNumber(std::string_view cell) {
  std::size_t i = 0;
  if (i < cell.size() && (cell[i] == '-' || cell[i] == '+')) ++i;
  bool digits = false;
  bool separator = false;
  for (; i < cell.size(); ++i) {
    const char c = cell[i];
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if ((c == ',' || c == '.') && !separator) {
      separator = true;
    } else if (c == '\xA0' && digits && !separator) {
      continue;
    } else if (c == '%' && i + 1 == cell.size()) {
      break;
    } else {
      return false;
    }
  }
  return digits;
}

}  // namespace

std::string SpreadsheetSafeCell(std::string_view cell) {
  // A sign alone ("-": the form does not belong to the enterprise) is text to a spreadsheet.
  if (cell.empty() || cell == "-" || cell == "+" || IsPlainNumber(cell)) return std::string(cell);
  const char c = cell.front();
  const bool formula = c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
  std::string text = formula ? "'" : "";
  text += cell;
  return text;
}

std::string SpreadsheetSafeTable(std::string_view table_tabs) {
  std::string text;
  text.reserve(table_tabs.size() + table_tabs.size() / 16);
  for (std::size_t at = 0; at <= table_tabs.size();) {
    const std::size_t end = table_tabs.find_first_of("\t\n", at);
    std::string_view cell =
        table_tabs.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    const bool line_end = cell.ends_with('\r');
    if (line_end) cell.remove_suffix(1);
    text += SpreadsheetSafeCell(cell);
    if (line_end) text += '\r';
    if (end == std::string_view::npos) break;
    text += table_tabs[end] == '\t' ? ';' : '\n';
    at = end + 1;
  }
  return text;
}

std::optional<std::string> WriteUtf8Table(const std::string& out, const std::string& table_tabs) {
  platform::WriteOutcome saved = platform::ReplaceFile(
      out, "\xEF\xBB\xBF" + platform::Cp1251ToUtf8(SpreadsheetSafeTable(table_tabs)));
  if (saved) return std::nullopt;
  return saved.error;
}

}  // namespace commands
