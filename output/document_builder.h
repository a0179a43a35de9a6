// The document a Word batch builds, handed by the command to the code that fills it:
// profiles appended as RTF with the hints of their repeated parts, page breaks between
// them, and the save. OfficeDocument builds it in the office engine's active document
// through the steps of the Word batch: the template store puts the profile on the
// clipboard (ClipWords), the Word wrapper pastes it, breaks the page and saves (TWordTools).
//
//   OfficeDocument document;                 // after NewDocument
//   document.Append(made.text_block, made.repeated_block);
//   document.PageBreak();
//   document.SaveAs(name);
#pragma once

#include <string>

#include "document/office/clipboard.h"

namespace output {

class DocumentBuilder {
 public:
  enum class Format { kByExtension, kRtf };

  virtual ~DocumentBuilder() = default;
  /// Appends a profile at the end: its RTF (a block holding the text and its closing zero)
  /// and the block of the parts its template repeats (null for none; a hint only).
  virtual void Append(const document::office::ClipBlock& rtf,
                      const document::office::ClipBlock& hints) = 0;
  /// What is appended next starts on a new page.
  virtual void PageBreak() = 0;
  /// Saves the document under `path` (code page 1251) in the format its extension names, or
  /// as RTF whatever the extension; false, with LastError saying why, when it cannot.
  virtual bool SaveAs(const std::string& path, Format format = Format::kByExtension) = 0;
  virtual std::string LastError() const = 0;
};

/// The active document of the office engine, built through ClipWordsInst and WordToolsInst.
class OfficeDocument : public DocumentBuilder {
 public:
  void Append(const document::office::ClipBlock& rtf,
              const document::office::ClipBlock& hints) override;
  void PageBreak() override;
  bool SaveAs(const std::string& path, Format format = Format::kByExtension) override;
  std::string LastError() const override;
};

}  // namespace output
