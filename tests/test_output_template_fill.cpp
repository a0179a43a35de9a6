// Filling a prepared template: values are never searched again, and the places kept for
// a sequence of names give what a fresh search gives.
#include "output/template_fill.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "output/clip_words.h"
#include "output/template_check.h"
#include "platform/text.h"

namespace {

using namespace platform::literals;

struct Call {
  std::string name, value;
  bool is_text;
};

std::string FillFresh(const std::string& text, const std::vector<Call>& calls) {
  output::PreparedTemplate prepared(text);
  output::TemplateFill fill(prepared);
  for (const Call& c : calls) fill.Fill(c.name, c.value, c.is_text);
  return fill.Text();
}

// The search of the working text from its start for every name, inserted values included.
std::string FillBySearch(std::string work, const std::vector<Call>& calls) {
  for (const Call& c : calls) output::WordSink(work, c.name, c.value, c.is_text);
  return work;
}

// A name in a field instruction, a font name, a picture or \\bin data is no placeholder: the
// one in the text is filled, and the bytes \\bin counts stay as they were.
TEST(TemplateFill, OnlyANameInTheTextIsFilled) {
  const std::string rtf =
      "{\\rtf1{\\fonttbl{\\f0 okpo;}}{\\field{\\*\\fldinst okpo}{\\fldrslt x}}"
      "{\\*\\pict\\bin4 okpo}{\\object\\bin4 okpo} okpo\\par}";
  EXPECT_EQ(FillFresh(rtf, {{"okpo", "12345678", false}}),
            "{\\rtf1{\\fonttbl{\\f0 okpo;}}{\\field{\\*\\fldinst okpo}{\\fldrslt x}}"
            "{\\*\\pict\\bin4 okpo}{\\object\\bin4 okpo} 12345678\\par}");
  EXPECT_EQ(FillBySearch(rtf, {{"okpo", "12345678", false}}),
            FillFresh(rtf, {{"okpo", "12345678", false}}));
  const output::TemplateReport report = output::CheckTemplate(rtf, {"okpo"});
  EXPECT_TRUE(report.missing.empty());
  EXPECT_TRUE(report.repeated.empty());  // once in the text
}

TEST(TemplateFill, DataThatSpellsAPlaceholderNameStaysData) {
  const std::string tpl =
      output::RtfEscape("{наименование_предприятия}{адрес_предприятия}{ФИО_руководителя}"_w);
  const std::vector<Call> calls = {
      {"наименование_предприятия"_w, "ЗАО адрес_предприятия ФИО_руководителя"_w, true},
      {"адрес_предприятия"_w, "Тула"_w, true},
      {"ФИО_руководителя"_w, "Волков"_w, true},
  };
  EXPECT_EQ(FillFresh(tpl, calls),
            output::RtfEscape("{ЗАО адрес_предприятия ФИО_руководителя}{Тула}{Волков}"_w));
}

TEST(TemplateFill, KeptPlacesGiveWhatAFreshSearchGives) {
  // Names between underscores, which neither the values nor the RTF between the names
  // hold; some of that RTF ends in a control word. Where no value can form a name, the
  // kept places, a fresh fill and the search of the working text all agree.
  const std::vector<std::string> names = {"_a1_", "_b2_", "_a1b_", "_c_", "_d4_"};
  const std::vector<std::string> values = {"", "7,5", "\\cell", "-3", " x", "{}", "q\r\nw"};
  const std::vector<std::string> glue = {"\\cell", "\\fs24", " ", "}", "\\'ef", "\\\\cell", ""};
  std::mt19937 rng(7);
  auto pick = [&](const auto& list) { return list[rng() % list.size()]; };
  for (int round = 0; round < 40; ++round) {
    std::string text = "{\\rtf1 ";
    for (int i = 0; i < 12; ++i) text += pick(glue) + pick(names) + pick(glue);
    text += "}";
    output::PreparedTemplate prepared(text);
    for (int profile = 0; profile < 12; ++profile) {
      std::mt19937 order(static_cast<unsigned>(round * 3 + profile % 3));  // sequences repeat
      std::vector<Call> calls;
      for (int k = 0; k < 10; ++k)
        calls.push_back(Call{names[order() % names.size()], pick(values), rng() % 2 == 0});
      output::TemplateFill fill(prepared);
      for (const Call& c : calls) fill.Fill(c.name, c.value, c.is_text);
      const std::string kept = fill.Text();
      ASSERT_EQ(kept, FillFresh(text, calls)) << text;
      ASSERT_EQ(kept, FillBySearch(text, calls)) << text;
    }
  }
}

}  // namespace
