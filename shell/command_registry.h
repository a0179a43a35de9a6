// The command-line commands of the executable. Each command lives in its own
// cmd_*.cpp file and registers itself with a CommandRegistrar at start-up.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace shell {

/// Arguments after the command name, as UTF-8 from the command line.
using CommandArgs = std::vector<std::string>;
/// Exit status: 0 done; 1 the command stopped with one of its messages; 2 usage or other error.
using CommandFn = int (*)(const CommandArgs& args);

struct CommandInfo {
  std::string_view name;
  CommandFn run;
  std::string_view usage;  // one line for the usage text
};

/// The registered commands, in registration order.
const std::vector<CommandInfo>& Commands();
const CommandInfo* FindCommand(std::string_view name);

class CommandRegistrar {
 public:
  CommandRegistrar(std::string_view name, CommandFn run, std::string_view usage);
};

}  // namespace shell
