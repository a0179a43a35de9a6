#include "indicators/forms.h"

#include <string>

#include "indicators/lookup.h"
#include "platform/files.h"
#include "platform/text.h"
#include "util/strings.h"
#include "util/table_array.h"

namespace indicators {

using namespace platform::literals;

namespace {

void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
  for (std::size_t pos = text.find(what); pos != std::string::npos;
       pos = text.find(what, pos + with.size()))
    text.replace(pos, what.size(), with);
}

std::string SubstituteYear(std::string directory, std::string_view year_text) {
  ReplaceAll(directory, "$YYYY$", year_text);
  const std::string_view yy =
      year_text.size() >= 2 ? year_text.substr(year_text.size() - 2) : year_text;
  ReplaceAll(directory, "$YY$", yy);
  return directory;
}

}  // namespace

std::string FormFileName(const util::Settings& settings, TStatForm slot, bool alternative) {
  return alternative ? settings.AltFormName[slot] : settings.FormName[slot];
}

bool FindFormFile(IndicatorContext& ctx, const util::Settings& settings, std::string_view year_text,
                  const util::Ars& path_list, TStatForm slot) {
  for (const bool alternative : {false, true}) {
    const std::string name = FormFileName(settings, slot, alternative);
    for (const std::string& entry : path_list) {
      const std::string base = SubstituteYear(entry, year_text) + name;
      if (platform::FileExists(base + ".dbf")) {
        ctx.FormFiles[slot] = base;
        return true;
      }
    }
  }
  return false;
}

bool LocateFormFiles(IndicatorContext& ctx, const util::Settings& settings) {
  const std::string& year_text = ctx.Options.CBYear;
  std::string message;
  bool ok = true;
  for (const TStatForm slot : util::kAllStatForms) {
    const std::string slot_year =
        FormLayout[slot].YearOffset == 0
            ? year_text
            : std::to_string(YearNumber(year_text) + FormLayout[slot].YearOffset);
    bool found = !settings.FormPath[slot].empty() &&
                 FindFormFile(ctx, settings, slot_year, settings.FormPath[slot], slot);
    if (!found && !settings.AltPaths.empty())
      found = FindFormFile(ctx, settings, slot_year, settings.AltPaths, slot);
    if (!found) {
      message += "неудалось найди базу данных: "_wv;
      message += FormFileName(settings, slot, false);
      message += "\r\n";
      ok = false;
    }
  }
  if (!ok) ctx.Ui().ShowMessage(message);
  return ok;
}

std::string BuildFieldList(int groups, int columns, char letter) {
  std::string list = "KOD_ZAV;KOD_STR";
  for (int g = 1; g <= groups; ++g)
    for (int c = 1; c <= columns; ++c) {
      list += ';';
      list += PeriodCellName(letter, g, c);
    }
  return list;
}

void FreeFormTables(IndicatorContext& ctx) {
  // Views read their base table's cells: drop them first.
  ctx.CurView.reset();
  ctx.PrevNiokrView.reset();
  ctx.PrimaryView.reset();
  ctx.lookup_cache.reset();
  for (TableRef& table : ctx.FormTables) table.reset();
}

}  // namespace indicators
