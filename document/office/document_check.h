// A look at the bytes a converter wrote: are they a whole document of the format
// asked for? A converter that crashed, was cut off or wrote garbage leaves bytes
// that fail here, and the program then keeps the old file.
#pragma once

#include <string>
#include <string_view>

namespace document::office {

/// Why `bytes` are not a whole document of the format `ext` names ("doc", "docx",
/// "odt", "pdf", "rtf"; a filter after ":" is ignored, case too): empty when they are,
/// and for a format without a check. Checked: ".doc" an OLE compound file whose header
/// sectors lie inside it, ".docx"/".odt" a zip whose directory lies inside it and holds
/// the parts of the format, ".pdf" "%PDF-" with an end marker, ".rtf" "{\rtf" ending in "}".
std::string DocumentFormatProblem(std::string_view bytes, std::string_view ext);

}  // namespace document::office
