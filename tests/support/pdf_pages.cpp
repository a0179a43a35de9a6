#include "support/pdf_pages.h"

namespace testsupport {

std::size_t PdfPageCount(std::string_view pdf) {
  constexpr std::string_view kPage = "/Type/Page";
  std::size_t pages = 0;
  for (std::size_t at = pdf.find(kPage); at != std::string_view::npos; at = pdf.find(kPage, at + 1))
    if (at + kPage.size() >= pdf.size() || pdf[at + kPage.size()] != 's') ++pages;
  return pages;
}

}  // namespace testsupport
