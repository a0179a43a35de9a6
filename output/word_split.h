// The Word batch split into one document per enterprise: each profile goes into a file
// of its own in a folder, named after the enterprise, with the page the whole-selection
// document would have for it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "directory/rec_pred.h"
#include "indicators/context.h"
#include "output/batch.h"

namespace output {

/// True for the formats of split documents: "rtf", "doc", "docx", "odt", "pdf".
bool IsSplitFormat(std::string_view format);

/// "EKOD ShortName" with the characters file systems refuse (\ / : * ? " < > |, control
/// characters) replaced by "_" and no trailing dots or blanks (code page 1251).
std::string SplitFileStem(const directory::TRecPred& rec);

/// The batch with one document per enterprise of the selection, in its order, saved into
/// `folder` (created when missing) as SplitFileStem + `extension` (".rtf", ".doc", ".docx",
/// ".odt", ".pdf"), a " (2)" … added when the name is taken, so files are never replaced;
/// with `replace` a file of the name is replaced instead, atomically (written under a
/// temporary name of the folder and renamed over it). Formats that need LibreOffice are
/// converted several at a time. A stopped batch keeps the files written so far. Returns
/// the names written, or the errors that stopped it.
indicators::CommandResult RunWordSplit(indicators::IndicatorContext& ctx,
                                       const indicators::Settings& settings, Selection selection,
                                       std::uint8_t def_month, std::string_view folder,
                                       std::string_view extension, bool replace = false);

}  // namespace output
