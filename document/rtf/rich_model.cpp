/*
 * Turns RTF text into a list of paragraphs, tables and page breaks. BuildRichModel parses the
 * text, then the content walker calls the handler in document order. Text gathers in paragraph_,
 * which closes into cell_ inside a table and into the block list outside it; cells gather in row_,
 * and rows go to the table that ends the block list. Take flushes what is still pending, so it
 * comes after the walk and ends the handler's use.
 */
#include "document/rtf/rich_model.h"

#include "document/rtf/content_walker.h"

namespace document::rtf {
namespace {

Alignment AlignmentOf(char a) {
  switch (a) {
    case 'c':
      return Alignment::kCenter;
    case 'r':
      return Alignment::kRight;
    case 'j':
      return Alignment::kJustify;
    default:
      return Alignment::kLeft;
  }
}

class RichHandler : public ContentHandler {
 public:
  explicit RichHandler(const Document& doc) : doc_(doc) {}

  void OnText(std::string_view text, const CharState& chars, const ParaState& para) override {
    last_chars_ = chars;
    text_para_ = para;
    Run run;
    if (const FontEntry* font = doc_.FindFont(chars.font)) run.font = font->name;
    run.half_points = chars.half_points;
    run.bold = chars.bold;
    run.italic = chars.italic;
    run.underline = chars.underline;
    // An index outside the colour table, or an automatic entry, leaves has_color false.
    if (chars.color >= 0 && static_cast<std::size_t>(chars.color) < doc_.colors.size() &&
        !doc_.colors[chars.color].automatic) {
      const ColorEntry& c = doc_.colors[chars.color];
      run.has_color = true;
      // Red 255, green 128, blue 0 gives 0xFF8000.
      run.color = (static_cast<uint32_t>(c.red) << 16) | (static_cast<uint32_t>(c.green) << 8) |
                  static_cast<uint32_t>(c.blue);
    }
    auto& runs = paragraph_.runs;
    if (!runs.empty()) {
      Run& last = runs.back();
      Run same = run;
      // With the texts made equal, the comparison tells only whether the formatting is the same;
      // if so the text joins the last run.
      same.text = last.text;
      if (same == last) {
        last.text += text;
        return;
      }
    }
    run.text = std::string(text);
    runs.push_back(std::move(run));
  }

  void OnParagraphEnd(const ParaState& para) override { FinishParagraph(para); }

  // A line break is text in the formatting of the text before it, so it normally extends that run.
  void OnLineBreak(const ParaState& para) override { OnText("\n", last_chars_, para); }

  void OnCellEnd(const ParaState& para) override {
    ParaState in_cell = para;
    // Forces FinishParagraph to put the paragraph into cell_, whatever state the walker gave.
    in_cell.in_table = true;
    // An empty cell still gets one paragraph, but a cell whose last paragraph has already ended
    // gets no extra one.
    if (!paragraph_.runs.empty() || cell_.paragraphs.empty()) FinishParagraph(in_cell);
    row_.cells.push_back(std::move(cell_));
    cell_ = Cell{};
  }

  void OnRowEnd(const std::vector<int>& edges) override {
    // Text left without a cell end becomes the row's last cell.
    if (!paragraph_.runs.empty()) OnCellEnd(ParaState{});
    // Cells beyond the given edges keep right_edge 0.
    for (std::size_t i = 0; i < row_.cells.size() && i < edges.size(); ++i)
      row_.cells[i].right_edge = edges[i];
    if (!table_open_) {
      doc_out_.blocks.emplace_back(Table{});
      table_open_ = true;
    }
    // While table_open_ is set the last block is a Table: adding any other block clears it.
    // std::get would throw otherwise.
    std::get<Table>(doc_out_.blocks.back()).rows.push_back(std::move(row_));
    row_ = Row{};
  }

  void OnPageBreak() override {
    // The event carries no paragraph state, so the one saved with the last text is used.
    if (!paragraph_.runs.empty()) FinishParagraph(text_para_);
    doc_out_.blocks.emplace_back(PageBreak{});
    table_open_ = false;
  }

  RichDocument Take() {
    if (!paragraph_.runs.empty()) FinishParagraph(text_para_);
    if (!row_.cells.empty()) OnRowEnd({});
    return std::move(doc_out_);
  }

 private:
  void FinishParagraph(const ParaState& para) {
    paragraph_.alignment = AlignmentOf(para.alignment);
    paragraph_.page_break_before = para.page_break_before;
    if (para.in_table) {
      cell_.paragraphs.push_back(std::move(paragraph_));
    } else {
      if (!row_.cells.empty()) OnRowEnd({});
      doc_out_.blocks.emplace_back(std::move(paragraph_));
      table_open_ = false;
    }
    paragraph_ = Paragraph{};
  }

  const Document& doc_;
  RichDocument doc_out_;
  Paragraph paragraph_;
  Cell cell_;
  Row row_;
  bool table_open_ = false;
  CharState last_chars_;
  ParaState text_para_;  // the paragraph state at the last text
};

}  // namespace

std::string Paragraph::Text() const {
  std::string text;
  for (const Run& run : runs) text += run.text;
  return text;
}

std::string Cell::Text() const {
  std::string text;
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    if (i > 0) text += '\n';
    text += paragraphs[i].Text();
  }
  return text;
}

RichDocument BuildRichModel(std::string_view rtf) {
  const Document doc = ParseDocument(rtf);
  RichHandler handler(doc);
  WalkContent(doc, handler);
  return handler.Take();
}

}  // namespace document::rtf
