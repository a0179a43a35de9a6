// The clipboard adapter of the templates, the RTF escaping and the Word sink; then the Word
// output end to end on the built-in office engine (templates opened and captured,
// placeholders filled, profiles appended page after page, saved) and one round trip through
// LibreOffice (skipped without soffice).
#include "output/clip_words.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>

#include "document/office/clipboard.h"
#include "document/office/libreoffice.h"
#include "document/office/office_engine.h"
#include "document/rtf/plain_text.h"
#include "document/rtf/tokenizer.h"
#include "output/document_builder.h"
#include "output/template_store.h"
#include "output/word_tools.h"
#include "platform/files.h"
#include "platform/text.h"
#include "support/file_bytes.h"
#include "support/pdf_pages.h"
#include "support/test_machine.h"

namespace {

using namespace platform::literals;
using document::office::Clipboard;
using output::ClipWords;

// The clipboard and RtfFormat are shared by the whole process, while store_ is new for each test.
// A test therefore puts on the clipboard what it relies on.
class ClipWordsTest : public ::testing::Test {
 protected:
  // The helpers below use RtfFormat, so it has to be registered first; a failed assertion here
  // keeps the test body from running.
  void SetUp() override { ASSERT_TRUE(output::RegisterRtfFormat()); }
  static void PutOnClipboard(const std::string& rtf) {
    ASSERT_TRUE(Clipboard::SetTexts({{output::RtfFormat, rtf}}));
  }
  // The marker tells a clipboard without RTF from one whose RTF is empty.
  static std::string ClipboardRtf() {
    return Clipboard::GetText(output::RtfFormat).value_or("<none>");
  }
  ClipWords store_;
};

TEST(RtfFormat, RegistrationGivesTheFormatOfRichTextFormat) {
  ASSERT_TRUE(output::RegisterRtfFormat());
  // Registering a name again gives the same number, so the two can be compared without knowing its
  // value.
  EXPECT_EQ(output::RtfFormat, document::office::RegisterClipboardFormat("Rich Text Format"));
  EXPECT_NE(output::RtfFormat, 0);
}

// 0x10000 is not zero as a whole, but its low 16 bits are, so it has to be refused just like 0.
TEST(RtfFormat, ANumberWhoseLow16BitsAreZeroIsAFailure) {
  EXPECT_FALSE(output::RegisterRtfFormat([](std::string_view) { return 0x10000u; }));
  EXPECT_FALSE(output::RegisterRtfFormat([](std::string_view) { return 0u; }));
  EXPECT_EQ(output::kRtfFormatFailureExitCode, 0);
  // A failed attempt does not block a later one with the default registration.
  EXPECT_TRUE(output::RegisterRtfFormat());
}

// The input is CP1251, where Ф is the byte D4 and becomes \'d4. Escaped are the letters from C0 to
// FF and the two that lie apart, Ё (A8) and ё (B8). Markup passes through because placeholder
// names may contain it, as тыс.кв.м\cell does.
TEST(RtfEscape, CyrillicLettersBecomeLowerCaseHexEscapes) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"", ""},
      {"abc_012_XYZ", "abc_012_XYZ"},
      {"ФИО"_w, "\\'d4\\'c8\\'ce"},
      {"аяЁё"_w, "\\'e0\\'ff\\'a8\\'b8"},
      {"п1_02_04_%"_w, "\\'ef1_02_04_%"},
      {"тыс.кв.м\\cell"_w, "\\'f2\\'fb\\'f1.\\'ea\\'e2.\\'ec\\cell"},
      {"{\\}"_w, "{\\}"},                        // markup stays
      {"\xA0\xB9\x80\xBF", "\xA0\xB9\x80\xBF"},  // no-break space, №, other 0x80..0xBF
  };
  for (const auto& c : cases) EXPECT_EQ(output::RtfEscape(c.in), c.out) << c.in;
}

