/*
 * Loads settings.ini into a Settings record and works out the report period to propose for a date.
 * ReadSettings parses the file once and takes the names, paths and lists from that one image, with
 * a default beside each single value. The period does not depend on the file: the clock form of
 * DefaultPeriod splits today's date and hands it to the plain date form.
 */
#include "commands/settings_file.h"

#include <algorithm>

#include "platform/datetime.h"
#include "platform/text.h"

namespace commands {

using namespace platform::literals;
using indicators::Settings;

std::string SettingsFileName(std::string_view current_dir) {
  return std::string(current_dir) + "\\settings.ini";
}

util::Ars ReadSectionList(const platform::IniFile& ini, std::string_view section) {
  util::Ars list;
  for (const std::string& key : ini.KeysOf(section))
    list.push_back(ini.ReadString(section, key, ""));
  return list;
}

// Parses the whole file on each call; code that needs several sections loads an IniFile once and
// uses the other overload, as ReadSettings does.
util::Ars ReadSectionList(std::string_view settings_file, std::string_view section) {
  return ReadSectionList(platform::IniFile::Load(settings_file), section);
}

Settings ReadSettings(std::string_view settings_file, std::string_view current_dir) {
  const platform::IniFile ini = platform::IniFile::Load(settings_file);
  // A std::string because the default paths are built with +, which a string_view does not offer
  // here.
  const std::string dir(current_dir);
  Settings s;

  s.DirectoryTable = ini.ReadString("Other", "SPRPR", "SPRPR");
  s.IndustryTemplate =
      ini.ReadString("Other", "Doc1", dir + "\\data\\Бланк обзорника (промышленность).doc"_w);
  s.ScienceTemplate =
      ini.ReadString("Other", "Doc2", dir + "\\data\\Бланк обзорника (наука).doc"_w);
  s.ResultDir = ini.ReadString("Other", "result", dir + "\\out\\");
  s.SplitDir = ini.ReadString("Other", "Split", "");
  s.SplitFormat = ini.ReadString("Other", "SplitFormat", "");

  s.FormName[indicators::sfP1] = ini.ReadString("Name", "P1", "P1_tlg");
  s.FormName[indicators::sfNiokr] = ini.ReadString("Name", "NIOKR", "NIOKR");
  // Has no key of its own, so the research name above must be read first.
  s.FormName[indicators::sfNiokrPrev] = s.FormName[indicators::sfNiokr];
  s.FormName[indicators::sfP4] = ini.ReadString("Name", "P4", "P4N");
  s.FormName[indicators::sf3F] = ini.ReadString("Name", "3F", "f3f");
  s.FormName[indicators::sfP3] = ini.ReadString("Name", "P3", "P3");

  // The previous-year research form has no alternative name of its own: it
  // takes the main research name, not the AltName one.
  s.AltFormName[indicators::sfP1] = ini.ReadString("AltName", "P1", "P1_tlg");
  s.AltFormName[indicators::sfNiokr] = ini.ReadString("AltName", "NIOKR", "NIR_P");
  s.AltFormName[indicators::sfNiokrPrev] = s.FormName[indicators::sfNiokr];
  s.AltFormName[indicators::sfP4] = ini.ReadString("AltName", "P4", "P4");
  s.AltFormName[indicators::sf3F] = ini.ReadString("AltName", "3F", "f3f");
  s.AltFormName[indicators::sfP3] = ini.ReadString("AltName", "P3", "P3");

  s.FormPath[indicators::sfP1] = ReadSectionList(ini, "PathP1");
  s.FormPath[indicators::sfNiokr] = ReadSectionList(ini, "PathNiokr");
  s.FormPath[indicators::sfNiokrPrev] = ReadSectionList(ini, "PathNiokr");  // a separate copy
  s.FormPath[indicators::sfP4] = ReadSectionList(ini, "PathP4");
  s.FormPath[indicators::sf3F] = ReadSectionList(ini, "Path3F");
  s.FormPath[indicators::sfP3] = ReadSectionList(ini, "PathP3");
  s.AltPaths = ReadSectionList(ini, "AltPath");
  return s;
}

// March 2024 gives the years 2007 to 2024, YearIndex 17 and MonthIndex 1 (February); January 2024
// gives YearIndex 16 and MonthIndex 11. A year before 2007 leaves the list empty and YearIndex at
// -1.
TDefaultPeriod DefaultPeriod(int year, int month, int /*day*/) {
  constexpr int kFirstYear = 2007;
  TDefaultPeriod period;
  for (int y = kFirstYear; y <= year; ++y) period.Years.push_back(std::to_string(y));
  // The cast comes before the subtraction: with an empty list the unsigned size minus one would
  // wrap instead of giving -1.
  const int last = static_cast<int>(period.Years.size()) - 1;
  if (month >= 2) {
    period.YearIndex = last;
    period.MonthIndex = month - 2;
  } else {
    // January: December of the year before. With no year before in the list
    // nothing is preselected (-1, never a lower index).
    period.YearIndex = std::max(last - 1, -1);
    period.MonthIndex = 11;
  }
  // Fits the byte, as months 1..12 give 0..11.
  period.DefMonth = static_cast<std::uint8_t>(period.MonthIndex);
  return period;
}

TDefaultPeriod DefaultPeriod(const platform::Clock& clock) {
  // One reading of the clock, so year and month belong to the same day.
  const platform::DateParts today = platform::DecodeDate(clock.Now());
  return DefaultPeriod(today.year, today.month, today.day);
}

}  // namespace commands
