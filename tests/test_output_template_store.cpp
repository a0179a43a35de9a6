// The templates of a command: captured and cleaned once, copied for the threads that fill
// profiles with what they have learned, each fill its own; the Word sink and the template
// hooks of the profile assembly on them.
#include "output/template_store.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "document/office/automation.h"
#include "document/office/clipboard.h"
#include "output/clip_words.h"
#include "platform/text.h"
#include "platform/ui/messages.h"
#include "support/file_bytes.h"
#include "support/scratch_dir.h"
#include "support/test_machine.h"

namespace {

using namespace platform::literals;
using output::TemplateStore;
using RepeatedTexts = std::vector<document::rtf::RepeatedText>;

// Fills `values` (name, value) into the template of `slot`; the text and its template parts.
std::pair<std::string, RepeatedTexts> Fill(
    TemplateStore& store, int slot,
    const std::vector<std::pair<std::string, std::string>>& values) {
  store.BeginFill(slot);
  for (const auto& [name, value] : values) store.ActiveFill()->Fill(name, value, false);
  std::pair<std::string, RepeatedTexts> made;
  store.EndFillInto(made.first, &made.second);
  return made;
}

bool SameParts(const RepeatedTexts& a, const RepeatedTexts& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].at != b[i].at || a[i].length != b[i].length || a[i].id != b[i].id) return false;
  return true;
}

TEST(TemplateStore, HoldsBothTemplatesAsCapturedAndCleaned) {
  const TemplateStore store("{\\rtf1 _a\r\n_ i}", "{\\rtf1 _b_ s}");
  const struct {
    int slot;
    std::string captured, cleaned;
  } cases[] = {
      {output::kIndustrySlot, "{\\rtf1 _a\r\n_ i}", "{\\rtf1 _a_ i}"},
      {output::kScienceSlot, "{\\rtf1 _b_ s}", "{\\rtf1 _b_ s}"},
      {2, "", ""},  // no working slot: a profile's text is its fill's
      {-1, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(store.Captured(c.slot), c.captured) << c.slot;
    EXPECT_EQ(store.Cleaned(c.slot), c.cleaned) << c.slot;
  }
}

// A thread's copy fills as the store it was copied from would, with the same template parts
// (the paste hints name them alike), and neither sees the other's fill.
TEST(TemplateStore, ACopyFillsAsTheOriginalWithoutItsRunningFill) {
  TemplateStore store("{\\rtf1 _a_ and _b_}", "{\\rtf1 _c_}");
  const auto learned = Fill(store, 0, {{"_a_", "1"}, {"_b_", "2"}});
  store.BeginFill(1);
  TemplateStore copy = store;
  EXPECT_EQ(copy.ActiveFill(), nullptr);
  ASSERT_NE(store.ActiveFill(), nullptr);
  store.ActiveFill()->Fill("_c_", "3", false);

  const auto from_copy = Fill(copy, 0, {{"_a_", "1"}, {"_b_", "2"}});
  EXPECT_EQ(from_copy.first, "{\\rtf1 1 and 2}");
  EXPECT_EQ(from_copy.first, learned.first);
  EXPECT_TRUE(SameParts(from_copy.second, learned.second));
  EXPECT_EQ(Fill(copy, 1, {{"_c_", "4"}}).first, "{\\rtf1 4}");

  std::string original;
  store.EndFillInto(original);
  EXPECT_EQ(original, "{\\rtf1 3}");  // the copy's fills did not touch it

  TemplateStore moved = std::move(copy);
  EXPECT_EQ(Fill(moved, 0, {{"_a_", "5"}}).first, "{\\rtf1 5 and _b_}");
}

TEST(TemplateStore, ASlotWithoutATemplateFillsAnEmptyOneAndEndsWithTheClosingZero) {
  TemplateStore store("{\\rtf1 _a_}", "");
  const auto made = Fill(store, 2, {{"_a_", "1"}});
  EXPECT_EQ(made.first, "");
  EXPECT_TRUE(made.second.empty());

  store.BeginFill(0);
  store.ActiveFill()->Fill("_a_", "7", false);
  std::vector<char> block{'x', 'y'};
  store.EndFillInto(block);
  EXPECT_EQ(std::string(block.begin(), block.end()), std::string("{\\rtf1 7}\0", 10));
  EXPECT_EQ(store.ActiveFill(), nullptr);
  std::string untouched = "kept";
  store.EndFillInto(untouched);  // no fill runs: nothing is written
  EXPECT_EQ(untouched, "kept");
}

// An office engine whose copies of the opened documents give these texts in turn, an empty
// one no RTF at all; every other call answers with the engine itself.
class CopyingEngine : public document::office::AutoObject,
                      public std::enable_shared_from_this<CopyingEngine> {
 public:
  explicit CopyingEngine(std::vector<std::string> copies) : copies_(std::move(copies)) {}
  document::office::AutoValue Invoke(std::string_view name,
                                     const document::office::AutoArgs&) override {
    if (name == "Copy") {
      const std::string text = next_ < copies_.size() ? copies_[next_++] : std::string();
      if (text.empty())
        EXPECT_TRUE(
            document::office::Clipboard::SetTexts({{document::office::kClipFormatText, "x"}}));
      else
        EXPECT_TRUE(document::office::Clipboard::SetTexts({{output::RtfFormat, text}}));
    }
    return document::office::AutoValue(document::office::AutoRef(shared_from_this()));
  }
  void Put(std::string_view, const document::office::AutoValue&) override {}

 private:
  std::vector<std::string> copies_;
  std::size_t next_ = 0;
};

// A template whose copy gives no RTF adds none: the next one takes its slot and the missing
// ones are empty, with no message (their profiles then come out empty).
TEST(OpenTemplates, ACopyWithoutRtfLeavesItsPlaceToTheNextTemplate) {
  ASSERT_TRUE(output::RegisterRtfFormat());
  const testsupport::ScratchDir scratch("open_templates");
  indicators::Settings settings;
  settings.IndustryTemplate = (scratch.Path() / "industry.rtf").string();
  settings.ScienceTemplate = (scratch.Path() / "science.rtf").string();
  testsupport::WriteFileBytes(settings.IndustryTemplate, "{\\rtf1 industry}");
  testsupport::WriteFileBytes(settings.ScienceTemplate, "{\\rtf1 science}");
  const struct {
    std::vector<std::string> copies;
    std::string industry, science;
  } cases[] = {
      {{"{\\rtf1 i}", "{\\rtf1 s}"}, "{\\rtf1 i}", "{\\rtf1 s}"},
      {{"", "{\\rtf1 s}"}, "{\\rtf1 s}", ""},
      {{"{\\rtf1 i}", ""}, "{\\rtf1 i}", ""},
      {{"", ""}, "", ""},
  };
  for (const auto& c : cases) {
    const document::office::ScopedAutomationClass engine(
        "Word.Application", [&c] { return std::make_shared<CopyingEngine>(c.copies); });
    platform::ConsoleUi ui;
    indicators::IndicatorContext ctx(ui, testsupport::TestMachine());
    output::TWordTools word;
    ASSERT_TRUE(word.Connect());
    const std::optional<TemplateStore> store =
        output::OpenTemplates(ctx, word, settings, /*warn=*/false);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->Captured(output::kIndustrySlot), c.industry);
    EXPECT_EQ(store->Captured(output::kScienceSlot), c.science);
    EXPECT_TRUE(ctx.Errors.empty());
    EXPECT_TRUE(ui.Messages().empty());
  }
}