// Unlike RtfEscape, this one is for values: backslashes and braces get a backslash, and № and the
// no-break space are escaped too. CR LF, a lone CR and a lone LF each become one \line, whose
// blank ends the control word and is not text. Other control characters are dropped.
TEST(RtfEscapeValue, FreeTextCannotAddMarkup) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"", ""},
      {"ООО \"Вега\""_w, "\\'ce\\'ce\\'ce \"\\'c2\\'e5\\'e3\\'e0\""},
      {"ул. Ленина, 5}"_w, output::RtfEscape("ул. Ленина, 5"_w) + "\\}"},
      {"a\\b{c}", "a\\\\b\\{c\\}"},
      {"line1\r\nline2", "line1\\line line2"},
      {"a\rb\nc", "a\\line b\\line c"},
      {"a\r\n\r\nb", "a\\line \\line b"},
      {"a\tb", "a\\tab b"},
      {std::string("a\0b\x01", 4), "ab"},
      {"№ 5"_w + "\xA0" + "т"_w, "\\'b9 5\\'a0\\'f2"},
  };
  for (const auto& c : cases) EXPECT_EQ(output::RtfEscapeValue(c.in), c.out) << c.in;
}

TEST(RtfEscapeValue, HostileValuesGiveNoGroupsAndNoControlWordsButLineAndTab) {
  const std::string hostile[] = {
      "{\\field{\\*\\fldinst INCLUDEPICTURE \"http://example.org/x.png\"}}",
      "}}}{\\object\\objemb{\\*\\objdata 0105}}",
      "\\par\\page\\sect }{\\rtf1",
      "\\'e0\\u1234?\\bin4 abcd",
      "x}\r\n{\\*\\generator y}",
  };
  // The result is read back with the tokenizer, so the check is on what an RTF reader sees: an
  // escaped brace must not come out as the start or end of a group.
  for (const auto& value : hostile) {
    std::string rtf = output::RtfEscapeValue(value);
    document::rtf::Tokenizer tokenizer(rtf);
    document::rtf::Token token;
    while (tokenizer.Next(token)) {
      EXPECT_NE(token.kind, document::rtf::TokenKind::kGroupStart) << value;
      EXPECT_NE(token.kind, document::rtf::TokenKind::kGroupEnd) << value;
      EXPECT_NE(token.kind, document::rtf::TokenKind::kBinary) << value;
      EXPECT_NE(token.kind, document::rtf::TokenKind::kUnicode) << value;
      if (token.kind == document::rtf::TokenKind::kControlWord) {
        EXPECT_TRUE(token.word == "line" || token.word == "tab") << value;
      }
    }
  }
}

// The name is passed plain and escaped before the search. One call replaces one occurrence, so the
// steps build on each other: the second ФИО_р is still there for the later call with an empty
// value, which removes it. A name that is not found changes nothing.
TEST(WordSink, ReplacesTheFirstOccurrenceOfTheEscapedName) {
  std::string work = "{\\rtf1 \\'d4\\'c8\\'ce_\\'f0 and \\'d4\\'c8\\'ce_\\'f0}";
  output::WordSink(work, "ФИО_р"_w, "Иванов"_w, true);
  EXPECT_EQ(work, "{\\rtf1 \\'c8\\'e2\\'e0\\'ed\\'ee\\'e2 and \\'d4\\'c8\\'ce_\\'f0}");
  output::WordSink(work, "фио_р"_w, "x", true);  // case matters
  EXPECT_EQ(work, "{\\rtf1 \\'c8\\'e2\\'e0\\'ed\\'ee\\'e2 and \\'d4\\'c8\\'ce_\\'f0}");
  output::WordSink(work, "ФИО_р"_w, "", true);
  EXPECT_EQ(work, "{\\rtf1 \\'c8\\'e2\\'e0\\'ed\\'ee\\'e2 and }");
  output::WordSink(work, "нет_такого"_w, "x", true);
  EXPECT_EQ(work, "{\\rtf1 \\'c8\\'e2\\'e0\\'ed\\'ee\\'e2 and }");
}

// With the last argument false the value is taken as RTF, so \cell stays a cell end. The name
// carries the \cell as well, and putting it back keeps the table cell closed when the unit is
// removed.
TEST(WordSink, ValuesThatAreNotTextGoInVerbatim) {
  std::string work = "\\'f2\\'fb\\'f1.\\'ea\\'e2.\\'ec\\cell x";
  output::WordSink(work, "тыс.кв.м\\cell"_w, "\\cell", false);
  EXPECT_EQ(work, "\\cell x");
  std::string card = "[a}]";
  output::WordSink(card, "a}", "1 234,5", false);
  EXPECT_EQ(card, "[1 234,5]");
}

