// What a command made, or what stopped it, as a value: the window and the command line
// each decide how to show it (a message box and the status bar, or stderr and the exit
// status). Texts are code page 1251.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "indicators/stat_form.h"

namespace indicators {

/// Why a command stopped.
enum class CommandErrorKind {
  kNothingSelected,      // no ticked enterprise left, or none highlighted
  kNoOffice,             // the office engine cannot be started
  kTemplate,             // a template cannot be opened or lacks its placeholders
  kFormFileMissing,      // a form table not found in its search folders
  kFormTableUnreadable,  // a located form table that cannot be read
  kResultFolder,         // the result cannot be written into its folder
  kConverter,            // the format needs LibreOffice, which is not there
  kSave,                 // writing the result failed
};

/// One reason a command stopped: its kind, the form slot it concerns (form tables only),
/// the file or folder it concerns (empty for none) and the text the user is told.
struct CommandError {
  CommandErrorKind kind;
  std::optional<TStatForm> slot;
  std::string path;
  std::string text;
};

/// The text of the one message a stopped command shows: the texts in order, each line of
/// a missing form table ended by "\r\n".
std::string MessageOf(const std::vector<CommandError>& errors);

/// What a command made.
struct CommandMade {
  std::vector<std::string> files;     // the files written, in order
  std::size_t enterprises = 0;        // the enterprises whose profiles were made
  std::vector<std::string> warnings;  // what did not stop it (damaged tables)
  std::string text;                   // the profile of a preview (RTF)
  bool stopped = false;               // the user stopped it before the end
};

/// A command's outcome: what it made, or the errors that stopped it (at least one).
class CommandResult {
 public:
  CommandResult(CommandMade made) : outcome_(std::move(made)) {}  // NOLINT: implicit
  CommandResult(std::vector<CommandError> errors) : outcome_(std::move(errors)) {}  // NOLINT
  CommandResult(CommandError error) : outcome_(std::vector<CommandError>{std::move(error)}) {}

  bool ok() const { return outcome_.index() == 0; }
  explicit operator bool() const { return ok(); }
  /// Precondition: ok().
  const CommandMade& made() const { return std::get<0>(outcome_); }
  CommandMade& made() { return std::get<0>(outcome_); }
  /// Empty when ok().
  const std::vector<CommandError>& errors() const;
  /// MessageOf(errors()); empty when ok().
  std::string Message() const { return MessageOf(errors()); }

 private:
  std::variant<CommandMade, std::vector<CommandError>> outcome_;
};

}  // namespace indicators