// The profile goes into WorkText only: the clipboard is not touched.
TEST(WordTemplateHooks, FillTheProfileOfTheTemplateIntoWorkText) {
  TemplateStore store("", "{\\rtf1 _x\r\n_}");
  const indicators::CommandSnapshot command;
  indicators::ProfileContext ctx(command);
  output::TemplateHooks hooks = output::WordTemplateHooks(store);
  const std::uint64_t clipboard = document::office::Clipboard::SequenceNumber();
  hooks.prepare(ctx, output::kScienceSlot);
  ctx.Sink = output::MakeWordSink(ctx, store);
  // The sink keeps the names the template holds: a value for any other goes nowhere.
  EXPECT_TRUE(ctx.Sink.KeepsName("_x_"));
  EXPECT_FALSE(ctx.Sink.KeepsName("_y_"));
  ctx.Sink("_x_", "7", false);
  hooks.publish(ctx);
  EXPECT_EQ(ctx.WorkText, "{\\rtf1 7}");
  EXPECT_EQ(document::office::Clipboard::SequenceNumber(), clipboard);
  EXPECT_TRUE(ctx.Sink.KeepsName("_y_"));  // outside a fill: ctx.WorkText may hold it
}

TEST(WordSink, TheContextSinkWorksOnWorkText) {
  const indicators::CommandSnapshot command;
  indicators::ProfileContext ctx(command);
  ctx.WorkText = "<_x_> <_x_>";
  output::TemplateStore store;  // no fill running: the values go into WorkText
  ctx.Sink = output::MakeWordSink(ctx, store);
  ctx.Sink("_x_", "{1}", true);
  EXPECT_EQ(ctx.WorkText, "<\\{1\\}> <_x_>");
  // A value is never searched again: "{м" before "ес01" spells the escaped "мес01".
  const std::string month = output::RtfEscape("мес01"_w);
  ctx.WorkText = "_v_" + output::RtfEscape("ес01"_w) + " <" + month + ">";
  ctx.Sink("_v_", "{м"_w, true);
  ctx.Sink("мес01"_w, "5", false);
  EXPECT_EQ(ctx.WorkText, "\\{" + month + " <5>");
  // A WorkText set anew is a new template.
  ctx.WorkText = "<_x_>";
  ctx.Sink("_x_", "2", false);
  EXPECT_EQ(ctx.WorkText, "<2>");
}

}  // namespace