// The first character of the name used to end the control word before it. Once the name is gone,
// the value's first character stands there, so a blank is added where it would be read as part of
// the word. With an empty value the same blank protects a blank of the text, which would otherwise
// be swallowed as the delimiter.
TEST(WordSink, AValueNeverRunsIntoTheControlWordBeforeTheName) {
  struct Case {
    std::string work, value, out;
  };
  const Case cases[] = {
      {"\\cell_x_\\row", "12,5", "\\cell 12,5\\row"},  // \cell12 would be another word
      {"\\fs24_x_", "5", "\\fs24 5"},
      {"\\cell_x_ m\\cell", "", "\\cell  m\\cell"},  // the blank after stays text
      {"\\cell_x_\\cell", "", "\\cell\\cell"},
      {"\\cell_x_", "\\cell", "\\cell\\cell"},  // RTF values start delimited
      {"\\cell _x_", "7", "\\cell 7"},          // already delimited
      {"\\\\cell_x_", "7", "\\\\cell7"},        // an escaped backslash, then text
      {"\\'ef_x_", "7", "\\'ef7"},              // an escape is not a control word
      {"a_x_", "7", "a7"},
  };
  for (const auto& c : cases) {
    std::string work = c.work;
    output::WordSink(work, "_x_", c.value, false);
    EXPECT_EQ(work, c.out) << c.work << " <- " << c.value;
  }
  std::string text = "\\cell_x_";
  // Letters run on just as digits do: without the blank, \cellVega would be one control word.
  output::WordSink(text, "_x_", "Vega", true);
  EXPECT_EQ(text, "\\cell Vega");
}

// A CR LF inside a placeholder would hide it from WordSink, which looks for the name in one piece.
// One join character on either side is enough to remove the break: in the pair of % and ( it is
// the %, since a bracket alone keeps it.
TEST(CleanLineBreaks, JoinsAcrossBreaksNextToEscapesAndJoinChars) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"\\'d4\r\n\\'c8", "\\'d4\\'c8"},  // between two escapes
      {"_\r\nx", "_x"},                  // after an underscore
      {"x\r\n_", "x_"},                  // before one
      {"5\r\nx", "5x"},                  // digits
      {"a\r\n0", "a0"},
      {"%\r\n(", "%("},  // the other JoinChars
      {"+\r\na?\r\nb#\r\nc", "+a?b#c"},
      {"a \r\nb", "a \r\nb"},  // blanks keep their breaks
      {"a\r\n b", "a\r\n b"},
      {"a.\r\nb", "a.\r\nb"},  // so do dots, brackets, Latin letters
      {"(\r\nb", "(\r\nb"},
      {"ab\r\ncd", "ab\r\ncd"},
      {"_\nx", "_\nx"},        // only CR LF pairs count
      {"\r\n\r\n_", "\r\n_"},  // one pass, what it made is not looked at again
      {"_\r\n\r\n_", "__"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(output::CleanLineBreaks(c.in), c.out) << c.in;
}

TEST_F(ClipWordsTest, PrepareSlotCopiesTheCleanedSourceIntoTheTarget) {
  store_.SetSlotCount(3);
  store_.SetSlot(0, "\\'ef1\r\n_02");
  store_.SetSlot(2, "old");
  store_.PrepareSlot(0, false, 2);
  EXPECT_EQ(store_.GetSlot(2), "\\'ef1_02");
  EXPECT_EQ(store_.GetSlot(0), "\\'ef1\r\n_02");  // the source stays as captured

  // The flag appends instead of replacing, so the target now holds the cleaned text twice.
  store_.PrepareSlot(0, true, 2);
  EXPECT_EQ(store_.GetSlot(2), "\\'ef1_02\\'ef1_02");

  // The current slot has to be chosen before kCurrentSlotTarget can refer to it.
  store_.SelectSlot(1);
  store_.PrepareSlot(0, false, output::kCurrentSlotTarget);
  EXPECT_EQ(store_.GetSlot(1), "\\'ef1_02");

  store_.SetSlot(0, "changed\r\n5");  // a changed template is cleaned anew
  store_.PrepareSlot(0, false, 2);
  EXPECT_EQ(store_.GetSlot(2), "changed5");

  // An empty source still replaces the target, so slot 2 loses its text.
  store_.PrepareSlot(7, false, 2);  // outside the range reads empty
  EXPECT_EQ(store_.GetSlot(2), "");
  store_.PrepareSlot(0, false, 9);  // and writes nothing
  EXPECT_EQ(store_.SlotCount(), 3);
}

