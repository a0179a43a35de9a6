#include "document/rtf/normalize.h"

#include "document/rtf/document.h"

namespace platform::rtf {

std::string Normalize(std::string_view rtf) { return ToRtf(ParseDocument(rtf)); }

bool LooksLikeRtf(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && text.substr(first, 5) == "{\\rtf";
}

}  // namespace platform::rtf
