/*
 * Decides from the extension of an output path whether a result can be written in that format, and
 * words the refusal when it cannot. Three output kinds accept fixed extensions; any other kind is
 * looked up in the list that its refusal then quotes, so that check and its message stay in step.
 */
#include "commands/output_formats.h"

#include <algorithm>
#include <array>

#include "platform/files.h"

namespace commands {

namespace {

constexpr std::array<std::string_view, 7> kDocumentFormats = {".rtf", ".doc", ".docx", ".odt",
                                                              ".pdf", ".txt", ".html"};

std::string FormatList() {
  std::string list;
  for (std::string_view ext : kDocumentFormats) {
    if (!list.empty()) list += ' ';
    list += ext;
  }
  return list;
}

}  // namespace

std::optional<std::string> CheckOutputFormat(OutputKind kind, std::string_view out) {
  const std::string ext = platform::ExtensionOf(out);
  const std::string shown = ext.empty() ? "a file without an extension" : ext;
  if (kind == OutputKind::kWorkbook) {
    if (ext == ".xlsx") return std::nullopt;
    return "cannot write " + shown + ": the workbook export writes .xlsx";
  }
  if (kind == OutputKind::kText) {
    if (ext == ".txt") return std::nullopt;
    return "cannot write " + shown + ": the tree is written as .txt (or - for stdout)";
  }
  // A lone "-" is not tested here: for a kFileOrStdout result RunReportCommand has already
  // replaced it with a path ending in stdout.csv.
  if (kind == OutputKind::kCsv) {
    if (ext == ".csv" || ext == ".xlsx") return std::nullopt;
    return "cannot write " + shown + ": the CSV export writes .csv, .xlsx (or - for stdout)";
  }
  if (std::find(kDocumentFormats.begin(), kDocumentFormats.end(), ext) != kDocumentFormats.end())
    return std::nullopt;
  return "cannot write " + shown + ": the formats are " + FormatList();
}

}  // namespace commands