TEST_F(ClipWordsTest, SlotsOutsideTheRangeReadEmptyAndWriteNothing) {
  EXPECT_EQ(store_.GetSlot(0), "");
  store_.SetSlot(0, "x");
  EXPECT_EQ(store_.SlotCount(), 0);
  store_.SetSlotCount(2);
  // Slots count from zero: with two slots, 1 is the last valid index and the write to 2 is dropped
  // without growing the store.
  store_.SetSlot(1, "b");
  store_.SetSlot(2, "c");
  EXPECT_EQ(store_.Slots(), (std::vector<std::string>{"", "b"}));
  EXPECT_EQ(store_.GetSlot(2), "");
  EXPECT_EQ(store_.GetSlot(255), "");
}

TEST_F(ClipWordsTest, SetSlotCountResizesAndKeepsTheCurrentSlot) {
  store_.SetSlotCount(3);
  store_.SetSlot(0, "a");
  store_.SetSlot(2, "c");
  store_.SelectSlot(2);
  // Shrinking discards the texts behind the new end, so growing back to three gives empty slots.
  // The current slot stays 2 although no such slot exists for a while; ClearSlots is what sets it
  // back to 0.
  store_.SetSlotCount(1);
  EXPECT_EQ(store_.Slots(), (std::vector<std::string>{"a"}));
  EXPECT_EQ(store_.CurrentSlot(), 2);
  store_.SetSlotCount(3);
  EXPECT_EQ(store_.Slots(), (std::vector<std::string>{"a", "", ""}));
  store_.ClearSlots();
  EXPECT_EQ(store_.SlotCount(), 0);
  EXPECT_EQ(store_.CurrentSlot(), 0);
}

TEST_F(ClipWordsTest, SelectSlotPublishesOnlyASlotInRange) {
  store_.SetSlotCount(3);
  store_.SetSlot(1, "{\\rtf1 one}");
  store_.SelectSlot(1);
  EXPECT_EQ(store_.CurrentSlot(), 1);
  EXPECT_EQ(ClipboardRtf(), "{\\rtf1 one}");
  EXPECT_EQ(Clipboard::Formats(), (std::vector<unsigned>{output::RtfFormat}));
  EXPECT_EQ(Clipboard::GetData(output::RtfFormat), store_.ClipHandle());

  // The sequence number rises with each change of the clipboard, so an equal number proves that
  // nothing was published. An index out of range falls back to slot 0 without publishing that slot
  // either.
  std::uint64_t before = Clipboard::SequenceNumber();
  store_.SelectSlot(5);
  EXPECT_EQ(store_.CurrentSlot(), 0);
  EXPECT_EQ(Clipboard::SequenceNumber(), before);  // the clipboard was not touched

  // Without slots even index 0 is out of range.
  ClipWords empty;
  empty.SelectSlot(0);
  EXPECT_EQ(Clipboard::SequenceNumber(), before);
}

TEST_F(ClipWordsTest, PublishReplacesEverythingOnTheClipboard) {
  // Plain text is put there first, so that its absence afterwards shows that Publish empties the
  // clipboard and does not merely add a format.
  ASSERT_TRUE(Clipboard::SetTexts({{document::office::kClipFormatText, "plain"}}));
  store_.SetSlotCount(1);
  store_.SetSlot(0, "{\\rtf1 x}");
  store_.Publish();
  EXPECT_EQ(ClipboardRtf(), "{\\rtf1 x}");
  EXPECT_FALSE(Clipboard::IsFormatAvailable(document::office::kClipFormatText));
  auto block = store_.ClipHandle();
  ASSERT_TRUE(block);
  EXPECT_EQ(block->size(), 10u);  // the text and its zero byte
}

