// obzornik [-C DIR] check [options]: whose forms of the period are there, and where the
// profile steps back to an earlier month, for the ticked enterprises.
#include <stdexcept>

#include "commands/output_formats.h"
#include "commands/report_command.h"
#include "commands/table_file.h"
#include "commands/xlsx_report.h"
#include "output/batch.h"
#include "output/completeness.h"
#include "platform/files.h"
#include "platform/text.h"
#ifdef OBZ_HAVE_XLSX
#include "output/xlsx_export.h"
#endif

namespace {

using namespace platform::literals;

// The table as rows of cells, for the workbook.
[[maybe_unused]] std::vector<std::vector<std::string>> TableRows(const std::string& table,
                                                                 char separator) {
  std::vector<std::vector<std::string>> rows;
  for (std::size_t at = 0, end; (end = table.find("\r\n", at)) != std::string::npos; at = end + 2) {
    std::vector<std::string> cells;
    std::string line = table.substr(at, end - at);
    for (std::size_t from = 0;;) {
      std::size_t to = line.find(separator, from);
      cells.push_back(line.substr(from, to - from));
      if (to == std::string::npos) break;
      from = to + 1;
    }
    rows.push_back(std::move(cells));
  }
  return rows;
}

// Writes the table to `out`: a workbook for ".xlsx", else UTF-8 text (with a byte order
// mark, ";" between the fields) that spreadsheets open as it is. The reason when it cannot.
std::optional<std::string> WriteCheckFile(const std::string& out, const std::string& table_tabs) {
  if (shell::IsWorkbookName(out)) {
#ifdef OBZ_HAVE_XLSX
    return output::SaveXlsxTable(out, "Полнота"_wv, TableRows(table_tabs, '\t'));
#else
    throw std::runtime_error("this build has no XLSX export");
#endif
  }
  return shell::WriteUtf8Table(out, table_tabs);
}

std::optional<std::string> Check(indicators::IndicatorContext& ctx, shell::Installation& inst,
                                 const shell::ReportOptions& options) {
  if (!options.out.empty() && options.out != "-")
    if (auto error = shell::CheckOutputFormat(shell::OutputKind::kCsv, options.out))
      throw shell::ReportUsageError(*error);
  // A file that cannot be written is found before the work, and said as the exports say it.
  const bool to_file = !options.out.empty() && options.out != "-";
  if (to_file && !output::CheckResultFolder(ctx, inst.settings, options.out)) return std::nullopt;
  auto rows = output::RunCompletenessCheck(
      ctx, inst.settings, output::SelectionOf(inst.tree->CollectData()), inst.period.DefMonth);
  if (!rows) return std::nullopt;
  const std::string table = output::CompletenessTable(*rows, '\t');
  if (options.out.empty() || options.out == "-") {
    std::string text = platform::Cp1251ToUtf8(table);
    std::erase(text, '\r');
    return text;
  }
  if (auto error = WriteCheckFile(options.out, table)) {
    ctx.Ui().ShowMessage(output::SaveFailedMessage(options.out, *error));
    return std::nullopt;
  }
  return platform::OsPath(options.out) + "\n";
}

int RunCheck(const shell::CommandArgs& args) {
  return shell::RunReportCommand(args, "check", shell::ReportResult::kText, Check);
}

constexpr std::string_view kExamples[] = {
    "obzornik -C demo check --tick 'Отрасль'",
    "obzornik -C demo check --tick 'Отрасль' --year 2025 --month 6 --out check.xlsx"};

const shell::CommandRegistrar kCheck{{"check", RunCheck, "[-C DIR] check [options]",
                                      "whose forms of the period are there, and where the "
                                      "profile steps back to an earlier month, for the ticked "
                                      "enterprises",
                                      shell::kCheckOptions, kExamples}};

}  // namespace
