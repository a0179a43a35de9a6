// Normalising an imported RTF document (written by LibreOffice, Word or any
// other writer) into the Word-style form described in document.h.
#pragma once

#include <string>
#include <string_view>

namespace document::rtf {

/// The document in Word-style form; the text content and its formatting are
/// kept. A text that is not RTF at all gives an empty document holding it
/// as plain text.
std::string Normalize(std::string_view rtf);

/// True when the text starts (after blanks) with "{\rtf".
bool LooksLikeRtf(std::string_view text);

}  // namespace document::rtf