// Blocks of earlier profiles are written again only when nobody holds them any more.
TEST_F(ClipWordsTest, APublishedBlockStaysAsItWasWhileSomeoneHoldsIt) {
  store_.SetSlotCount(1);
  std::vector<document::office::ClipBlock> held;
  for (int i = 0; i < 200; ++i) {
    store_.SetSlot(0, "{\\rtf1 profile " + std::to_string(i) + "}");
    store_.Publish();
    EXPECT_EQ(ClipboardRtf(), "{\\rtf1 profile " + std::to_string(i) + "}");
    // Every third block is kept, and every seventh turn gives the oldest one back, so blocks in
    // use and blocks free for reuse are mixed over the 200 turns. At i = 0 the block is taken and
    // given back in the same turn.
    if (i % 3 == 0) held.push_back(store_.ClipHandle());
    if (i % 7 == 0 && !held.empty()) held.erase(held.begin());  // given back: may be reused
  }
  for (const document::office::ClipBlock& block : held) {
    const std::string text(document::office::BlockText(*block));
    EXPECT_EQ(text.substr(0, 15), "{\\rtf1 profile ");
    // The prefix has 15 characters, and stoi stops at the closing brace. A number that is not a
    // multiple of 3 would mean that a held block was overwritten by a later profile.
    const int i = std::stoi(text.substr(15));
    EXPECT_EQ(i % 3, 0) << text;
  }
  std::vector<std::string> texts;
  for (const document::office::ClipBlock& block : held)
    texts.emplace_back(document::office::BlockText(*block));
  // adjacent_find compares neighbours, so equal texts have to be brought together first.
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(std::adjacent_find(texts.begin(), texts.end()), texts.end());  // none written twice
}

TEST_F(ClipWordsTest, CaptureAppendsTheClipboardRtfAsTheLastSlot) {
  store_.SetSlotCount(1);
  PutOnClipboard("{\\rtf1 template}");
  store_.Capture();
  EXPECT_EQ(store_.Slots(), (std::vector<std::string>{"", "{\\rtf1 template}"}));

  // Without RTF on the clipboard Capture adds no slot, not even an empty one.
  ASSERT_TRUE(Clipboard::SetTexts({{document::office::kClipFormatText, "no rtf"}}));
  store_.Capture();
  EXPECT_EQ(store_.SlotCount(), 2);

  // The length 14 is 9 characters of RTF, the zero byte and the 4 of junk; without it the literal
  // would end at the zero byte. Capture has to stop there.
  PutOnClipboard(std::string("{\\rtf1 a}\0junk", 14));
  store_.Capture();
  EXPECT_EQ(store_.GetSlot(2), "{\\rtf1 a}");
}

TEST_F(ClipWordsTest, CaptureStopsAt255Slots) {
  store_.SetSlotCount(254);
  PutOnClipboard("{\\rtf1 last}");
  // The first call fills the last place, 254 + 1 = 255; the second finds the store full and leaves
  // it as it is.
  store_.Capture();
  store_.Capture();
  EXPECT_EQ(store_.SlotCount(), 255);
  EXPECT_EQ(store_.GetSlot(254), "{\\rtf1 last}");
}

// ---------------------------------------------------------------- on the office engine

