#include <gtest/gtest.h>
#ifndef _WIN32
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "document/rtf/merge.h"
#include "document/rtf/plain_text.h"
#include "document/rtf/rich_model.h"
#include "document/rtf/tokenizer.h"
#include "platform/files.h"
#include "platform/text.h"
#include "support/file_bytes.h"
#include "support/full_disk.h"
#include "support/pdf_pages.h"
#include "support/scratch_dir.h"

extern char** environ;

namespace document::rtf {
namespace {

using namespace platform::literals;

const std::string kActive =
    "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\froman\\fcharset204 Times New "
    "Roman;}{\\f1\\fswiss\\fcharset204 Arial;}}"
    "{\\colortbl;\\red255\\green0\\blue0;}"
    "{\\stylesheet{\\ql\\f0\\fs24 Normal;}{\\s1\\ql\\b\\f1\\fs32\\sbasedon0\\snext0 heading 1;}}"
    "\\pard\\plain\\s1\\f1\\cf1 A1\\par\\pard\\plain\\f0 A2\\par}";

const std::string kPasted =
    "{\\rtf1\\ansi\\ansicpg1251\\deff1{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}{\\f1\\fmodern"
    "\\fcharset204 Courier New;}}"
    "{\\colortbl;\\red0\\green0\\blue255;\\red255\\green0\\blue0;}"
    "{\\stylesheet{\\ql\\f1\\fs24 Normal;}{\\s1\\ql\\b\\f0\\fs32\\sbasedon0\\snext0 heading "
    "1;}{\\s2\\ql\\i\\f1\\cf1\\sbasedon1\\snext2 quote;}{\\*\\cs3\\additive\\cf2 strong;}}"
    "\\paperw5000\\pard\\plain\\s1\\f1\\cf1 B1\\par\\pard\\plain\\s2\\f0\\cf2 B2\\par"
    "\\pard\\plain B3\\par}";

struct Styled {
  std::string text, font;
  uint32_t color;
  bool has_color;
};

// Text, font and colour of every run of the paragraphs.
std::vector<Styled> Runs(const std::string& rtf) {
  std::vector<Styled> out;
  for (const Block& block : BuildRichModel(rtf).blocks) {
    if (const auto* p = std::get_if<Paragraph>(&block)) {
      for (const Run& run : p->runs) out.push_back({run.text, run.font, run.color, run.has_color});
    }
  }
  return out;
}

TEST(Merge, PastedDocumentKeepsItsFontsAndColours) {
  MergedDocument doc(kActive);
  doc.Paste(kPasted);
  const auto runs = Runs(doc.ToRtf());
  ASSERT_EQ(runs.size(), 5u);
  EXPECT_EQ(runs[0].text, "A1");
  EXPECT_EQ(runs[0].font, "Arial");
  EXPECT_EQ(runs[0].color, 0xFF0000u);
  EXPECT_EQ(runs[1].font, "Times New Roman");
  EXPECT_FALSE(runs[1].has_color);
  EXPECT_EQ(runs[2].text, "B1");
  EXPECT_EQ(runs[2].font, "Courier New");
  EXPECT_EQ(runs[2].color, 0x0000FFu);
  EXPECT_EQ(runs[3].text, "B2");
  EXPECT_EQ(runs[3].font, "Arial");
  EXPECT_EQ(runs[3].color, 0xFF0000u);
  // the pasted default font goes with the pasted text after \plain
  EXPECT_EQ(runs[4].text, "B3");
  EXPECT_EQ(runs[4].font, "Courier New");
}

TEST(Merge, TablesReuseEqualEntriesAndAppendNewOnes) {
  MergedDocument doc(kActive);
  doc.Paste(kPasted);
  const Document& d = doc.document();
  ASSERT_EQ(d.fonts.size(), 3u);  // Arial reused, Courier New added
  EXPECT_EQ(d.fonts[2].name, "Courier New");
  EXPECT_EQ(d.fonts[2].number, 2);
  ASSERT_EQ(d.colors.size(), 3u);  // red reused, blue added
  EXPECT_EQ(d.colors[2], (ColorEntry{false, 0, 0, 255}));
  // "heading 1" reused; "quote" and "strong" added with new numbers, their
  // references renumbered
  ASSERT_EQ(d.styles.size(), 4u);
  EXPECT_EQ(d.styles[2].name, "quote");
  EXPECT_EQ(d.styles[2].number, 2);
  EXPECT_NE(d.styles[2].body.find("\\f2\\cf2\\sbasedon1\\snext2"), std::string::npos)
      << d.styles[2].body;
  EXPECT_EQ(d.styles[3].kind, StyleKind::kCharacter);
  EXPECT_EQ(d.styles[3].number, 3);
  EXPECT_NE(d.styles[3].body.find("\\cf1"), std::string::npos) << d.styles[3].body;
  // the pasted document's formatting is not taken over
  EXPECT_EQ(doc.ToRtf().find("paperw5000"), std::string::npos);
}

// The parameters of some control words in the body, in order.
std::string Params(std::string_view rtf, std::initializer_list<std::string_view> words) {
  std::string out;
  for (const Token& t : TokenList(rtf)) {
    for (std::string_view w : words) {
      if (t.Is(w) && t.has_param) out += std::string(w) + std::to_string(t.param) + ' ';
    }
  }
  return out;
}

TEST(Merge, EntriesNumberedAtTheLargestIntLeaveTheLowestFreeNumbers) {
  // A writer numbered its font and style 2147483647: the next number would overflow.
  MergedDocument doc(
      "{\\rtf1{\\fonttbl{\\f2147483647 Arial;}{\\f0 Times;}}"
      "{\\stylesheet{\\s2147483647 quote;}}\\f2147483647 a\\par}");
  doc.Paste(
      "{\\rtf1{\\fonttbl{\\f0 Courier New;}{\\f1 Symbol;}}"
      "{\\stylesheet{\\s1 heading;}{\\s2 note;}}\\f0\\s1 b\\par}");
  const Document& d = doc.document();
  ASSERT_EQ(d.fonts.size(), 4u);
  EXPECT_EQ(d.fonts[2].number, 1);  // 0 is Times
  EXPECT_EQ(d.fonts[3].number, 2);
  ASSERT_EQ(d.styles.size(), 3u);
  EXPECT_EQ(d.styles[1].number, 1);
  EXPECT_EQ(d.styles[2].number, 2);
}

TEST(Merge, EveryReferenceOfThePastedBodyIsRenumbered) {
  // pasted fonts 0,1 -> 1,2; colours 1,2,3 -> 3,1,2; styles 5,6 -> 2,3
  const std::string pasted =
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fcharset204 Arial;}{\\f1\\fcharset204 Verdana;}}"
      "{\\colortbl;\\red1\\green1\\blue1;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}"
      "{\\stylesheet{\\s5 Five;}{\\*\\cs6 Six;}}"
      "\\pard\\plain\\s5\\trowd\\clcbpat1\\clcfpat2\\clbrdrt\\brdrs\\brdrcf3\\cellx1000"
      "\\pard\\intbl{\\cs6\\f1\\af0\\cf1\\cb2\\highlight3\\chcbpat1\\ulc2 x}\\cell\\row}";
  const std::string active =
      "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fcharset204 Times;}}"
      "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}"
      "{\\stylesheet{Normal;}{\\s1 One;}}\\pard\\plain A\\par}";
  MergedDocument doc(active);
  doc.Paste(pasted);
  const std::string body = doc.BodyPart(0, doc.body_size());
  EXPECT_EQ(
      Params(body.substr(body.find("\\trowd")), {"s", "cs", "f", "af", "cf", "cb", "highlight",
                                                 "chcbpat", "ulc", "clcbpat", "clcfpat", "brdrcf"}),
      "clcbpat3 clcfpat1 brdrcf2 cs3 f2 af1 cf3 cb1 highlight2 chcbpat3 ulc1 ");
  EXPECT_NE(body.find("\\s2\\trowd"), std::string::npos);
}

