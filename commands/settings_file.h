// Reading "settings.ini" into the Settings record and working out the report
// period proposed at start-up.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "indicators/settings_record.h"
#include "platform/clock.h"
#include "platform/ini.h"
#include "util/strings.h"

namespace commands {

/// The settings file of a current directory: the directory followed by "\settings.ini".
std::string SettingsFileName(std::string_view current_dir);

/// The values of all keys of `section` in file order, one element per key (an
/// empty value gives an empty element); a missing section gives an empty list.
util::Ars ReadSectionList(const platform::IniFile& ini, std::string_view section);
util::Ars ReadSectionList(std::string_view settings_file, std::string_view section);

/// Reads the settings file; a missing file, section or key takes its default.
/// `current_dir` (no trailing separator) starts the default template and result paths.
indicators::Settings ReadSettings(std::string_view settings_file, std::string_view current_dir);

/// The year list, the preselected year and month, and the remembered default month.
struct TDefaultPeriod {
  util::Ars Years;     // "2007" up to the current year, ascending
  int YearIndex = -1;  // index into Years; -1 selects nothing
  int MonthIndex = 0;  // 0..11, January = 0
  /// The month before the current one, 0..11 (January = 0): the report month of the
  /// current-date mode ("Отчёт на текущую дату").
  std::uint8_t DefMonth = 0;
};

/// The period proposed on `year`-`month`-`day` (month 1..12).
TDefaultPeriod DefaultPeriod(int year, int month, int day);
/// The same for today's date on `clock`.
TDefaultPeriod DefaultPeriod(const platform::Clock& clock);

}  // namespace commands