// A template as Word writes it: Cyrillic as escapes, long runs broken by CR LF
// (inside a placeholder too), a table whose area cell ends with the unit.
std::string TemplateRtf(std::string_view heading) {
  // The address name is broken right after its underscore, where CleanLineBreaks joins it again;
  // left broken, адрес_предприятия would not be found. RtfEscape leaves the \cell after the unit
  // as markup, so it closes the second cell of the row.
  return "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\froman\\fcharset204 Times New "
         "Roman;}{\\f1\\fswiss\\fcharset204 Arial;}}\r\n"
         "{\\colortbl;\\red0\\green0\\blue128;}\r\n"
         "\\pard\\plain\\qc\\f1\\fs28\\b\\cf1 " +
         output::RtfEscape(heading) +
         "\\par\r\n"
         "\\pard\\plain\\f0\\fs24 " +
         output::RtfEscape("наименование_предприятия"_w) +
         "\\par\r\n"
         "\\pard\\plain\\f0\\fs24 " +
         output::RtfEscape("адрес_"_w) + "\r\n" + output::RtfEscape("предприятия"_w) +
         "\\par\r\n"
         "\\trowd\\cellx3000\\cellx6000\\pard\\intbl " +
         output::RtfEscape("Площадь"_w) + "\\cell " +
         output::RtfEscape("производственные площади тыс.кв.м\\cell"_w) +
         "\\row\r\n"
         "\\pard\\plain " +
         output::RtfEscape("п1_02_04_%"_w) + "\\par\r\n}";
}

// The area is already formatted, with a decimal comma. An empty one means there is no figure and
// makes FillProfile remove the unit as well.
struct Enterprise {
  std::string name, address, area;
};

class WordEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(output::RegisterRtfFormat());
    settings_.IndustryTemplate = folder_.Path() + "/industry.doc";
    settings_.ScienceTemplate = folder_.Path() + "/science.doc";
    testsupport::WriteFileBytes(settings_.IndustryTemplate, TemplateRtf("Промышленность"_w));
    testsupport::WriteFileBytes(settings_.ScienceTemplate, TemplateRtf("Наука"_w));
  }
  // Runs after a failed assertion too, so that the office engine does not stay connected for the
  // next test.
  void TearDown() override { word_.QuitWord(); }

  // What AssembleProfile does in Word mode for the card values used here; the profile is
  // appended to `document`.
  void FillProfile(const Enterprise& e, int template_slot, output::DocumentBuilder& document) {
    // The sink edits the work text of ctx_.fill. That sets the order here: prepare brings in the
    // template, the Emit calls replace names in it, publish follows, and the finished text is
    // appended last.
    ctx_.fill.Sink = output::MakeWordSink(ctx_, templates_);
    output::TemplateHooks hooks = output::WordTemplateHooks(templates_);
    hooks.prepare(ctx_, template_slot);
    ctx_.Emit("наименование_предприятия"_w, e.name, true);
    ctx_.Emit("адрес_предприятия"_w, e.address, true);
    ctx_.Emit("производственные площади"_w, e.area, false);
    // The unit is a separate name that includes the cell end, so \cell goes back in and the table
    // row stays whole.
    if (e.area.empty()) ctx_.Emit("тыс.кв.м\\cell"_w, "\\cell", false);
    ctx_.Emit("п1_02_04_%"_w, "", false);
    hooks.publish(ctx_);
    document.Append(document::office::TextClipBlock(ctx_.fill.WorkText));
  }

  // Members are built in the order they are declared: ctx needs ui, and fill needs ctx.Command.
  // The two conversions let ctx_ be passed wherever either context is expected.
  struct Context {
    platform::ConsoleUi ui;
    indicators::IndicatorContext ctx{ui, testsupport::TestMachine()};
    indicators::ProfileContext fill{ctx.Command};
    void Emit(const std::string& name, const std::string& value, bool isText) {
      fill.Sink(name, value, isText);
    }
    operator indicators::IndicatorContext&() { return ctx; }
    operator indicators::ProfileContext&() { return fill; }
  } ctx_;

  platform::TempFolder folder_;
  indicators::Settings settings_;
  output::TWordTools word_;
  output::TemplateStore templates_;
};

