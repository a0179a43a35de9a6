// Reading "settings.ini" into the Settings record and working out the report
// period proposed at start-up.
#pragma once

#include <string>
#include <string_view>

#include "platform/ini.h"
#include "util/settings.h"
#include "util/strings.h"

namespace shell {

/// The settings file of a current directory: the directory followed by "\settings.ini".
std::string SettingsFileName(std::string_view current_dir);

/// The values of all keys of `section` in file order, one element per key (an
/// empty value gives an empty element); a missing section gives an empty list.
util::Ars ReadSectionList(const platform::IniFile& ini, std::string_view section);
util::Ars ReadSectionList(std::string_view settings_file, std::string_view section);

/// Reads the settings file; a missing file, section or key takes its default.
/// `current_dir` (no trailing separator) starts the default template and result paths.
/// DefMonth is left 0: DefaultPeriod sets it.
util::Settings ReadSettings(std::string_view settings_file, std::string_view current_dir);

/// The year list and the preselected year and month.
struct TDefaultPeriod {
  util::Ars Years;     // "2007" up to the current year, ascending
  int YearIndex = -1;  // index into Years; -1 selects nothing
  int MonthIndex = 0;  // 0..11, January = 0
};

/// The period proposed on `year`-`month`-`day` (month 1..12); also sets settings.DefMonth.
TDefaultPeriod DefaultPeriod(int year, int month, int day, util::Settings& settings);
/// The same for today's date from the system clock.
TDefaultPeriod DefaultPeriod(util::Settings& settings);

}  // namespace shell
