#include <algorithm>
#include <future>
#include <mutex>
#include <stdexcept>
#include <system_error>

#include "document/rtf/merge.h"
#include "document/rtf/merge_parts.h"
#include "document/rtf/writer.h"

// The body file of a merged document: past half a megabyte in memory the body goes on into
// a scratch file, which is read back, copied or made the saved document itself.

namespace platform::rtf {

// The body of a long document in a scratch file, written in the background while the
// document grows: the part known to be written, then the part being written, kept in
// memory until the next write begins, so that a write that fails loses nothing. The file
// begins with the document's tables as they were when the body began to spill, so that it
// can become the saved document itself when they have not changed since.
class BodySpill {
 public:
  explicit BodySpill(std::string front) : front_(std::move(front)) {}
  BodySpill(const BodySpill&) = delete;
  BodySpill& operator=(const BodySpill&) = delete;
  ~BodySpill() { Wait(); }

  // Hands `body` over to be written (it is left empty). False when the file cannot be
  // written: `body` then holds, in front of its bytes, those of a write that failed, and
  // the document keeps it in memory.
  bool Write(std::string& body) {
    Wait();
    if (!written_) {
      body.insert(0, pending_);
      pending_.clear();
      return false;
    }
    confirmed_ += pending_.size();
    pending_.clear();
    // A file that became a saved document is not written again: the body goes on in a copy.
    if (file_.saved() && !CopyFromSaved()) return false;
    pending_.swap(body);
    try {
      writing_ = std::async(std::launch::async, [this] { return WritePending(); });
    } catch (const std::system_error&) {  // no thread to be had: write it now
      written_ = WritePending();
    }
    return true;
  }

  std::uint64_t size() const { return confirmed_ + pending_.size(); }

  // Appends the bytes [begin, end) of the spilled body to `out`; false when the file
  // cannot be read.
  bool Read(std::uint64_t begin, std::uint64_t end, std::string& out) const {
    Wait();
    if (begin < confirmed_ &&
        !file_.ReadAt(front_.size() + begin, std::min(end, confirmed_) - begin, out))
      return false;
    if (end > confirmed_) {
      const std::uint64_t from = std::max(begin, confirmed_) - confirmed_;
      out.append(pending_, from, end - confirmed_ - from);
    }
    return true;
  }

  // Gives the spilled body to `copy` (the part in the file) and `write` (the rest).
  template <class Copy, class Write>
  bool Give(Copy&& copy, Write&& write) const {
    Wait();
    if (confirmed_ > 0 && !copy(file_, front_.size(), confirmed_)) return false;
    return pending_.empty() || write(std::string_view(pending_));
  }

  // Makes the file the whole document when it begins with `front`, the document's tables
  // now: `rest`, the end of the document, is appended and `replace` gives the file its
  // name. False, and the file as it was, when it cannot.
  bool SaveAs(std::string_view front, std::string_view rest,
              const std::function<bool(platform::ScratchFile&)>& replace) {
    Wait();
    const std::uint64_t body_end = front_.size() + size();
    if (!written_ || file_.saved() || front != front_ || file_.size() != body_end) return false;
    if (file_.Append(rest) && replace(file_)) return true;
    // What the file holds past the body must go, or nothing more is written into it.
    if (file_.size() != body_end && !file_.Truncate(body_end)) written_ = false;
    return false;
  }

 private:
  // Readers of the document may run side by side (the parts of a PDF): one of them takes
  // the outcome of the write.
  void Wait() const {
    std::lock_guard lock(waiting_);
    if (writing_.valid()) written_ = writing_.get();
  }

  // The body is written out as it comes: saving the document then waits for little.
  bool WritePending() {
    const std::uint64_t start = file_.size();
    if ((start == 0 && !file_.Append(front_)) || !file_.Append(pending_)) return false;
    file_.StartWriteBack(start, file_.size() - start);
    return true;
  }

  // Goes on in a new file that begins with the saved one's tables and body.
  bool CopyFromSaved() {
    platform::ScratchFile copy;
    if (!copy.AppendCopyOf(file_, 0, front_.size() + confirmed_)) return false;
    file_ = std::move(copy);
    return true;
  }

  const std::string front_;  // what the file holds before the body
  platform::ScratchFile file_;
  std::string pending_;                // the bytes after the confirmed ones
  std::uint64_t confirmed_ = 0;        // bytes of the body known to be in the file
  mutable std::future<bool> writing_;  // the write of pending_, while it runs
  mutable bool written_ = true;        // the last write succeeded
  mutable std::mutex waiting_;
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
  if (spill_ && !spill_->Give(copy, write)) return false;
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

}  // namespace platform::rtf