TEST(Merge, PageBreakAfterATableRowStartsTheNextParagraph) {
  const std::string table =
      "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset204 Arial;}}\\pard\\plain "
      "\\'cf\\par\\trowd\\cellx3000\\cellx6000\\pard\\intbl a\\cell b\\cell\\row}";
  MergedDocument doc;
  doc.Paste(table);
  doc.AppendPageBreak();
  doc.Paste(table);
  const std::string body = doc.BodyPart(0, doc.body_size());
  // the break rides on the paragraph properties, not on a \page after \row
  EXPECT_EQ(body.find("\\page "), std::string::npos);
  EXPECT_NE(body.find("\\pagebb\\'cf"), std::string::npos) << body;
  EXPECT_EQ(PlainText(doc.ToRtf()), "П\na\tb\n\fП\na\tb\n"_w);
}

TEST(Merge, PageBreakBeforeATableAndAtTheEnd) {
  const std::string table_first =
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\trowd\\cellx3000\\pard\\intbl x\\cell\\row}";
  MergedDocument doc;
  doc.Paste(table_first);
  doc.AppendPageBreak();
  doc.Paste(table_first);
  doc.AppendPageBreak();
  EXPECT_EQ(PlainText(doc.ToRtf()), "x\n\f\nx\n\f\n");
  const RichDocument rich = BuildRichModel(doc.ToRtf());
  ASSERT_EQ(rich.blocks.size(), 4u);
  EXPECT_TRUE(std::get<Paragraph>(rich.blocks[1]).page_break_before);
  EXPECT_TRUE(std::holds_alternative<Table>(rich.blocks[2]));
}

