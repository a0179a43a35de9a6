// The formats the report commands write, picked by the extension of --out.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace commands {

enum class OutputKind {
  kCsv,       // the CSV export: ".csv", and ".xlsx" for the workbook
  kWorkbook,  // the workbook: ".xlsx"
  kDocument,  // the Word document and the preview: ".rtf", ".txt" and the office formats
  kText,      // the printed tree: ".txt"
};

/// Nothing when `out` (a path as the file layer carries it) names a format the command
/// writes; otherwise the error text (UTF-8) that names the formats it can write. Whether
/// a converter is there for the format is checked with the result folder, before the work.
std::optional<std::string> CheckOutputFormat(OutputKind kind, std::string_view out);

}  // namespace commands
