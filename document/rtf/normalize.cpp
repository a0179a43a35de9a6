#include "document/rtf/normalize.h"

#include "document/rtf/document.h"

namespace document::rtf {

std::string Normalize(std::string_view rtf) {
  Document doc = ParseDocument(rtf);
  // A blank that starts the body would read as one between the header groups, and be lost,
  // were the document read again: it is written escaped.
  if (!doc.body.empty() && doc.body.front() == ' ') doc.body.replace(0, 1, "\\'20");
  return ToRtf(doc);
}

bool LooksLikeRtf(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && text.substr(first, 5) == "{\\rtf";
}

}  // namespace document::rtf