TEST(Merge, BreakAfterAnOpenParagraphClosesIt) {
  MergedDocument doc;
  doc.Paste("{\\rtf1\\ansi first}");
  doc.AppendPageBreak();
  doc.Paste("{\\rtf1\\ansi second\\par}");
  EXPECT_EQ(PlainText(doc.ToRtf()), "first\n\fsecond\n");
}

// The text of a long document read a few pastes at a time is the text of the whole, for
// every size of the parts: tables, open paragraphs and page breaks across their edges.
TEST(Merge, TheTextOfPastesReadPartByPartIsTheTextOfTheWhole) {
  const std::string pastes[] = {
      "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset204 Arial;}}\\pard\\plain "
      "\\'cf\\par\\trowd\\cellx3000\\cellx6000\\pard\\intbl a\\cell b\\cell\\row}",
      "{\\rtf1\\ansi open  }",
      "{\\rtf1\\ansi   }",
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\trowd\\cellx3000\\pard\\intbl x\\cell\\row}",
      "{\\rtf1\\ansi one \\line two\\tab three  \\par}",
      "{\\rtf1\\ansi last}"};
  for (bool breaks : {true, false}) {
    MergedDocument doc;
    for (int round = 0; round < 3; ++round) {
      for (const std::string& paste : pastes) {
        if (breaks && !doc.empty()) doc.AppendPageBreak();
        doc.Paste(paste);
      }
    }
    if (breaks) doc.AppendPageBreak();
    for (LineEnds ends : {LineEnds::kAsWritten, LineEnds::kTrimmed}) {
      const std::string whole = PlainText(doc.ToRtf(), ends);
      const std::size_t count = doc.paste_starts().size();
      for (std::size_t step = 1; step <= count; ++step) {
        PlainTextWriter writer(ends);
        std::string text;
        for (std::size_t first = 0; first < count; first += step)
          text += writer.Add(doc.PastesRtf(first, std::min(count, first + step)));
        text += writer.Finish();
        EXPECT_EQ(text, whole) << "parts of " << step << (breaks ? " pastes, breaks" : " pastes")
                               << (ends == LineEnds::kTrimmed ? ", trimmed" : "");
      }
    }
  }
}

TEST(Merge, FirstPasteIntoAnEmptyDocumentBringsThePageSetup) {
  MergedDocument doc;
  doc.Paste(kPasted);
  doc.Paste("{\\rtf1\\ansi\\paperw7000 x\\par}");
  const std::string rtf = doc.ToRtf();
  EXPECT_NE(rtf.find("\\paperw5000"), std::string::npos);
  EXPECT_EQ(rtf.find("\\paperw7000"), std::string::npos);
  EXPECT_EQ(rtf.find("\\paperw11906"), std::string::npos);
}

TEST(Merge, PastesWithoutBreakJoinAsAPasteDoes) {
  MergedDocument doc;
  EXPECT_TRUE(doc.empty());
  doc.Paste("{\\rtf1\\ansi one\\par}");
  doc.Paste("{\\rtf1\\ansi two\\par}");
  EXPECT_EQ(PlainText(doc.ToRtf()), "one\ntwo\n");
}

