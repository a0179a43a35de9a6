// obzornik [-C DIR] check [options]: whose forms of the period are there, and where the
// profile steps back to an earlier month, for the ticked enterprises.
#include <stdexcept>

#include "output/completeness.h"
#include "platform/files.h"
#include "platform/text.h"
#include "shell/core/output_formats.h"
#include "shell/core/report_command.h"
#include "shell/core/xlsx_report.h"
#ifdef OBZ_HAVE_XLSX
#include "output/xlsx_export.h"
#endif

namespace {

using namespace platform::literals;

// The table as rows of cells, for the workbook.
[[maybe_unused]] std::vector<std::vector<std::string>> TableRows(const std::string& table,
                                                                 char separator) {
  // Splits at "\r\n" into rows and at the separator into cells: "a\tb\r\nc\r\n" gives {a, b} and
  // {c}. A row counts only once its "\r\n" is found, so the table has to end with one.
  std::vector<std::vector<std::string>> rows;
  for (std::size_t at = 0, end; (end = table.find("\r\n", at)) != std::string::npos; at = end + 2) {
    std::vector<std::string> cells;
    std::string line = table.substr(at, end - at);
    for (std::size_t from = 0;;) {
      std::size_t to = line.find(separator, from);
      // For the last cell `to` is npos; the huge length is cut by substr to the rest of the line.
      // An empty line gives one empty cell, and a separator at the end gives an empty last cell.
      cells.push_back(line.substr(from, to - from));
      if (to == std::string::npos) break;
      from = to + 1;
    }
    rows.push_back(std::move(cells));
  }
  return rows;
}

// Writes the table to `out`: a workbook for ".xlsx", else UTF-8 text (with a byte order
// mark, ";" between the fields) that spreadsheets open as it is.
void WriteCheckFile(const std::string& out, const std::string& table_tabs) {
  // Filled on the text path alone. The workbook path reports through its own optional error and
  // returns before the check of `saved`.
  platform::WriteOutcome saved;
  if (shell::IsWorkbookName(out)) {
#ifdef OBZ_HAVE_XLSX
    if (auto error = output::SaveXlsxTable(out, "Полнота"_wv, TableRows(table_tabs, '\t')))
      throw std::runtime_error("Не удается создать файл "_w + platform::DisplayPath(out) + ": " +
                               *error);
    return;
#else
    throw std::runtime_error("this build has no XLSX export");
#endif
  } else {
    std::string text = table_tabs;
    // Done while the text is still code page 1251, one byte a character. The "\r\n" line ends stay
    // in the file, unlike on stdout.
    for (char& c : text) c = c == '\t' ? ';' : c;
    saved = platform::ReplaceFile(out, "\xEF\xBB\xBF" + platform::Cp1251ToUtf8(text));
  }
  if (!saved) {
    throw std::runtime_error("Не удается создать файл "_w + platform::DisplayPath(saved.path) +
                             ": " + saved.error);
  }
}

std::optional<std::string> Check(indicators::IndicatorContext& ctx, shell::Installation& inst,
                                 const shell::ReportOptions& options) {
  // An output name that does not fit is refused before the check runs, as a usage error. An empty
  // name and "-" both mean stdout and skip this.
  if (!options.out.empty() && options.out != "-")
    if (auto error = shell::CheckOutputFormat(shell::OutputKind::kCsv, options.out))
      throw shell::ReportUsageError(*error);
  auto rows = output::RunCompletenessCheck(
      ctx, inst.settings, output::SelectionOf(inst.tree->CollectData()), inst.period.DefMonth);
  // No rows object means the check gave no result; the runner gets the same empty optional, and no
  // file is written.
  if (!rows) return std::nullopt;
  const std::string table = output::CompletenessTable(*rows, '\t');
  if (options.out.empty() || options.out == "-") {
    std::string text = platform::Cp1251ToUtf8(table);
    // The table's "\r\n" becomes "\n" for stdout. Erasing after the conversion is harmless, since
    // the byte '\r' never occurs inside a multibyte UTF-8 character.
    std::erase(text, '\r');
    return text;
  }
  WriteCheckFile(options.out, table);
  // With a file written, the text handed back is its name instead of the table.
  return platform::OsPath(options.out) + "\n";
}

int RunCheck(const shell::CommandArgs& args) {
  return shell::RunReportCommand(args, "check", shell::ReportResult::kText, Check);
}

// At namespace scope, so views of these examples stay valid for as long as the program runs.
constexpr std::string_view kExamples[] = {
    "obzornik -C demo check --tick 'Отрасль'",
    "obzornik -C demo check --tick 'Отрасль' --year 2025 --month 6 --out check.xlsx"};

const shell::CommandRegistrar kCheck{{"check", RunCheck, "[-C DIR] check [options]",
                                      "whose forms of the period are there, and where the "
                                      "profile steps back to an earlier month, for the ticked "
                                      "enterprises",
                                      shell::kCheckOptions, kExamples}};

}  // namespace
