// A long document to PDF in parts: runs of its pastes (the profiles) are converted by
// several LibreOffice processes at once, each with its own profile folder, and the parts
// are joined in their order by qpdf. LibreOffice takes longer per page the longer the
// document, so the parts side by side take a fraction of one conversion of the whole.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "document/office/libreoffice.h"

namespace document::rtf {
class MergedDocument;
}

namespace document::office {

/// How a document is cut: at most `pastes_per_part` pastes a part, and `converters`
/// LibreOffice processes at once (0: half the machine's `cores`, at least 1, at most 8).
struct PdfPartsPlan {
  std::size_t pastes_per_part = 40;
  unsigned converters = 0;
  unsigned cores = 1;
};

/// The [first, last) paste ranges of the parts of a document of `pastes` pastes, in
/// order and of nearly equal size: none longer than per_part, and as many as fill whole
/// rounds of the converters (a multiple of `converters`), so that the last round keeps
/// every converter busy and its parts are as short as the others.
std::vector<std::pair<std::size_t, std::size_t>> PdfPartRanges(std::size_t pastes,
                                                               std::size_t per_part,
                                                               unsigned converters);

/// Parts converted so far, of all parts.
using PdfPartsProgress = std::function<void(std::size_t done, std::size_t parts)>;

/// The PDF bytes of a document built by pastes (the first at the start of its body).
/// `pump` and `progress` run on the calling thread while the parts are converted. A
/// failing part stops the others and throws std::runtime_error with the converter's
/// message; so does a failing join. `soffice` and `qpdf` are OS paths.
std::string ConvertToPdfInParts(const rtf::MergedDocument& document, const std::string& soffice,
                                const std::string& qpdf, const ConversionLimit& limit,
                                const PdfPartsPlan& plan, const platform::WaitPump& pump = {},
                                const PdfPartsProgress& progress = {});

/// The same for a word-processor document, `to` "docx" or "odt": the parts converted side by
/// side and joined by JoinDocxParts or JoinOdtParts. Throws JoinImpossible (docx_join.h) when
/// the parts cannot be joined, before anything is saved: the caller then converts the
/// document whole.
std::string ConvertToTextDocumentInParts(const rtf::MergedDocument& document,
                                         const std::string& soffice, const std::string& to,
                                         const ConversionLimit& limit, const PdfPartsPlan& plan,
                                         const platform::WaitPump& pump = {},
                                         const PdfPartsProgress& progress = {});

/// Joins PDF files (OS paths) in their order into `output` with qpdf; throws
/// std::runtime_error with qpdf's message when it fails.
void JoinPdfFiles(const std::string& qpdf, const std::vector<std::string>& parts,
                  const std::string& output);

/// The pages of a PDF file as qpdf counts them; -1 when it cannot.
int PdfPageCount(const std::string& qpdf, const std::string& pdf);

}  // namespace document::office
