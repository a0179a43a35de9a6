// The chart of the profile read back as a metafile: a header that counts the bytes and
// records, bars whose heights are the monthly values to scale, the labels as text; the RTF
// picture carries those bytes; the profile gives a picture only with П-1 data.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "commands/demo.h"
#include "commands/installation.h"
#include "document/office/libreoffice.h"
#include "output/clip_words.h"
#include "output/completeness.h"
#include "output/emf_chart.h"
#include "platform/files.h"
#include "platform/text.h"
#include "support/demo_installation.h"
#include "support/file_bytes.h"
#include "support/pdf_pages.h"
#include "support/profile_rig.h"
#ifndef _WIN32
#include "support/program_run.h"
#endif
#include "support/scratch_dir.h"
#include "support/test_machine.h"

namespace {

using namespace platform::literals;
namespace fs = std::filesystem;

std::uint32_t U32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b.at(at + i));
  return v;
}
int I32(const std::string& b, std::size_t at) { return static_cast<int>(U32(b, at)); }

struct Bar {
  int left, top, right, bottom;
};

// What a reader of the metafile sees: the rectangles by the colour of the brush they were
// filled with, and the texts (UTF-8).
struct ParsedEmf {
  std::uint32_t declared_bytes = 0;
  std::uint32_t declared_records = 0;
  std::uint32_t records = 0;
  std::uint32_t last_type = 0;
  std::map<std::uint32_t, std::vector<Bar>> bars;  // by brush colour
  std::vector<std::string> texts;
};

::testing::AssertionResult Parse(const std::string& emf, ParsedEmf& out) {
  if (emf.size() < 108 || U32(emf, 0) != 1 || U32(emf, 40) != 0x464D4520)
    return ::testing::AssertionFailure() << "no metafile header";
  out.declared_bytes = U32(emf, 48);
  out.declared_records = U32(emf, 52);
  std::map<std::uint32_t, std::uint32_t> brushes;  // handle → colour
  std::uint32_t brush = 0;
  for (std::size_t at = 0; at < emf.size();) {
    const std::uint32_t type = U32(emf, at), size = U32(emf, at + 4);
    if (size < 8 || size % 4 || at + size > emf.size())
      return ::testing::AssertionFailure() << "bad record at " << at;
    if (type == 39) brushes[U32(emf, at + 8)] = U32(emf, at + 16);
    if (type == 37 && brushes.contains(U32(emf, at + 8))) brush = brushes[U32(emf, at + 8)];
    if (type == 43)
      out.bars[brush].push_back(
          {I32(emf, at + 8), I32(emf, at + 12), I32(emf, at + 16), I32(emf, at + 20)});
    if (type == 84) {
      const std::uint32_t chars = U32(emf, at + 44), offset = U32(emf, at + 48);
      std::u16string text;
      for (std::uint32_t i = 0; i < chars; ++i)
        text +=
            static_cast<char16_t>(static_cast<unsigned char>(emf[at + offset + 2 * i]) |
                                  static_cast<unsigned char>(emf[at + offset + 2 * i + 1]) << 8);
      out.texts.push_back(platform::Cp1251ToUtf8(platform::Utf16ToCp1251(text)));
    }
    ++out.records;
    out.last_type = type;
    at += size;
  }
  return ::testing::AssertionSuccess();
}

constexpr std::uint32_t kDark = 0x00663300;   // RGB(0, 51, 102)
constexpr std::uint32_t kLight = 0x00D2AF96;  // RGB(150, 175, 210)