TEST(Merge, MergeTablesGivesTheRenumberedBody) {
  Document active = ParseDocument(kActive);
  const std::string body = MergeTables(active, ParseDocument(kPasted));
  EXPECT_EQ(Params(body, {"f"}), "f2 f1 ");  // no default-font fix-up here
}

// --- Pastes under a header seen before: one pass over the body -------------

const std::string kKnownHeader =
    "{\\rtf1\\ansi\\ansicpg1251\\deff0 {\\fonttbl{\\f0\\froman\\fcharset204\\fprq2 Times New "
    "Roman;}{\\f1\\fswiss\\fcharset204 Arial;}{\\f2\\fmodern\\fcharset0 Courier New;}"
    "{\\f3\\fnil\\fcharset2 Symbol;}}\r\n{\\colortbl ;\\red0\\green0\\blue0 ;}\r\n"
    "{\\stylesheet{\\ql\\widctlpar\\f0\\fs24\\lang1049 Normal;}}\r\n"
    "\\paperw11906\\paperh16838 ";

// The same pastes into two documents: through the parsed document each time, and as
// text (a header seen before goes the short way). Both must give the same bytes.
struct TwoWays {
  MergedDocument reference, shortcut;
  void Paste(const std::string& rtf, std::span<const RepeatedText> repeated = {}) {
    reference.Paste(ParseDocument(rtf));
    shortcut.Paste(rtf, repeated);
  }
  void Break() {
    reference.AppendPageBreak();
    shortcut.AppendPageBreak();
  }
};

TEST(MergeKnownHeader, BodiesGiveTheBytesOfTheWholeWay) {
  // Bodies of profiles as a fill leaves them: blanks before braces, lost line breaks,
  // 8-bit text, tabs and control characters, fonts of other code pages, open groups.
  const char* const kBodies[] = {
      "\\pard\\plain \\'c0\\'e1 \\b text\\b0\\par \r\n\\pard x\\par \r\n",
      "\\trowd\\cellx3700 \\pard\\intbl\\f1\\ql \\cell\\pard\\intbl 5\\cell\\row \r\n",
      "\\pard\\par\\'ef\\'f0\\par\\pard \\fs024 \xe0\xe1\tz\x01 y\\cf1.\\line end",
      "{\\f2 ascii only}{\\b\\f1 \\'e0}\\pard plain\\plain \\'e1 \\~\\-\\_ \\{\\}\\\\\\*\\par",
      "\\pard {\\f3 a}\\par",             // symbol font: the whole way
      "\\pard {\\f2 \\'e0}\\par",         // Cyrillic in a Latin font changes the font
      "\\pard \\u1072?\\uc0 x\\par",      // \u and \uc
      "\\pard \\'E0 \\'41\\par",          // upper-case hex, an ASCII byte as hex
      "\\pard {\\pict\\bin3 {}\\}\\par",  // binary data
      "\\pard {\\b open group",           // groups the document does not close
      "\\pard \\fs99999999999 x\\par",    // a number the tokenizer clamps
      "\\sect\\par\\row\\cell",           // no text at all
      "",                                 // nothing
      "{\\*\\bkmkstart a}\\pard\\sl-192\\slmult0 -5\\par\\page\\par",
      "\\par x\\pard\\b\\pard\\b0 ",  // the paragraph stays open past text-free pieces
  };
  for (bool breaks : {false, true}) {
    TwoWays two;
    for (const char* body : kBodies) {
      SCOPED_TRACE(body);
      for (int i = 0; i < 2; ++i) {
        two.Paste(kKnownHeader + body + "}");
        if (breaks) two.Break();
        ASSERT_EQ(two.shortcut.ToRtf(), two.reference.ToRtf());
      }
    }
    EXPECT_GE(two.shortcut.known_header_pastes(), 12u);  // the bodies the short way handles
  }
}

