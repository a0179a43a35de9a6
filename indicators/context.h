// The command context: the state of the main window that the commands read, the snapshot
// a command fixes at its start and the context a fill of profiles reads. The window and
// the command line fill the same object; a command copies the options when it starts
// (BeginCommand) and reads only the copy, so a click in the window in the middle of a
// batch cannot mix two periods.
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

/// What a command fixes in its prologue (BatchGuard::Start) and keeps for its whole batch:
/// the options, the output mode, the period, the located files and the loaded tables. The
/// prologue writes it; after it the profiles only read it, on as many threads as fill
/// them, through a const reference (a ProfileContext each).
struct CommandSnapshot {
  /// The copy of the window's options the command reads (BeginCommand).
  WindowOptions Options;
  /// Word is the resting mode; Csv while the CSV command runs (its batch guard).
  OutputMode Mode = OutputMode::Word;
  /// Quarter value of the research blocks, 0..3 (SetCommandPeriod); the group read is
  /// NiokrGroup(ReportQuarter).
  std::uint8_t ReportQuarter = 0;
  /// The located file of each slot, directory plus name without ".dbf" (LocateFormFiles);
  /// kept between commands.
  StatFormArray<std::string> FormFiles;
  /// The loaded table of each slot, from LoadFormTables to FreeFormTables; shared, read only.
  StatFormArray<TableRef> FormTables;
  /// The П-4 table declares fewer than 128 fields (LoadFormTables).
  bool P4ShortLayout = false;
};

/// The main window's state as the commands see it (the fields of `TForm1`). The window
/// writes Window; a command fixes Command at its start and keeps it for its whole batch.
/// The command's mutable state (the errors, the user interface with its gauge) stays here,
/// on the command's thread; the profiles are filled in ProfileContexts over Command.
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

  /// Copies Window into Command.Options and forgets the errors of a command before; every
  /// command calls it first.
  void BeginCommand() {
    Command.Options = Window;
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

  /// What the running command fixed at its start.
  CommandSnapshot Command;

 private:
  friend class KeptWarnings;
  platform::CommandUi* ui_;
  platform::Machine machine_;
};

/// What one fill of profiles reads and keeps, on whichever thread it runs: the command's
/// snapshot, read only (it must not change while the fill lives), and what is the fill's
/// own: its sink, the RTF of its profile (the template store's hooks), the column
/// positions its lookups found and the warnings its profiles gave (the command's thread
/// tells them; a fill has no user interface).
class ProfileContext {
 public:
  explicit ProfileContext(const CommandSnapshot& command, TPlaceholderSink sink = {});
  ~ProfileContext();
  ProfileContext(const ProfileContext&) = delete;
  ProfileContext& operator=(const ProfileContext&) = delete;

  /// The snapshot of the running command.
  const CommandSnapshot& Command;
  /// Where the values of the profile go.
  TPlaceholderSink Sink;
  /// The RTF of the profile being filled.
  std::string WorkText;
  /// The warnings of the profiles filled since they were last taken.
  std::vector<std::string> Warnings;
  /// Column positions the lookups found, per table of the snapshot.
  std::unique_ptr<LookupCache> lookup_cache;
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
  bool KeepAlive(std::string_view doing) override { return base_.KeepAlive(doing); }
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

/// Sends one value through ctx.Sink (nothing when no sink is set).
void Emit(const ProfileContext& ctx, std::string_view name, std::string_view value,
          bool isText = false);

/// Sends the value make() gives through ctx.Sink; make runs only when the sink keeps the
/// name, so a dropped value is never looked up or formatted.
template <typename MakeValue>
requires std::invocable<MakeValue&>
void EmitMade(const ProfileContext& ctx, std::string_view name, MakeValue make,
              bool isText = false) {
  if (ctx.Sink.KeepsName(name)) ctx.Sink(name, make(), isText);
}

/// The research quarter group (1..4) that a quarter value 0..3 stands for: quarter + 1.
/// It serves every research lookup and the months of "кварт кв." (3 × group).
constexpr int NiokrGroup(std::uint8_t quarter) { return quarter + 1; }

/// The report month index (January = 0) of a command: DefMonth in current-date mode (CB2
/// ticked, CBNir not), else the CBM index.
int CommandBaseMonth(const WindowOptions& options, std::uint8_t def_month);
/// The report period a command sets before its batch, from ctx.Command.Options: ReportQuarter :=
/// (CommandBaseMonth + 1) div 3 − 1, a result outside 0..3 giving 3. All three commands use
/// this one rule, so the same options give the same figures everywhere.
void SetCommandPeriod(IndicatorContext& ctx, std::uint8_t def_month);
/// The quarter value of a 0-based base month: (base + 1) div 3 − 1, outside 0..3 giving 3.
std::uint8_t ReportQuarterOf(int base_month);

}  // namespace indicators
