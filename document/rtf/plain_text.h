// The plain text of an RTF document: one line per paragraph ("\n" after each),
// table cells separated by tabs (a row is one line), \line as a line break,
// \tab as a tab, a page break as a form feed "\f". The text is in code page
// 1251; characters it lacks become '?'. Header tables, hidden destinations,
// field instructions, pictures, headers and footers give no text.
#pragma once

#include <string>
#include <string_view>

namespace platform::rtf {

std::string PlainText(std::string_view rtf);

}  // namespace platform::rtf
