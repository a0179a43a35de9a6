/*
 * Connects the report command line to the workbook writer: it recognises a workbook by its file
 * name, words the selection for the workbook's parameters and starts the export. Without
 * OBZ_HAVE_XLSX the same function throws, so its callers compile either way.
 */
#include "commands/xlsx_report.h"

#include <stdexcept>

#include "output/batch.h"
#include "platform/text.h"
#ifdef OBZ_HAVE_XLSX
#include "output/totals.h"
#include "output/xlsx_export.h"
#endif

namespace commands {

using namespace platform::literals;

bool IsWorkbookName(std::string_view out) {
  if (out.size() < 5) return false;
  std::string ext(out.substr(out.size() - 5));
  // Folds only A to Z, enough for this extension.
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return ext == ".xlsx";
}

std::string SelectionText(const ReportOptions& options) {
  std::string text;
  for (const TickRequest& tick : options.ticks) {
    if (!text.empty()) text += "; ";
    text += (tick.by_code ? "--code " : "--tick ") + tick.value;
  }
  return text;
}

indicators::CommandResult RunXlsxReport(indicators::IndicatorContext& ctx, Installation& inst,
                                        const ReportOptions& options) {
#ifdef OBZ_HAVE_XLSX
  // A non-empty options.by must be a key TopCategoryOfKey knows, because its result is
  // dereferenced at once.
  return output::RunXlsxExport(ctx, inst.settings, output::SelectionOf(inst.tree->CollectData()),
                               inst.period.DefMonth, options.out, SelectionText(options),
                               options.by.empty() ? output::DefaultGrouping(*inst.tree)
                                                  : *directory::TopCategoryOfKey(options.by));
#else
  (void)ctx, (void)inst, (void)options;
  throw std::runtime_error("В этой сборке нет экспорта в XLSX"_w);
#endif
}

}  // namespace commands
