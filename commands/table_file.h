// A table of the command line (the check, the totals) written into a file that spreadsheets
// open as it is.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace commands {

/// A cell a spreadsheet would run as a formula (it begins with "=", "+", "-", "@", a tab or a
/// carriage return) with "'" before it; a sign alone, numbers ("-3,5", "-1\xA0234", "12,5%") and
/// every other cell as they are.
std::string SpreadsheetSafeCell(std::string_view cell);

/// The table (cells separated by tabs, lines by "\r\n") with ";" between the cells and
/// every cell SpreadsheetSafeCell.
std::string SpreadsheetSafeTable(std::string_view table_tabs);

/// Writes the table (code page 1251, cells separated by tabs, lines ended by "\r\n") over
/// `out` as UTF-8 text with a byte order mark, ";" between the cells and every cell
/// SpreadsheetSafeCell. The reason when it cannot.
std::optional<std::string> WriteUtf8Table(const std::string& out, const std::string& table_tabs);

}  // namespace commands
