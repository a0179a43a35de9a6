// A table of the command line (the check, the totals) written into a file that spreadsheets
// open as it is.
#pragma once

#include <optional>
#include <string>

namespace shell {

/// Writes the table (code page 1251, cells separated by tabs, lines ended by "\r\n") over
/// `out` as UTF-8 text with a byte order mark and ";" between the cells. The reason when it
/// cannot.
std::optional<std::string> WriteUtf8Table(const std::string& out, const std::string& table_tabs);

}  // namespace shell
