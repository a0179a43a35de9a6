// The spreadsheet export: the values of the CSV line of each enterprise, keyed by name
// and typed, in a workbook with a sheet of industrial and one of research enterprises
// and a sheet saying how it was made. Rows are streamed to disk as they come; the values
// of the rows are made ahead on threads of their own, the workbook fed on the command's.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "directory/rec_pred.h"
#include "indicators/context.h"
#include "indicators/settings_record.h"
#include "output/batch.h"
#include "output/totals.h"
#include "output/xlsx_columns.h"

namespace output {

/// One value the CSV sink accepts, as the profile emitted it (code page 1251).
struct ProfileField {
  std::string name;  ///< lower case
  std::string value;
  bool is_text = false;
};

/// Appends the value when the CSV sink accepts its name (any case).
void CollectCsvField(std::vector<ProfileField>& fields, std::string_view name,
                     std::string_view value, bool isText);

/// One enterprise's line made ready for the sheet of its kind, on any thread: the typed
/// cells in the workbook's own encoding (UTF-8), each with its column and the width it
/// needs, and the warnings of the texts cut at a cell's limit of 32,767 characters, each
/// naming the enterprise and the column (code page 1251).
struct XlsxRow {
  struct Cell {
    XlsxCell::Type type = XlsxCell::Type::kBlank;
    std::uint16_t column = 0;
    double number = 0;  ///< kNumber; kDate: days since 30.12.1899
    double width = 0;   ///< the column width the cell needs, in characters
    std::string text;   ///< kText: UTF-8; kNumber and kDate: the number format (1251)
  };
  XlsxSheet sheet = XlsxSheet::kIndustry;  ///< industrial for Activity 1
  std::vector<Cell> cells;                 ///< in the order written: a later one wins
  std::vector<std::string> warnings;
};

/// The row of an enterprise: its code, holding flags and places in the tree, then the
/// profile's values in their columns.
XlsxRow PrepareXlsxRow(const directory::TRecPred& rec, const std::vector<ProfileField>& fields);

/// The lines of the "Параметры" sheet: a name and a value, code page 1251.
using XlsxParameters = std::vector<std::pair<std::string, std::string>>;

/// A workbook being written. Create it, add the rows, then Finish: only Finish writes
/// the file, so a workbook dropped before it leaves nothing behind.
class XlsxWorkbook {
 public:
  /// A workbook that will be written to `os_path` (a path as the OS takes it); its
  /// temporary data go to `temp_dir` (the system's when empty). Null with `error` set
  /// when the workbook cannot be started.
  static std::unique_ptr<XlsxWorkbook> Create(const std::string& os_path,
                                              const std::string& temp_dir, std::string* error);
  ~XlsxWorkbook();
  XlsxWorkbook(const XlsxWorkbook&) = delete;
  XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;

  /// One enterprise's line on the sheet of its kind, after the lines added before; a call
  /// the library refuses is thrown (std::runtime_error).
  void AddRow(XlsxRow row);
  /// The same for the row PrepareXlsxRow makes of these values.
  void AddRow(const directory::TRecPred& rec, const std::vector<ProfileField>& fields);

  /// One enterprise's figures for the sheets "Итоги" (grouped by `by`) and "Динамика".
  void AddFigures(EnterpriseFigures figures);
  /// The grouping of the sheet "Итоги" and the report year of both sheets.
  void SetTotals(directory::TopCategory by, int year);

  /// Sizes the columns, adds the parameters sheet and writes the file; false with
  /// `error` set when the file could not be written.
  bool Finish(const XlsxParameters& parameters, std::string* error);
  /// After Finish: the texts cut at a cell's limit of 32,767 characters, each naming the
  /// enterprise and the column (code page 1251).
  const std::vector<std::string>& Warnings() const;

 private:
  struct Impl;
  explicit XlsxWorkbook(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

/// A cell of a table sheet: a text (code page 1251) or a number.
using XlsxTableCell = std::variant<std::string, double>;

/// A workbook of one sheet of texts and numbers, the first row bold and frozen, and, when
/// `parameters` are given, the sheet "Параметры" after it, saved over `path1251`
/// atomically; the error (code page 1251) when it could not be written.
std::optional<std::string> SaveXlsxTable(std::string_view path1251, std::string_view sheet_title,
                                         const std::vector<std::vector<XlsxTableCell>>& rows,
                                         const XlsxParameters& parameters = {});

/// A workbook of the sheet "Итоги" alone (with its chart), saved over `path1251`
/// atomically; the error (code page 1251) when it could not be written.
std::optional<std::string> SaveTotalsWorkbook(std::string_view path1251, const Totals& totals);

/// The totals workbook of the window: saved as ResultDir + date and time + " итоги.xlsx"
/// (numbered when the name is taken), `now` giving the date and time. The name written, or
/// the error "Не удалось сохранить ..." with the reason.
indicators::CommandResult SaveTotalsResult(const indicators::Settings& settings,
                                           const Totals& totals, double now);

/// The parameters sheet of a run: the period and option controls the command read, how
/// the enterprises were chosen (`selection`, already readable text), the date-time of the
/// export (`now`) and the program's version.
XlsxParameters DescribeXlsxRun(const indicators::WindowOptions& options, std::string_view selection,
                               double now);

/// The workbook of the ticked enterprises, as the CSV command makes its lines: narrows the
/// selection, checks that the result can be written, locates and loads the forms, writes
/// one row per enterprise, the totals by `by` and the months of the year to ResultDir + date and
/// time + ".xlsx" (or `out_file`). Returns the name written and the count of enterprises, or
/// the errors that stopped it (a workbook that cannot be saved included). `selection_text`
/// says on the parameters sheet how the enterprises were chosen. Errors while the profiles
/// are computed are thrown; no file is left behind then.
indicators::CommandResult RunXlsxExport(
    indicators::IndicatorContext& ctx, const indicators::Settings& settings, Selection selection,
    std::uint8_t def_month, std::string_view out_file, std::string_view selection_text,
    directory::TopCategory by = directory::TopCategory::kDistrict);

}  // namespace output
