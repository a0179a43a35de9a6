// The command-line commands of the executable. Each command lives in its own
// cmd_*.cpp file and registers itself with a CommandRegistrar at start-up, with the
// options it takes; the help texts, the man page and the option checks come from them.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine.h"

namespace commands {

/// Arguments after the command name, as UTF-8 from the command line.
using CommandArgs = std::vector<std::string>;
/// Exit status: 0 done; 1 the command stopped with one of its messages; 2 usage or other error.
/// `machine` is the clock and the cores the program's start read.
using CommandFn = int (*)(const CommandArgs& args, const platform::Machine& machine);

/// One option of a command: "--year" with the value placeholder "YYYY" (empty for a flag).
struct OptionDef {
  std::string_view name;
  std::string_view value;
  std::string_view help;  // what it does, one line
};

struct CommandInfo {
  std::string_view name;
  CommandFn run;
  std::string_view synopsis;  // after "obzornik ": "[-C DIR] csv [options]"
  std::string_view summary;   // one line: what the command does
  std::span<const OptionDef> options;
  std::span<const std::string_view> examples;  // whole command lines
};

/// The registered commands, in registration order.
const std::vector<CommandInfo>& Commands();
const CommandInfo* FindCommand(std::string_view name);

class CommandRegistrar {
 public:
  explicit CommandRegistrar(const CommandInfo& info);
};

/// A command line split by the options of a command: "--opt value", "--opt=value",
/// flags, "--" ending the options; "-" and everything not starting with "-" are operands.
struct ParsedArgs {
  struct Option {
    const OptionDef* def;
    std::string value;  // empty for a flag
  };
  std::vector<Option> options;  // in command-line order
  std::vector<std::string> operands;
  bool help = false;  // --help or -h

  /// The last value of the option, if given.
  std::optional<std::string> Last(std::string_view name) const;
  bool Has(std::string_view name) const;
};

/// Splits `args` by `defs`. Returns the error text (UTF-8) for an unknown option, a
/// missing value or a value given to a flag.
std::optional<std::string> ParseArgs(const CommandArgs& args, std::span<const OptionDef> defs,
                                     ParsedArgs& parsed);

/// Prints the message on stderr as "obzornik COMMAND: message" ("obzornik: message"
/// for an empty command name), the message in UTF-8.
void PrintError(std::string_view command, std::string_view message);

/// The exit status of a command that wrote its result on stdout: 0 when every byte got
/// there; else (a full disk, a closed descriptor) the message on stderr and 2.
int FinishStdout(std::string_view command);

/// A usage error: the message, the command's usage line and where the help is, on stderr.
/// Returns the exit status 2.
int UsageError(const CommandInfo& command, std::string_view message);

/// One entry of a help text: `left`, then `text` from column `indent` on (on a line of its
/// own when `left` reaches that far), wrapped at 79 columns.
std::string HelpEntry(std::string_view left, std::string_view text, std::size_t indent);

/// The help of a command: usage, what it does, one line per option, the examples.
std::string CommandHelp(const CommandInfo& command);

}  // namespace commands
