/*
 * Takes a report command from the ticked tree entries to loaded form tables and releases what it
 * took on the way. SelectionOf turns raw tree data into records; BatchGuard::Start then narrows
 * them through BeginBatch, runs the plan's own steps, locates the form files and loads the tables.
 * BeginBatch, the two Check functions and ConnectWord record their error in the shared
 * IndicatorContext before returning false, so a caller only has to stop. BatchGuard keeps one flag
 * per thing taken, and Finish and the destructor release by those flags.
 */
#include "output/batch.h"

#include <algorithm>

#include "document/office/office_engine.h"
#include "indicators/forms.h"
#include "platform/datetime.h"
#include "platform/files.h"
#include "platform/regional.h"
#include "platform/text.h"

namespace output {

using namespace platform::literals;
using indicators::IndicatorContext;

// The tree hands over untyped pointers, so the cast holds only if each non-null entry really is a
// TRecPred. Dropping the null entries matters later, because ScopeOf dereferences every entry it
// gets. The result borrows the records and must not outlive them.
Selection SelectionOf(const tree::VPArray& data) {
  Selection selection;
  selection.reserve(data.size());
  for (void* p : data)
    if (p) selection.push_back(static_cast<const directory::TRecPred*>(p));
  return selection;
}

// Entries before i are kept, the last `removed` places are vacated, and what lies between is still
// to be examined. With A B C D and only A outside, D moves into A's place and the result is D B C,
// so the tree's order is not preserved.
void NarrowByHolding(Selection& selection, int rg_pri) {
  if (rg_pri <= 0) return;
  // A value above 2 matches neither test and so keeps everyone, just as 0 does.
  auto outside = [rg_pri](const directory::TRecPred* rec) {
    return (rg_pri == 1 && !rec->InVegakom) || (rg_pri == 2 && !rec->InLadors);
  };
  std::size_t n = selection.size();
  std::size_t i = 0, removed = 0;
  while (i + removed < n) {
    if (selection[i] && outside(selection[i])) {
      selection[i] = nullptr;
      ++removed;
    }
    // The entry moved in has not been examined, so i stays put and the next round tests it. At the
    // last index n - removed is that same place and nothing is left to move in, so i advances and
    // the resize drops the entry.
    if (!selection[i] && i < n - 1) {
      selection[i] = selection[n - removed];
      selection[n - removed] = nullptr;
    } else {
      ++i;
    }
  }
  if (removed > 0) selection.resize(n - removed);
}

// BeginCommand has to come first, since RGPri is read from the options it snapshots. Testing for
// emptiness after the narrowing catches both an empty selection and a holding that leaves nobody.
bool BeginBatch(IndicatorContext& ctx, Selection& selection) {
  ctx.BeginCommand();
  NarrowByHolding(selection, ctx.Command.Options.RGPri);
  if (!selection.empty()) return true;
  ctx.Fail(NothingSelected());
  return false;
}

std::string ResultFileName(const indicators::Settings& settings, double now,
                           std::string_view extension) {
  std::string stamp = platform::FormatShortDate(now) + " " + platform::FormatLongTime(now);
  // Windows forbids a colon in file names, so 9:07:02 becomes 9_07_02. Only the stamp is changed,
  // because ResultDir may contain the colon of a drive letter.
  std::replace(stamp.begin(), stamp.end(), ':', '_');
  return ResultFolderPrefix(settings.ResultDir) + settings.ResultNamePrefix + stamp +
         std::string(extension);
}

std::string ResultFolderPrefix(std::string_view result_dir) {
  std::string prefix(result_dir);
  // The key names the folder whether or not it ends with a separator; the one added is of
  // the kind the value already uses.
  if (!prefix.empty() && prefix.back() != '\\' && prefix.back() != '/')
    prefix += prefix.find('\\') == std::string::npos && prefix.find('/') != std::string::npos
                  ? '/'
                  : '\\';
  return prefix;
}

std::string PeriodDescription(const indicators::WindowOptions& options, std::uint8_t def_month) {
  static constexpr std::string_view kMonths[] = {
      "январь"_wv, "февраль"_wv, "март"_wv,     "апрель"_wv,  "май"_wv,    "июнь"_wv,
      "июль"_wv,   "август"_wv,  "сентябрь"_wv, "октябрь"_wv, "ноябрь"_wv, "декабрь"_wv};
  static constexpr std::string_view kHoldings[] = {"любая"_wv, "Вегаком"_wv, "Ладорс"_wv};
  // The base month counts from 0, so index 2 is март; outside 0..11 the name is left out and the
  // text starts with the year.
  const int month = indicators::CommandBaseMonth(options, def_month);
  std::string text = month >= 0 && month < 12 ? std::string(kMonths[month]) + " " : std::string();
  text += options.CBYear + " г., "_w;
  // CBNir matters only in current-date mode (CB2); for a chosen month it does not change the text.
  if (!options.CB2)
    text += "за выбранный месяц"_w;
  else if (options.CBNir)
    text += "на текущую дату, НИОКР за выбранный месяц"_w;
  else
    text += "на текущую дату (последние полученные данные)"_w;
  text += options.CB1 ? ", подробный профиль"_w : ", краткий профиль"_w;
  if (options.RGPri >= 0 && options.RGPri < 3)
    text += ", принадлежность: "_w + std::string(kHoldings[options.RGPri]);
  return text;
}

// The base month is shifted to count from 1 before printing: index 8 gives "-09" and index 9 gives
// "-10".
std::string PeriodStamp(const indicators::WindowOptions& options, std::uint8_t def_month) {
  const int month = indicators::CommandBaseMonth(options, def_month) + 1;
  return options.CBYear + (month < 10 ? "-0" : "-") + std::to_string(month);
}

std::string SaveFailedMessage(std::string_view path1251, std::string_view reason) {
  return "Не удалось сохранить "_w + platform::DisplayPath(path1251) + ": " + std::string(reason);
}

indicators::CommandError NothingSelected() {
  return {indicators::CommandErrorKind::kNothingSelected,
          std::nullopt,
          {},
          "Невыбранно не одного предприятия"_w};
}

indicators::CommandError SaveFailed(std::string_view path1251, std::string_view reason) {
  return {indicators::CommandErrorKind::kSave, std::nullopt, std::string(path1251),
          SaveFailedMessage(path1251, reason)};
}

indicators::CommandError ConverterMissing(std::string_view path1251, std::string_view extension) {
  return {indicators::CommandErrorKind::kConverter, std::nullopt, std::string(path1251),
          SaveFailedMessage(path1251, "для формата "_w + std::string(extension) +
                                          " нужен LibreOffice (soffice), он не найден"_w)};
}

// Without out_file the folder is cut from a complete result name, so a separator inside
// ResultNamePrefix counts towards the folder too; the date passed is irrelevant because the stamp
// belongs to the file name. A folder given through out_file is only tested, not created.
bool CheckResultFolder(IndicatorContext& ctx, const indicators::Settings& settings,
                       std::string_view out_file) {
  std::string folder;
  std::string problem;
  if (out_file.empty()) {
    // ResultDir names the folder of every result.
    folder = platform::FolderOf(ResultFileName(settings, 0, {}));
    if (!folder.empty()) problem = platform::CreateFolders(folder);
  } else {
    folder = platform::FolderOf(out_file);
  }
  // A failed creation keeps its own reason and skips the write test, which would only replace it.
  if (problem.empty()) problem = platform::FolderWriteProblem(folder);
  if (problem.empty()) return true;
  // An empty folder means the current one, which the message shows as ".".
  const std::string shown = platform::DisplayPath(folder.empty() ? std::string(".") : folder);
  ctx.Fail({indicators::CommandErrorKind::kResultFolder, std::nullopt,
            out_file.empty() ? folder : std::string(out_file),
            out_file.empty() ? "Не удалось сохранить результат в папку "_w + shown + ": " + problem
                             : SaveFailedMessage(out_file, "папка "_w + shown + ": " + problem)});
  return false;
}

namespace {

// Formats that only LibreOffice writes (a .doc is RTF inside without it).
bool NeedsConverter(std::string_view name) {
  const std::string ext = platform::ExtensionOf(name);
  return ext != ".doc" && document::office::DocumentFormatNeedsOffice(ext);
}

}  // namespace

// Availability is asked only for a format that needs the converter, so other formats pass whether
// or not LibreOffice is installed.
bool CheckConverter(IndicatorContext& ctx, std::string_view out_file) {
  if (!NeedsConverter(out_file) || document::office::OfficeConverterAvailable()) return true;
  ctx.Fail(ConverterMissing(out_file, platform::ExtensionOf(out_file)));
  return false;
}

// Finish leaves word_ alone, so Word survives an explicit Finish and is quit here, and only if
// ConnectWord succeeded.
BatchGuard::~BatchGuard() {
  Finish();
  if (word_) word_tools_.QuitWord();
}

// A false return needs no cleanup here: whatever was taken by then is flagged and goes back in the
// destructor. The plan's check runs before its open, so an unwritable result is reported before
// the office engine is started.
bool BatchGuard::Start(Selection& selection, const indicators::Settings& settings,
                       std::uint8_t def_month, const Plan& plan) {
  if (!BeginBatch(ctx_, selection)) return false;
  if (plan.check && !plan.check()) return false;
  if (plan.open && !plan.open()) return false;
  if (!indicators::LocateFormFiles(ctx_, settings)) return false;
  ShowGauge(selection.size());
  if (plan.stay_on_top) StayOnTop();
  indicators::SetCommandPeriod(ctx_, def_month);
  // Word is the mode Finish restores, so asking for it sets neither the mode nor the flag.
  if (plan.mode != indicators::OutputMode::Word) SetMode(plan.mode);
  return !plan.load_tables || LoadTables(selection, plan.cache);
}

bool BatchGuard::ConnectWord() {
  word_ = word_tools_.Connect();
  if (!word_)
    ctx_.Fail({indicators::CommandErrorKind::kNoOffice,
               std::nullopt,
               {},
               "Ошибка подключения к MS Word"_w});
  return word_;
}

void BatchGuard::ShowGauge(std::size_t count) {
  auto& gauge = ctx_.Ui().Gauge();
  gauge.SetMin(0);
  // Positions count from 0, so 3 enterprises give 0..2. Start calls this after BeginBatch has
  // refused an empty selection, which keeps the maximum from becoming -1.
  gauge.SetMax(static_cast<int>(count) - 1);
  gauge.SetPosition(0);
  gauge.SetCaption(platform::ProfilesCaption());
  gauge.SetVisible(true);
  gauge_ = true;
}

void BatchGuard::StayOnTop() {
  ctx_.Ui().SetStayOnTop(true);
  stay_on_top_ = true;
}

void BatchGuard::SetMode(indicators::OutputMode mode) {
  ctx_.Command.Mode = mode;
  mode_ = true;
}

// The views point into the records' own Code strings, so the records must stay alive while the
// scope is being built.
indicators::FormLoadScope ScopeOf(const Selection& selection) {
  std::vector<std::string_view> codes;
  codes.reserve(selection.size());
  for (const directory::TRecPred* rec : selection) codes.push_back(rec->Code);
  return indicators::ScopeForSelection(codes);
}

bool BatchGuard::LoadTables(const Selection& selection, indicators::FormTableCache* cache,
                            bool series) {
  // The flag is raised before the load so that tables left by a load that fails or throws halfway
  // are still freed by Finish.
  tables_ = true;
  // The tables of a cache serve the next commands too, whatever enterprises they show.
  indicators::FormLoadScope scope = cache ? indicators::FormLoadScope{} : ScopeOf(selection);
  scope.series = series;
  return indicators::LoadFormTables(ctx_, scope, cache);
}

// Each flag guards one release and all are cleared at the end, so the destructor's call after an
// explicit Finish does nothing more.
void BatchGuard::Finish() {
  if (tables_) indicators::FreeFormTables(ctx_);
  if (mode_) ctx_.Command.Mode = indicators::OutputMode::Word;
  if (gauge_) ctx_.Ui().Gauge().SetVisible(false);
  if (stay_on_top_) ctx_.Ui().SetStayOnTop(false);
  tables_ = mode_ = gauge_ = stay_on_top_ = false;
}

}  // namespace output