TEST(MergeKnownHeader, RandomBodiesGiveTheBytesOfTheWholeWay) {
  const char* const kPieces[] = {
      "\\pard",  "\\plain", "\\par",    "\\par \r\n", "\\cell", "\\row \r\n", "\\trowd",
      "\\intbl", "\\f0",    "\\f1 ",    "\\f2",       "\\f3",   "\\f7",       "\\b",
      "\\b0 ",   "\\fs24",  "\\cf1",    "\\sect",     "\\page", "\\tab",      "\\line",
      "{",       "}",       " ",        "text",       "-12",    ".",          "\\'e0",
      "\\'c0",   "\xe0",    "\t",       "\r\n",       "\\~",    "\\{",        "\\\\",
      "\\*",     "\\'41",   "\\u1072?", "\\'E0",      "\\'",    "\\",         "\\s0",
      "5",       "\\ql ",   "\\bullet", "\\f5 ",      "\\f9",   "\\cf2",      "\\s3"};
  // The header of the first rounds keeps its numbers here, the other changes them.
  const std::string renumbering_header =
      "{\\rtf1\\ansi\\ansicpg1251\\deff0 {\\fonttbl{\\f0\\froman\\fcharset204 Times New "
      "Roman;}{\\f5\\fswiss\\fcharset204 Arial;}{\\f9\\fmodern\\fcharset0 Courier New;}"
      "{\\f3\\fnil\\fcharset2 Symbol;}}{\\colortbl ;\\red9\\green9\\blue9 ;\\red0\\green0\\blue0 ;}"
      "{\\stylesheet{\\ql Normal;}{\\s3\\ql\\b heading;}}";
  std::mt19937 random(12);
  std::size_t known = 0;
  for (int round = 0; round < 40; ++round) {
    TwoWays two;
    for (int paste = 0; paste < 12; ++paste) {
      std::string body;
      const int length = std::uniform_int_distribution<int>(0, 40)(random);
      for (int k = 0; k < length; ++k)
        body +=
            kPieces[std::uniform_int_distribution<std::size_t>(0, std::size(kPieces) - 1)(random)];
      SCOPED_TRACE(body);
      two.Paste((round < 20 ? kKnownHeader : renumbering_header) + body + "}");
      if (random() % 3 != 0) two.Break();
      ASSERT_EQ(two.shortcut.ToRtf(), two.reference.ToRtf());
    }
    known += two.shortcut.known_header_pastes();
  }
  EXPECT_GE(known, 40u);  // the short way is taken often enough to be tested
}

TEST(MergeKnownHeader, TemplatesFilledAgainGiveTheBytesOfTheWholeWay) {
  // A template's text between its values repeats from paste to paste, and the paste is
  // told so; the values change the state the text after them starts in (a font, a group,
  // a control word that wants a blank, the text that carries the page break), and some
  // hints are wrong, so the repeated text must be written as the walk would write it then.
  const char* const kText[] = {"\\pard",     "\\pard\\intbl\\f0\\fs16\\ql ",
                               "\\row \r\n", "\\trowd\\cellx640",
                               "\\cell",     "\\par",
                               "\\par \r\n", "\\f1 ",
                               "\\f2",       "\\plain",
                               "{",          "}",
                               " ",          "text",
                               "\\'e0\\'e1", "\xe0",
                               "\\b0 ",      "\\tab",
                               "\\\\",       "5",
                               "\\cf1",      "\\intbl",
                               "\\sect",     "\\{",
                               "\\line",     "\r\n",
                               "\\ql",       "-3"};
  const char* const kValues[] = {"",     "12,5", "\\'c0\\'e1", "\\cell", "{\\b x}", "{", "}",
                                 "\\f2", "\\f1", "a b",        "\\",     "\\par",   " ", "\\plain"};
  std::mt19937 random(7);
  auto pick = [&random](const auto& list) {
    return std::string(
        list[std::uniform_int_distribution<std::size_t>(0, std::size(list) - 1)(random)]);
  };
  std::size_t replayed = 0;
  for (int round = 0; round < 60; ++round) {
    std::vector<std::string> pieces;  // the template's text; a value goes after each piece
    const int count = std::uniform_int_distribution<int>(1, 12)(random);
    for (int k = 0; k < count; ++k) {
      std::string piece;
      const int length = std::uniform_int_distribution<int>(1, 10)(random);
      for (int i = 0; i < length; ++i) piece += pick(kText);
      pieces.push_back(std::move(piece));
    }
    const bool lies = round % 4 == 3;  // hints that do not match the text
    TwoWays two;
    for (int paste = 0; paste < 10; ++paste) {
      std::string rtf = kKnownHeader;
      std::vector<RepeatedText> repeated;
      for (std::size_t k = 0; k < pieces.size(); ++k) {
        std::string piece = pieces[k];
        if (lies && random() % 2) {  // the same place and length, other bytes
          for (char& c : piece)
            if (c == '0' || c == '1' || c == '2' || c == 'b' || c == 'i') {
              c = "1020bi"[random() % 6];
              break;
            }
        }
        repeated.push_back({rtf.size(), piece.size(), k});
        rtf += piece;
        if (random() % 3 == 0) rtf += pick(kValues);
      }
      rtf += "}";
      if (lies) {
        for (RepeatedText& r : repeated) {
          if (random() % 2) r.id = random() % 3;
          if (random() % 3 == 0)
            r.length = std::min<std::uint64_t>(r.length + random() % 5, rtf.size() - r.at);
          if (random() % 3 == 0 && r.at > 0) r.at -= 1, r.length += 1;
        }
        std::vector<RepeatedText> ordered;  // overlapping hints are dropped whole: keep order
        for (const RepeatedText& r : repeated)
          if (ordered.empty() || r.at >= ordered.back().at + ordered.back().length)
            ordered.push_back(r);
        repeated = std::move(ordered);
      }
      SCOPED_TRACE(rtf);
      two.Paste(rtf, repeated);
      if (random() % 2) two.Break();
      ASSERT_EQ(two.shortcut.ToRtf(), two.reference.ToRtf());
    }
    replayed += two.shortcut.replayed_stretches();
  }
  EXPECT_GE(replayed, 300u);  // repeated text is written again often enough to be tested
}

