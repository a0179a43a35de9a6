// The Word output end to end on the built-in office engine: templates opened
// and captured, placeholders filled, profiles pasted page after page, saved.
#include <gtest/gtest.h>

#include "output/clip_words.h"
#include "output/word_tools.h"
#include "platform/office/clipboard.h"
#include "platform/office/libreoffice.h"
#include "platform/rtf/plain_text.h"
#include "platform/text.h"
#include "support/file_bytes.h"

namespace {

using namespace platform::literals;
using output::ClipWordsInst;
using output::WordToolsInst;

// A template as Word writes it: Cyrillic as escapes, long runs broken by CR LF
// (inside a placeholder too), a table whose area cell ends with the unit.
std::string TemplateRtf(std::string_view heading) {
  // The break in the middle of "адрес_предприятия" makes a plain search of the raw bytes miss it,
  // so filling has to cope with line breaks inside a name. The "\cell" after the unit goes through
  // RtfEscape and still has to work as a control word, since it ends the table cell.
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

// An empty area stands for an enterprise without one; the unit is then removed along with the
// value.
struct Enterprise {
  std::string name, address, area;
};

// The tests work on the global ClipWordsInst and WordToolsInst, so each one sets up its own
// templates and puts both globals back afterwards.
class WordEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(output::RegisterRtfFormat());
    settings_.IndustryTemplate = folder_.Path() + "/industry.doc";
    settings_.ScienceTemplate = folder_.Path() + "/science.doc";
    // The two templates differ only in their heading, which is how the tests tell which slot a
    // text came from. The names end in .doc while the content is RTF.
    testsupport::WriteFileBytes(settings_.IndustryTemplate, TemplateRtf("Промышленность"_w));
    testsupport::WriteFileBytes(settings_.ScienceTemplate, TemplateRtf("Наука"_w));
  }
  void TearDown() override {
    // Captured slots live in a global store; left there, they would shift the slot numbers and
    // counts the next test expects.
    ClipWordsInst.ClearSlots();
    WordToolsInst.QuitWord();
  }

  // What AssembleProfile does in mode 0 for the card values used here.
  void FillProfile(const Enterprise& e, int template_slot) {
    // The order matters: prepare starts a fresh profile from the template slot, the Emit calls
    // fill it, and publish hands it over for the paste that follows.
    output::TemplateHooks hooks = output::WordTemplateHooks();
    hooks.prepare(ctx_, template_slot);
    ctx_.Emit("наименование_предприятия"_w, e.name, true);
    ctx_.Emit("адрес_предприятия"_w, e.address, true);
    ctx_.Emit("производственные площади"_w, e.area, false);
    // The unit and its "\cell" are replaced together by a bare "\cell", so the unit goes but the
    // table cell still ends. The value is passed as non-text to keep the backslash a control word.
    if (e.area.empty()) ctx_.Emit("тыс.кв.м\\cell"_w, "\\cell", false);
    ctx_.Emit("п1_02_04_%"_w, "", false);
    hooks.publish(ctx_);
  }

  // ui is declared before ctx because ctx is built from it, and the sink is made last, once ctx
  // exists.
  struct Context {
    platform::ConsoleUi ui;
    indicators::IndicatorContext ctx{ui};
    Context() { ctx.Sink = output::MakeWordSink(ctx); }
    void Emit(const std::string& name, const std::string& value, bool isText) {
      ctx.Sink(name, value, isText);
    }
    // Lets ctx_ be passed straight to the hooks, which take an IndicatorContext.
    operator indicators::IndicatorContext&() { return ctx; }
  } ctx_;

  platform::TempFolder folder_;
  util::Settings settings_;
};

TEST_F(WordEngineTest, TwoProfilesOnTwoPagesFromTheCapturedTemplates) {
  ASSERT_TRUE(WordToolsInst.Connect());
  ASSERT_TRUE(output::OpenTemplates(settings_, ctx_.ui));
  // Slots 0 and 1 hold the industry and science templates; slot 2 is the current one and still
  // empty, ready for the first profile.
  EXPECT_EQ(ClipWordsInst.SlotCount(), 3);
  EXPECT_EQ(ClipWordsInst.CurrentSlot(), 2);
  EXPECT_EQ(ClipWordsInst.GetSlot(2), "");
  EXPECT_NE(ClipWordsInst.GetSlot(0).find(output::RtfEscape("Промышленность"_w)),
            std::string::npos);
  EXPECT_NE(ClipWordsInst.GetSlot(1).find(output::RtfEscape("Наука"_w)), std::string::npos);

  ASSERT_TRUE(WordToolsInst.NewDocument());
  WordToolsInst.SetVisible(true);
  WordToolsInst.SetZoom(50.0);
  // The address carries a line break and braces on purpose: sent as text, they have to come out as
  // a new line and literal braces, not as RTF groups.
  const Enterprise first{"ОАО \"Вега\""_w, "г. Москва,\r\nул. Ленина, 5 {корп. 2}"_w, "12,5"};
  const Enterprise second{"НИИ Ладорс"_w, "г. Тверь"_w, ""};
  FillProfile(first, 0);
  ASSERT_TRUE(WordToolsInst.CopyPaste(true));
  // The break goes between the two pastes only, so the expected text has one form feed and none at
  // the end.
  WordToolsInst.InsertPageBreak();
  FillProfile(second, 1);
  ASSERT_TRUE(WordToolsInst.CopyPaste(true));
  std::string out = folder_.Path() + "/result.rtf";
  ASSERT_TRUE(WordToolsInst.SaveDocumentAs(out));

  std::string text = platform::rtf::PlainText(testsupport::ReadFileBytes(out));
  // The second profile has no area, so its cell keeps just the space that stood between the value
  // and the unit. The blank line closing each page is the paragraph whose "п1_02_04_%" was filled
  // with an empty value.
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
  // Only the second template is missing, which shows that the templates are opened in order and
  // that the first stays captured after the failure.
  settings_.ScienceTemplate = folder_.Path() + "/missing.doc";
  ASSERT_TRUE(WordToolsInst.Connect());
  EXPECT_FALSE(output::OpenTemplates(settings_, ctx_.ui));
  EXPECT_EQ(ctx_.ui.Messages(),
            (std::vector<std::string>{"Неудалось открыть "_w + settings_.ScienceTemplate}));
  EXPECT_EQ(ClipWordsInst.SlotCount(), 1);  // the industry template was captured
}

TEST_F(WordEngineTest, ASaveThatFailsIsReportedAsFalse) {
  ASSERT_TRUE(WordToolsInst.Connect());
  ASSERT_TRUE(WordToolsInst.NewDocument());
  EXPECT_FALSE(WordToolsInst.SaveDocumentAs(folder_.Path() + "/no/folder/r.rtf"));
  // One document was created, so two closes in a row cannot both succeed.
  EXPECT_FALSE(WordToolsInst.CloseDocument() && WordToolsInst.CloseDocument());
}

}  // namespace
