// One round trip through LibreOffice: a .doc template opened, filled, saved as
// .doc and .pdf. Skipped where soffice is not installed.
#include <gtest/gtest.h>

#include <filesystem>

#include "output/clip_words.h"
#include "output/word_tools.h"
#include "platform/office/clipboard.h"
#include "platform/office/libreoffice.h"
#include "platform/office/office_engine.h"
#include "platform/rtf/plain_text.h"
#include "platform/text.h"
#include "support/file_bytes.h"

namespace {

using namespace platform::literals;
using output::ClipWordsInst;
using output::WordToolsInst;

TEST(WordThroughLibreOffice, DocTemplateToDocAndPdf) {
  if (!platform::FindSoffice(platform::OfficeProgram())) GTEST_SKIP() << "soffice is not installed";
  platform::SetOfficeTimeLimit(std::chrono::minutes(2));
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
  platform::LibreOffice office(*platform::FindSoffice(""), std::chrono::minutes(2));
  std::string doc_template = folder.Path() + "/template.doc";
  testsupport::WriteFileBytes(doc_template, office.Convert(rtf, ".rtf", "doc"));
  ASSERT_EQ(testsupport::ReadFileBytes(doc_template).rfind("\xD0\xCF\x11\xE0", 0), 0u)
      << "not an OLE compound file";

  util::Settings settings;
  settings.IndustryTemplate = doc_template;
  settings.ScienceTemplate = doc_template;
  platform::ConsoleUi ui;
  indicators::IndicatorContext ctx(ui);
  ctx.Sink = output::MakeWordSink(ctx);
  ASSERT_TRUE(WordToolsInst.Connect());
  ASSERT_TRUE(output::OpenTemplates(settings, ui));
  // What LibreOffice made of the .doc reached the store in the Word-style form.
  const std::string captured = ClipWordsInst.GetSlot(0);
  EXPECT_NE(captured.find("\\ansicpg1251"), std::string::npos);
  EXPECT_NE(captured.find("\\fcharset204"), std::string::npos);
  EXPECT_EQ(captured.find("\\u1"), std::string::npos);  // no Cyrillic as \uN
  EXPECT_NE(captured.find(output::RtfEscape("наименование_предприятия"_w)), std::string::npos);
  ASSERT_TRUE(WordToolsInst.NewDocument());
  output::TemplateHooks hooks = output::WordTemplateHooks();
  for (const auto& [name, area] : {std::pair{"Вега"_w, "12,5"}, std::pair{"Ладорс"_w, "7"}}) {
    hooks.prepare(ctx, 0);
    ctx.Sink("наименование_предприятия"_w, name, true);
    ctx.Sink("производственные площади"_w, area, false);
    hooks.publish(ctx);
    ASSERT_TRUE(WordToolsInst.CopyPaste(true));
    if (name == "Вега"_w) WordToolsInst.InsertPageBreak();
  }
  std::string doc = folder.Path() + "/result.doc";
  std::string pdf = folder.Path() + "/result.pdf";
  ASSERT_TRUE(WordToolsInst.SaveDocumentAs(doc));
  ASSERT_TRUE(WordToolsInst.SaveDocumentAs(pdf));
  ClipWordsInst.ClearSlots();
  EXPECT_TRUE(WordToolsInst.QuitWord());

  const std::string pdf_bytes = testsupport::ReadFileBytes(pdf);
  EXPECT_EQ(pdf_bytes.rfind("%PDF", 0), 0u);
  // One page per profile, also where a profile ends in a table row.
  std::size_t pages = 0;
  for (std::size_t at = pdf_bytes.find("/Type/Page"); at != std::string::npos;
       at = pdf_bytes.find("/Type/Page", at + 1))
    if (pdf_bytes.compare(at, 11, "/Type/Pages") != 0) ++pages;
  EXPECT_EQ(pages, 2u);
  // The saved .doc, opened again (through LibreOffice), holds both profiles on two pages.
  ASSERT_TRUE(WordToolsInst.Connect());
  ASSERT_TRUE(WordToolsInst.OpenDocument(doc));
  ASSERT_TRUE(WordToolsInst.SelectAll());
  ASSERT_TRUE(WordToolsInst.CopyPaste(false));
  WordToolsInst.QuitWord();
  std::string text =
      platform::rtf::PlainText(platform::Clipboard::GetText(output::RtfFormat).value_or(""));
  EXPECT_NE(text.find("Предприятие: Вега"_w), std::string::npos) << platform::Cp1251ToUtf8(text);
  EXPECT_NE(text.find("Предприятие: Ладорс"_w), std::string::npos);
  EXPECT_NE(text.find("Площадь\t12,5"_w), std::string::npos) << platform::Cp1251ToUtf8(text);
  EXPECT_NE(text.find('\f'), std::string::npos);
  EXPECT_EQ(text.find("наименование"_w), std::string::npos);
}

}  // namespace
