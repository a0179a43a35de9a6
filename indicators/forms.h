// Locating and loading the six statistical-form tables of a command.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "indicators/context.h"
#include "util/settings.h"

namespace indicators {

/// The fixed layout of one form slot.
struct TFormLayout {
  int YearOffset;  ///< 0: the report year's file; -1: the year before
  char Letter;     ///< period letter of the cells: 'M' month, 'K' quarter
  int Groups;      ///< 12 months or 4 quarters
  int Columns;     ///< columns per group
};

/// One row per slot, in slot order: П-1, НИОКР, НИОКР of the year before, П-4, 3Ф, П-3.
inline constexpr util::StatFormArray<TFormLayout> FormLayout = {{
    {0, 'M', 12, 5},
    {0, 'K', 4, 5},
    {-1, 'K', 4, 5},
    {0, 'M', 12, 10},
    {0, 'M', 12, 2},
    {0, 'M', 12, 7},
}};

/// The slot's AltFormName entry when alternative, else its FormName entry.
std::string FormFileName(const util::Settings& settings, TStatForm slot, bool alternative);

/// Searches one list of directories, first with the slot's file name, then with its
/// alternative name; "$YYYY$" becomes year_text and "$YY$" its last two characters, and
/// the name plus ".dbf" is appended as it stands. On success stores directory plus name
/// (without ".dbf") in ctx.FormFiles[slot]; otherwise that entry keeps its value.
bool FindFormFile(IndicatorContext& ctx, const util::Settings& settings, std::string_view year_text,
                  const util::Ars& path_list, TStatForm slot);

/// Locates all six tables for the year ctx.Options.CBYear (the year before for
/// sfNiokrPrev): the slot's FormPath list, then AltPaths. Every slot is tried; the
/// missing ones are reported in one message box, one line each. False when any is missing.
bool LocateFormFiles(IndicatorContext& ctx, const util::Settings& settings);

/// "KOD_ZAV;KOD_STR" followed by ";" letter, group as two digits, "_", column, for every
/// group 1..groups and column 1..columns.
std::string BuildFieldList(int groups, int columns, char letter);

/// Loads the six located tables into ctx.FormTables (deleted records left out) and sets
/// ctx.P4ShortLayout. A table that loads with no rows is fine. When a file cannot be opened
/// or yields no table, shows "Неудалось открыть " + its name + ".dbf", frees what was
/// loaded and returns false: the command must stop without output.
bool LoadFormTables(IndicatorContext& ctx);

/// Frees the six tables; calling it again frees nothing twice.
void FreeFormTables(IndicatorContext& ctx);

}  // namespace indicators