TEST(EmfChart, BarsAreTheValuesToScaleWithTheirLabels) {
  const output::ChartSeries now{"2025", {120, 80, 0, 240.5}};
  const output::ChartSeries before{"2024", {100, 90, 60, 200}};
  const std::string emf = output::MonthlyBarChartEmf(now, before, "тыс. руб."_wv);
  ParsedEmf p;
  ASSERT_TRUE(Parse(emf, p));
  EXPECT_EQ(p.declared_bytes, emf.size());
  EXPECT_EQ(p.declared_records, p.records);
  EXPECT_EQ(p.last_type, 14u);  // the end record

  // Four bars of each year, on one base line, this year's left of last year's, in month
  // order; heights in proportion to the values (to the rounding of one unit).
  const auto& dark = p.bars[kDark];
  const auto& light = p.bars[kLight];
  ASSERT_EQ(dark.size(), 5u);   // the four months (the empty one a bar of no height) and the
  ASSERT_EQ(light.size(), 5u);  // square of the legend
  std::vector<Bar> dark_bars(dark.begin(), dark.begin() + 4);
  std::vector<Bar> light_bars(light.begin(), light.begin() + 4);
  const double scale = (dark_bars[3].bottom - dark_bars[3].top) / 240.5;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(dark_bars[i].bottom, dark_bars[0].bottom);
    EXPECT_EQ(light_bars[i].bottom, dark_bars[0].bottom);
    EXPECT_EQ(light_bars[i].left, dark_bars[i].right);
    if (i > 0) {
      EXPECT_GT(dark_bars[i].left, light_bars[i - 1].left);
    }
    EXPECT_NEAR(dark_bars[i].bottom - dark_bars[i].top, now.values[i] * scale, 1.0);
    EXPECT_NEAR(light_bars[i].bottom - light_bars[i].top, before.values[i] * scale, 1.0);
  }

  const std::vector<std::string> want = {"янв", "фев", "мар", "апр", "тыс. руб.", "2025", "2024"};
  for (const std::string& text : want)
    EXPECT_NE(std::find(p.texts.begin(), p.texts.end(), text), p.texts.end()) << text;
}

TEST(EmfChart, RtfPictureCarriesTheBytesAndTheSize) {
  const std::string emf = output::MonthlyBarChartEmf({"2025", {1, 2}}, {"2024", {2, 1}}, "т"_wv);
  const std::string rtf = output::RtfEmfPicture(emf, 1700, 620);
  EXPECT_EQ(rtf.rfind("{\\pict\\emfblip\\picw17000\\pich6200\\picwgoal9638\\pichgoal3515", 0), 0u);
  std::string bytes;
  const std::size_t from = rtf.find('\n') + 1;
  for (std::size_t i = from; i + 1 < rtf.size(); ++i) {
    if (rtf[i] == '\r' || rtf[i] == '\n') continue;
    bytes += static_cast<char>(std::stoi(rtf.substr(i, 2), nullptr, 16));
    ++i;
  }
  EXPECT_EQ(bytes, emf);
  EXPECT_EQ(rtf.back(), '}');
}

// The profile of a demo installation: an industrial enterprise with П-1 data gets a picture
// with a pair of bars per month up to the profile's month, one without none, and the
// research enterprises never emit the name.
TEST(EmfChart, ProfilePictureOnlyWithProductionData) {
  const testsupport::ScratchDir dir("emf_profile");
  ASSERT_TRUE(testsupport::WriteDemo(
      dir.Path(), {.enterprises = 150, .seed = 21, .year = 2025, .last_month = 9}));
  const testsupport::CurrentDir in_dir(dir.Path());
  commands::Installation inst = commands::LoadInstallation(testsupport::TestMachine());
  indicators::WindowOptions window;
  window.CBYear = "2025";
  window.CBM = 8;
  testsupport::ProfileRig rig(window, inst.settings, inst.period.DefMonth);
  ASSERT_TRUE(rig.Ready());
  int pictures = 0, empty = 0;
  for (const directory::TRecPred& rec : inst.directory) {
    SCOPED_TRACE(rec.Code);
    std::map<std::string, std::string> values;
    for (const auto& call : rig.Profile(rec)) values[call.name] = call.value;
    const auto chart = values.find(std::string(output::kChartPlaceholder));
    if (rec.Activity != 1) {
      EXPECT_EQ(chart, values.end());
      continue;
    }
    ASSERT_NE(chart, values.end());
    const auto check = output::CheckEnterprise(rig.ctx, rec);
    if (check.forms[indicators::sfP1].state == output::FormCompleteness::State::kMissing) {
      EXPECT_EQ(chart->second, "");
      ++empty;
      continue;
    }
    const std::string& rtf = chart->second;
    std::string emf;
    for (std::size_t i = rtf.find('\n') + 1; i + 1 < rtf.size(); ++i) {
      if (rtf[i] == '\r' || rtf[i] == '\n') continue;
      emf += static_cast<char>(std::stoi(rtf.substr(i, 2), nullptr, 16));
      ++i;
    }
    ParsedEmf p;
    ASSERT_TRUE(Parse(emf, p));
    EXPECT_EQ(p.bars[kDark].size(), std::stoul(values["мес01"_w]) + 1);  // and the legend
    ++pictures;
  }
  EXPECT_GT(pictures, 0);
  EXPECT_GT(empty, 0);
}

}  // namespace

