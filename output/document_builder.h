// The document a Word batch builds, handed by the command to the code that fills it:
// profiles appended as RTF with the hints of their repeated parts, page breaks between
// them, and the save. OfficeDocument builds it in the office engine of the command's Word
// wrapper through the steps of the Word batch: a new document, the profile put where the
// engine pastes from (ClipWords) and pasted, the page broken, the document saved.
//
//   OfficeDocument document(word);           // word: the command's TWordTools
//   document.NewDocument();
//   document.Append(made.text_block, made.repeated);
//   document.PageBreak();
//   document.SaveAs(name);
#pragma once

#include <span>
#include <string>

#include "document/office/clipboard.h"
#include "document/rtf/merge.h"
#include "output/clip_words.h"
#include "output/word_tools.h"

namespace output {

class DocumentBuilder {
 public:
  enum class Format { kByExtension, kRtf };

  virtual ~DocumentBuilder() = default;
  /// Appends a profile at the end: its RTF (a block holding the text and its closing zero)
  /// and the parts of it its template repeats from profile to profile (a hint only: a
  /// builder may read them again instead).
  using Hints = std::span<const document::rtf::RepeatedText>;
  virtual void Append(const document::office::ClipBlock& rtf, Hints hints = {}) = 0;
  /// What is appended next starts on a new page.
  virtual void PageBreak() = 0;
  /// Saves the document under `path` (code page 1251) in the format its extension names, or
  /// as RTF whatever the extension; false, with LastError saying why, when it cannot.
  virtual bool SaveAs(const std::string& path, Format format = Format::kByExtension) = 0;
  virtual std::string LastError() const = 0;
};

/// The active document of the office engine `word` drives (which must outlive it).
class OfficeDocument : public DocumentBuilder {
 public:
  explicit OfficeDocument(TWordTools& word) : word_(word) {}

  /// A new empty document becomes the active one, the one built.
  bool NewDocument() { return word_.NewDocument(); }
  /// The engine is shown, at `zoom_percent`, so that the user sees the document grow.
  void Show(double zoom_percent);
  /// Closes the active document without saving it.
  bool CloseDocument() { return word_.CloseDocument(); }

  /// The profile goes onto the clipboard, the hints beside it in the format the engine's
  /// paste reads, and the engine pastes it.
  void Append(const document::office::ClipBlock& rtf, Hints hints = {}) override;
  void PageBreak() override;
  bool SaveAs(const std::string& path, Format format = Format::kByExtension) override;
  std::string LastError() const override;

 private:
  TWordTools& word_;
  ClipWords clipboard_;  // the engine pastes what is on the clipboard
};

}  // namespace output
