// obzornik [-C DIR] [COMMAND [options]]: without a command the main window opens.
#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "commands/command_registry.h"
#include "document/office/libreoffice.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/interrupt.h"
#include "platform/text.h"

namespace {

constexpr const char* kUsage = "usage: obzornik [-C DIR] [COMMAND [options]]\n";
constexpr std::size_t kIndent = 17;

std::string ProgramHelp() {
  std::string help = kUsage;
  help += commands::HelpEntry("",
                              "Enterprise profiles of an industrial branch from its directory and "
                              "statistical-form tables: a Word document, a preview or a CSV export "
                              "for the ticked enterprises. Without a command the main window opens "
                              "on settings.ini of the current directory.",
                              0);
  help += "\nCommands:\n";
  for (const auto& c : commands::Commands())
    help += commands::HelpEntry("  " + std::string(c.name), c.summary, kIndent);
  help +=
      "\nOptions:\n" +
      commands::HelpEntry("  -C DIR", "run in DIR, as if started there (e.g. -C demo)", kIndent) +
      commands::HelpEntry("  -h, --help",
                          "show this help; obzornik COMMAND --help shows a command's options",
                          kIndent) +
      commands::HelpEntry("  -V, --version", "show the version", kIndent);
  help +=
      "\nExit status: 0 done; 1 the command stopped with one of its messages (on\n"
      "stderr); 2 usage or other error.\n"
      "\nExamples:\n";
  for (std::string_view e :
       {"obzornik demo demo", "obzornik -C demo csv --tick 'Отрасль'",
        "obzornik -C demo word --tick 'Отрасль' --out profiles.pdf", "obzornik csv --help"})
    if (auto line = platform::ExampleForShell(e)) help += "  " + *line + "\n";
  return help;
}

void PrintTo(std::FILE* stream, const std::string& text) { platform::WriteUtf8(stream, text); }

int GlobalUsageError(const std::string& message) {
  commands::PrintError("", message);
  PrintTo(stderr, std::string(kUsage) + "Try 'obzornik --help'.\n");
  return 2;
}

}  // namespace

// The window entry point; the GUI build supplies it, the core build says there is none.
int RunMainWindow(int argc, char** argv, const platform::Machine& machine);

int main(int argc, char** argv) {
  // Ctrl-C or a kill during a conversion ends the converter and removes its folders.
  platform::InstallInterruptCleanup();
  // Folders that converters of killed runs left behind go before this run makes its own.
  platform::RemoveLeftoverTempFolders();
  platform::PrepareStandardStreams();
  // UTF-8 arguments on every system (on Windows from the wide-character command line).
  const std::vector<std::string> arguments = platform::ProgramArguments(argc, argv);
  const int count = static_cast<int>(arguments.size());
  int i = 1;
  while (i < count) {
    const std::string& arg = arguments[i];
    if (arg == "-h" || arg == "--help") {
      PrintTo(stdout, ProgramHelp());
      return commands::FinishStdout("");
    }
    if (arg == "-V" || arg == "--version") {
      PrintTo(stdout, std::string("obzornik ") + OBZ_VERSION + "\n");
      return commands::FinishStdout("");
    }
    if (arg != "-C") break;
    if (i + 1 >= count) return GlobalUsageError("option -C needs a value (-C DIR)");
    // The folder as typed, byte for byte: the OS takes it as it is.
    if (std::error_code ec = platform::ChangeDirectory(arguments[i + 1])) {
      commands::PrintError("",
                           "cannot change to directory " + arguments[i + 1] + ": " + ec.message());
      return 2;
    }
    // The settings and the tables are found from the current folder: one the system
    // cannot name back (a path too long for it) would make them be looked for at the root.
    if (platform::CurrentDirectory().empty()) {
      commands::PrintError("", "cannot use the directory " + arguments[i + 1] +
                                   ": the system cannot give its path back (too long?)");
      return 2;
    }
    i += 2;  // -C and its folder
  }
  // The clock and the cores, read here once for whatever runs.
  const platform::Machine machine = platform::SystemMachine();
  if (i >= count) return RunMainWindow(argc, argv, machine);
  const std::string& name = arguments[i];
  const commands::CommandInfo* command = commands::FindCommand(name);
  if (!command) {
    if (!name.empty() && name[0] == '-') return GlobalUsageError("unknown option " + name);
    return GlobalUsageError("unknown command " + name);
  }
  commands::CommandArgs args(arguments.begin() + i + 1, arguments.end());
  // The options are checked before the command loads anything.
  commands::ParsedArgs parsed;
  if (auto error = commands::ParseArgs(args, command->options, parsed))
    return commands::UsageError(*command, *error);
  if (parsed.help) {
    PrintTo(stdout, commands::CommandHelp(*command));
    return commands::FinishStdout(command->name);
  }
  // What a command does not catch itself ends it with a message, never with an abort: the
  // inputs that could exhaust the memory (tables, templates, settings) are named where read.
  try {
    return command->run(args, machine);
  } catch (const std::bad_alloc&) {
    commands::PrintError(command->name, "не хватает памяти, чтобы закончить работу");
  } catch (const std::exception& error) {
    commands::PrintError(command->name, platform::Cp1251ToUtf8(error.what()));
  }
  return 2;
}
