#include "output/word_commands.h"

#include "document/office/office_engine.h"
#include "indicators/forms.h"
#include "indicators/lookup.h"
#include "output/document_builder.h"
#include "output/profile.h"
#include "output/profiles_ahead.h"
#include "output/template_store.h"
#include "output/totals.h"
#include "platform/datetime.h"
#include "platform/files.h"
#include "platform/interrupt.h"
#include "platform/text.h"

namespace output {

using namespace platform::literals;
using indicators::IndicatorContext;

namespace {

// Fills one profile per enterprise and appends it to `document`, a page break between
// them; the number of profiles appended. A long batch's profiles are made ahead on threads
// of their own, a short one's here by the same maker; their warnings are told here. With
// `completeness` the makers check each enterprise's forms too, and the lines go there.
std::size_t AppendProfiles(IndicatorContext& ctx, const Selection& selection,
                           const TemplateStore& templates, DocumentBuilder& document,
                           std::vector<EnterpriseCompleteness>* completeness) {
  const unsigned threads = ProfileThreadsFor(selection.size(), ctx.Machine());
  const bool check = completeness != nullptr;
  std::optional<ProfilesAhead> ahead;
  ProfilesAhead::Make make_here;
  if (threads > 0)
    ahead.emplace(selection.size(),
                  WordProfileMakers(ctx.Command, selection, threads, templates, check));
  else
    make_here = std::move(WordProfileMakers(ctx.Command, selection, 1, templates, check).front());
  MadeProfile profile;
  std::size_t made = 0;
  for (std::size_t i = 0; i < selection.size(); ++i) {
    if (ahead) {
      profile = ahead->Next();
    } else {
      profile = MadeProfile{};
      make_here(i, profile);
    }
    for (const std::string& warning : profile.warnings) ctx.Ui().Warn(warning);
    if (completeness && profile.completeness) completeness->push_back(*profile.completeness);
    document.Append(profile.text_block, profile.repeated);
    made = i + 1;
    ctx.Ui().Gauge().SetPosition(static_cast<int>(i));
    ctx.Ui().ProcessMessages();
    if (ctx.Ui().StopRequested()) break;
    // The break goes before the next profile, so that a stopped document ends with its last.
    if (i + 1 < selection.size()) document.PageBreak();
  }
  return made;
}

// The page of the totals before the profiles, appended to `document` as a profile is.
void AppendSummary(IndicatorContext& ctx, const Selection& selection, directory::TopCategory by,
                   DocumentBuilder& document) {
  indicators::ProfileContext reading(ctx.Command);
  const Totals totals = TotalsOfLoaded(reading, selection, by);
  const indicators::WindowOptions& options = ctx.Command.Options;
  const std::string period =
      options.CB2 ? "по последним данным "_w + options.CBYear + " г."_w
                  : "за "_w + std::to_string(indicators::BlockStartMonth(ctx.Command)) +
                        " мес. "_w + options.CBYear + " г."_w;
  document.Append(document::office::TextClipBlock(TotalsRtf(totals, period)));
  if (!selection.empty()) document.PageBreak();
}

// Keeps the built document as RTF after a failed save of `name`: under `name` itself when
// it is a .doc this command made (Word opens RTF under that name), else beside it with
// ".rtf", never over a file. The name kept, or nothing.
std::optional<std::string> KeepAsRtf(DocumentBuilder& document, const std::string& name,
                                     bool name_is_new) {
  std::string kept = name;
  if (!name_is_new || platform::ExtensionOf(name) != ".doc") {
    platform::WriteOutcome reserved =
        platform::ReserveNewFile(platform::WithExtension(name, ".rtf"));
    if (!reserved) return std::nullopt;
    kept = reserved.path;
  }
  if (document.SaveAs(kept, DocumentBuilder::Format::kRtf)) return kept;
  if (kept != name) platform::RemoveFile(kept);
  return std::nullopt;
}

// Saves the document: under a new date-time name (reserved first, so that no other run
// takes it meanwhile), or as `out_file`.
indicators::CommandResult SaveBatchDocument(IndicatorContext& ctx, DocumentBuilder& document,
                                            const indicators::Settings& settings,
                                            std::string_view out_file) {
  std::string name(out_file);
  std::optional<platform::RemoveOnInterrupt> reservation;
  if (name.empty()) {
    const std::string wanted = ResultFileName(settings, ctx.Clock().Now(), ".doc");
    platform::WriteOutcome reserved = platform::ReserveNewFile(wanted);
    if (!reserved) return SaveFailed(wanted, reserved.error);
    name = reserved.path;
    reservation.emplace(platform::OsPath(name));  // an interrupted save leaves no empty file
  }
  const bool binary_doc = platform::ExtensionOf(name) == ".doc" && document::office::BinaryDoc();
  if (document.SaveAs(name)) {
    // Without a converter the engine writes RTF under the .doc name: the user asked for the
    // binary format and is told.
    if (binary_doc && !document::office::OfficeConverterAvailable())
      ctx.Ui().Warn("LibreOffice не найден: документ сохранён в формате RTF"_w);
    indicators::CommandMade made;
    made.files.push_back(name);
    return made;
  }
  const bool name_is_new = reservation.has_value();
  indicators::CommandError error = SaveFailed(name, document.LastError());
  if (ctx.Ui().StopRequested()) {
    // The user stopped the conversion: the document is kept as RTF, and no message waits.
    std::optional<std::string> kept = KeepAsRtf(document, name, name_is_new);
    if (name_is_new && kept != name) platform::RemoveFile(name);
    if (!kept) return error;
    ctx.Ui().Warn("преобразование остановлено: документ сохранён в формате RTF"_w);
    indicators::CommandMade made;
    made.files.push_back(*kept);
    return made;
  }
  // The pages would be lost with Word: keep them and say why the save failed.
  std::optional<std::string> kept = KeepAsRtf(document, name, name_is_new);
  if (kept) error.text += "\r\nДокумент сохранён в формате RTF: "_w + platform::DisplayPath(*kept);
  if (name_is_new && kept != name) platform::RemoveFile(name);
  return error;
}

}  // namespace

indicators::CommandResult RunWordBatch(IndicatorContext& ctx, const indicators::Settings& settings,
                                       Selection selection, std::uint8_t def_month,
                                       std::string_view out_file,
                                       std::optional<directory::TopCategory> summary_by,
                                       indicators::FormTableCache* cache,
                                       std::vector<EnterpriseCompleteness>* completeness) {
  if (completeness) completeness->clear();
  BatchGuard batch(ctx);
  // The templates the profiles are filled in, and the document they go into, built in the
  // command's office engine; both the command's own.
  TemplateStore templates;
  OfficeDocument document(batch.Word());
  BatchGuard::Plan plan;
  plan.cache = cache;
  plan.check = [&] {
    return CheckResultFolder(ctx, settings, out_file) && CheckConverter(ctx, out_file);
  };
  plan.open = [&] {
    if (!batch.ConnectWord()) return false;
    std::optional<TemplateStore> opened = OpenTemplates(ctx, batch.Word(), settings);
    if (!opened) return false;
    templates = std::move(*opened);
    document.NewDocument();
    document.Show(50.0);
    return true;
  };
  plan.stay_on_top = true;
  if (!batch.Start(selection, settings, def_month, plan)) return ctx.TakeErrors();

  if (summary_by) AppendSummary(ctx, selection, *summary_by, document);
  const std::size_t made = AppendProfiles(ctx, selection, templates, document, completeness);
  batch.Finish();
  indicators::CommandResult result = SaveBatchDocument(ctx, document, settings, out_file);
  if (result) {
    result.made().enterprises = made;
    result.made().stopped = made < selection.size();
  }
  return result;
}

indicators::CommandResult RunPreview(IndicatorContext& ctx, const indicators::Settings& settings,
                                     const directory::TRecPred* rec, std::uint8_t def_month,
                                     indicators::FormTableCache* cache) {
  BatchGuard batch(ctx);
  ctx.BeginCommand();
  if (rec == nullptr) return NothingSelected();
  if (!batch.ConnectWord()) return ctx.TakeErrors();
  std::optional<TemplateStore> templates = OpenTemplates(ctx, batch.Word(), settings);
  if (!templates || !indicators::LocateFormFiles(ctx, settings)) return ctx.TakeErrors();
  indicators::SetCommandPeriod(ctx, def_month);
  if (!batch.LoadTables({rec}, cache)) return ctx.TakeErrors();
  indicators::ProfileContext fill(ctx.Command);
  fill.Sink = MakeWordSink(fill, *templates);
  TemplateHooks hooks = WordTemplateHooks(*templates);
  AssembleProfile(fill, *rec, &hooks);
  indicators::CommandMade made;
  made.enterprises = 1;
  made.text = std::move(fill.WorkText);  // the filled profile, as publish left it
  return made;
}

}  // namespace output