#ifndef _WIN32  // the executable runs through fork and exec
namespace {

// LibreOffice draws the picture: the profile with the chart converts to a one-page PDF.
TEST(EmfChart, LibreOfficeConvertsTheProfileWithItsChart) {
  if (!platform::FindSoffice("")) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  const testsupport::ScratchDir dir("emf_pdf");
  ASSERT_TRUE(testsupport::WriteDemo(
      dir.Path(), {.enterprises = 12, .seed = 3, .year = 2025, .last_month = 9}));
  const testsupport::ProgramRun list =
      testsupport::RunObzornik(dir.Path(), {"list", "--tick", "Вид деятельности\\Промышленные"});
  ASSERT_EQ(list.status, 0) << list.err;
  const std::string code = list.out.substr(0, list.out.find('\t'));
  const testsupport::ProgramRun rtf = testsupport::RunObzornik(
      dir.Path(), {"preview", "--code", code, "--year", "2025", "--month", "9"});
  ASSERT_EQ(rtf.status, 0) << rtf.err;
  ASSERT_NE(rtf.out.find("\\pict\\emfblip"), std::string::npos);
  const testsupport::ProgramRun pdf = testsupport::RunObzornik(
      dir.Path(),
      {"preview", "--code", code, "--year", "2025", "--month", "9", "--out", "profile.pdf"});
  ASSERT_EQ(pdf.status, 0) << pdf.err;
  EXPECT_EQ(
      testsupport::PdfPageCount(testsupport::ReadFileBytes((dir.Path() / "profile.pdf").string())),
      1u);
}

}  // namespace
#endif

#ifndef _WIN32  // the executable runs through fork and exec
namespace {

// A template without the placeholder is filled as it always was: the profile from it is the
// profile from the template with the placeholder, less the picture.
TEST(EmfChart, TemplateWithoutThePlaceholderIsFilledAsBefore) {
  const testsupport::ScratchDir dir("emf_without");
  ASSERT_TRUE(testsupport::WriteDemo(
      dir.Path(), {.enterprises = 12, .seed = 3, .year = 2025, .last_month = 9}));
  const testsupport::ProgramRun list =
      testsupport::RunObzornik(dir.Path(), {"list", "--tick", "Вид деятельности\\Промышленные"});
  ASSERT_EQ(list.status, 0) << list.err;
  const std::string code = list.out.substr(0, list.out.find('\t'));
  const auto preview = [&] {
    const testsupport::ProgramRun run = testsupport::RunObzornik(
        dir.Path(), {"preview", "--code", code, "--year", "2025", "--month", "9"});
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
  };
  std::string with_chart = preview();
  const std::size_t pict = with_chart.find("{\\pict\\emfblip");
  ASSERT_NE(pict, std::string::npos);
  with_chart.erase(pict, with_chart.find('}', pict) + 1 - pict);

  // The template without the placeholder: Word's line breaks between escapes joined first.
  const fs::path industry =
      dir.Path() / "data" / platform::FsPath("Бланк обзорника (промышленность).doc");
  std::string rtf = testsupport::ReadFileBytes(platform::Utf8Path(industry));
  for (int pass = 0; pass < 2; ++pass)
    rtf = std::regex_replace(rtf, std::regex(R"((\\'[0-9a-fA-F]{2})\r\n(\\'))"), "$1$2");
  const std::string placeholder = output::RtfEscape(output::kChartPlaceholder);
  const std::size_t at = rtf.find(placeholder);
  ASSERT_NE(at, std::string::npos);
  rtf.erase(at, placeholder.size());
  { std::ofstream(industry, std::ios::binary) << rtf; }
  EXPECT_EQ(preview(), with_chart);
}

}  // namespace
#endif
