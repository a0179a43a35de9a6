// A document built by pastes, as the office engine's active document keeps
// it: the header tables and a body buffer are kept apart, so that a paste
// costs the size of the pasted text only, however long the document grows.
// Past a few megabytes the body goes on into a scratch file: the memory of a
// long document does not grow with it (it stays in memory when no file can be made).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "document/rtf/document.h"
#include "platform/scratch_file.h"

namespace document::rtf {

class RepeatedTextMemo;
class BodySpill;

/// A part of a pasted text that its maker repeats from paste to paste (a template's text
/// between the values filled into it): `length` bytes at `at`. Texts with the same `id`
/// are meant to be the same text, `at` of each at the same place of it. A hint only: a
/// paste writes the same bytes with or without it, whatever it says.
struct RepeatedText {
  std::uint64_t at = 0;
  std::uint64_t length = 0;
  std::uint64_t id = 0;
};

class MergedDocument {
 public:
  /// An empty document: Cyrillic default font, A4 page.
  MergedDocument();
  /// A document opened from RTF (normalised first).
  explicit MergedDocument(std::string_view rtf);
  ~MergedDocument();
  MergedDocument(MergedDocument&&) noexcept;
  MergedDocument& operator=(MergedDocument&&) noexcept;

  /// Appends the body of a pasted RTF document at the end. Its fonts,
  /// colours and styles are merged into the tables of this document (an equal
  /// entry is reused, a new one appended) and every reference of the pasted
  /// body is renumbered; its other header groups are dropped, and so is its
  /// document formatting (page size, margins) unless this document is still
  /// empty, as a paste does.
  ///
  /// A paste whose header (the text before its body) is the one of an earlier paste is
  /// appended without building its document: its body is normalised and renumbered in
  /// one pass over its bytes. Bodies that pass leaves alone (\u, \bin, 8-bit text in a
  /// font of another code page, ...) take the whole way; both give the same bytes.
  ///
  /// `repeated` (in order) names the parts of `rtf` that repeat texts of earlier pastes:
  /// what the one pass wrote for them then is written again when their bytes and the state
  /// of the pass are the same, instead of reading them again.
  void Paste(std::string_view rtf, std::span<const RepeatedText> repeated = {});
  void Paste(const Document& pasted);

  /// Appends a page break: what follows starts on a new page. The break is
  /// kept as a \pagebb on the next paragraph, so it survives also right after
  /// a table row (where some readers drop a \page); at the end of the document
  /// it is written as \page.
  void AppendPageBreak();

  /// The whole document as RTF.
  std::string ToRtf() const;
  /// The whole document as RTF in pieces, in order (the bytes of ToRtf); false when
  /// `write` gives false or the scratch file cannot be read.
  bool WriteRtf(const std::function<bool(std::string_view)>& write) const;
  /// WriteRtf that gives the part of the body in the scratch file to `copy` whole
  /// (the file, offset 0, its size) instead of reading it.
  bool WriteRtf(const std::function<bool(std::string_view)>& write,
                const std::function<bool(const platform::ScratchFile&, std::uint64_t offset,
                                         std::uint64_t size)>& copy) const;
  /// Saves the document (the bytes of ToRtf) as its scratch file, when the body is in one
  /// that begins with the document's tables as they are now: the end of the document is
  /// appended to the file and `replace` (ReplaceFileWithScratch) gives the file its name, so
  /// that no byte of the body is copied. False, and the document as it was, when this
  /// cannot be done: then it is saved the usual way (WriteRtf). Later changes of the
  /// document go into a copy of the file, never into the saved one.
  bool SaveScratchAs(const std::function<bool(platform::ScratchFile&)>& replace);
  /// The length of the body and a part of it, [begin, end) (cut at the end).
  std::uint64_t body_size() const { return spilled() + doc_.body.size(); }
  std::string BodyPart(std::uint64_t begin, std::uint64_t end) const;
  /// Where each paste began in the body, in order (a page break goes with the paste after it).
  const std::vector<std::uint64_t>& paste_starts() const { return paste_starts_; }
  /// The pastes [first, last) as a document of their own: the tables, page setup and
  /// the body from the start of `first` to the start of `last` (to the end, with a
  /// pending page break, when `last` is the number of pastes).
  std::string PastesRtf(std::size_t first, std::size_t last) const;
  /// The tables; its body is only the part not yet written to the scratch file.
  const Document& document() const { return doc_; }
  bool empty() const { return body_size() == 0; }
  /// How many pastes were appended through a known header (without building their document).
  std::size_t known_header_pastes() const { return known_header_pastes_; }
  /// How many stretches of repeated texts were written as an earlier paste had them written.
  std::size_t replayed_stretches() const;

 private:
  // A header whose fonts, colours and styles are in this document's tables.
  struct KnownHeader {
    std::string text;                          // the pasted RTF before its body
    std::unordered_map<int, char> font_kinds;  // font number -> kind (see merge.cpp)
    int default_font = 0;
    // The pasted numbers that are other numbers here (fonts, colours, styles).
    std::unordered_map<int, int> renumbered[3];
  };
  // Pastes a parsed document; false when its default font needs a font word after every
  // \plain (no known header then). `known` gets the numbers that changed.
  bool PasteParsed(const Document& pasted, KnownHeader* known = nullptr);
  bool PasteKnownBody(std::string_view body, std::span<const RepeatedText> repeated);
  void SpillBody();
  std::string TablesRtf() const;  // the document up to its body
  std::string TailRtf() const;    // what ends the body: a pending page break
  static constexpr std::size_t kBodyInMemory = std::size_t{512} << 10;
  void RememberHeader(KnownHeader known, const Document& pasted);

  // The body file and the memo of repeated texts are defined with the code that uses them.
  struct SpillDeleter {
    void operator()(BodySpill* spill) const noexcept;
  };
  struct MemoDeleter {
    void operator()(RepeatedTextMemo* memo) const noexcept;
  };

  Document doc_;
  std::uint64_t spilled() const;                    // the bytes of the body before doc_.body
  std::unique_ptr<BodySpill, SpillDeleter> spill_;  // where they are
  bool spill_failed_ = false;  // the scratch file cannot be written: all in memory
  std::optional<KnownHeader> known_;
  std::unique_ptr<RepeatedTextMemo, MemoDeleter>
      memo_;  // what repeated texts under known_ were made into
  // The last first line a page break was written into, and what it became.
  struct BrokenHead {
    bool kept = false;
    std::string in;
    bool open_before = false;
    std::string out;
    bool open_after = false;
  } broken_head_;
  std::size_t known_header_pastes_ = 0;
  std::vector<std::uint64_t> paste_starts_;
  bool break_pending_ = false;
  bool open_paragraph_ = false;  // the body ends inside a paragraph
};

/// Body of one document merged into another (the work of MergedDocument::Paste):
/// tables of active extended, the pasted body renumbered. Returned: the body.
std::string MergeTables(Document& active, const Document& pasted);

}  // namespace document::rtf
