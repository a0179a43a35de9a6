// The report commands: obzornik [-C DIR] csv|word|preview [options].
#include <cstdio>

#include "output/batch.h"
#include "output/clip_words.h"
#include "output/csv_export.h"
#include "output/word_commands.h"
#include "output/word_split.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/rtf/plain_text.h"
#include "platform/text.h"
#include "shell/core/report_command.h"
#include "shell/core/xlsx_report.h"

namespace {

using shell::Installation;
using shell::ReportOptions;

output::Selection TickedEnterprises(Installation& inst) {
  return output::SelectionOf(inst.tree->CollectData());
}

int RunCsv(const shell::CommandArgs& args) {
  return shell::RunReportCommand(
      args, "csv", true,
      [](indicators::IndicatorContext& ctx, Installation& inst, const ReportOptions& options) {
        if (shell::IsWorkbookName(options.out)) return shell::RunXlsxReport(ctx, inst, options);
        return output::RunCsvExport(ctx, inst.settings, TickedEnterprises(inst),
                                    inst.period.DefMonth, options.out);
      });
}

// The Word batch into one document per enterprise; every name written goes on a line of
// stdout (the last one through the runner, as the one name of the whole document).
std::optional<std::string> SplitBatch(indicators::IndicatorContext& ctx, Installation& inst,
                                      const ReportOptions& options) {
  const std::string format = options.format.empty() ? "doc" : options.format;
  auto written = output::RunWordSplit(ctx, inst.settings, TickedEnterprises(inst),
                                      inst.period.DefMonth, options.split, "." + format);
  if (!written) return std::nullopt;
  if (written->empty()) return std::string();
  for (std::size_t i = 0; i + 1 < written->size(); ++i)
    platform::Print(stdout, "%s\n", platform::OsPath((*written)[i]).c_str());
  return written->back();
}

int RunWord(const shell::CommandArgs& args) {
  return shell::RunReportCommand(
      args, "word", true,
      [](indicators::IndicatorContext& ctx, Installation& inst, const ReportOptions& options) {
        if (!output::RegisterRtfFormat()) throw std::runtime_error("no RTF clipboard format");
        if (!options.split.empty()) return SplitBatch(ctx, inst, options);
        return output::RunWordBatch(ctx, inst.settings, TickedEnterprises(inst),
                                    inst.period.DefMonth, options.out);
      });
}

// The profile of the enterprise of the last --code (the highlighted one in the window):
// RTF on stdout or into --out, or plain text on stdout with --text.
std::optional<std::string> Preview(indicators::IndicatorContext& ctx, Installation& inst,
                                   const ReportOptions& options) {
  const directory::TRecPred* rec = nullptr;
  for (const auto& t : options.ticks)
    if (t.by_code)
      if (auto* leaf = shell::BranchLeafOf(*inst.tree, t.value))
        rec = static_cast<const directory::TRecPred*>(leaf->Data);
  // A file that cannot be written is found before the work; --out is replaced atomically.
  if (!options.out.empty() && !output::CheckResultFolder(ctx, inst.settings, options.out))
    return std::nullopt;
  auto rtf = output::RunPreview(ctx, inst.settings, rec, inst.period.DefMonth);
  if (!rtf) return rtf;
  if (!options.out.empty()) {
    const platform::WriteOutcome written = platform::ReplaceFile(options.out, *rtf);
    if (!written) {
      ctx.Ui().ShowMessage(output::SaveFailedMessage(options.out, written.error));
      return std::nullopt;
    }
  }
  if (options.text) return platform::Cp1251ToUtf8(platform::rtf::PlainText(*rtf));
  return options.out.empty() ? rtf : std::string();
}

int RunPreviewCommand(const shell::CommandArgs& args) {
  return shell::RunReportCommand(args, "preview", false, Preview);
}

const shell::CommandRegistrar kCsv{"csv", RunCsv,
                                   "[-C DIR] csv [options]  the CSV export of the ticked "
                                   "enterprises"};
const shell::CommandRegistrar kWord{"word", RunWord,
                                    "[-C DIR] word [options]  the Word document of the ticked "
                                    "enterprises"};
const shell::CommandRegistrar kPreview{"preview", RunPreviewCommand,
                                       "[-C DIR] preview --code EKOD [--text] [options]  the "
                                       "profile of one enterprise as RTF (--text: plain text)"};

}  // namespace