TEST_F(WordEngineTest, TwoProfilesOnTwoPagesFromTheCapturedTemplates) {
  ASSERT_TRUE(word_.Connect());
  std::optional<output::TemplateStore> opened = output::OpenTemplates(ctx_, word_, settings_);
  ASSERT_TRUE(opened);
  templates_ = std::move(*opened);
  // Slot 0 holds the industry template and slot 1 the science one; FillProfile picks them by these
  // numbers.
  EXPECT_NE(templates_.Captured(0).find(output::RtfEscape("Промышленность"_w)), std::string::npos);
  EXPECT_NE(templates_.Captured(1).find(output::RtfEscape("Наука"_w)), std::string::npos);

  output::OfficeDocument document(word_);
  ASSERT_TRUE(document.NewDocument());
  document.Show(50.0);
  // The line break and the braces in the address have to reach the saved document as text, and the
  // second enterprise has no area, so both branches of FillProfile run.
  const Enterprise first{"ОАО \"Вега\""_w, "г. Москва,\r\nул. Ленина, 5 {корп. 2}"_w, "12,5"};
  const Enterprise second{"НИИ Ладорс"_w, "г. Тверь"_w, ""};
  FillProfile(first, 0, document);
  document.PageBreak();
  FillProfile(second, 1, document);
  std::string out = folder_.Path() + "/result.rtf";
  ASSERT_TRUE(document.SaveAs(out));

  std::string text = document::rtf::PlainText(testsupport::ReadFileBytes(out));
  // The empty line before \f is the paragraph whose percentage name was replaced with nothing. In
  // the second profile the lone blank after the tab stood between the area and its unit, both of
  // which are gone.
  EXPECT_EQ(text,
            "Промышленность\n"
            "ОАО \"Вега\"\n"
            "г. Москва,\nул. Ленина, 5 {корп. 2}\n"
            "Площадь\t12,5 тыс.кв.м\n"
            "\n"
            "\f"
            "Наука\n"
            "НИИ Ладорс\n"
            "г. Тверь\n"
            "Площадь\t \n"
            "\n"_w);
  EXPECT_TRUE(ctx_.ui.Messages().empty());
}

TEST_F(WordEngineTest, AMissingTemplateIsReportedWithItsPath) {
  settings_.ScienceTemplate = folder_.Path() + "/missing.doc";
  ASSERT_TRUE(word_.Connect());
  // ctx_ has no Errors of its own; binding a reference picks the command context out of it.
  indicators::IndicatorContext& ctx = ctx_;
  EXPECT_FALSE(output::OpenTemplates(ctx, word_, settings_));
  ASSERT_EQ(ctx.Errors.size(), 1u);
  EXPECT_EQ(ctx.Errors[0].kind, indicators::CommandErrorKind::kTemplate);
  EXPECT_EQ(ctx.Errors[0].path, settings_.ScienceTemplate);
  // The text shows the path in display form, while the path field keeps it as the settings gave
  // it.
  EXPECT_EQ(ctx.Errors[0].text,
            "Неудалось открыть "_w + platform::DisplayPath(settings_.ScienceTemplate));
}

TEST_F(WordEngineTest, ASaveThatFailsIsReportedAsFalse) {
  ASSERT_TRUE(word_.Connect());
  ASSERT_TRUE(word_.NewDocument());
  EXPECT_FALSE(word_.SaveDocumentAs(folder_.Path() + "/no/folder/r.rtf"));
  // One document is open, so two closes in a row cannot both succeed; which of them fails is left
  // open.
  EXPECT_FALSE(word_.CloseDocument() && word_.CloseDocument());
}

// ---------------------------------------------------------------- through LibreOffice

