// obzornik [-C DIR] [COMMAND [options]]: without a command the main window opens.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/interrupt.h"
#include "shell/command_registry.h"

namespace {

void PrintUsage() {
  std::fputs("usage: obzornik [-C DIR] [COMMAND [options]]\n", stderr);
  for (const auto& c : shell::Commands())
    std::fprintf(stderr, "  obzornik %.*s\n", static_cast<int>(c.usage.size()), c.usage.data());
}

}  // namespace

// The window entry point; the GUI build supplies it, the core build says there is none.
int RunMainWindow(int argc, char** argv);

int main(int argc, char** argv) {
  // Ctrl-C or a kill during a conversion ends the converter and removes its folders.
  platform::InstallInterruptCleanup();
  int i = 1;
  if (i < argc && std::string(argv[i]) == "-C") {
    if (i + 1 >= argc) {
      PrintUsage();
      return 2;
    }
    if (chdir(argv[i + 1]) != 0) {
      std::fprintf(stderr, "obzornik: cannot change to directory %s\n", argv[i + 1]);
      return 2;
    }
    i += 2;
  }
  if (i >= argc) return RunMainWindow(argc, argv);
  std::string name = argv[i];
  if (name == "-h" || name == "--help") {
    PrintUsage();
    return 0;
  }
  const shell::CommandInfo* command = shell::FindCommand(name);
  if (!command) {
    std::fprintf(stderr, "obzornik: unknown command %s\n", name.c_str());
    PrintUsage();
    return 2;
  }
  shell::CommandArgs args(argv + i + 1, argv + argc);
  return command->run(args);
}
