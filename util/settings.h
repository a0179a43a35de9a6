// The configuration record read once at start-up from "settings.ini", kept as
// a plain record so that every layer can take a const reference to it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "util/strings.h"

namespace util {

/// The six statistical-form slots; each indexes FormName, AltFormName and FormPath.
enum TStatForm : int { sfP1, sfNiokr, sfNiokrPrev, sfP4, sf3F, sfP3 };

inline constexpr int kStatFormCount = 6;

/// Every slot in order, for range loops.
inline constexpr std::array<TStatForm, kStatFormCount> kAllStatForms = {sfP1, sfNiokr, sfNiokrPrev,
                                                                        sfP4, sf3F,    sfP3};

template <typename T>
using StatFormArray = std::array<T, kStatFormCount>;

struct Settings {
  /// Directory table name without ".dbf" (absolute or relative to the current directory).
  std::string DirectoryTable;
  /// Template documents for industrial enterprises and for all others.
  std::string IndustryTemplate;
  std::string ScienceTemplate;
  /// Prefix of generated output file names, by default a folder ending in "\".
  std::string ResultDir;
  /// Base file names (without ".dbf") of the form tables, and the names tried after them.
  StatFormArray<std::string> FormName;
  StatFormArray<std::string> AltFormName;
  /// Search directories of each form in file order; may hold "$YYYY$" and "$YY$".
  StatFormArray<Ars> FormPath;
  /// Fallback search directories shared by all forms.
  Ars AltPaths;
};

}  // namespace util
