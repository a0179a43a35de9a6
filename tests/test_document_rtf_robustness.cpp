// Malformed input through every part of the toolkit: truncations of a real
// document, random edits and random bytes (fixed seed, bounded count). Each
// must give output without a crash, with balanced groups.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "document/rtf/merge.h"
#include "document/rtf/normalize.h"
#include "document/rtf/plain_text.h"
#include "document/rtf/rich_model.h"
#include "document/rtf/tokenizer.h"

namespace document::rtf {
namespace {

const std::string kDocument =
    "{\\rtf1\\ansi\\deff3\\adeflang1025\n"
    "{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 Times New Roman;}{\\f3\\froman\\fprq2\\fcharset128 "
    "Liberation Serif{\\*\\falt Times New Roman};}}\n"
    "{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}\n"
    "{\\stylesheet{\\s0\\snext0\\f3\\fs24 Normal;}{\\s1\\sbasedon0\\snext0\\f3\\fs48\\b Heading "
    "1;}{\\*\\cs2\\cf2 Strong;}}\n"
    "{\\info{\\title \\u1058\\'3f}}\\paperw11906\\sectd{\\*\\ftnsep\\chftnsep}\\pard\\plain \\s1{"
    "\\loch\\u1055\\'3f\\u1088\\'3f \\uc2\\u-3913\\'3f\\'3f {\\uc0\\u8364 x}}\\par "
    "\\trowd\\cellx3000\\cellx6000\\pard\\plain \\intbl{\\f0\\cf2 \\'cf\\'f0 12,5}\\cell\\pard\\"
    "plain\\intbl{\\cs2 b\\~c\\line d}\\cell\\row\\pard{\\pict\\wmetafile8\\picw10 0a0b\\bin4 "
    "{}\\}}{\\field{\\*\\fldinst HYPERLINK}{\\fldrslt link}}\\page\\pard\\pagebb end\\par }";

// Groups of a text are balanced: no close without an open, none left open.
bool Balanced(std::string_view rtf) {
  int depth = 0;
  // Counting tokens, not characters, leaves out escaped braces and those inside \bin data.
  for (const Token& t : TokenList(rtf)) {
    if (t.kind == TokenKind::kGroupStart) ++depth;
    // The early exit matters for text such as "}{", whose final depth is 0 although its first
    // close has no open.
    if (t.kind == TokenKind::kGroupEnd && --depth < 0) return false;
  }
  return depth == 0;
}

void Exercise(const std::string& input) {
  const std::string normalized = Normalize(input);
  EXPECT_TRUE(Balanced(normalized)) << "input: " << input;
  MergedDocument doc;
  doc.Paste(input);
  doc.AppendPageBreak();
  // The normalised form goes in after the raw one, so a paste also has to cope with whatever the
  // malformed paste left in the document.
  doc.Paste(normalized);
  EXPECT_TRUE(Balanced(doc.ToRtf())) << "input: " << input;
  // The results are dropped: these two calls only have to return.
  PlainText(input);
  BuildRichModel(input);
}

TEST(Robustness, EveryTruncationOfARealDocument) {
  // The bounds take in both the empty input and the whole document.
  for (std::size_t n = 0; n <= kDocument.size(); ++n) Exercise(kDocument.substr(0, n));
}

TEST(Robustness, RandomEditsOfARealDocument) {
  std::mt19937 random(20240601);
  // The backslash stands twice, which doubles its chance of being drawn.
  constexpr std::string_view kSpecial = "{}\\\\'0123456789-* ;ucbinpar\r\n\xcf\xff";
  for (int round = 0; round < 600; ++round) {
    std::string input = kDocument;
    const int edits = 1 + static_cast<int>(random() % 8);
    for (int e = 0; e < edits; ++e) {
      const std::size_t at = random() % input.size();
      const char c = random() % 4 == 0 ? static_cast<char>(random() % 256)
                                       : kSpecial[random() % kSpecial.size()];
      switch (random() % 3) {
        case 0:
          input[at] = c;
          break;
        case 1:
          // Replacing zero characters inserts c before position at.
          input.replace(at, 0, 1, c);
          break;
        default:
          input.erase(at, 1 + random() % 4);
          break;
      }
      // The next edit takes random() modulo input.size(), which must not be zero.
      if (input.empty()) input.push_back('{');
    }
    Exercise(input);
  }
}

TEST(Robustness, RandomBytes) {
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    // Even rounds start with an RTF header, odd ones with nothing.
    std::string input = round % 2 == 0 ? "{\\rtf1" : "";
    const std::size_t length = random() % 400;
    for (std::size_t i = 0; i < length; ++i) {
      input += random() % 3 == 0 ? "{}\\'u0"[random() % 6] : static_cast<char>(random() % 256);
    }
    Exercise(input);
  }
}

}  // namespace
}  // namespace document::rtf
