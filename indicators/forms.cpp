/*
 * Finds the table file behind each form slot and decides which columns and rows are worth reading
 * from it. LocateFormFiles works out a slot's year and searches the folder lists through
 * FindFormFile, which leaves the path found in ctx.Command.FormFiles for the loader. ReadFieldList
 * and ScopeForSelection then narrow the load to the chosen period and enterprises, so the period
 * must be set before the field list is built. FreeFormTables lets go of the loaded tables.
 */
#include "indicators/forms.h"

#include <algorithm>
#include <string>

#include "dbf/table_check.h"
#include "indicators/lookup.h"
#include "platform/files.h"
#include "platform/text.h"
#include "util/strings.h"
#include "util/table_array.h"

namespace indicators {

using namespace platform::literals;

namespace {

// The search resumes behind the inserted text, so a replacement that contains the pattern can't
// loop. The pattern must not be empty.
void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
  for (std::size_t pos = text.find(what); pos != std::string::npos;
       pos = text.find(what, pos + with.size()))
    text.replace(pos, what.size(), with);
}

std::string SubstituteYear(std::string directory, std::string_view year_text) {
  ReplaceAll(directory, "$YYYY$", year_text);
  // "2024" gives "24"; a text shorter than two characters is used whole.
  const std::string_view yy =
      year_text.size() >= 2 ? year_text.substr(year_text.size() - 2) : year_text;
  ReplaceAll(directory, "$YY$", yy);
  return directory;
}

}  // namespace

std::string FormFileName(const Settings& settings, TStatForm slot, bool alternative) {
  return alternative ? settings.AltFormName[slot] : settings.FormName[slot];
}

bool FindFormFile(IndicatorContext& ctx, const Settings& settings, std::string_view year_text,
                  const util::Ars& path_list, TStatForm slot) {
  // The main name is tried in every folder before the alternative one, so a main-name file in the
  // last folder wins over an alternative in the first.
  for (const bool alternative : {false, true}) {
    const std::string name = FormFileName(settings, slot, alternative);
    // The same name again finds nothing new and is not named twice.
    const bool first_of_name = !alternative || name != FormFileName(settings, slot, false);
    for (const std::string& entry : path_list) {
      // No separator is put in between, so a folder entry has to end with its own.
      const std::string base = SubstituteYear(entry, year_text) + name;
      if (platform::FileExists(base + ".dbf")) {
        ctx.Command.FormFiles[slot] = base;
        return true;
      }
      // A folder of the table's name is passed over; said, since the table is then missing.
      if (first_of_name && platform::IsSpecialOsFile(platform::OsPath(base + ".dbf")))
        ctx.Ui().Warn(dbf::OpenFailureText(base, dbf::TOpenFailure::kNotRegularFile));
    }
  }
  return false;
}

std::string SlotYearText(std::string_view year_text, TStatForm slot) {
  // With offset -1, "2024" gives "2023". Text that is no integer counts as 0 and gives "-1", while
  // offset 0 passes the text through unchanged.
  return FormLayout[slot].YearOffset == 0
             ? std::string(year_text)
             : std::to_string(YearNumber(year_text) + FormLayout[slot].YearOffset);
}

util::Ars FormSearchFolders(const Settings& settings, TStatForm slot, std::string_view slot_year) {
  util::Ars folders;
  for (const util::Ars* list : {&settings.FormPath[slot], &settings.AltPaths})
    for (const std::string& entry : *list) folders.push_back(SubstituteYear(entry, slot_year));
  return folders;
}

bool LocateFormFiles(IndicatorContext& ctx, const Settings& settings) {
  const std::string& year_text = ctx.Command.Options.CBYear;
  bool ok = true;
  for (const TStatForm slot : kAllStatForms) {
    const std::string slot_year = SlotYearText(year_text, slot);
    bool found = !settings.FormPath[slot].empty() &&
                 FindFormFile(ctx, settings, slot_year, settings.FormPath[slot], slot);
    if (!found && !settings.AltPaths.empty())
      found = FindFormFile(ctx, settings, slot_year, settings.AltPaths, slot);
    if (!found) {
      std::string name = FormFileName(settings, slot, false);
      // Built before the name is moved into the error record below.
      std::string text = "неудалось найди базу данных: "_w + name;
      ctx.Fail({CommandErrorKind::kFormFileMissing, slot, std::move(name), std::move(text)});
      ok = false;
    }
  }
  return ok;
}

// For 4 groups, 5 columns and 'K' the cells run from K01_1 to K04_5, 20 in all.
std::string BuildFieldList(int groups, int columns, char letter) {
  std::string list = "KOD_ZAV;KOD_STR";
  for (int g = 1; g <= groups; ++g)
    for (int c = 1; c <= columns; ++c) {
      list += ';';
      list += PeriodCellName(letter, g, c);
    }
  return list;
}

namespace {

void AppendCell(std::string& list, char letter, int group, int column) {
  list += ';';
  list += PeriodCellName(letter, group, column);
}

// Columns first..last of months 1..top.
void AppendMonths(std::string& list, int top, int first, int last) {
  for (int m = 1; m <= top; ++m)
    for (int c = first; c <= last; ++c) AppendCell(list, 'M', m, c);
}

}  // namespace

std::string ReadFieldList(const IndicatorContext& ctx, TStatForm slot, bool series) {
  // A CBM of 4 without CB2 gives 5; CB2 gives 12.
  const int top = std::clamp(static_cast<int>(BlockStartMonth(ctx.Command)), 1, 12);
  std::string list = "KOD_ZAV;KOD_STR";
  switch (slot) {
    case sfP1:
      // Runs one month past top because column 2 is needed there: with top 5, month 6 adds only
      // M06_2. At top 12 there is no month 13.
      for (int m = 1; m <= std::min(top + 1, 12); ++m) {
        if (m <= top) AppendCell(list, 'M', m, 1);
        if (m >= 2) AppendCell(list, 'M', m, 2);
        if (m <= top) AppendCell(list, 'M', m, 3);  // last year's month: the profile's chart
        if (m <= top) AppendCell(list, 'M', m, 4);
        if (m <= top) AppendCell(list, 'M', m, 5);
      }
      break;
    case sfNiokr:
    case sfNiokrPrev:
      // Earlier quarters only; the current one follows with all its columns, so no cell is listed
      // twice.
      for (int g = 1; series && g < NiokrGroup(ctx.Command.ReportQuarter); ++g)
        AppendCell(list, 'K', g, 3);
      for (int c = 1; c <= 5; ++c) AppendCell(list, 'K', NiokrGroup(ctx.Command.ReportQuarter), c);
      break;
    case sfP4:
      AppendMonths(list, top, 1, 7);
      break;
    case sf3F:
    case sfP3:
      AppendMonths(list, top, 1, 2);
      break;
  }
  return list;
}

FormLoadScope ScopeForSelection(const std::vector<std::string_view>& codes) {
  // Beyond this many the hash test of every record costs more than the rows it saves.
  constexpr std::size_t kFewEnterprises = 256;
  FormLoadScope scope;
  // Empty codes mean no row filter, so a selection above the limit, like an empty one, loads every
  // row.
  if (codes.size() <= kFewEnterprises)
    for (std::string_view code : codes) scope.codes.emplace_back(util::TrimmedView(code));
  return scope;
}

void FreeFormTables(IndicatorContext& ctx) {
  // Drops only this command's references; tables also held by a FormTableCache stay alive there.
  for (TableRef& table : ctx.Command.FormTables) table.reset();
}

}  // namespace indicators
