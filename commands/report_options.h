// The options shared by the report commands of the command line (csv, word, preview):
// the period and option controls of the main window, the ticks and the output file.
#pragma once

#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands/command_registry.h"
#include "commands/installation.h"
#include "commands/settings_file.h"
#include "indicators/context.h"

namespace commands {

/// A usage error found by a command after the options were read (an --out format it
/// cannot write): exit status 2 with the usage line.
struct ReportUsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct TickRequest {
  bool by_code = false;  // --code EKOD instead of --tick PATH
  std::string value;     // code page 1251
  std::string typed;     // UTF-8 as typed, for the messages (1251 lacks some characters)
};

struct ReportOptions {
  indicators::WindowOptions window;
  std::vector<TickRequest> ticks;  // in command-line order
  std::string out;                 // code page 1251; empty: the date-time name
  bool text = false;               // --text: the preview as plain text on stdout
  std::string split;               // --split DIR: one Word document per enterprise (1251)
  std::string format;              // --format: the split documents' format ("doc" when empty)
  std::string by;                  // --by: the grouping of the totals (empty: the ticks')
  bool summary = false;            // --summary: the Word document opens with the totals
  bool replace = false;            // --replace: --split replaces files of the same name
  bool name_period = false;        // --name-period: the period before the date-time name
  bool strict = false;             // --strict: check's exit status 3 when a form is lacking
  std::optional<indicators::TStatForm> missing;  // --missing FORM: check lists only those
  bool progress = false;  // --progress: the progress line also on a pipe or a file
};

/// The form an option names: p1, niokr, niokr-prev, p4, 3f, p3; nothing for another text.
std::optional<indicators::TStatForm> FormOfOption(std::string_view name);

/// Parses the options; the period defaults to what the window preselects. Returns the
/// error text (UTF-8) when an option is unknown or its value is out of range.
std::optional<std::string> ParseReportOptions(const CommandArgs& args, const TDefaultPeriod& period,
                                              ReportOptions& options);

/// The options that tick, shared by every command that takes ticks.
inline constexpr OptionDef kTickOption{
    "--tick", "PATH",
    "click the check mark of the tree node at PATH, in order, e.g. 'Регионы\\Центральный ФО'; "
    "the top categories exclude each other, so a tick under another one clears the earlier "
    "ticks (the command says so on stderr)"};
inline constexpr OptionDef kCodeOption{"--code", "EKOD",
                                       "tick the enterprise with this code under Отрасль"};

/// Applies the ticks in order as left clicks on the check glyphs. Returns the error text
/// (UTF-8) naming the first path or code that names no node. A tick that takes away
/// enterprises an earlier tick had ticked (a click under another top category clears the
/// earlier one, a second click on a node unticks it) adds one line to `warnings` (UTF-8)
/// naming both.
std::optional<std::string> ApplyTicks(Installation& inst, const std::vector<TickRequest>& ticks,
                                      std::vector<std::string>* warnings = nullptr);

/// The options of the CSV export, the workbook, the Word batch and the preview; ParseReportOptions
/// takes all of them, each command accepts its own.
extern const std::span<const OptionDef> kCsvOptions;
extern const std::span<const OptionDef> kWordOptions;
extern const std::span<const OptionDef> kXlsxOptions;
extern const std::span<const OptionDef> kCheckOptions;
extern const std::span<const OptionDef> kPreviewOptions;
extern const std::span<const OptionDef> kTotalsOptions;

}  // namespace commands
