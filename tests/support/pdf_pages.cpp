/*
 * Counts pages by a plain scan of the bytes: after each "/Type" it skips spaces and wants "/Page"
 * whose next byte is not "s".
 */
#include "support/pdf_pages.h"

namespace testsupport {

std::size_t PdfPageCount(std::string_view pdf) {
  constexpr std::string_view kType = "/Type", kPage = "/Page";
  std::size_t pages = 0;
  for (std::size_t at = pdf.find(kType); at != std::string_view::npos;
       at = pdf.find(kType, at + 1)) {
    std::size_t value = at + kType.size();
    while (value < pdf.size() && pdf[value] == ' ') ++value;
    const std::size_t end = value + kPage.size();
    if (pdf.substr(value, kPage.size()) == kPage && (end >= pdf.size() || pdf[end] != 's')) ++pages;
  }
  return pages;
}

}  // namespace testsupport
