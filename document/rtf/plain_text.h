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

std::string PlainText(std::string_view rtf);

class PlainTextHandler;

/// The plain text of a long document read as the documents of its consecutive parts (as
/// MergedDocument::PastesRtf makes them): what PlainText gives for the whole, in pieces,
/// never holding more than one part.
class PlainTextWriter {
 public:
  PlainTextWriter();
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
