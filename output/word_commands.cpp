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

// Ends the Word part of a command: the template slots and the Word instance go.
void ReleaseWord() {
  ClipWordsInst.ClearSlots();
  WordToolsInst.QuitWord();
}

bool ConnectWord(IndicatorContext& ctx) {
  if (WordToolsInst.Connect()) return true;
  ctx.Ui().ShowMessage("Ошибка подключения к MS Word"_wv);
  return false;
}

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

std::optional<std::string> RunWordBatch(IndicatorContext& ctx, const util::Settings& settings,
                                        Selection selection, std::uint8_t def_month,
                                        std::string_view out_file) {
  if (!BeginBatch(ctx, selection)) return std::nullopt;
  if (!ConnectWord(ctx)) return std::nullopt;
  if (!OpenTemplates(settings, ctx.Ui())) {
    ReleaseWord();
    return std::nullopt;
  }
  WordToolsInst.NewDocument();
  WordToolsInst.SetVisible(true);
  WordToolsInst.SetZoom(50.0);
  if (!indicators::LocateFormFiles(ctx, settings)) {
    ReleaseWord();
    return std::nullopt;
  }
  ShowBatchGauge(ctx, selection.size());
  auto& gauge = ctx.Ui().Gauge();
  ctx.Ui().SetStayOnTop(true);
  indicators::SetCommandPeriod(ctx, def_month);
  ctx.Sink = MakeWordSink(ctx);

  // However the batch ends, the tables, the gauge, the window style and Word are released.
  auto finish = [&] {
    indicators::FreeFormTables(ctx);
    gauge.SetVisible(false);
    ctx.Ui().SetStayOnTop(false);
  };
  std::string name;
  try {
    if (!indicators::LoadFormTables(ctx)) {
      finish();
      ReleaseWord();
      return std::nullopt;
    }
    PasteProfiles(ctx, selection);
    finish();
    name = out_file.empty() ? ResultFileName(settings, platform::NowDateTime(), ".doc")
                            : std::string(out_file);
    if (!WordToolsInst.SaveDocumentAs(name)) {
      // The pages would be lost with Word: say so instead of ending as if saved.
      ctx.Ui().ShowMessage("Неудалось сохранить "_w + name);
      ReleaseWord();
      return std::nullopt;
    }
  } catch (...) {
    finish();
    ReleaseWord();
    throw;
  }
  ReleaseWord();
  return name;
}

std::optional<std::string> RunPreview(IndicatorContext& ctx, const util::Settings& settings,
                                      const directory::TRecPred* rec, std::uint8_t def_month) {
  ctx.BeginCommand();
  if (rec == nullptr) {
    ctx.Ui().ShowMessage("Невыбранно не одного предприятия"_wv);
    return std::nullopt;
  }
  if (!ConnectWord(ctx)) return std::nullopt;
  std::optional<std::string> profile;
  try {
    if (OpenTemplates(settings, ctx.Ui()) && indicators::LocateFormFiles(ctx, settings)) {
      indicators::SetCommandPeriod(ctx, def_month);
      ctx.Sink = MakeWordSink(ctx);
      if (indicators::LoadFormTables(ctx)) {
        TemplateHooks hooks = WordTemplateHooks();
        AssembleProfile(ctx, *rec, &hooks);
        profile = ClipWordsInst.GetSlot(kWorkSlot);
      }
      indicators::FreeFormTables(ctx);
    }
  } catch (...) {
    indicators::FreeFormTables(ctx);
    ReleaseWord();
    throw;
  }
  ReleaseWord();
  return profile;
}

}  // namespace output
