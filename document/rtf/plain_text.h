// The plain text of an RTF document: one line per paragraph ("\n" after each),
// table cells separated by tabs (a row is one line), \line as a line break,
// \tab as a tab, a page break as a form feed "\f". The text is in code page
// 1251; characters it lacks become '?'. Header tables, hidden destinations,
// field instructions, pictures, headers and footers give no text.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace document::rtf {

/// What becomes of the blanks that end a line or a cell: kept as the document has them,
/// or dropped (the padding of fixed-width table fields, which a reader of the text neither
/// sees nor wants in a copied cell).
enum class LineEnds { kAsWritten, kTrimmed };

std::string PlainText(std::string_view rtf, LineEnds ends = LineEnds::kAsWritten);

class PlainTextHandler;

/// The plain text of a long document read as the documents of its consecutive parts (as
/// MergedDocument::PastesRtf makes them): what PlainText gives for the whole, in pieces,
/// never holding more than one part.
class PlainTextWriter {
 public:
  explicit PlainTextWriter(LineEnds ends = LineEnds::kAsWritten);
  ~PlainTextWriter();
  PlainTextWriter(const PlainTextWriter&) = delete;
  PlainTextWriter& operator=(const PlainTextWriter&) = delete;

  /// Reads the next part; returns the text that no later part changes.
  std::string Add(std::string_view part_rtf);
  /// The rest of the text, after the last part.
  std::string Finish();

 private:
  std::unique_ptr<PlainTextHandler> handler_;
};

}  // namespace document::rtf
