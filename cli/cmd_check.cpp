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

// The table as rows of cells, for the workbook: the counts after the empty line are numbers.
[[maybe_unused]] std::vector<std::vector<output::XlsxTableCell>> TableRows(const std::string& table,
                                                                           char separator) {
  std::vector<std::vector<output::XlsxTableCell>> rows;
  bool counts = false;
  for (std::size_t at = 0, end; (end = table.find("\r\n", at)) != std::string::npos; at = end + 2) {
    std::vector<output::XlsxTableCell> cells;
    std::string line = table.substr(at, end - at);
    counts = counts || line.empty();
    for (std::size_t from = 0;;) {
      std::size_t to = line.find(separator, from);
      std::string cell = line.substr(from, to - from);
      const bool number =
          counts && !cell.empty() && cell.find_first_not_of("0123456789") == std::string::npos;
      if (number)
        cells.emplace_back(static_cast<double>(std::stol(cell)));
      else
        cells.emplace_back(std::move(cell));
      if (to == std::string::npos) break;
      from = to + 1;
    }
    rows.push_back(std::move(cells));
  }
  return rows;
}

// Writes the table to `out`: a workbook for ".xlsx" (with the period and the options on
// its sheet "Параметры"), else UTF-8 text (with a byte order mark, ";" between the
// fields, the period on the last line) that spreadsheets open as it is. The reason when
// it cannot.
std::optional<std::string> WriteCheckFile(const std::string& out, const std::string& table_tabs,
                                          const indicators::WindowOptions& window,
                                          const commands::ReportOptions& options,
                                          const std::string& period, double now) {
  if (commands::IsWorkbookName(out)) {
#ifdef OBZ_HAVE_XLSX
    output::XlsxParameters parameters{{"Период"_w, period}};
    for (auto& line : output::DescribeXlsxRun(window, commands::SelectionText(options), now))
      parameters.push_back(std::move(line));
    return output::SaveXlsxTable(out, "Полнота"_wv, TableRows(table_tabs, '\t'), parameters);
#else
    (void)window, (void)options, (void)now;
    throw std::runtime_error("В этой сборке нет экспорта в XLSX"_w);
#endif
  }
  return commands::WriteUtf8Table(out, table_tabs + "\r\nПериод: "_w + period + "\r\n");
}

// Whether a listed enterprise lacks a form (with --missing: that form), for --strict.
bool SomethingLacking(const std::vector<output::EnterpriseCompleteness>& rows,
                      std::optional<indicators::TStatForm> form) {
  for (const output::EnterpriseCompleteness& row : rows)
    if (form ? row.forms[*form].lacking() : !row.complete()) return true;
  return false;
}

indicators::CommandResult Check(indicators::IndicatorContext& ctx, commands::Installation& inst,
                                const commands::ReportOptions& options, bool& lacking) {
  if (!options.out.empty() && options.out != "-")
    if (auto error = commands::CheckOutputFormat(commands::OutputKind::kCsv, options.out))
      throw commands::ReportUsageError(*error);
  // A file that cannot be written is found before the work, and said as the exports say it.
  const bool to_file = !options.out.empty() && options.out != "-";
  if (to_file && !output::CheckResultFolder(ctx, inst.settings, options.out))
    return ctx.TakeErrors();
  auto rows = output::RunCompletenessCheck(
      ctx, inst.settings, output::SelectionOf(inst.tree->CollectData()), inst.period.DefMonth);
  if (!rows) return ctx.TakeErrors();
  lacking = SomethingLacking(*rows, options.missing);
  const std::string table = output::CompletenessTable(*rows, '\t', options.missing);
  const std::string period = output::PeriodDescription(options.window, inst.period.DefMonth);
  indicators::CommandMade made;
  made.enterprises = rows->size();
  if (options.out.empty() || options.out == "-") {
    made.text = platform::Cp1251ToUtf8(table + "\r\nПериод: "_w + period + "\r\n");
    std::erase(made.text, '\r');
    return made;
  }
  if (auto error =
          WriteCheckFile(options.out, table, options.window, options, period, ctx.Clock().Now()))
    return output::SaveFailed(options.out, *error);
  made.files.push_back(options.out);
  made.text = platform::AbsoluteOsPath(options.out) + "\n";
  return made;
}

// Exit status 3 with --strict when a form is lacking; the table is printed all the same.
constexpr int kLackingStatus = 3;

int RunCheck(const commands::CommandArgs& args, const platform::Machine& machine) {
  bool lacking = false;
  bool strict = false;
  const int status = commands::RunReportCommand(
      args, machine, "check", commands::ReportResult::kText,
      [&](indicators::IndicatorContext& ctx, commands::Installation& inst,
          const commands::ReportOptions& options) {
        strict = options.strict;
        return Check(ctx, inst, options, lacking);
      });
  return status == 0 && strict && lacking ? kLackingStatus : status;
}

constexpr std::string_view kExamples[] = {
    "obzornik -C demo check --tick 'Отрасль'",
    "obzornik -C demo check --tick 'Отрасль' --missing p4 --strict || echo \"П-4 is missing\"",
    "obzornik -C demo check --tick 'Отрасль' --year 2025 --month 6 --out check.xlsx"};

const commands::CommandRegistrar kCheck{{"check", RunCheck, "[-C DIR] check [options]",
                                         "whose forms of the period are there, and where the "
                                         "profile steps back to an earlier month, for the ticked "
                                         "enterprises; exit status 3 with --strict when a form is "
                                         "lacking",
                                         commands::kCheckOptions, kExamples}};

}  // namespace
