/*
 * Keeps one process-wide list of commands, to which registrar objects append during static
 * initialisation; a function-local static creates it on first use, whatever order they run in.
 */
#include "shell/command_registry.h"

namespace shell {
namespace {
std::vector<CommandInfo>& Registry() {
  static std::vector<CommandInfo> commands;
  return commands;
}
}  // namespace

const std::vector<CommandInfo>& Commands() { return Registry(); }

const CommandInfo* FindCommand(std::string_view name) {
  for (const auto& c : Registry())
    if (c.name == name) return &c;
  return nullptr;
}

CommandRegistrar::CommandRegistrar(std::string_view name, CommandFn run, std::string_view usage) {
  Registry().push_back({name, run, usage});
}

}  // namespace shell