TEST(MergeKnownHeader, HintsOutOfOrderOrBeyondTheTextAreLeftAlone) {
  const std::string rtf = kKnownHeader + "\\pard\\b bold\\b0\\par \r\n\\pard plain\\par}";
  const std::vector<std::vector<RepeatedText>> hints = {
      {{kKnownHeader.size(), 30, 1}, {kKnownHeader.size() + 10, 10, 2}},  // overlapping
      {{kKnownHeader.size(), rtf.size(), 1}},                             // beyond the end
      {{rtf.size(), 1, 1}},
      {{0, rtf.size(), 1}},  // the whole text, header and all
  };
  for (const auto& repeated : hints) {
    TwoWays two;
    for (int i = 0; i < 3; ++i) {
      two.Paste(rtf, repeated);
      two.Break();
    }
    EXPECT_EQ(two.shortcut.ToRtf(), two.reference.ToRtf());
  }
}

TEST(MergeKnownHeader, HeadersWhoseNumbersChangeAreRenumberedOnTheShortWay) {
  // Its Arial becomes font 1 here, its red colour 1, its style 3 style 1.
  const std::string renumbered =
      "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\froman\\fcharset204 Times New Roman;}"
      "{\\f5\\fswiss\\fcharset204 "
      "Arial;}}{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}"
      "{\\stylesheet{\\ql Normal;}{\\s3\\ql\\b\\f5 heading;}}"
      "\\pard\\s3\\f5\\cf2 a\\f0\\cf1\\f9 b\\par}";
  TwoWays two;
  for (int i = 0; i < 3; ++i) {
    two.Paste(renumbered);
    two.Break();
  }
  EXPECT_EQ(two.shortcut.ToRtf(), two.reference.ToRtf());
  EXPECT_EQ(two.shortcut.known_header_pastes(), 2u);
  EXPECT_NE(two.shortcut.ToRtf().find("\\s1\\f1\\cf2 a\\f0\\cf1\\f9 b"), std::string::npos);
}

// A line of about 40 KB of text, and a document that holds it as one paragraph.
struct LongPaste {
  std::string line;
  std::string pasted;
  LongPaste() {
    for (int i = 0; i < 3000; ++i) line += "\\'e0\\'e1 " + std::to_string(i) + " ";
    pasted =
        "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fcharset204 "
        "Times New Roman;}}\\pard\\plain " +
        line + "\\par}";
  }
};

