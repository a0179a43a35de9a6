#include "output/word_commands.h"

#include "indicators/forms.h"
#include "output/clip_words.h"
#include "output/profile.h"
#include "output/word_tools.h"
#include "platform/datetime.h"
#include "platform/text.h"

namespace output {

using namespace platform::literals;
using indicators::IndicatorContext;

namespace {

// Fills and pastes one profile per enterprise, a page break between them.
void PasteProfiles(IndicatorContext& ctx, const Selection& selection) {
  TemplateHooks hooks = WordTemplateHooks();
  for (std::size_t i = 0; i < selection.size(); ++i) {
    AssembleProfile(ctx, *selection[i], &hooks);
    WordToolsInst.CopyPaste(true);
    bool last = i + 1 == selection.size();
    if (!last) WordToolsInst.InsertPageBreak();
    ctx.Ui().Gauge().SetPosition(static_cast<int>(i));
    ctx.Ui().ProcessMessages();
    if (ctx.Ui().StopRequested()) break;
  }
}

}  // namespace

std::optional<std::string> RunWordBatch(IndicatorContext& ctx, const indicators::Settings& settings,
                                        Selection selection, std::uint8_t def_month,
                                        std::string_view out_file) {
  BatchGuard batch(ctx);
  if (!BeginBatch(ctx, selection)) return std::nullopt;
  if (!batch.ConnectWord()) return std::nullopt;
  if (!OpenTemplates(settings, ctx.Ui())) return std::nullopt;
  WordToolsInst.NewDocument();
  WordToolsInst.SetVisible(true);
  WordToolsInst.SetZoom(50.0);
  if (!indicators::LocateFormFiles(ctx, settings)) return std::nullopt;
  batch.ShowGauge(selection.size());
  batch.StayOnTop();
  indicators::SetCommandPeriod(ctx, def_month);
  ctx.Sink = MakeWordSink(ctx);
  if (!batch.LoadTables(selection)) return std::nullopt;

  PasteProfiles(ctx, selection);
  batch.Finish();
  std::string name = out_file.empty() ? ResultFileName(settings, platform::NowDateTime(), ".doc")
                                      : std::string(out_file);
  if (!WordToolsInst.SaveDocumentAs(name)) {
    // The pages would be lost with Word: say so instead of ending as if saved.
    ctx.Ui().ShowMessage("Неудалось сохранить "_w + name);
    return std::nullopt;
  }
  return name;
}

std::optional<std::string> RunPreview(IndicatorContext& ctx, const indicators::Settings& settings,
                                      const directory::TRecPred* rec, std::uint8_t def_month) {
  BatchGuard batch(ctx);
  ctx.BeginCommand();
  if (rec == nullptr) {
    ctx.Ui().ShowMessage("Невыбранно не одного предприятия"_wv);
    return std::nullopt;
  }
  if (!batch.ConnectWord()) return std::nullopt;
  if (!OpenTemplates(settings, ctx.Ui())) return std::nullopt;
  if (!indicators::LocateFormFiles(ctx, settings)) return std::nullopt;
  indicators::SetCommandPeriod(ctx, def_month);
  ctx.Sink = MakeWordSink(ctx);
  if (!batch.LoadTables({rec})) return std::nullopt;
  TemplateHooks hooks = WordTemplateHooks();
  AssembleProfile(ctx, *rec, &hooks);
  return ClipWordsInst.GetSlot(kWorkSlot);
}

}  // namespace output
