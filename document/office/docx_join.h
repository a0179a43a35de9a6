// Joining word-processor documents converted in parts (runs of the pastes of one document,
// all from the same templates) into one document: the bodies in their order, each part
// after the first starting on a new page, the first part's styles, fonts and page layout
// kept for the whole.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace document::office {

/// The parts cannot be joined into one faithful document (a part holds what the join
/// does not carry over, such as its own numbering or headers); the caller converts the
/// document whole instead.
class JoinImpossible : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// True when this build can read and write the zip packages of .docx and .odt files.
bool DocxJoinAvailable();

/// The bytes of one .docx made of the .docx files `parts` (OS paths), in order. The
/// parts' pictures and links come along under relationship ids of their own. Throws
/// JoinImpossible when the parts cannot be joined, std::runtime_error when a part
/// cannot be read.
std::string JoinDocxParts(const std::vector<std::string>& parts);

/// The same for OpenDocument text (.odt): the bodies of the parts' content.xml in order,
/// the automatic styles of each later part renamed after the part so that they meet none of
/// another part, and the first paragraph (or table) of each later part in a copy of its style
/// with a page break before, the common styles a later part has and the first lacks added;
/// the thumbnail is left out (it showed the first part only). Parts whose page layouts (in
/// styles.xml) differ are not joined: JoinImpossible.
std::string JoinOdtParts(const std::vector<std::string>& parts);

/// How a part's body ends in the joined document.
enum class PartEnd {
  kLastPart,      // with its closing section properties, the last of the document
  kPageBreak,     // a page break, as LibreOffice writes the page break of a document converted
                  // whole: the next part goes on in the same section
  kSectionBreak,  // its closing section properties moved into its last paragraph: its pages
                  // keep their own layout and the next part starts a new section
};

/// The body of a part's word/document.xml as it goes into the joined document: the
/// content of <w:body>, ended as `end` says. Throws JoinImpossible when there is no body.
std::string DocxBodyForJoin(const std::string& document_xml, PartEnd end);

/// The closing section properties of a word/document.xml (the last child of <w:body>);
/// empty when it has none.
std::string DocxClosingSection(const std::string& document_xml);

}  // namespace document::office
