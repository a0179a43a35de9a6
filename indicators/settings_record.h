// The configuration record read once at start-up from "settings.ini", kept as a plain
// record so that every layer that reads it can take a const reference to it.
#pragma once

#include <string>

#include "indicators/stat_form.h"
#include "util/strings.h"

namespace indicators {

struct Settings {
  /// Directory table name without ".dbf" (absolute or relative to the current directory).
  std::string DirectoryTable;
  /// Template documents for industrial enterprises and for all others.
  std::string IndustryTemplate;
  std::string ScienceTemplate;
  /// Prefix of generated output file names, by default a folder ending in "\".
  std::string ResultDir;
  std::string ResultNamePrefix;  // put before the date-time name of a result (the period)
  /// [Other] Split: the Word button writes one document per enterprise into this folder;
  /// empty: one document for the whole selection. [Other] SplitFormat: their format
  /// (rtf, doc, docx, odt, pdf; doc when empty).
  std::string SplitDir;
  std::string SplitFormat;
  /// Base file names (without ".dbf") of the form tables, and the names tried after them.
  StatFormArray<std::string> FormName;
  StatFormArray<std::string> AltFormName;
  /// Search directories of each form in file order; may hold "$YYYY$" and "$YY$".
  StatFormArray<util::Ars> FormPath;
  /// Fallback search directories shared by all forms.
  util::Ars AltPaths;
};

}  // namespace indicators
