#include "output/clip_words.h"

#include <gtest/gtest.h>

#include "platform/office/clipboard.h"
#include "platform/rtf/tokenizer.h"
#include "platform/text.h"

namespace {

using namespace platform::literals;
using output::ClipWords;
using platform::Clipboard;

class ClipWordsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(output::RegisterRtfFormat()); }
  static void PutOnClipboard(const std::string& rtf) {
    ASSERT_TRUE(Clipboard::SetTexts({{output::RtfFormat, rtf}}));
  }
  static std::string ClipboardRtf() {
    return Clipboard::GetText(output::RtfFormat).value_or("<none>");
  }
  ClipWords store_;
};

TEST(RtfFormat, RegistrationGivesTheFormatOfRichTextFormat) {
  ASSERT_TRUE(output::RegisterRtfFormat());
  EXPECT_EQ(output::RtfFormat, platform::RegisterClipboardFormat("Rich Text Format"));
  EXPECT_NE(output::RtfFormat, 0);
}

TEST(RtfFormat, ANumberWhoseLow16BitsAreZeroIsAFailure) {
  EXPECT_FALSE(output::RegisterRtfFormat([](std::string_view) { return 0x10000u; }));
  EXPECT_FALSE(output::RegisterRtfFormat([](std::string_view) { return 0u; }));
  EXPECT_EQ(output::kRtfFormatFailureExitCode, 0);
  EXPECT_TRUE(output::RegisterRtfFormat());
}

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
  for (const auto& value : hostile) {
    std::string rtf = output::RtfEscapeValue(value);
    platform::rtf::Tokenizer tokenizer(rtf);
    platform::rtf::Token token;
    while (tokenizer.Next(token)) {
      EXPECT_NE(token.kind, platform::rtf::TokenKind::kGroupStart) << value;
      EXPECT_NE(token.kind, platform::rtf::TokenKind::kGroupEnd) << value;
      EXPECT_NE(token.kind, platform::rtf::TokenKind::kBinary) << value;
      EXPECT_NE(token.kind, platform::rtf::TokenKind::kUnicode) << value;
      if (token.kind == platform::rtf::TokenKind::kControlWord) {
        EXPECT_TRUE(token.word == "line" || token.word == "tab") << value;
      }
    }
  }
}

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

TEST(WordSink, ValuesThatAreNotTextGoInVerbatim) {
  std::string work = "\\'f2\\'fb\\'f1.\\'ea\\'e2.\\'ec\\cell x";
  output::WordSink(work, "тыс.кв.м\\cell"_w, "\\cell", false);
  EXPECT_EQ(work, "\\cell x");
  std::string card = "[a}]";
  output::WordSink(card, "a}", "1 234,5", false);
  EXPECT_EQ(card, "[1 234,5]");
}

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
  output::WordSink(text, "_x_", "Vega", true);
  EXPECT_EQ(text, "\\cell Vega");
}

TEST(WordSink, TheContextSinkWorksOnWorkText) {
  platform::ConsoleUi ui;
  indicators::IndicatorContext ctx(ui);
  ctx.WorkText = "<_x_> <_x_>";
  ctx.Sink = output::MakeWordSink(ctx);
  ctx.Sink("_x_", "{1}", true);
  EXPECT_EQ(ctx.WorkText, "<\\{1\\}> <_x_>");
}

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

  store_.PrepareSlot(0, true, 2);
  EXPECT_EQ(store_.GetSlot(2), "\\'ef1_02\\'ef1_02");

  store_.SelectSlot(1);
  store_.PrepareSlot(0, false, output::kCurrentSlotTarget);
  EXPECT_EQ(store_.GetSlot(1), "\\'ef1_02");

  store_.SetSlot(0, "changed\r\n5");  // a changed template is cleaned anew
  store_.PrepareSlot(0, false, 2);
  EXPECT_EQ(store_.GetSlot(2), "changed5");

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

  std::uint64_t before = Clipboard::SequenceNumber();
  store_.SelectSlot(5);
  EXPECT_EQ(store_.CurrentSlot(), 0);
  EXPECT_EQ(Clipboard::SequenceNumber(), before);  // the clipboard was not touched

  ClipWords empty;
  empty.SelectSlot(0);
  EXPECT_EQ(Clipboard::SequenceNumber(), before);
}

TEST_F(ClipWordsTest, PublishReplacesEverythingOnTheClipboard) {
  ASSERT_TRUE(Clipboard::SetTexts({{platform::kClipFormatText, "plain"}}));
  store_.SetSlotCount(1);
  store_.SetSlot(0, "{\\rtf1 x}");
  store_.Publish();
  EXPECT_EQ(ClipboardRtf(), "{\\rtf1 x}");
  EXPECT_FALSE(Clipboard::IsFormatAvailable(platform::kClipFormatText));
  auto block = store_.ClipHandle();
  ASSERT_TRUE(block);
  EXPECT_EQ(block->size(), 10u);  // the text and its zero byte
}

TEST_F(ClipWordsTest, CaptureAppendsTheClipboardRtfAsTheLastSlot) {
  store_.SetSlotCount(1);
  PutOnClipboard("{\\rtf1 template}");
  store_.Capture();
  EXPECT_EQ(store_.Slots(), (std::vector<std::string>{"", "{\\rtf1 template}"}));

  ASSERT_TRUE(Clipboard::SetTexts({{platform::kClipFormatText, "no rtf"}}));
  store_.Capture();
  EXPECT_EQ(store_.SlotCount(), 2);

  PutOnClipboard(std::string("{\\rtf1 a}\0junk", 14));
  store_.Capture();
  EXPECT_EQ(store_.GetSlot(2), "{\\rtf1 a}");
}

TEST_F(ClipWordsTest, CaptureStopsAt255Slots) {
  store_.SetSlotCount(254);
  PutOnClipboard("{\\rtf1 last}");
  store_.Capture();
  store_.Capture();
  EXPECT_EQ(store_.SlotCount(), 255);
  EXPECT_EQ(store_.GetSlot(254), "{\\rtf1 last}");
}

TEST_F(ClipWordsTest, TheTemplateHooksFillTheWorkingSlotAndPublishIt) {
  auto& store = output::ClipWordsInst;
  store.ClearSlots();
  store.SetSlotCount(3);
  store.SetSlot(1, "{\\rtf1 _x\r\n_}");
  store.SelectSlot(2);
  platform::ConsoleUi ui;
  indicators::IndicatorContext ctx(ui);
  output::TemplateHooks hooks = output::WordTemplateHooks();
  hooks.prepare(ctx, 1);
  EXPECT_EQ(ctx.WorkText, "{\\rtf1 _x_}");
  output::WordSink(ctx.WorkText, "_x_", "7", false);
  hooks.publish(ctx);
  EXPECT_EQ(store.GetSlot(2), "{\\rtf1 7}");
  EXPECT_EQ(ClipboardRtf(), "{\\rtf1 7}");
  store.ClearSlots();
}

}  // namespace
