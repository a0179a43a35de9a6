#include "document/rtf/plain_text.h"

#include "document/rtf/content_walker.h"

namespace document::rtf {

class PlainTextHandler : public ContentHandler {
 public:
  explicit PlainTextHandler(LineEnds ends) : trim_(ends == LineEnds::kTrimmed) {}

  void OnText(std::string_view text, const CharState&, const ParaState& para) override {
    StartParagraph(para);
    out_ += text;
  }
  void OnParagraphEnd(const ParaState& para) override {
    StartParagraph(para);
    // Paragraphs inside a cell stay on the row's line.
    if (para.in_table) {
      out_ += ' ';
    } else {
      EndLine('\n');
    }
    started_ = false;
  }
  void OnLineBreak(const ParaState& para) override {
    StartParagraph(para);
    if (para.in_table) {
      out_ += ' ';
    } else {
      EndLine('\n');
    }
  }
  void OnCellEnd(const ParaState& para) override {
    StartParagraph(para);
    EndLine('\t');
    started_ = false;
  }
  void OnRowEnd(const std::vector<int>&) override {
    if (!out_.empty() && out_.back() == '\t') out_.pop_back();
    EndLine('\n');
    started_ = false;
  }
  void OnPageBreak() override { EndLine('\f'); }

  std::string Take() {
    if (trim_) DropTrailingBlanks();
    if (!out_.empty() && out_.back() != '\n' && out_.back() != '\f') out_ += '\n';
    return std::move(out_);
  }
  // The text so far but its last character, which the next content looks at (and, when
  // blanks are trimmed, but the blanks before it, which a line end may still drop).
  std::string TakeSettled() {
    if (out_.size() < 2) return {};
    std::size_t keep = out_.size() - 1;
    if (trim_)
      while (keep > 0 && out_[keep - 1] == ' ') --keep;
    std::string settled = out_.substr(0, keep);
    out_.erase(0, keep);
    return settled;
  }

 private:
  void StartParagraph(const ParaState& para) {
    if (started_) return;
    started_ = true;
    if (para.page_break_before && !out_.empty() && out_.back() != '\f') out_ += '\f';
  }

  void DropTrailingBlanks() {
    while (!out_.empty() && out_.back() == ' ') out_.pop_back();
  }
  // Ends a line, a cell or a page with `end`, without the blanks before it when trimming.
  void EndLine(char end) {
    if (trim_) DropTrailingBlanks();
    out_ += end;
  }

  std::string out_;
  bool started_ = false;
  bool trim_ = false;
};

std::string PlainText(std::string_view rtf, LineEnds ends) {
  const Document doc = ParseDocument(rtf);
  PlainTextHandler handler(ends);
  WalkContent(doc, handler);
  return handler.Take();
}

PlainTextWriter::PlainTextWriter(LineEnds ends)
    : handler_(std::make_unique<PlainTextHandler>(ends)) {}
PlainTextWriter::~PlainTextWriter() = default;

std::string PlainTextWriter::Add(std::string_view part_rtf) {
  WalkContent(ParseDocument(part_rtf), *handler_);
  return handler_->TakeSettled();
}

std::string PlainTextWriter::Finish() { return handler_->Take(); }

}  // namespace document::rtf
