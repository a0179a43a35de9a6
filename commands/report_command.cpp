#include "commands/report_command.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>

#include "dbf/table_check.h"
#include "document/office/libreoffice.h"
#include "document/office/office_engine.h"
#include "indicators/forms.h"
#include "output/batch.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/ui/messages.h"
#include "tree/node.h"

namespace commands {

using namespace platform::literals;

namespace {

int UsageErrorOf(const char* name, const std::string& message) {
  if (const CommandInfo* command = FindCommand(name)) return UsageError(*command, message);
  PrintError(name, message);
  return 2;
}

// The bytes of a file; nothing when it cannot be read.
std::optional<std::string> FileBytes(const std::string& os_path) {
  std::ifstream in(os_path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return bytes.str();
}

// The year and the folders searched, after the line of a form table that was not found
// (the command names only the table).
std::string MissingTableNote(const indicators::Settings& settings, const std::string& year_text,
                             indicators::TStatForm slot) {
  const std::string year = indicators::SlotYearText(year_text, slot);
  // UTF-8, as the line it follows on the terminal.
  std::string note = " (год " + platform::Cp1251ToUtf8(year) + "; искали в";
  const util::Ars folders = indicators::FormSearchFolders(settings, slot, year);
  if (folders.empty()) note = " (год " + platform::Cp1251ToUtf8(year) + "; в настройках нет папок";
  for (std::size_t i = 0; i < folders.size(); ++i)
    note += (i ? ", " : " ") + platform::OsPath(folders[i]);
  return note + ")";
}

// Shows the errors of a stopped command in one message, each line of a missing form table
// followed by its note.
void ShowErrors(platform::ConsoleUi& ui, const std::string& prefix,
                const indicators::Settings& settings, const std::string& year_text,
                const std::vector<indicators::CommandError>& errors) {
  std::vector<std::string> notes;  // one per line of the message
  for (const indicators::CommandError& error : errors) {
    const bool missing = error.kind == indicators::CommandErrorKind::kFormFileMissing;
    notes.push_back(missing && error.slot ? MissingTableNote(settings, year_text, *error.slot)
                                          : std::string());
    for (char c : error.text)
      if (c == '\n') notes.emplace_back();
  }
  ui.SetLineForm(prefix,
                 [notes = std::move(notes), line = std::size_t{0}](std::string_view) mutable {
                   return line < notes.size() ? notes[line++] : std::string();
                 });
  ui.ShowMessage(indicators::MessageOf(errors));
  ui.SetLineForm(prefix, nullptr);
}

// Says the period on stderr once: before the first thing the command shows (its gauge, a
// message, a warning), or after its work when it showed nothing. A usage error found
// before the work says nothing of it.
class PeriodSayingUi : public platform::CommandUi {
 public:
  PeriodSayingUi(platform::CommandUi& base, std::string line)
      : base_(base), line_(std::move(line)) {}
  void ShowMessage(std::string_view text) override {
    Say();
    base_.ShowMessage(text);
  }
  platform::ProgressGauge& Gauge() override {
    Say();
    return base_.Gauge();
  }
  void ProcessMessages() override { base_.ProcessMessages(); }
  void SetStayOnTop(bool on) override { base_.SetStayOnTop(on); }
  bool StopRequested() const override { return base_.StopRequested(); }
  void Warn(std::string_view text) override {
    Say();
    base_.Warn(text);
  }
  void Say() {
    if (said_) return;
    said_ = true;
    platform::Print(stderr, "%s\n", line_.c_str());
  }

 private:
  platform::CommandUi& base_;
  std::string line_;
  bool said_ = false;
};

}  // namespace

int RunReportCommand(const CommandArgs& args, const platform::Machine& machine, const char* name,
                     ReportResult result_kind, const ReportFn& run) {
  try {
    Installation inst = LoadInstallation(machine);
    ReportOptions options;
    if (auto error = ParseReportOptions(args, inst.period, options))
      return UsageErrorOf(name, *error);
    if (!ReportStart(inst, name)) return 1;
    std::vector<std::string> tick_warnings;
    if (auto error = ApplyTicks(inst, options.ticks, &tick_warnings)) {
      PrintError(name, *error);
      return 2;
    }
    for (const std::string& warning : tick_warnings) PrintError(name, warning);
    if (options.name_period || inst.name_period)
      inst.settings.ResultNamePrefix =
          output::PeriodStamp(options.window, inst.period.DefMonth) + " ";
    // "--out -" for a file result: the file is made in a private folder and copied to stdout.
    std::optional<platform::TempFolder> stdout_folder;
    if (result_kind == ReportResult::kFileOrStdout && options.out == "-") {
      stdout_folder.emplace();
      options.out = platform::PathFromOs(stdout_folder->Path() + "/stdout.csv");
    }
    // The progress line on a terminal, elsewhere only when asked for.
    const bool progress = options.progress || platform::IsTerminal(stderr);
    platform::ConsoleUi ui(&platform::Stream(stderr), progress);
    ui.SetWarningPrefix(std::string("obzornik ") + name + ": ");
    const std::string prefix = std::string("obzornik ") + name + ": ";
    ui.SetLineForm(prefix, nullptr);
    // A conversion's progress goes onto the same line.
    struct StatusHook {
      explicit StatusHook(platform::ConsoleUi& ui) {
        document::office::SetOfficeStatusHook(
            [&ui](std::string_view status) { ui.ShowProgressText(status); });
      }
      ~StatusHook() { document::office::SetOfficeStatusHook(nullptr); }
      StatusHook(const StatusHook&) = delete;
      StatusHook& operator=(const StatusHook&) = delete;
    } status_hook(ui);
    // The period is said once: without --year and --month it is the one the window
    // proposes, which a command line never shows.
    PeriodSayingUi period_ui(
        ui, std::string("obzornik ") + name + ": " +
                platform::Cp1251ToUtf8("Период: "_w + output::PeriodDescription(
                                                          options.window, inst.period.DefMonth)));
    indicators::IndicatorContext ctx(period_ui, machine);
    ctx.Window = options.window;
    indicators::CommandResult result = [&] {
      indicators::KeptWarnings kept(ctx);
      return kept.Into(run(ctx, inst, options));
    }();
    period_ui.Say();
    if (!result) {
      ShowErrors(ui, prefix, inst.settings, options.window.CBYear, result.errors());
      return 1;
    }
    const indicators::CommandMade& made = result.made();
    if (stdout_folder) {
      std::optional<std::string> bytes =
          made.files.empty() ? std::nullopt : FileBytes(platform::OsPath(made.files.back()));
      stdout_folder.reset();  // gone before stdout may block or break
      if (!bytes) return 2;
      std::fwrite(bytes->data(), 1, bytes->size(), stdout);
    } else if (result_kind != ReportResult::kText) {
      if (made.files.empty()) platform::Print(stdout, "\n");
      for (const std::string& file : made.files)
        platform::Print(stdout, "%s\n", platform::AbsoluteOsPath(file).c_str());
    } else {
      std::fwrite(made.text.data(), 1, made.text.size(), stdout);
    }
    return FinishStdout(name);
  } catch (const dbf::TableMemoryError& error) {
    PrintError(name, platform::Cp1251ToUtf8(error.what()));
    return 1;
  } catch (const ReportUsageError& error) {
    return UsageErrorOf(name, error.what());
  } catch (const std::exception& error) {
    PrintError(name, platform::Cp1251ToUtf8(error.what()));
    return 2;
  }
}

}  // namespace commands
