// The spreadsheet export: the values of the CSV line of each enterprise, keyed by name
// and typed, in a workbook with a sheet of industrial and one of research enterprises
// and a sheet saying how it was made. Rows are streamed to disk as they come.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "directory/rec_pred.h"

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

  /// One enterprise's line on the sheet of its kind (industrial for Activity 1).
  void AddRow(const directory::TRecPred& rec, const std::vector<ProfileField>& fields);

  /// Sizes the columns, adds the parameters sheet and writes the file; false with
  /// `error` set when the file could not be written.
  bool Finish(const XlsxParameters& parameters, std::string* error);

 private:
  struct Impl;
  explicit XlsxWorkbook(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace output
