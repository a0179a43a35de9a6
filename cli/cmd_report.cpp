// The report commands: obzornik [-C DIR] csv|word|preview [options].
#include <cstdio>

#include "commands/output_formats.h"
#include "commands/report_command.h"
#include "commands/xlsx_report.h"
#include "document/office/office_engine.h"
#include "document/rtf/plain_text.h"
#include "output/batch.h"
#include "output/clip_words.h"
#include "output/csv_export.h"
#include "output/totals.h"
#include "output/word_commands.h"
#include "output/word_split.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/text.h"

namespace {

using commands::Installation;
using commands::ReportOptions;

// Reads the ticks as they stand at the moment of the call, so it belongs after they have been
// applied. The tree is dereferenced without a test: a caller must have an installation whose tree
// exists.
output::Selection TickedEnterprises(Installation& inst) {
  return output::SelectionOf(inst.tree->CollectData());
}

/// Throws the usage error when --out names a format the command cannot write.
void CheckOut(commands::OutputKind kind, const std::string& out) {
  // An empty name and "-" have no extension to judge and pass through. What they mean is left to
  // the caller: RunWord and Preview each treat "-" on their own.
  if (out.empty() || out == "-") return;
  if (auto error = commands::CheckOutputFormat(kind, out)) throw commands::ReportUsageError(*error);
}

// The lambda is the work itself; RunReportCommand supplies the context, the installation and the
// parsed options it runs on.
int RunCsv(const commands::CommandArgs& args, const platform::Machine& machine) {
  return commands::RunReportCommand(args, machine, "csv", commands::ReportResult::kFileOrStdout,
                                    [](indicators::IndicatorContext& ctx, Installation& inst,
                                       const ReportOptions& options) -> indicators::CommandResult {
                                      // Checked ahead of both writers, so a refused format ends in
                                      // a usage error before any export starts.
                                      CheckOut(commands::OutputKind::kCsv, options.out);
                                      // The name of the result picks the writer. A workbook name
                                      // goes to the same RunXlsxReport the xlsx command uses,
                                      // which works from the whole options instead of the
                                      // selection passed below.
                                      if (commands::IsWorkbookName(options.out))
                                        return commands::RunXlsxReport(ctx, inst, options);
                                      return output::RunCsvExport(
                                          ctx, inst.settings, TickedEnterprises(inst),
                                          inst.period.DefMonth, options.out);
                                    });
}

// The Word batch into one document per enterprise; every name written goes on a line of
// stdout.
indicators::CommandResult SplitBatch(indicators::IndicatorContext& ctx, Installation& inst,
                                     const ReportOptions& options) {
  // The format is held without its dot, which is added in the call below: no --format gives
  // ".doc", and "pdf" gives ".pdf".
  const std::string format = options.format.empty() ? "doc" : options.format;
  return output::RunWordSplit(ctx, inst.settings, TickedEnterprises(inst), inst.period.DefMonth,
                              options.split, "." + format, options.replace);
}

// One document or one per enterprise, by whether options.split is empty. The checks that stand
// before that choice hold for both.
int RunWord(const commands::CommandArgs& args, const platform::Machine& machine) {
  return commands::RunReportCommand(
      args, machine, "word", commands::ReportResult::kFile,
      [](indicators::IndicatorContext& ctx, Installation& inst,
         const ReportOptions& options) -> indicators::CommandResult {
        // Has to be refused here, because CheckOut accepts "-" as a name with nothing to check.
        if (options.out == "-")
          throw commands::ReportUsageError("the Word document goes into a file; --out FILE.rtf");
        CheckOut(commands::OutputKind::kDocument, options.out);
        // Comes before the split so that both ways of writing have the format registered; a
        // failure ends the command by an exception, not by a CommandResult.
        if (!output::RegisterRtfFormat()) throw std::runtime_error("no RTF clipboard format");
        if (!options.split.empty()) return SplitBatch(ctx, inst, options);
        std::optional<directory::TopCategory> summary;
        // Without --summary the optional stays empty, and RunWordBatch gets no grouping. With it,
        // an empty options.by takes the tree's default grouping; a key that is given is looked up
        // and dereferenced at once, so it must be a known one by now.
        if (options.summary)
          summary = options.by.empty() ? output::DefaultGrouping(*inst.tree)
                                       : *directory::TopCategoryOfKey(options.by);
        return output::RunWordBatch(ctx, inst.settings, TickedEnterprises(inst),
                                    inst.period.DefMonth, options.out, summary);
      });
}

// The profile of the enterprise of the last --code (the highlighted one in the window):
// RTF on stdout, plain text on stdout with --text, or --out in the format of its extension.
indicators::CommandResult Preview(indicators::IndicatorContext& ctx, Installation& inst,
                                  const ReportOptions& options) {
  // A file that cannot be written is found before the work.
  const bool to_file = !options.out.empty() && options.out != "-";
  if (to_file) {
    CheckOut(commands::OutputKind::kDocument, options.out);
    // The folder is tested first and the converter only if the folder passes. What either one
    // reported is in ctx, and TakeErrors hands it back as the result.
    if (!output::CheckResultFolder(ctx, inst.settings, options.out) ||
        !output::CheckConverter(ctx, options.out))
      return ctx.TakeErrors();
  }
  // Stays null when no tick is by code or no code has a leaf, and RunPreview is then called with
  // null. Each code found replaces the one before: codes 10001 and 10002 leave 10002. A code
  // without a leaf changes nothing, and ticks by path are passed over.
  const directory::TRecPred* rec = nullptr;
  for (const auto& t : options.ticks)
    if (t.by_code)
      if (auto* leaf = commands::BranchLeafOf(*inst.tree, t.value))
        rec = static_cast<const directory::TRecPred*>(leaf->Data);
  indicators::CommandResult result =
      output::RunPreview(ctx, inst.settings, rec, inst.period.DefMonth);
  // Must come before made() below, which is for a result that succeeded.
  if (!result) return result;
  // A reference into the result, not a copy: assigning to it below changes the text that the
  // command returns.
  std::string& rtf = result.made().text;
  if (to_file) {
    // The file is replaced atomically; a failed save is said as the other commands say it.
    try {
      // Uses the RTF, so it has to run before the text is overwritten with the file's name.
      document::office::SaveRtfDocument(rtf, options.out);
    } catch (const std::exception& error) {
      return output::SaveFailed(options.out, error.what());
    }
    result.made().files.push_back(options.out);
    // The document is on disk by now, so the text of the result becomes the absolute name of the
    // file and a line end.
    rtf = platform::AbsoluteOsPath(options.out) + "\n";
  } else if (options.text) {
    // The plain text is taken from the RTF first and only then converted from code page 1251 to
    // UTF-8. With neither a file nor --text, the RTF is returned exactly as RunPreview made it.
    rtf = platform::Cp1251ToUtf8(document::rtf::PlainText(rtf, document::rtf::LineEnds::kTrimmed));
  }
  return result;
}

int RunPreviewCommand(const commands::CommandArgs& args, const platform::Machine& machine) {
  return commands::RunReportCommand(args, machine, "preview", commands::ReportResult::kText,
                                    Preview);
}

constexpr std::string_view kCsvExamples[] = {
    "obzornik -C demo csv --tick 'Отрасль'",
    "obzornik -C demo csv --tick 'Отрасль' --holding vegakom --out - | iconv -f cp1251"};
constexpr std::string_view kWordExamples[] = {
    "obzornik -C demo word --tick 'Отрасль'",
    "obzornik -C demo word --code 10001 --year 2025 --month 6 --out profile.pdf"};
constexpr std::string_view kPreviewExamples[] = {"obzornik -C demo preview --code 10001 --text",
                                                 "obzornik -C demo preview --code 10001 "
                                                 "--out profile.pdf"};

// Constructing this object is what adds the command to the registry, during static initialisation.
// No other code here names it, so the command exists only in a program that links this file.
const commands::CommandRegistrar kCsv{
    {"csv", RunCsv, "[-C DIR] csv [options]",
     "the CSV export of the ticked enterprises: one line per enterprise, code page 1251, "
     "fields ended by &",
     commands::kCsvOptions, kCsvExamples}};
const commands::CommandRegistrar kWord{{"word", RunWord, "[-C DIR] word [options]",
                                        "the Word document of the ticked enterprises: one profile "
                                        "per page",
                                        commands::kWordOptions, kWordExamples}};
const commands::CommandRegistrar kPreview{
    {"preview", RunPreviewCommand, "[-C DIR] preview --code EKOD [options]",
     "the profile of one enterprise, as RTF on stdout (--text: plain text)",
     commands::kPreviewOptions, kPreviewExamples}};

}  // namespace
