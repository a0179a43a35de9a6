#include <algorithm>
#include <stdexcept>

#include "document/rtf/merge.h"
#include "document/rtf/merge_parts.h"
#include "document/rtf/writer.h"

// The body file of a merged document: past half a megabyte in memory the body goes on into
// a scratch file, which is read back, copied or made the saved document itself. It is
// written on the thread that pastes.

namespace document::rtf {

// The body of a long document in a scratch file, written as the document grows. The file
// begins with the document's tables as they were when the body began to spill, so that it
// can become the saved document itself when they have not changed since.
class BodySpill {
 public:
  explicit BodySpill(std::string front) : front_(std::move(front)) {}
  BodySpill(const BodySpill&) = delete;
  BodySpill& operator=(const BodySpill&) = delete;

  // Appends `body` to the file and empties it. False when the file cannot be written:
  // `body` then stays as it was, and the document keeps it in memory.
  bool Write(std::string& body) {
    // A file that became a saved document is not written again: the body goes on in a copy.
    if (file_.saved() && !CopyFromSaved()) return false;
    const std::uint64_t start = file_.size();
    if ((start == 0 && !file_.Append(front_)) || !file_.Append(body)) {
      // What part of the body reached the file must go, or the file no longer matches.
      if (file_.size() != start && !file_.Truncate(start)) failed_ = true;
      return false;
    }
    written_ += body.size();
    // The body is handed to the system as it comes: saving the document waits for little.
    file_.StartWriteBack(start, file_.size() - start);
    body.clear();
    return true;
  }

  std::uint64_t size() const { return written_; }

  // Appends the bytes [begin, end) of the spilled body to `out`; false when the file
  // cannot be read.
  bool Read(std::uint64_t begin, std::uint64_t end, std::string& out) const {
    return file_.ReadAt(front_.size() + begin, std::min(end, written_) - begin, out);
  }

  // Gives the spilled body to `copy`.
  template <class Copy>
  bool Give(Copy&& copy) const {
    return written_ == 0 || copy(file_, front_.size(), written_);
  }

  // Makes the file the whole document when it begins with `front`, the document's tables
  // now: `rest`, the end of the document, is appended and `replace` gives the file its
  // name. False, and the file as it was, when it cannot.
  bool SaveAs(std::string_view front, std::string_view rest,
              const std::function<bool(platform::ScratchFile&)>& replace) {
    const std::uint64_t body_end = front_.size() + size();
    if (failed_ || file_.saved() || front != front_ || file_.size() != body_end) return false;
    if (file_.Append(rest) && replace(file_)) return true;
    // What the file holds past the body must go, or nothing more is written into it.
    if (file_.size() != body_end && !file_.Truncate(body_end)) failed_ = true;
    return false;
  }

 private:
  // Goes on in a new file that begins with the saved one's tables and body.
  bool CopyFromSaved() {
    platform::ScratchFile copy;
    if (!copy.AppendCopyOf(file_, 0, front_.size() + written_)) return false;
    file_ = std::move(copy);
    return true;
  }

  const std::string front_;  // what the file holds before the body
  platform::ScratchFile file_;
  std::uint64_t written_ = 0;  // bytes of the body in the file
  bool failed_ = false;        // the file holds bytes that could not be taken back
};

void MergedDocument::SpillDeleter::operator()(BodySpill* spill) const noexcept { delete spill; }

void MergedDocument::SpillBody() {
  if (doc_.body.size() < kBodyInMemory || spill_failed_) return;
  if (!spill_) spill_.reset(new BodySpill(TablesRtf()));
  spill_failed_ = !spill_->Write(doc_.body);  // then the body stays in memory
}

std::uint64_t MergedDocument::spilled() const { return spill_ ? spill_->size() : 0; }

std::string MergedDocument::BodyPart(std::uint64_t begin, std::uint64_t end) const {
  std::string part;
  end = std::min(end, body_size());
  if (begin >= end) return part;
  const std::uint64_t spilled = this->spilled();
  if (begin < spilled && !spill_->Read(begin, std::min(end, spilled), part)) return {};
  if (end > spilled) {
    const std::uint64_t from = std::max(begin, spilled) - spilled;
    part.append(doc_.body, from, end - spilled - from);
  }
  return part;
}

std::string MergedDocument::TablesRtf() const {
  Document tables;
  tables.header = doc_.header;
  tables.default_font = doc_.default_font;
  tables.fonts = doc_.fonts;
  tables.colors = doc_.colors;
  tables.styles = doc_.styles;
  tables.header_groups = doc_.header_groups;
  tables.doc_format = doc_.doc_format;
  std::string head = rtf::ToRtf(tables);
  head.pop_back();  // the brace that closes the document comes last
  return head;
}

std::string MergedDocument::TailRtf() const {
  Writer tail;
  if (break_pending_) {
    if (open_paragraph_) tail.ControlWord("par");
    merging::WriteBreakParagraph(tail);
  }
  return tail.Take();
}

bool MergedDocument::WriteRtf(const std::function<bool(std::string_view)>& write) const {
  return WriteRtf(
      write, [&write](const platform::ScratchFile& file, std::uint64_t offset, std::uint64_t size) {
        return file.ReadPieces(offset, size, write);
      });
}

bool MergedDocument::WriteRtf(const std::function<bool(std::string_view)>& write,
                              const std::function<bool(const platform::ScratchFile&, std::uint64_t,
                                                       std::uint64_t)>& copy) const {
  if (!write(TablesRtf())) return false;
  if (spill_ && !spill_->Give(copy)) return false;
  return write(doc_.body) && write(TailRtf()) && write("}");
}

bool MergedDocument::SaveScratchAs(const std::function<bool(platform::ScratchFile&)>& replace) {
  if (!spill_ || spill_failed_) return false;
  std::string rest = doc_.body;
  rest += TailRtf();
  rest += '}';
  return spill_->SaveAs(TablesRtf(), rest, replace);
}

std::string MergedDocument::PastesRtf(std::size_t first, std::size_t last) const {
  last = std::min(last, paste_starts_.size());
  std::string rtf = TablesRtf();
  if (first >= last) return rtf + "}";
  const bool to_end = last == paste_starts_.size();
  const std::uint64_t begin = paste_starts_[first];
  const std::uint64_t end = to_end ? body_size() : paste_starts_[last];
  const std::string part = BodyPart(begin, end);
  if (part.size() != end - begin)
    throw std::runtime_error("the document's scratch file cannot be read");
  rtf += part;
  if (to_end) rtf += TailRtf();
  return rtf + "}";
}

std::string MergedDocument::ToRtf() const {
  std::string rtf;
  rtf.reserve(static_cast<std::size_t>(body_size()) + 4096);
  WriteRtf([&rtf](std::string_view piece) {
    rtf += piece;
    return true;
  });
  return rtf;
}

}  // namespace document::rtf