TEST(Merge, ALongDocumentGoesOnInAScratchFile) {
  // 150 pastes of about 40 KB: the body passes the few megabytes kept in memory.
  const LongPaste long_paste;
  const std::string& line = long_paste.line;
  const std::string& pasted = long_paste.pasted;
  MergedDocument doc;
  for (int i = 0; i < 150; ++i) doc.Paste(pasted);
  EXPECT_LT(doc.document().body.size(), std::size_t{4} << 20);
  EXPECT_GT(doc.body_size(), std::uint64_t{5} << 20);
  const std::string rtf = doc.ToRtf();
  const std::size_t head = rtf.size() - doc.body_size() - 1;
  const std::string body = rtf.substr(head, doc.body_size());
  EXPECT_EQ(body.substr(0, 12), "\\pard\\plain ");
  for (auto [begin, end] : {std::pair<std::uint64_t, std::uint64_t>{0, 100},
                            {(4u << 20) - 50, (4u << 20) + 50},
                            {doc.body_size() - 10, doc.body_size() + 10}})
    EXPECT_EQ(doc.BodyPart(begin, end), body.substr(begin, end - begin));
  std::string pieces;
  ASSERT_TRUE(doc.WriteRtf([&](std::string_view piece) {
    pieces += piece;
    return true;
  }));
  EXPECT_TRUE(pieces == rtf);
  // Every paste is there, whole and in order.
  std::size_t pastes = 0;
  for (std::size_t at = body.find(line); at != std::string::npos; at = body.find(line, at + 1))
    ++pastes;
  EXPECT_EQ(pastes, 150u);
  EXPECT_TRUE(body.ends_with(line + "\\par \r\n"));
}

// A long document is saved as its own scratch file when its tables are the ones the file
// began with; pastes after the save go on in a copy and leave the saved file alone.
TEST(Merge, ALongDocumentIsSavedAsItsScratchFile) {
  const testsupport::ScratchDir dir("merge_saved");
  const std::string pasted = LongPaste().pasted;
  auto document = [&pasted](int pastes) {
    MergedDocument doc;
    for (int i = 0; i < pastes; ++i) {
      doc.Paste(pasted);
      doc.AppendPageBreak();  // the end of the document has a page break to write
    }
    return doc;
  };
  MergedDocument doc = document(150);
  const std::string rtf = doc.ToRtf();
  const std::string first = (dir.Path() / "first.rtf").string();
  const std::string second = (dir.Path() / "second.rtf").string();
  auto save_as = [](const std::string& path) {
    return [path](platform::ScratchFile& file) {
      return platform::ReplaceFileWithScratch(platform::Utf8ToCp1251(path), file);
    };
  };
  // A replace that fails leaves the document as it was.
  EXPECT_FALSE(doc.SaveScratchAs([](platform::ScratchFile&) { return false; }));
  EXPECT_TRUE(doc.ToRtf() == rtf);
  const bool saved = doc.SaveScratchAs(save_as(first));
#ifndef _WIN32
  ASSERT_TRUE(saved);
#endif
  if (!saved) return;
  EXPECT_TRUE(testsupport::ReadFileBytes(first) == rtf);
  EXPECT_TRUE(doc.ToRtf() == rtf);
  EXPECT_FALSE(doc.SaveScratchAs(save_as(second)));  // saved once: the next save copies
  for (int i = 0; i < 100; ++i) {
    doc.Paste(pasted);
    doc.AppendPageBreak();
  }
  EXPECT_TRUE(testsupport::ReadFileBytes(first) == rtf);
  const std::string longer = document(250).ToRtf();
  EXPECT_TRUE(doc.ToRtf() == longer);
  ASSERT_TRUE(doc.SaveScratchAs(save_as(second)));
  EXPECT_TRUE(testsupport::ReadFileBytes(second) == longer);
  // A font first pasted after the body began to spill changes the tables: no shortcut.
  MergedDocument other = document(100);
  other.Paste(
      "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fcharset204 Arial;}}"
      "\\pard\\plain x\\par}");
  const std::string other_rtf = other.ToRtf();
  EXPECT_FALSE(other.SaveScratchAs(save_as(first)));
  EXPECT_TRUE(testsupport::ReadFileBytes(first) == rtf);
  EXPECT_TRUE(other.ToRtf() == other_rtf);
}

