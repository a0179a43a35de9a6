// The command context: the state of the main window that the commands and the
// indicator blocks read. The window and the command line fill the same object;
// a command copies the options when it starts (BeginCommand) and reads only the
// copy, so a click in the window in the middle of a batch cannot mix two periods.
#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "indicators/command_result.h"
#include "indicators/settings_record.h"
#include "indicators/sink.h"
#include "platform/machine.h"
#include "platform/ui/messages.h"

namespace util {
class TableArray;
}

namespace indicators {

struct LookupCache;

/// A form table or a view of one; null stands for "no table": every lookup then reads 0.
using TableRef = std::shared_ptr<util::TableArray>;

/// The options of the main window.
struct WindowOptions {
  /// "Информация для "Обзорника"": the detailed blocks; ticked by default.
  bool CB1 = true;
  /// "Отчёт на текущую дату": the latest month instead of the month list.
  bool CB2 = false;
  /// "Мес. НИОКР-ов": the research quarter follows the month list even with CB2.
  bool CBNir = false;
  /// Index of the selected month (January = 0).
  int CBM = 0;
  /// Text of the selected year ("2008"); empty when none is selected.
  std::string CBYear;
  /// Holding choice: 0 any, 1 "Вегаком", 2 "Ладорс".
  int RGPri = 0;
};

/// What the profiles of a command are made for: the Word commands fill the templates,
/// the CSV command only emits values.
enum class OutputMode { Word, Csv };

/// The enterprise's rows of one form as the lookups of a block read them.
struct FormView {
  /// The slot the rows come from; it selects the period letter of the lookups.
  TStatForm CurForm = sfP1;
  /// The column a lookup of column 0 reads.
  std::uint8_t DefaultColumn = 1;
  /// The rows; null stands for none, and every lookup then reads 0.
  TableRef Rows;
};

/// The main window's state as the commands see it (the fields of `TForm1`). The window
/// writes Window; a command fixes the rest at its start and keeps it for its whole batch.
/// What one indicator block reads besides is passed to it (FormView, the month and period
/// of the blocks before it), and what it works out it returns.
class IndicatorContext {
 public:
  IndicatorContext(platform::CommandUi& ui, const platform::Machine& machine)
      : ui_(&ui), machine_(machine) {}
  IndicatorContext(const IndicatorContext&) = delete;
  IndicatorContext& operator=(const IndicatorContext&) = delete;

  /// Message boxes, the gauge `G`, the message loop and the window style.
  platform::CommandUi& Ui() const { return *ui_; }
  /// The clock (the result names, the dates written, the wait for a locked table) and the
  /// cores the commands may use.
  const platform::Machine& Machine() const { return machine_; }
  const platform::Clock& Clock() const { return machine_.clock; }

  /// Copies Window into Options and forgets the errors of a command before; every command
  /// calls it first.
  void BeginCommand() {
    Options = Window;
    Errors.clear();
  }

  /// Records why the running command stops; the command returns them (TakeErrors) and
  /// the window or the command line shows them.
  void Fail(CommandError error) { Errors.push_back(std::move(error)); }
  /// The errors recorded since BeginCommand, taken out.
  std::vector<CommandError> TakeErrors() { return std::exchange(Errors, {}); }
  /// The errors recorded since BeginCommand.
  std::vector<CommandError> Errors;

  /// The controls as the user (or the command line) sets them.
  WindowOptions Window;

  // Fixed by the command at its start.
  /// The copy the running command reads (BeginCommand).
  WindowOptions Options;
  /// Word is the resting mode; Csv while the CSV command runs (its batch guard).
  OutputMode Mode = OutputMode::Word;
  /// Quarter value of the research blocks, 0..3 (SetCommandPeriod); the group read is
  /// NiokrGroup(ReportQuarter).
  std::uint8_t ReportQuarter = 0;
  /// The sink of the running command.
  TPlaceholderSink Sink;
  /// The located file of each slot, directory plus name without ".dbf" (LocateFormFiles);
  /// kept between commands.
  StatFormArray<std::string> FormFiles;
  /// The loaded table of each slot, from LoadFormTables to FreeFormTables.
  StatFormArray<TableRef> FormTables;
  /// The П-4 table declares fewer than 128 fields (LoadFormTables).
  bool P4ShortLayout = false;

