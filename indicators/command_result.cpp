/*
 * Joins a stopped command's errors into one message and gives a successful result an empty error
 * list.
 */
#include "indicators/command_result.h"

namespace indicators {

std::string MessageOf(const std::vector<CommandError>& errors) {
  std::string message;
  for (const CommandError& error : errors) {
    message += error.text;
    if (error.kind == CommandErrorKind::kFormFileMissing) message += "\r\n";
  }
  return message;
}

const std::vector<CommandError>& CommandResult::errors() const {
  // Static because the function returns a reference to it.
  static const std::vector<CommandError> kNone;
  return ok() ? kNone : std::get<1>(outcome_);
}

}  // namespace indicators
