// The start of the program, shared by the main window and every command: what it reads
// from the current directory (the settings, the Office program, the default period and
// the directory filed into the classification tree), and the tick paths of the commands.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "commands/settings_file.h"
#include "directory/rec_pred.h"
#include "indicators/settings_record.h"
#include "platform/machine.h"
#include "tree/tree.h"

namespace commands {

struct Installation {
  indicators::Settings settings;
  std::string office_program;  // settings key Office of section Other; empty: soffice on PATH
  bool name_period = false;    // settings key NamePeriod=1 of section Other: the period
                               // goes before the date-time names of the results
  TDefaultPeriod period;       // for today's date
  std::unique_ptr<tree::TTree> tree;
  directory::TArRecPred directory;
  bool directory_opened = false;
  /// The settings file of the current directory (code page 1251); whether it is there.
  std::string settings_file;
  bool settings_found = false;
  /// What is wrong with the settings file, read all the same (code page 1251): one with
  /// none of the settings' sections, so every setting takes its default.
  std::vector<std::string> settings_warnings;
  /// What is wrong with the directory table, read all the same (code page 1251).
  std::vector<std::string> directory_warnings;
  /// "not enough memory to load …" when its records did not fit: the tree then holds the
  /// categories alone and the commands stop.
  std::string directory_error;
};

/// The largest settings file read: far beyond any list of search paths.
inline constexpr std::int64_t kMaxSettingsBytes = std::int64_t{1} << 20;

/// Reads settings.ini of the current directory and hands its Office program and the
/// machine's cores to the office engine, works out the default period for today on the
/// machine's clock, and files the directory table into `tree` (which the installation then
/// holds). A settings.ini that is no regular file or larger than kMaxSettingsBytes is not
/// read: directory_error says so and nothing else is loaded.

Installation LoadInstallation(const platform::Machine& machine, std::unique_ptr<tree::TTree> tree);
/// The same into a new tree on no canvas: the tree's clicks work without painting.
Installation LoadInstallation(const platform::Machine& machine);

/// What says that the current directory is no installation: no settings file and no
/// directory table under the default name either (code page 1251, with the hint how to
/// get one: `-C DIR` for a command, a start in such a folder for the window); empty when
/// there is a settings file or the table.
enum class StartedFrom { kCommandLine, kWindow };
std::string NoInstallationMessage(const Installation& inst,
                                  StartedFrom from = StartedFrom::kCommandLine);

/// "Не найдена таблица справочника DIR.dbf" when the directory table of the settings is
/// not there (and nothing else was said of it); empty otherwise.
std::string MissingDirectoryMessage(const Installation& inst);

/// Prints on stderr, after "obzornik COMMAND: ", what a command-line command must know of
/// the start: no installation (NoInstallationMessage), the directory table missing ("Не
/// найдена", with `missing_suffix`, UTF-8), its warnings and its memory error. False when the start
/// failed (no installation, the memory error).
bool ReportStart(const Installation& inst, const char* command, const char* missing_suffix = "");

/// The node a root path names ("Отрасль", "Регионы\Центральный ФО"); null when it names
/// none (a path that runs on past a leaf names none either).
tree::TreeClass* NodeAtPath(tree::TTree& tree, std::string_view path);

/// A left click on the check glyph of the node.
void ClickCheckGlyph(tree::TreeClass& node);

/// The leaf of the enterprise with this code under "Отрасль"; null when there is none.
tree::TreeClass* BranchLeafOf(tree::TTree& tree, std::string_view code);

}  // namespace commands
