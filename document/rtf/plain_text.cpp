#include "document/rtf/plain_text.h"

#include "document/rtf/content_walker.h"

namespace document::rtf {

class PlainTextHandler : public ContentHandler {
 public:
  void OnText(std::string_view text, const CharState&, const ParaState& para) override {
    StartParagraph(para);
    out_ += text;
  }
  void OnParagraphEnd(const ParaState& para) override {
    StartParagraph(para);
    // Paragraphs inside a cell stay on the row's line.
    out_ += para.in_table ? ' ' : '\n';
    started_ = false;
  }
  void OnLineBreak(const ParaState& para) override {
    StartParagraph(para);
    out_ += para.in_table ? ' ' : '\n';
  }
  void OnCellEnd(const ParaState& para) override {
    StartParagraph(para);
    out_ += '\t';
    started_ = false;
  }
  void OnRowEnd(const std::vector<int>&) override {
    if (!out_.empty() && out_.back() == '\t') out_.pop_back();
    out_ += '\n';
    started_ = false;
  }
  void OnPageBreak() override { out_ += '\f'; }

  std::string Take() {
    if (!out_.empty() && out_.back() != '\n' && out_.back() != '\f') out_ += '\n';
    return std::move(out_);
  }
  // The text so far but its last character, which the next content looks at.
  std::string TakeSettled() {
    if (out_.size() < 2) return {};
    std::string settled = out_.substr(0, out_.size() - 1);
    out_.erase(0, out_.size() - 1);
    return settled;
  }

 private:
  void StartParagraph(const ParaState& para) {
    if (started_) return;
    started_ = true;
    if (para.page_break_before && !out_.empty() && out_.back() != '\f') out_ += '\f';
  }

  std::string out_;
  bool started_ = false;
};

std::string PlainText(std::string_view rtf) {
  const Document doc = ParseDocument(rtf);
  PlainTextHandler handler;
  WalkContent(doc, handler);
  return handler.Take();
}

PlainTextWriter::PlainTextWriter() : handler_(std::make_unique<PlainTextHandler>()) {}
PlainTextWriter::~PlainTextWriter() = default;

std::string PlainTextWriter::Add(std::string_view part_rtf) {
  WalkContent(ParseDocument(part_rtf), *handler_);
  return handler_->TakeSettled();
}

std::string PlainTextWriter::Finish() { return handler_->Take(); }

}  // namespace document::rtf
