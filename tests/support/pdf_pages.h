// The number of pages of a PDF file, for tests of what the office engine converts.
#pragma once

#include <cstddef>
#include <string_view>

namespace testsupport {

/// The page objects ("/Type/Page" or "/Type /Page", not the "/Type/Pages" tree) of the PDF
/// bytes.
std::size_t PdfPageCount(std::string_view pdf);

}  // namespace testsupport
