// obzornik [-C DIR] [COMMAND [options]]: without a command the main window opens.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/interrupt.h"
#include "shell/command_registry.h"

namespace {

void PrintUsage() {
  platform::WriteUtf8(stderr, "usage: obzornik [-C DIR] [COMMAND [options]]\n");
  for (const auto& c : shell::Commands())
    platform::Print(stderr, "  obzornik %.*s\n", static_cast<int>(c.usage.size()), c.usage.data());
}

}  // namespace

// The window entry point; the GUI build supplies it, the core build says there is none.
int RunMainWindow(int argc, char** argv);

int main(int argc, char** argv) {
  // Ctrl-C or a kill during a conversion ends the converter and removes its folders.
  platform::InstallInterruptCleanup();
  platform::PrepareStandardStreams();
  // UTF-8 arguments on every system (on Windows from the wide-character command line).
  const std::vector<std::string> arguments = platform::ProgramArguments(argc, argv);
  const int count = static_cast<int>(arguments.size());
  int i = 1;
  if (i < count && arguments[i] == "-C") {
    if (i + 1 >= count) {
      PrintUsage();
      return 2;
    }
    if (!platform::ChangeDirectory(arguments[i + 1])) {
      platform::Print(stderr, "obzornik: cannot change to directory %s\n",
                      arguments[i + 1].c_str());
      return 2;
    }
    i += 2;
  }
  if (i >= count) return RunMainWindow(argc, argv);
  const std::string& name = arguments[i];
  if (name == "-h" || name == "--help") {
    PrintUsage();
    return 0;
  }
  const shell::CommandInfo* command = shell::FindCommand(name);
  if (!command) {
    platform::Print(stderr, "obzornik: unknown command %s\n", name.c_str());
    PrintUsage();
    return 2;
  }
  shell::CommandArgs args(arguments.begin() + i + 1, arguments.end());
  return command->run(args);
}
