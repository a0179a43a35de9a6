// Locating and loading the six statistical-form tables of a command.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "indicators/context.h"
#include "indicators/settings_record.h"

namespace indicators {

/// The fixed layout of one form slot.
struct TFormLayout {
  int YearOffset;  ///< 0: the report year's file; -1: the year before
  char Letter;     ///< period letter of the cells: 'M' month, 'K' quarter
  int Groups;      ///< 12 months or 4 quarters
  int Columns;     ///< columns per group
};

/// One row per slot, in slot order: П-1, НИОКР, НИОКР of the year before, П-4, 3Ф, П-3.
inline constexpr StatFormArray<TFormLayout> FormLayout = {{
    {0, 'M', 12, 5},
    {0, 'K', 4, 5},
    {-1, 'K', 4, 5},
    {0, 'M', 12, 10},
    {0, 'M', 12, 2},
    {0, 'M', 12, 7},
}};

/// The slot's AltFormName entry when alternative, else its FormName entry.
std::string FormFileName(const Settings& settings, TStatForm slot, bool alternative);

/// Searches one list of directories, first with the slot's file name, then with its
/// alternative name; "$YYYY$" becomes year_text and "$YY$" its last two characters, and
/// the name plus ".dbf" is appended as it stands. On success stores directory plus name
/// (without ".dbf") in ctx.Command.FormFiles[slot]; otherwise that entry keeps its value.
bool FindFormFile(IndicatorContext& ctx, const Settings& settings, std::string_view year_text,
                  const util::Ars& path_list, TStatForm slot);

/// The year text a slot's table is searched for: `year_text`, or the year before it for a
/// slot of the year before (sfNiokrPrev).
std::string SlotYearText(std::string_view year_text, TStatForm slot);

/// The folders a slot's table is searched in, in order and with the year put in: its
/// FormPath list, then AltPaths (LocateFormFiles tries the latter when the former fails).
util::Ars FormSearchFolders(const Settings& settings, TStatForm slot, std::string_view slot_year);

/// Locates all six tables for the year ctx.Command.Options.CBYear (the year before for
/// sfNiokrPrev): the slot's FormPath list, then AltPaths. Every slot is tried; each missing
/// one is recorded (ctx.Fail) with its slot and file name, in slot order: the command shows
/// them in one message, one line each ("неудалось найди базу данных: " + the name). False
/// when any is missing.
bool LocateFormFiles(IndicatorContext& ctx, const Settings& settings);

/// "KOD_ZAV;KOD_STR" followed by ";" letter, group as two digits, "_", column, for every
/// group 1..groups and column 1..columns.
std::string BuildFieldList(int groups, int columns, char letter);

/// "KOD_ZAV;KOD_STR" followed by the period cells of a slot that the indicator blocks can
/// read under ctx.Command.Options and ctx.Command.ReportQuarter. With S the start month of the
/// monthly blocks (BlockStartMonth, kept within 1..12) the step-back may end on any month 1..S:
///  П-1   columns 1, 3, 4, 5 of months 1..S and column 2 of months 2..S+1 (the revised
///        figure; column 3 is last year's month, which the profile's chart shows);
///  П-4   columns 1..7 of months 1..S (both layouts);
///  3Ф    columns 1, 2 of months 1..S;
///  П-3   columns 1, 2 of months 1..S;
///  НИОКР (both years) columns 1..5 of the group NiokrGroup(ReportQuarter).
/// Every other cell of BuildFieldList reads the same 0 whether loaded or not, as far as
/// the blocks are concerned. With `series` the cells of the research quarters of the year
/// come too: НИОКР column 3 of every group up to the one read.
std::string ReadFieldList(const IndicatorContext& ctx, TStatForm slot, bool series = false);

/// What LoadFormTables reads of each table.
struct FormLoadScope {
  /// Every period cell of the slot's layout (BuildFieldList) instead of ReadFieldList.
  bool all_cells = false;
  /// The cells of the months of the year besides (ReadFieldList's `series`).
  bool series = false;
  /// When not empty, only the rows of these enterprise codes are kept (a profile reads
  /// no other rows).
  std::vector<std::string> codes;
};

/// The scope of a command on the enterprises of these codes: the rows of the selection
/// alone when it is small, else every row.
FormLoadScope ScopeForSelection(const std::vector<std::string_view>& codes);

/// Form tables kept between commands (the window's previews). The tables of a load are
/// reused while every table file keeps its size and modification time and the command
/// asks for the same cells (the period) and rows the cache holds or fewer.
struct FormTableCache {
  struct Source {
    std::string file;
    std::int64_t size = -1;
    std::int64_t modified = 0;  // nanoseconds of the file clock
    std::string fields;
    bool operator==(const Source&) const = default;
  };
  StatFormArray<Source> sources;
  std::vector<std::string> codes;  // empty: every row
  StatFormArray<TableRef> tables;
  bool p4_short_layout = false;
  std::vector<std::string> warnings;  // given again whenever the tables are taken
  bool valid = false;
};

/// Loads the six located tables into ctx.Command.FormTables (deleted records left out) and sets
/// ctx.Command.P4ShortLayout. A table that loads with no rows is fine. When a file cannot be opened
/// or yields no table, records (ctx.Fail) "Неудалось открыть " + its name + ".dbf", frees what was
/// loaded and returns false: the command must stop without output. The period must be set
/// (SetCommandPeriod) before, since it decides the cells read. With a cache, the tables
/// it holds are taken when they fit, else the load is kept in it.
bool LoadFormTables(IndicatorContext& ctx, const FormLoadScope& scope = {},
                    FormTableCache* cache = nullptr);

/// Frees the six tables; calling it again frees nothing twice.
void FreeFormTables(IndicatorContext& ctx);

}  // namespace indicators
