// A neutral rich-text model of an RTF document, for views that show it
// (the preview window turns it into its widget's document).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace document::rtf {

enum class Alignment { kLeft, kCenter, kRight, kJustify };

struct Run {
  std::string text;      // code page 1251 ('?' for characters it lacks)
  std::string font;      // font name, 1251; empty when unknown
  int half_points = 24;  // \fsN: size in half-points
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool has_color = false;  // false: automatic colour
  uint32_t color = 0;      // 0xRRGGBB when has_color
  bool operator==(const Run&) const = default;
};

struct Paragraph {
  Alignment alignment = Alignment::kLeft;
  bool page_break_before = false;
  std::vector<Run> runs;
  std::string Text() const;  // the runs' text joined
};

struct Cell {
  std::vector<Paragraph> paragraphs;
  int right_edge = 0;        // \cellxN of the cell in twips, 0 when unknown
  std::string Text() const;  // paragraphs joined with "\n"
};

struct Row {
  std::vector<Cell> cells;
};

struct Table {
  std::vector<Row> rows;
};

struct PageBreak {};

using Block = std::variant<Paragraph, Table, PageBreak>;

struct RichDocument {
  std::vector<Block> blocks;
};

RichDocument BuildRichModel(std::string_view rtf);

}  // namespace document::rtf