  /// The RTF of the profile being filled (the template store's hooks); the CSV command's
  /// lines are its own.
  std::string WorkText;

  /// Column positions the lookups found, per loaded table; LoadFormTables and
  /// FreeFormTables drop it.
  std::shared_ptr<LookupCache> lookup_cache;

 private:
  friend class KeptWarnings;
  platform::CommandUi* ui_;
  platform::Machine machine_;
};

/// While it lives, what a command warns through ctx.Ui() is also kept, to go into the
/// command's result (Into); each warning is still shown once, by the context's own user
/// interface, and every other call goes to it unchanged.
///
///   KeptWarnings kept(ctx);
///   return kept.Into(RunCsvExport(ctx, ...));
class KeptWarnings : public platform::CommandUi {
 public:
  explicit KeptWarnings(IndicatorContext& ctx) : ctx_(ctx), base_(*ctx.ui_) { ctx.ui_ = this; }
  ~KeptWarnings() override { ctx_.ui_ = &base_; }
  KeptWarnings(const KeptWarnings&) = delete;
  KeptWarnings& operator=(const KeptWarnings&) = delete;

  void ShowMessage(std::string_view text) override { base_.ShowMessage(text); }
  platform::ProgressGauge& Gauge() override { return base_.Gauge(); }
  void ProcessMessages() override { base_.ProcessMessages(); }
  void SetStayOnTop(bool on) override { base_.SetStayOnTop(on); }
  bool StopRequested() const override { return base_.StopRequested(); }
  void Warn(std::string_view text) override {
    warnings_.emplace_back(text);
    base_.Warn(text);
  }

  /// The warnings kept so far (code page 1251), oldest first.
  const std::vector<std::string>& Warnings() const { return warnings_; }
  /// `result` with the warnings kept so far added to its warnings when it made something.
  CommandResult Into(CommandResult result) const {
    if (result)
      result.made().warnings.insert(result.made().warnings.end(), warnings_.begin(),
                                    warnings_.end());
    return result;
  }

 private:
  IndicatorContext& ctx_;
  platform::CommandUi& base_;
  std::vector<std::string> warnings_;
};

/// A context for profiles of the running command made on another thread: the machine, the options,
/// mode, period, located files and loaded tables of `ctx` (the tables are shared, read
/// only); `ui` instead of the window's, no sink, an empty WorkText and lookups of its own.
/// `ctx` must not change while the copy makes profiles.
std::unique_ptr<IndicatorContext> CommandCopy(const IndicatorContext& ctx, platform::CommandUi& ui);

/// Sends one value through ctx.Sink (nothing when no sink is set).
void Emit(const IndicatorContext& ctx, std::string_view name, std::string_view value,
          bool isText = false);

/// Sends the value make() gives through ctx.Sink; make runs only when the sink keeps the
/// name, so a dropped value is never looked up or formatted.
template <typename MakeValue>
requires std::invocable<MakeValue&>
void EmitMade(const IndicatorContext& ctx, std::string_view name, MakeValue make,
              bool isText = false) {
  if (ctx.Sink.KeepsName(name)) ctx.Sink(name, make(), isText);
}

/// The research quarter group (1..4) that a quarter value 0..3 stands for: quarter + 1.
/// It serves every research lookup and the months of "кварт кв." (3 × group).
constexpr int NiokrGroup(std::uint8_t quarter) { return quarter + 1; }

/// The report month index (January = 0) of a command: DefMonth in current-date mode (CB2
/// ticked, CBNir not), else the CBM index.
int CommandBaseMonth(const WindowOptions& options, std::uint8_t def_month);
/// The report period a command sets before its batch, from ctx.Options: ReportQuarter :=
/// (CommandBaseMonth + 1) div 3 − 1, a result outside 0..3 giving 3. All three commands use
/// this one rule, so the same options give the same figures everywhere.
void SetCommandPeriod(IndicatorContext& ctx, std::uint8_t def_month);
/// The quarter value of a 0-based base month: (base + 1) div 3 − 1, outside 0..3 giving 3.
std::uint8_t ReportQuarterOf(int base_month);

}  // namespace indicators