TEST(WordThroughLibreOffice, DocTemplateToDocAndPdf) {
  if (!platform::FindSoffice(document::office::OfficeProgram()))
    GTEST_SKIP() << "soffice is not installed";
  document::office::SetOfficeTimeLimit(std::chrono::minutes(2));
  ASSERT_TRUE(output::RegisterRtfFormat());
  platform::TempFolder folder;

  // The .doc template, made by LibreOffice from RTF.
  const std::string rtf =
      "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\froman\\fcharset204 Times New Roman;}}"
      "\\pard\\plain\\f0\\fs24 " +
      output::RtfEscape("Предприятие: наименование_предприятия"_w) +
      "\\par\\trowd\\cellx4000\\cellx8000\\pard\\intbl " + output::RtfEscape("Площадь"_w) +
      "\\cell " + output::RtfEscape("производственные площади"_w) +
      "\\cell\\row}";  // ends in a table row
  document::office::LibreOffice office(*platform::FindSoffice(""), std::chrono::minutes(2));
  std::string doc_template = folder.Path() + "/template.doc";
  testsupport::WriteFileBytes(doc_template, office.Convert(rtf, ".rtf", "doc"));
  // rfind with position 0 looks at the start of the bytes alone and so tests the prefix.
  ASSERT_EQ(testsupport::ReadFileBytes(doc_template).rfind("\xD0\xCF\x11\xE0", 0), 0u)
      << "not an OLE compound file";

  indicators::Settings settings;
  // Both keys name the same file, so either slot would do; the loop below uses slot 0 for both
  // profiles.
  settings.IndustryTemplate = doc_template;
  settings.ScienceTemplate = doc_template;
  platform::ConsoleUi ui;
  indicators::IndicatorContext command(ui, testsupport::TestMachine());
  output::TWordTools word;
  ASSERT_TRUE(word.Connect());
  std::optional<output::TemplateStore> templates = output::OpenTemplates(command, word, settings);
  ASSERT_TRUE(templates);
  indicators::ProfileContext ctx(command.Command);
  ctx.Sink = output::MakeWordSink(ctx, *templates);
  // What LibreOffice made of the .doc reached the store in the Word-style form.
  const std::string captured = templates->Captured(0);
  EXPECT_NE(captured.find("\\ansicpg1251"), std::string::npos);
  EXPECT_NE(captured.find("\\fcharset204"), std::string::npos);
  EXPECT_EQ(captured.find("\\u1"), std::string::npos);  // no Cyrillic as \uN
  EXPECT_NE(captured.find(output::RtfEscape("наименование_предприятия"_w)), std::string::npos);
  output::OfficeDocument document(word);
  ASSERT_TRUE(document.NewDocument());
  output::TemplateHooks hooks = output::WordTemplateHooks(*templates);
  for (const auto& [name, area] : {std::pair{"Вега"_w, "12,5"}, std::pair{"Ладорс"_w, "7"}}) {
    hooks.prepare(ctx, 0);
    ctx.Sink("наименование_предприятия"_w, name, true);
    ctx.Sink("производственные площади"_w, area, false);
    hooks.publish(ctx);
    document.Append(document::office::TextClipBlock(ctx.WorkText));
    // The break goes between the profiles; one after the last would add a page to the count below.
    if (name == "Вега"_w) document.PageBreak();
  }
  std::string doc = folder.Path() + "/result.doc";
  std::string pdf = folder.Path() + "/result.pdf";
  ASSERT_TRUE(document.SaveAs(doc));
  // The same open document is saved a second time, now as PDF, so both files come from one
  // assembly.
  ASSERT_TRUE(document.SaveAs(pdf));
  EXPECT_TRUE(word.QuitWord());

  const std::string pdf_bytes = testsupport::ReadFileBytes(pdf);
  EXPECT_EQ(pdf_bytes.rfind("%PDF", 0), 0u);
  // One page per profile, also where a profile ends in a table row.
  EXPECT_EQ(testsupport::PdfPageCount(pdf_bytes), 2u);
  // The saved .doc, opened again (through LibreOffice), holds both profiles on two pages.
  ASSERT_TRUE(word.Connect());
  // The engine was quit above, hence the new connection. The text is read by selecting everything
  // and copying it to the clipboard, where it is still available after the engine quits.
  ASSERT_TRUE(word.OpenDocument(doc));
  ASSERT_TRUE(word.SelectAll());
  ASSERT_TRUE(word.CopyPaste(false));
  word.QuitWord();
  std::string text = document::rtf::PlainText(
      document::office::Clipboard::GetText(output::RtfFormat).value_or(""));
  EXPECT_NE(text.find("Предприятие: Вега"_w), std::string::npos) << platform::Cp1251ToUtf8(text);
  EXPECT_NE(text.find("Предприятие: Ладорс"_w), std::string::npos);
  EXPECT_NE(text.find("Площадь\t12,5"_w), std::string::npos) << platform::Cp1251ToUtf8(text);
  EXPECT_NE(text.find('\f'), std::string::npos);
  // No part of the placeholder may be left over in either profile.
  EXPECT_EQ(text.find("наименование"_w), std::string::npos);
}

}  // namespace
