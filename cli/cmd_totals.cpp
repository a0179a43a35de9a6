// obzornik [-C DIR] totals [options]: the totals of the ticked enterprises by a grouping of
// the tree, tab-separated on stdout or in a file.
#include <stdexcept>

#include "commands/output_formats.h"
#include "commands/report_command.h"
#include "commands/table_file.h"
#include "commands/xlsx_report.h"
#include "output/batch.h"
#include "output/totals.h"
#include "platform/files.h"
#include "platform/text.h"
#ifdef OBZ_HAVE_XLSX
#include "output/xlsx_export.h"
#endif

namespace {

using namespace platform::literals;

// Everything that can refuse --out comes first, then the totals are computed, and last they go to
// stdout, a workbook or a text table.
indicators::CommandResult Totals(indicators::IndicatorContext& ctx, commands::Installation& inst,
                                 const commands::ReportOptions& options) {
  const bool to_file = !options.out.empty() && options.out != "-";
  // Checked against the CSV kind, so totals accepts the same names for --out as the csv command
  // does.
  if (to_file)
    if (auto error = commands::CheckOutputFormat(commands::OutputKind::kCsv, options.out))
      throw commands::ReportUsageError(*error);
  // Tested before RunTotals, so an unusable folder costs no computing.
  if (to_file && !output::CheckResultFolder(ctx, inst.settings, options.out))
    return ctx.TakeErrors();
  // An empty options.by falls back to the tree's default grouping. Any other key is dereferenced
  // straight from the lookup and so must be a known one.
  const directory::TopCategory by = options.by.empty() ? output::DefaultGrouping(*inst.tree)
                                                       : *directory::TopCategoryOfKey(options.by);
  auto totals = output::RunTotals(ctx, inst.settings, output::SelectionOf(inst.tree->CollectData()),
                                  inst.period.DefMonth, by);
  if (!totals) return ctx.TakeErrors();
  indicators::CommandMade made;
  if (!to_file) {
    // The table is in code page 1251 and is converted for the terminal.
    made.text = platform::Cp1251ToUtf8(output::TotalsTable(*totals, '\t'));
    // Drops the carriage returns, so a row that ends in "\r\n" reaches stdout ending in "\n".
    std::erase(made.text, '\r');
    return made;
  }
  // Both writers below report through it: empty means the file was saved, a text is the reason it
  // was not. One check after them serves both.
  std::optional<std::string> error;
  if (commands::IsWorkbookName(options.out)) {
#ifdef OBZ_HAVE_XLSX
    error = output::SaveTotalsWorkbook(options.out, *totals);
#else
    // A build without the XLSX code still recognises a workbook name, and stops here instead of
    // writing a text table under it.
    throw std::runtime_error("В этой сборке нет экспорта в XLSX"_w);
#endif
  } else {
    error = commands::WriteUtf8Table(options.out, output::TotalsTable(*totals, '\t'));
  }
  if (error) return output::SaveFailed(options.out, *error);
  made.files.push_back(options.out);
  // The text of the result is now the file's absolute name, while the table itself is only in the
  // file.
  made.text = platform::AbsoluteOsPath(options.out) + "\n";
  return made;
}

int RunTotalsCommand(const commands::CommandArgs& args, const platform::Machine& machine) {
  return commands::RunReportCommand(args, machine, "totals", commands::ReportResult::kText, Totals);
}

constexpr std::string_view kExamples[] = {
    "obzornik -C demo totals --tick 'Регионы'",
    "obzornik -C demo totals --tick 'Отрасль' --by ownership --out totals.xlsx"};

const commands::CommandRegistrar kTotals{
    {"totals", RunTotalsCommand, "[-C DIR] totals [options]",
     "the totals of the ticked enterprises by group of the tree (--by), and of all of them: "
     "enterprises and forms with data, sums of the amounts, ratios from the sums",
     commands::kTotalsOptions, kExamples}};

}  // namespace
