/*
 * Keeps the list of commands and does the work they share around their own: parsing arguments,
 * composing help and reporting errors. Registrars in the command files fill the list during static
 * initialisation, and the program then looks a command up by name, parses its arguments against
 * its option table and runs it. Parsing returns its error as text and prints nothing, so the
 * caller decides how to report it. The reporting functions return the exit status, 2 for a
 * failure, so a caller can return their result directly.
 */
#include "commands/command_registry.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "platform/console.h"

namespace commands {
namespace {

// The vector is a local static so that it is built on the first call: registrars in other files
// may run before this file's own globals are set up. A later push_back may move the elements, so
// pointers from FindCommand are good only once registration is over.
std::vector<CommandInfo>& Registry() {
  static std::vector<CommandInfo> commands;
  return commands;
}

// The pointer returned leads into defs and is kept in ParsedArgs, so the option table must outlive
// the parsed result.
const OptionDef* FindOption(std::span<const OptionDef> defs, std::string_view name) {
  for (const OptionDef& def : defs)
    if (def.name == name) return &def;
  return nullptr;
}

// Columns a UTF-8 text takes on the terminal (one per character).
std::size_t Columns(std::string_view utf8) {
  std::size_t n = 0;
  // Bytes of the form 10xxxxxx continue a character and are not counted: "завод" is 10 bytes and 5
  // columns.
  for (char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

std::string HelpEntry(std::string_view left, std::string_view text, std::size_t indent) {
  constexpr std::size_t kWidth = 79;
  std::string out(left);
  std::size_t column = Columns(left);
  // A left part that would leave fewer than two spaces gets a line of its own: at indent 17, 15
  // columns still fit and 16 do not. This also keeps indent - column below from wrapping round. An
  // empty left part is exempt, or an indent of 0 would begin with a blank line.
  if (!left.empty() && column + 1 >= indent) {
    out += '\n';
    column = 0;
  }
  out.append(indent - column, ' ');
  column = indent;
  bool line_start = true;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find(' ', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(pos, end - pos);
    // The 1 is the space before the word: at column 70 a word of 8 ends exactly at 79 and stays,
    // one of 9 wraps. A word too long for any line is not broken, since at a line's start the test
    // is skipped.
    if (!line_start && column + 1 + Columns(word) > kWidth) {
      out += '\n';
      out.append(indent, ' ');
      column = indent;
      line_start = true;
    }
    if (!line_start) {
      out += ' ';
      ++column;
    }
    out += word;
    column += Columns(word);
    line_start = false;
    pos = end + 1;
  }
  out += '\n';
  return out;
}

const std::vector<CommandInfo>& Commands() { return Registry(); }

const CommandInfo* FindCommand(std::string_view name) {
  for (const auto& c : Registry())
    if (c.name == name) return &c;
  return nullptr;
}

CommandRegistrar::CommandRegistrar(const CommandInfo& info) { Registry().push_back(info); }

// Searches from the end, so the last of a repeated option wins: --year 2024 --year 2025 gives
// 2025. An option without a value yields an empty string, not nullopt, and Has depends on that
// difference.
std::optional<std::string> ParsedArgs::Last(std::string_view name) const {
  for (auto it = options.rbegin(); it != options.rend(); ++it)
    if (it->def->name == name) return it->value;
  return std::nullopt;
}

bool ParsedArgs::Has(std::string_view name) const { return Last(name).has_value(); }

std::optional<std::string> ParseArgs(const CommandArgs& args, std::span<const OptionDef> defs,
                                     ParsedArgs& parsed) {
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" is an operand, as is an empty argument; after "--" everything is, dashes or not.
    if (options_ended || arg == "-" || arg.empty() || arg[0] != '-') {
      parsed.operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    // Only noted, and parsing goes on: an unknown option later in the line still ends in an error.
    if (arg == "--help" || arg == "-h") {
      parsed.help = true;
      continue;
    }
    // Splits at the first "=", so --out=a=b has the value "a=b". Without one, eq is npos and
    // substr takes the whole argument.
    const std::size_t eq = arg.find('=');
    const std::string name = arg.substr(0, eq);
    const OptionDef* def = FindOption(defs, name);
    if (!def) return "unknown option " + name;
    // An empty value name in the table marks an option that takes none.
    if (def->value.empty()) {
      if (eq != std::string::npos) return "option " + name + " takes no value";
      parsed.options.push_back({def, {}});
    } else if (eq != std::string::npos) {
      parsed.options.push_back({def, arg.substr(eq + 1)});
    } else if (i + 1 < args.size()) {
      // The next argument is taken whatever it looks like, which is how "--out -" works; "--out
      // --text" likewise makes "--text" the value.
      parsed.options.push_back({def, args[++i]});
    } else {
      return "option " + name + " needs a value (" + name + " " + std::string(def->value) + ")";
    }
  }
  return std::nullopt;
}

void PrintError(std::string_view command, std::string_view message) {
  std::string line = "obzornik";
  if (!command.empty()) {
    line += ' ';
    line += command;
  }
  line += ": ";
  line += message;
  line += '\n';
  platform::WriteUtf8(stderr, line);
}

int FinishStdout(std::string_view command) {
  // Cleared so that an error number left by some earlier call is not given as the reason. If the
  // flush succeeds and only the error mark is set, there may be no number, and the message goes
  // without a reason.
  errno = 0;
  // A write that failed earlier leaves the stream's error mark; a flush may then succeed.
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  const int error = errno;
  std::string message = "cannot write to standard output";
  if (error != 0) message += ": " + std::generic_category().message(error);
  PrintError(command, message);
  return 2;
}

int UsageError(const CommandInfo& command, std::string_view message) {
  PrintError(command.name, message);
  std::string usage = "usage: obzornik " + std::string(command.synopsis) + "\nTry 'obzornik " +
                      std::string(command.name) + " --help'.\n";
  platform::WriteUtf8(stderr, usage);
  return 2;
}

std::string CommandHelp(const CommandInfo& command) {
  constexpr std::size_t kIndent = 24;
  std::string help = "usage: obzornik " + std::string(command.synopsis) + "\n" +
                     HelpEntry("", command.summary, 0) + "\nOptions:\n";
  for (const OptionDef& o : command.options) {
    std::string left = "  " + std::string(o.name);
    if (!o.value.empty()) {
      left += ' ';
      left += o.value;
    }
    help += HelpEntry(left, o.help, kIndent);
  }
  help += HelpEntry("  -h, --help", "show this help", kIndent);
  if (!command.examples.empty()) {
    help += "\nExamples:\n";
    // An example for which ExampleForShell returns nothing is left out.
    for (std::string_view e : command.examples)
      if (auto line = platform::ExampleForShell(e)) help += "  " + *line + "\n";
  }
  return help;
}

}  // namespace commands
