/*
 * Checks how RTF text is read in two ways, as flat plain text and as a model of blocks,
 * paragraphs, runs and tables. Doc puts the same header before each body, so a case holds just the
 * control words it is about. Two tables of cases feed bodies to PlainText and compare the result
 * byte for byte, the second with blanks kept and then trimmed. The last two tests call
 * BuildRichModel and look into the blocks it returns.
 */
#include <gtest/gtest.h>

#include <string>

#include "document/rtf/plain_text.h"
#include "document/rtf/rich_model.h"
#include "platform/text.h"

namespace document::rtf {
namespace {

using namespace platform::literals;

// The body lands inside the outer group, so its own braces must balance. Bodies rely on this
// header: font 0 (Times New Roman) is the default, font 1 is Arial, and the bare semicolon opening
// the colour table takes index 0, which makes \cf1 red.
std::string Doc(std::string_view body) {
  return "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\froman\\fcharset204 Times New "
         "Roman;}{\\f1\\fswiss\\fcharset204 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}" +
         std::string(body) + "}";
}

struct TextCase {
  // Becomes the suffix of the test's name, so it must be unique in its table and hold only
  // letters, digits and underscores.
  const char* name;
  const char* body;
  // Expected bytes in code page 1251. A literal is split after an escape such as \xA0 when a hex
  // digit follows, because the compiler would otherwise read "\xA0d" as one escape.
  const char* text;
};

class PlainTextCase : public testing::TestWithParam<TextCase> {};

TEST_P(PlainTextCase, Gives) { EXPECT_EQ(PlainText(Doc(GetParam().body)), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(
    Cases, PlainTextCase,
    testing::Values(
        TextCase{"paragraphs", "\\pard one\\par two\\par", "one\ntwo\n"},
        TextCase{"last_paragraph_without_par", "\\pard one\\par two", "one\ntwo\n"},
        // cells separated by tabs, a row per line, a cell's paragraphs on the row's line
        TextCase{"table",
                 "\\trowd\\cellx1000\\cellx2000\\cellx3000\\pard\\intbl a\\cell\\pard\\intbl "
                 "b1\\par b2\\cell\\pard\\intbl\\cell\\row\\trowd\\cellx1000\\pard\\intbl "
                 "c\\cell\\row\\pard after\\par",
                 "a\tb1 b2\t\nc\nafter\n"},
        TextCase{"line_tab_specials", "\\pard a\\line b\\tab c\\~d\\emdash e\\{\\}\\\\\\-f\\par",
                 "a\nb\tc\xA0"
                 "d\x97"
                 "e{}\\f\n"},
        // the words of the typographic characters, each its character of code page 1251,
        // and a word that only looks like one gives no text
        TextCase{"typographic_words",
                 "\\pard \\lquote a\\rquote\\ldblquote b\\rdblquote\\bullet\\endash"
                 "\\enspace\\emspace\\qmspace c\\emdashx d\\par",
                 "\x91"
                 "a\x92\x93"
                 "b\x94\x95\x96   cd\n"},
        // hidden destinations, field instructions and pictures give no text
        TextCase{"hidden",
                 "{\\*\\bkmkstart x}{\\info{\\title T}}{\\header H\\par}\\pard "
                 "{\\field{\\*\\fldinst HYPERLINK \"u\"}{\\fldrslt link}}{\\pict\\wmetafile8 "
                 "0102}{\\footnote F}.\\par",
                 "link.\n"},
        TextCase{"page_breaks", "\\pard one\\page two\\par\\pard\\pagebb three\\par",
                 "one\ftwo\n\fthree\n"},
        TextCase{"unicode", "\\pard \\u1046?\\u8364?\\u233?\\par", "\xC6\x88?\n"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The trimmed text drops the blanks before a line's, a cell's or a page's end (the padding
// of fixed-width fields) and at the end of the text, and keeps every other blank: leading
// ones, inner runs, no-break spaces, and blanks before a tab within a line.
struct TrimCase {
  const char* name;
  const char* body;
  const char* as_written;
  const char* trimmed;
};

class TrimmedPlainTextCase : public testing::TestWithParam<TrimCase> {};

// Running both modes on one body also pins down that the default keeps blanks, so a change of the
// default fails here.
TEST_P(TrimmedPlainTextCase, Gives) {
  EXPECT_EQ(PlainText(Doc(GetParam().body)), GetParam().as_written);
  EXPECT_EQ(PlainText(Doc(GetParam().body), LineEnds::kTrimmed), GetParam().trimmed);
}

// One blank after a control word only delimits it: "\pard  a" yields a single leading blank. In
// cell_paragraphs the two blanks after "a" plus the one that joins the paragraphs make three, all
// kept because "b" follows.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrimmedPlainTextCase,
    testing::Values(
        TrimCase{"paragraph", "\\pard  a  b   \\par c\\par", " a  b   \nc\n", " a  b\nc\n"},
        TrimCase{"cells",
                 "\\trowd\\cellx1000\\cellx2000\\pard\\intbl Address\\cell\\pard\\intbl 12345 , "
                 "street 7     \\cell\\row",
                 "Address\t12345 , street 7     \n", "Address\t12345 , street 7\n"},
        TrimCase{"cell_paragraphs",
                 "\\trowd\\cellx1000\\cellx2000\\pard\\intbl a  \\par b  \\cell"
                 "\\pard\\intbl  \\cell\\row",
                 "a   b  \t \n", "a   b\t\n"},
        TrimCase{"line_tab_page", "\\pard a \\line b \\tab c\\~ \\page d \\par",
                 "a \nb \tc\xA0 \fd \n", "a\nb \tc\xA0\fd\n"},
        TrimCase{"text_end", "\\pard last   ", "last   \n", "last\n"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(RichModel, ParagraphsRunsAndFormatting) {
  const RichDocument doc =
      BuildRichModel(Doc("\\pard\\qc\\f1\\fs32\\b \\'c7\\'e0\\'e3\\b0 x\\par"
                         "\\pard\\plain\\qj{\\i\\ul\\cf1 red}\\ulnone plain\\par"));
  // The sizes are asserted, not just expected, because the indexing below would run past the end
  // of a shorter vector.
  ASSERT_EQ(doc.blocks.size(), 2u);
  const Paragraph& p1 = std::get<Paragraph>(doc.blocks[0]);
  EXPECT_EQ(p1.alignment, Alignment::kCenter);
  ASSERT_EQ(p1.runs.size(), 2u);
  EXPECT_EQ(p1.runs[0].text, "Заг"_w);
  EXPECT_EQ(p1.runs[0].font, "Arial");
  EXPECT_EQ(p1.runs[0].half_points, 32);
  EXPECT_TRUE(p1.runs[0].bold);
  EXPECT_EQ(p1.runs[1].text, "x");  // the blank delimits \\b0
  EXPECT_FALSE(p1.runs[1].bold);
  const Paragraph& p2 = std::get<Paragraph>(doc.blocks[1]);
  EXPECT_EQ(p2.alignment, Alignment::kJustify);
  ASSERT_EQ(p2.runs.size(), 2u);
  EXPECT_TRUE(p2.runs[0].italic);
  EXPECT_TRUE(p2.runs[0].underline);
  EXPECT_TRUE(p2.runs[0].has_color);
  // Colours are packed as 0xRRGGBB, so red 255, green 0, blue 0 gives 0xFF0000.
  EXPECT_EQ(p2.runs[0].color, 0xFF0000u);
  EXPECT_EQ(p2.runs[1].text, "plain");
  // \plain brings back the default font; without it the \f1 of the first paragraph would still
  // apply, since \pard resets only paragraph properties.
  EXPECT_EQ(p2.runs[1].font, "Times New Roman");
  // The closing brace ended the italics and the colour along with the group that set them.
  EXPECT_FALSE(p2.runs[1].italic);
  EXPECT_FALSE(p2.runs[1].has_color);
}

TEST(RichModel, TablesRowsCellsAndPageBreaks) {
  const RichDocument doc = BuildRichModel(
      Doc("\\pard head\\par"
          "\\trowd\\cellx1500\\cellx4000\\pard\\intbl a\\cell\\pard\\intbl b1\\par b2\\cell\\row"
          "\\trowd\\cellx1500\\cellx4000\\pard\\intbl c\\cell\\pard\\intbl\\cell\\row"
          "\\pard tail\\page\\pard\\pagebb next\\par"));
  // Adjacent rows form one table, so the blocks are head, table, tail, page break and next.
  ASSERT_EQ(doc.blocks.size(), 5u);
  EXPECT_EQ(std::get<Paragraph>(doc.blocks[0]).Text(), "head");
  const Table& table = std::get<Table>(doc.blocks[1]);
  ASSERT_EQ(table.rows.size(), 2u);
  ASSERT_EQ(table.rows[0].cells.size(), 2u);
  EXPECT_EQ(table.rows[0].cells[0].Text(), "a");
  // The model joins a cell's paragraphs with a line break, where PlainText uses a blank.
  EXPECT_EQ(table.rows[0].cells[1].Text(), "b1\nb2");
  EXPECT_EQ(table.rows[0].cells[1].right_edge, 4000);
  ASSERT_EQ(table.rows[1].cells.size(), 2u);
  // An empty cell still counts, which keeps later cells in their columns.
  EXPECT_EQ(table.rows[1].cells[1].Text(), "");
  EXPECT_EQ(std::get<Paragraph>(doc.blocks[2]).Text(), "tail");
  // \page becomes a block of its own and ends "tail" without a \par, while \pagebb only sets a
  // flag on its paragraph.
  EXPECT_TRUE(std::holds_alternative<PageBreak>(doc.blocks[3]));
  EXPECT_TRUE(std::get<Paragraph>(doc.blocks[4]).page_break_before);
}

}  // namespace
}  // namespace document::rtf