// The parts of a PDF are read side by side.
TEST(Merge, ReadersSideBySideSeeTheSameDocument) {
  const std::string pasted = LongPaste().pasted;
  for (int round = 0; round < 5; ++round) {
    MergedDocument doc;
    for (int i = 0; i < 30 + round; ++i) doc.Paste(pasted);
    std::vector<std::string> parts(4);
    {
      std::vector<std::thread> readers;
      for (std::size_t t = 0; t < parts.size(); ++t)
        readers.emplace_back([&doc, &parts, t] { parts[t] = doc.PastesRtf(t, t + 20); });
      for (std::thread& reader : readers) reader.join();
    }
    for (std::size_t t = 0; t < parts.size(); ++t)
      EXPECT_TRUE(parts[t] == doc.PastesRtf(t, t + 20)) << round << " " << t;
  }
}

// --- Through LibreOffice: the page count of a merged document ---------------

#ifndef _WIN32
std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const std::filesystem::path candidate = std::filesystem::path(dir) / name;
    if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

// Runs a program with an argument vector; false when it fails or runs too long.
bool RunWithTimeLimit(std::vector<std::string> args, int seconds) {
  args.insert(args.begin(), {"timeout", std::to_string(seconds)});
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "timeout", nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

#ifndef _WIN32
TEST(Merge, ALongDocumentWhoseScratchFileFillsUpStaysWhole) {
  // The scratch file is written in the background; a write that fails past the limit
  // must leave every byte of the body in the document.
  const std::string pasted = LongPaste().pasted;
  MergedDocument whole;
  for (int i = 0; i < 250; ++i) whole.Paste(pasted);
  MergedDocument limited;
  {
    testsupport::FileSizeLimit limit(std::size_t{3} << 20);
    for (int i = 0; i < 250; ++i) limited.Paste(pasted);
  }
  ASSERT_EQ(limited.body_size(), whole.body_size());
  EXPECT_TRUE(limited.ToRtf() == whole.ToRtf());
  const std::uint64_t size = whole.body_size();
  for (std::uint64_t at :
       {std::uint64_t{0}, (std::uint64_t{2} << 20) - 7, (std::uint64_t{4} << 20) - 7, size - 20})
    EXPECT_TRUE(limited.BodyPart(at, at + 40) == whole.BodyPart(at, at + 40)) << at;
}
#endif

TEST(MergeThroughLibreOffice, PageBreaksSurviveAfterTableRows) {
  if (FindOnPath("soffice").empty() || FindOnPath("timeout").empty())
    GTEST_SKIP() << "soffice is not installed";
  const std::string ends_with_row =
      "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset204 Arial;}}\\pard\\plain "
      "\\'cf\\'f0\\'ee\\'f4\\'e8\\'eb\\'fc\\par\\trowd\\cellx3000\\cellx6000\\pard\\intbl "
      "a\\cell b\\cell\\row}";
  const std::string starts_with_table =
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\trowd\\cellx3000\\pard\\intbl x\\cell\\row"
      "\\pard\\plain after\\par}";
  MergedDocument doc;
  doc.Paste(ends_with_row);
  doc.AppendPageBreak();
  doc.Paste(ends_with_row);
  doc.AppendPageBreak();
  doc.Paste(starts_with_table);
  doc.AppendPageBreak();
  doc.Paste(ends_with_row);

  const testsupport::ScratchDir scratch("rtf_lo");
  const std::filesystem::path& dir = scratch.Path();
  const std::filesystem::path rtf = dir / "merged.rtf";
  std::ofstream(rtf, std::ios::binary) << doc.ToRtf();
  const bool converted = RunWithTimeLimit(
      {"soffice", "-env:UserInstallation=file://" + (dir / "profile").string(), "--headless",
       "--convert-to", "pdf", "--outdir", dir.string(), rtf.string()},
      180);
  ASSERT_TRUE(converted) << "soffice failed or ran too long";
  EXPECT_EQ(testsupport::PdfPageCount(testsupport::ReadFileBytes((dir / "merged.pdf").string())),
            4u);
}

#else
TEST(MergeThroughLibreOffice, PageBreaksSurviveAfterTableRows) {
  GTEST_SKIP() << "LibreOffice is not installed under Wine";
}
#endif

}  // namespace
}  // namespace document::rtf
