#include <gtest/gtest.h>

#include <string>

#include "document/rtf/document.h"
#include "document/rtf/normalize.h"
#include "document/rtf/plain_text.h"
#include "document/rtf/tokenizer.h"
#include "platform/text.h"

namespace document::rtf {
namespace {

using namespace platform::literals;

// What LibreOffice writes for "Привет «мир» é" in a table cell and a heading:
// LF line ends, Cyrillic as \uN with a '?' fallback, fonts with charset 128
// and 0, a line break inside a text run.
constexpr std::string_view kLibreOffice =
    "{\\rtf1\\ansi\\deff3\\adeflang1025\n"
    "{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 Times New Roman;}{\\f1\\froman\\fprq2\\fcharset2 "
    "Symbol;}"
    "{\\f2\\fswiss\\fprq2\\fcharset0 Arial;}{\\f3\\froman\\fprq2\\fcharset128 Liberation "
    "Serif{\\*\\falt Times New Roman};}}\n"
    "{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}\n"
    "{\\stylesheet{\\s0\\snext0\\f3\\fs24 Normal;}\n{\\s1\\sbasedon0\\snext0\\f3\\fs48\\b "
    "Heading 1;}}\n"
    "{\\*\\generator LibreOffice}{\\info{\\creatim\\yr2024\\mo1\\dy1}}\\formshade\\paperh16838\\"
    "paperw11906\\margl1134\n"
    "\\sectd\\sbknone\\pgwsxn11906{\\*\\ftnsep\\chftnsep}\\pgndec\\pard\\plain \\s1\\f3\\fs48\\b{"
    "\\loch\n"
    "\\u1055\\'3f\\u1088\\'3f\\u1080\\'3f\\u1074\\'3f\\u1077\\'3f\\u1090\\'3f \\u171\\'ab\\u1084\\'"
    "3f\\u1080\\'3f\\u1088\\'3f\\u187\\'bb \\u233\\'3f}\n"
    "\\par \\trowd\\cellx3000\\cellx6000\\pard\\plain \\intbl{\\f2 Area}\\cell\\pard\\plain "
    "\\intbl{\\f2\\cf2 12\n"
    ",5 \\u1090\\'3f\\u1099\\'3f\\u1089\\'3f.}\\cell\\row\\pard\\plain \\loch\n"
    "\\par }";

bool Contains(const std::string& s, std::string_view part) {
  return s.find(part) != std::string::npos;
}

std::string WithoutLineBreaks(std::string s) {
  std::erase(s, '\r');
  std::erase(s, '\n');
  return s;
}

// Tokens of a text as one comparable string.
std::string TokenText(std::string_view rtf) {
  std::string out;
  for (const Token& t : TokenList(rtf)) {
    out += static_cast<char>('0' + static_cast<int>(t.kind));
    out += t.kind == TokenKind::kText ? t.text : t.word;
    out += std::to_string(t.param) + std::to_string(t.value) + '|';
  }
  return out;
}

TEST(Normalize, LibreOfficeOutputBecomesWordStyle) {
  const std::string out = Normalize(kLibreOffice);
  EXPECT_EQ(out.rfind("{\\rtf1\\ansi\\ansicpg1251", 0), 0u) << out.substr(0, 60);
  // Cyrillic and the other 1251 characters as lower-case \'xx, the rest as \uN?
  EXPECT_TRUE(Contains(out, "\\'cf\\'f0\\'e8\\'e2\\'e5\\'f2 \\'ab\\'ec\\'e8\\'f0\\'bb \\u233?"));
  EXPECT_FALSE(Contains(out, "\\u1055"));
  EXPECT_FALSE(Contains(out, "\\'3f"));
  // the fonts that carry Cyrillic text get charset 204; Times New Roman,
  // unused, keeps 0, the symbol font keeps 2
  EXPECT_TRUE(Contains(out, "{\\f3\\froman\\fcharset204"));
  EXPECT_TRUE(Contains(out, "{\\f2\\fswiss\\fcharset204"));
  EXPECT_TRUE(Contains(out, "{\\f0\\froman\\fcharset0"));
  EXPECT_TRUE(Contains(out, "\\fcharset2\\fprq2 Symbol;"));
  EXPECT_FALSE(Contains(out, "\\uc"));
}

TEST(Normalize, NoLineBreakInsideTextAndEveryWordDelimited) {
  const std::string out = Normalize(kLibreOffice);
  // removing every line break changes neither the tokens nor the text
  EXPECT_EQ(TokenText(WithoutLineBreaks(out)), TokenText(out));
  EXPECT_EQ(PlainText(WithoutLineBreaks(out)), PlainText(kLibreOffice));
  // the input's own line break inside "12\n,5" is gone from the output text
  EXPECT_TRUE(Contains(out, "12,5 \\'f2\\'fb\\'f1."));
}

TEST(Normalize, KeepsTheText) {
  EXPECT_EQ(PlainText(Normalize(kLibreOffice)), "Привет «мир» ?\nArea\t12,5 тыс.\n\n"_w);
}

TEST(Normalize, WordStyleInputIsStable) {
  const std::string once = Normalize(kLibreOffice);
  EXPECT_EQ(Normalize(once), once);
  const std::string word =
      "{\\rtf1\\ansi\\ansicpg1251\\uc1\\deff0{\\fonttbl{\\f0\\froman\\fcharset204\\fprq2 Times "
      "New Roman;}}{\\colortbl;\\red0\\green0\\blue0;}\\pard\\plain\\f0\\fs24 \\'d4\\'c8\\'ce "
      "_\\'ea\\'ee\\'e4\\par }";
  const std::string out = Normalize(word);
  EXPECT_TRUE(Contains(out, "\\'d4\\'c8\\'ce _\\'ea\\'ee\\'e4\\par")) << out;
  EXPECT_EQ(Normalize(out), out);
}

struct DecodeCase {
  const char* name;
  std::string rtf;
  std::string text;  // the expected plain text, UTF-8
};

class NormalizeDecodes : public testing::TestWithParam<DecodeCase> {};

TEST_P(NormalizeDecodes, TextSurvives) {
  const std::string out = Normalize(GetParam().rtf);
  EXPECT_EQ(platform::Cp1251ToUtf8(PlainText(out)), GetParam().text) << out;
  EXPECT_EQ(Normalize(out), out);
}

const std::string kFonts =
    "{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f1\\fcharset204 Arial Cyr;}{\\f2\\fcharset2 Symbol;}}";

INSTANTIATE_TEST_SUITE_P(
    Cases, NormalizeDecodes,
    testing::Values(
        // a 1252 document: \'e9 in a Latin font is é, \'93 a quote
        DecodeCase{"latin", "{\\rtf1\\ansi" + kFonts + "\\f0 caf\\'e9 \\'93q\\'94\\par}",
                   "caf? “q”\n"},  // é: not in 1251
        // \'xx in a Cyrillic font of a 1252 document is Cyrillic
        DecodeCase{"cyrillic_font", "{\\rtf1\\ansi" + kFonts + "\\f1 \\'cf\\'c8\\par}", "ПИ\n"},
        // raw 8-bit text of a 1251 document
        DecodeCase{"raw_bytes", std::string("{\\rtf1\\ansi\\ansicpg1251 ") + "Ёж№"_w + "\\par}",
                   "Ёж№\n"},
        // \uc2 with two fallback bytes, \uc0 with none
        DecodeCase{"uc2",
                   "{\\rtf1\\ansi{\\uc2\\u1046\\'c6\\'c6\\u1046\\'c6\\'c6}\\uc0\\u1046 x\\par}",
                   "ЖЖЖx\n"},
        // a character outside 1251 and outside the BMP
        DecodeCase{"surrogates", "{\\rtf1\\ansi\\u-10179?\\u-8704?\\u8364?\\par}", "?€\n"},
        // a euro sign (0x88 in 1251) in a Latin font stays a euro sign
        DecodeCase{"euro_in_latin_font", "{\\rtf1\\ansi" + kFonts + "\\f0\\u8364?\\par}", "€\n"},
        // a font table amid the body is dropped: the text after it keeps its letters when
        // the normalised document is read again
        DecodeCase{"table_amid_body", "{\\rtf1\\u1{\\fonttbl{\\f0}}\\u1051}", "Л\n"},
        // text that is not RTF at all becomes paragraphs
        DecodeCase{"not_rtf", "line one\r\nline two", "line one\nline two\n"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(Normalize, EuroInLatinFontIsWrittenAsUnicode) {
  // \'88 in a charset 0 font would read as a circumflex accent
  const std::string out = Normalize("{\\rtf1\\ansi" + kFonts + "\\f0\\u8364?\\f1\\u8364?\\par}");
  EXPECT_TRUE(Contains(out, "\\f0\\u8364?\\f1\\'88")) << out;
}

TEST(Normalize, DocumentPartsAreSeparated) {
  const Document doc = ParseDocument(kLibreOffice);
  ASSERT_EQ(doc.fonts.size(), 4u);
  EXPECT_EQ(doc.fonts[3].name, "Liberation Serif");
  EXPECT_EQ(doc.fonts[3].charset, 204);
  EXPECT_EQ(doc.default_font, 3);
  ASSERT_EQ(doc.colors.size(), 3u);
  EXPECT_TRUE(doc.colors[0].automatic);
  EXPECT_EQ(doc.colors[2], (ColorEntry{false, 255, 0, 0}));
  ASSERT_EQ(doc.styles.size(), 2u);
  EXPECT_EQ(doc.styles[1].name, "Heading 1");
  EXPECT_EQ(doc.styles[1].number, 1);
  EXPECT_TRUE(Contains(doc.header_groups, "{\\*\\generator LibreOffice}"));
  EXPECT_TRUE(Contains(doc.doc_format, "\\paperh16838"));
  EXPECT_EQ(doc.body.rfind("\\sectd", 0), 0u);
}

TEST(Normalize, CyrillicFontNamesSurvive) {
  // a Cyrillic name as \'xx of a charset 204 font, and as \uN in a charset 0 one
  const std::string out = Normalize(
      "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset204 \\'d2\\'e5\\'f1\\'f2;}{\\f1\\fcharset0 "
      "\\u1040?b;}}\\f0 x\\par}");
  const Document doc = ParseDocument(out);
  ASSERT_EQ(doc.fonts.size(), 2u);
  EXPECT_EQ(doc.fonts[0].name, "Тест"_w);
  EXPECT_EQ(doc.fonts[1].name, "Аb"_w);
  EXPECT_NE(out.find("{\\f0\\fcharset204\\'d2\\'e5\\'f1\\'f2;}"), std::string::npos) << out;
}

TEST(Normalize, BlanksBetweenHeaderGroupsKeepTheTables) {
  const Document doc = ParseDocument(
      "{\\rtf1\\ansi\\deff0 {\\fonttbl{\\f0 Arial;}} {\\colortbl;\\red1\\green2\\blue3;} "
      "\\paperw9000 \\pard x\\par}");
  EXPECT_EQ(doc.colors.size(), 2u);
  EXPECT_EQ(doc.doc_format, "\\paperw9000 ");
  EXPECT_EQ(doc.body, "\\pard x\\par \r\n");
}

// The text of a document is the text of its normalised form, however odd the document: a
// table amid the body, blanks at the start of the body, a symbol font holding letters, junk
// before a table's word, control characters before header words (a code page, a word the
// body would read as a blank, an unknown word and the blank after it) or before a header
// group's word (a NUL byte, a backslash and a NUL, a \uc).
TEST(Normalize, KeepsTheTextOfOddDocuments) {
  using namespace std::string_literals;
  const std::string cases[] = {
      "{\\rtf1\\u1{\\fonttbl{\\f0}}\\u1051}",
      "{\\rtf1\\ansi\\ansicpg1251{\\*\\t x} a\\'c0}",
      "{\\rtf1\\ansi\\ansicpg1251 \x19 {\\b x}}",
      "{\\rtf1\\ansi\\ansicpg1251 {\\*\\t x} \\'c0}",
      "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset2 Symbol;}}\\f0\\'cf\\u1071?\\par}",
      "{\\rtf1\\ansi\\ansicpg1251{\0\0\\fonttbl{\\f0\\fcharset0 A;}}\\'cf\\par}"s,
      "{\\rtf1\0\\pc\x80}"s,
      "{\\rtf1\x01\\enspace}",
      "{\\rtf1\x01\\a\x19 }",
      "{\\rtf1{\0\\filetbl o}}"s,
      "{\\rtf1{\\\0\\fonttbl\\f0}\x80}"s,
      "{\\rtf1{\\uc\\colortbl} }",
  };
  for (const std::string& rtf : cases) {
    const std::string out = Normalize(rtf);
    EXPECT_EQ(platform::Cp1251ToUtf8(PlainText(out)), platform::Cp1251ToUtf8(PlainText(rtf)))
        << rtf << "\n"
        << out;
  }
}

TEST(Normalize, LooksLikeRtf) {
  EXPECT_TRUE(LooksLikeRtf("  \r\n{\\rtf1 x}"));
  EXPECT_FALSE(LooksLikeRtf("PK\x03\x04"));
  EXPECT_FALSE(LooksLikeRtf(""));
}

}  // namespace
}  // namespace document::rtf
