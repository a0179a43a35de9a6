// The steps the report commands share: the selection of ticked enterprises and its
// narrowing by holding, the start of a batch, the name of the result file, and the guard
// that owns what a running command holds and releases it however the command ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "directory/rec_pred.h"
#include "indicators/context.h"
#include "indicators/forms.h"
#include "indicators/settings_record.h"
#include "output/word_tools.h"
#include "tree/node.h"

namespace output {

/// The ticked enterprises, in the tree's order (a repeat for each category that lists one).
using Selection = std::vector<const directory::TRecPred*>;

/// The enterprise records among the data CollectData hands out (nil entries left out).
Selection SelectionOf(const tree::VPArray& data);

/// Removes in place the enterprises outside the holding chosen by rg_pri (1 "Вегаком",
/// 2 "Ладорс"; 0 or less keeps all): a removed entry's place is taken by the last entry
/// not yet examined, so the Word batch and the CSV list the enterprises alike.
void NarrowByHolding(Selection& selection, int rg_pri);

/// The start shared by the batch commands: takes the options snapshot and narrows the
/// selection by holding; false (NothingSelected recorded) when none is left.
bool BeginBatch(indicators::IndicatorContext& ctx, Selection& selection);

/// The form-table scope of a batch on these enterprises (indicators::ScopeForSelection).
indicators::FormLoadScope ScopeOf(const Selection& selection);

/// The folder ResultDir names, ready for a file name after it: ResultDir with a separator
/// added when it lacks one ("/" when it holds only "/", else "\\"); empty stays empty
/// (the current folder).
std::string ResultFolderPrefix(std::string_view result_dir);

/// The folder of ResultDir + ResultNamePrefix + "dd.mm.yyyy h_nn_ss" + extension for the
/// date-time `now`.
std::string ResultFileName(const indicators::Settings& settings, double now,
                           std::string_view extension);

/// The period a command reports on and how, as the user reads it (code page 1251): "март
/// 2026 г., за выбранный месяц, подробный профиль, принадлежность: любая"; in current-date
/// mode the month is the latest one (DefMonth) and the mode says so.
std::string PeriodDescription(const indicators::WindowOptions& options, std::uint8_t def_month);

/// The period in a result name, "2026-03" (year and month of the period).
std::string PeriodStamp(const indicators::WindowOptions& options, std::uint8_t def_month);

/// The check before the work that its result can be written: `out_file` names a file in a
/// folder the program may write to; without it the result folder of the settings is
/// created when it is missing. False, with "Не удалось сохранить ..." and the reason
/// recorded (ctx.Fail; paths as the OS writes them).
bool CheckResultFolder(indicators::IndicatorContext& ctx, const indicators::Settings& settings,
                       std::string_view out_file);

/// The check before the work that a converter is there when the extension of `out_file`
/// names a format only LibreOffice writes. False, with ConverterMissing recorded.
bool CheckConverter(indicators::IndicatorContext& ctx, std::string_view out_file);

/// "Не удалось сохранить " + the path as the OS writes it + ": " + the reason.
std::string SaveFailedMessage(std::string_view path1251, std::string_view reason);

/// The errors the commands stop with: "Невыбранно не одного предприятия"; a failed save
/// (SaveFailedMessage); a format of `extension` that needs LibreOffice, not found.
indicators::CommandError NothingSelected();
indicators::CommandError SaveFailed(std::string_view path1251, std::string_view reason);
indicators::CommandError ConverterMissing(std::string_view path1251, std::string_view extension);

/// What one command holds while it runs: its office engine (a Word wrapper of its own), the
/// window style, the gauge, the output mode and the form tables. Each is taken
/// through the guard and given back by Finish (the tables, the gauge, the window style and
/// the mode) and by the destructor (whatever is left, the office engine last), so a command
/// that stops early or throws leaves nothing behind.
class BatchGuard {
 public:
  explicit BatchGuard(indicators::IndicatorContext& ctx) : ctx_(ctx) {}
  ~BatchGuard();
  BatchGuard(const BatchGuard&) = delete;
  BatchGuard& operator=(const BatchGuard&) = delete;

  /// The start every batch command makes, in this order: BeginBatch (the options and the
  /// holding), `plan.check` (the result can be written), `plan.open` (the office engine and
  /// the templates), LocateFormFiles, the gauge, the window on top (`plan.stay_on_top`),
  /// SetCommandPeriod, the output mode and, with `plan.load_tables`, LoadTables. False at the
  /// first step that fails, its errors recorded (ctx.Fail). After it ctx.Command holds still
  /// until Finish: the profiles read it, on the command's thread and on fill threads alike.
  struct Plan {
    std::function<bool()> check;
    std::function<bool()> open;
    bool stay_on_top = false;
    indicators::OutputMode mode = indicators::OutputMode::Word;
    bool load_tables = true;
    /// The tables to use when they fit (the window's); loaded into it when they do not.
    indicators::FormTableCache* cache = nullptr;
  };
  bool Start(Selection& selection, const indicators::Settings& settings, std::uint8_t def_month,
             const Plan& plan);

  /// Starts the office engine; false, with "Ошибка подключения к MS Word" recorded.
  bool ConnectWord();
  /// The command's Word wrapper, which ConnectWord connects and the guard quits at its end.
  TWordTools& Word() { return word_tools_; }
  /// Shows the gauge for a batch of `count` enterprises: 0 .. count - 1, at 0.
  void ShowGauge(std::size_t count);
  /// Keeps the main window above all other windows until the guard gives the style back.
  void StayOnTop();
  /// Sets the output mode the profiles are made in; Word is the resting mode.
  void SetMode(indicators::OutputMode mode);
  /// LoadFormTables of the rows of these enterprises (ScopeOf); false (its error recorded)
  /// when the command must stop.
  /// With a cache the tables it holds are reused, and every row is loaded otherwise.
  /// With `series` the cells of the months of the year come too (FormLoadScope::series).
  bool LoadTables(const Selection& selection, indicators::FormTableCache* cache = nullptr,
                  bool series = false);
  /// Gives back the tables, the gauge, the window style and the mode; the office engine
  /// stays for the save.
  void Finish();

 private:
  indicators::IndicatorContext& ctx_;
  TWordTools word_tools_;
  bool word_ = false;
  bool gauge_ = false;
  bool stay_on_top_ = false;
  bool mode_ = false;
  bool tables_ = false;
};

}  // namespace output
