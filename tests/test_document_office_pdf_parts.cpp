// A document to PDF in parts converted side by side and joined by qpdf: how it is cut,
// the time limit of a conversion by its pages, the pages of the joined document in their
// order (through LibreOffice), and a failing part (a fake LibreOffice).
#include "document/office/pdf_parts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "document/office/automation.h"
#include "document/office/clipboard.h"
#include "document/office/libreoffice.h"
#include "document/office/office_engine.h"
#include "document/rtf/merge.h"
#include "support/file_bytes.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Ranges = std::vector<std::pair<std::size_t, std::size_t>>;

TEST(PdfParts, PartsAreRunsOfNearlyEqualSizeInOrder) {
  struct Case {
    std::size_t pastes, per_part;
    unsigned converters;
    Ranges ranges;
  };
  const Case cases[] = {
      {0, 40, 4, {}},
      {1, 40, 4, {{0, 1}}},  // fewer pastes than converters
      {3, 40, 4, {{0, 1}, {1, 2}, {2, 3}}},
      {10, 40, 4, {{0, 2}, {2, 5}, {5, 7}, {7, 10}}},  // a part for every converter
      // None longer than per_part, in whole rounds of the converters.
      {100, 40, 2, {{0, 25}, {25, 50}, {50, 75}, {75, 100}}},
      {9, 2, 2, {{0, 1}, {1, 3}, {3, 4}, {4, 6}, {6, 7}, {7, 9}}},
      {5, 0, 1, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(document::office::PdfPartRanges(c.pastes, c.per_part, c.converters), c.ranges)
        << c.pastes << " pastes, " << c.per_part << " a part, " << c.converters;
}

TEST(PdfParts, TheTimeLimitGrowsFasterThanThePages) {
  const document::office::ConversionLimit
      limit;  // 60 s + 20 s a megabyte, or 0.4 s a page and more
  EXPECT_EQ(limit.For(1000), 80s);
  EXPECT_EQ(limit.For(1000, 10), 80s);            // the size decides: 4 s for the pages
  EXPECT_EQ(limit.For(1000, 1000), 660s);         // 60 s + 0.4 s * 1000 * 1.5
  EXPECT_EQ(limit.For(1000, 4000), 60s + 4800s);  // 0.4 s * 4000 * 3
  EXPECT_EQ(limit.For(100u << 20, 1000), 60s + 2000s);
  EXPECT_EQ(document::office::ConversionLimit(2min).For(100u << 20, 5000), 2min);
}

#ifndef _WIN32
// A document of `pastes` pastes, each a section of its own width, so that the pages of a
// PDF tell which paste they came from and in which order; `fail_at` marks one paste.
document::rtf::MergedDocument SectionsDocument(int pastes, int fail_at = -1) {
  document::rtf::MergedDocument doc;
  for (int k = 0; k < pastes; ++k)
    doc.Paste(
        "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fcharset204 Times New Roman;}}"
        "\\sectd\\pgwsxn" +
        std::to_string(11906 - 200 * k) + "\\pghsxn16838 \\pard\\plain Profile " +
        std::to_string(k) + (k == fail_at ? " FAIL" : "") + "\\par \\sect }");
  return doc;
}

// The output of a command (stdout), for qpdf's view of a PDF.
std::string CommandOutput(const std::string& command) {
  std::string out;
  if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      out.append(buffer, n);
    ::pclose(pipe);
  }
  return out;
}

// The width of every page in points, in page order, from qpdf's QDF form of the file.
std::vector<long> PageWidths(const std::string& qpdf, const std::string& pdf) {
  const std::string qdf =
      CommandOutput("'" + qpdf + "' --qdf --object-streams=disable '" + pdf + "' -");
  std::vector<long> widths;
  for (std::size_t at = qdf.find("%% Page "); at != std::string::npos;
       at = qdf.find("%% Page ", at + 1)) {
    const std::size_t box = qdf.find("/MediaBox", at);
    if (box == std::string::npos) break;
    const char* p = qdf.c_str() + qdf.find('[', box) + 1;
    char* end = nullptr;
    double values[4] = {};
    for (double& v : values) {
      v = std::strtod(p, &end);
      p = end;
    }
    widths.push_back(std::lround(values[2]));
  }
  return widths;
}

class PdfPartsThroughLibreOffice : public ::testing::Test {
 protected:
  void SetUp() override {
    auto soffice = platform::FindSoffice({});
    auto qpdf = platform::FindProgram("qpdf");
    if (!soffice || !qpdf) GTEST_SKIP() << "LibreOffice (soffice) or qpdf is not installed";
    soffice_ = *soffice;
    qpdf_ = *qpdf;
  }
  std::string soffice_, qpdf_;
  platform::TempFolder folder_;
};

TEST_F(PdfPartsThroughLibreOffice, TheJoinedDocumentHasThePagesOfEveryPartInOrder) {
  const document::rtf::MergedDocument doc = SectionsDocument(7);
  std::vector<std::size_t> seen;
  const std::string pdf = document::office::ConvertToPdfInParts(
      doc, soffice_, qpdf_, document::office::ConversionLimit(),
      document::office::PdfPartsPlan{2, 3}, {}, [&seen](std::size_t done, std::size_t parts) {
        EXPECT_EQ(parts, 6u);  // two rounds of three
        seen.push_back(done);
      });
  const std::string path = folder_.Path() + "/joined.pdf";
  testsupport::WriteFileBytes(path, pdf);
  EXPECT_EQ(document::office::PdfPageCount(qpdf_, path), 7);
  std::vector<long> widths;
  for (int k = 0; k < 7; ++k) widths.push_back(std::lround((11906 - 200 * k) / 20.0));
  EXPECT_EQ(PageWidths(qpdf_, path), widths);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), 6u);
}

// A fake LibreOffice in `folder`: parts without the mark FAIL become empty PDFs, a marked
// one fails as LibreOffice would.
std::string FailingOffice(const std::string& folder, const std::string& qpdf) {
  const std::string fake = folder + "/soffice";
  testsupport::WriteFileBytes(fake,
                              "#!/bin/sh\n"
                              "while [ $# -gt 1 ]; do\n"
                              "  case \"$1\" in --outdir) out=\"$2\"; shift ;; esac\n"
                              "  shift\n"
                              "done\n"
                              "if grep -q FAIL \"$1\"; then echo 'part 3 is unreadable' >&2; "
                              "exit 4; fi\n"
                              "exec '" +
                                  qpdf + "' --empty \"$out/document.pdf\"\n");
  fs::permissions(fake, fs::perms::owner_all);
  return fake;
}

TEST(PdfParts, AFailingPartFailsWithTheConvertersMessage) {
  auto qpdf = platform::FindProgram("qpdf");
  if (!qpdf) GTEST_SKIP() << "qpdf is not installed";
  platform::TempFolder folder;
  const std::string fake = FailingOffice(folder.Path(), *qpdf);
  const document::rtf::MergedDocument doc = SectionsDocument(12, 5);
  try {
    document::office::ConvertToPdfInParts(doc, fake, *qpdf, document::office::ConversionLimit(),
                                          document::office::PdfPartsPlan{2, 3});
    ADD_FAILURE() << "no failure";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "LibreOffice завершился с кодом 4: part 3 is unreadable");
  }
}
TEST(PdfParts, TheEngineSavesNoPartOfAFailedPdf) {
  auto qpdf = platform::FindProgram("qpdf");
  if (!qpdf) GTEST_SKIP() << "qpdf is not installed";
  platform::TempFolder folder;
  document::office::SetOfficeProgram(FailingOffice(folder.Path(), *qpdf));
  document::office::AutoRef app = document::office::NewOfficeEngine();
  document::office::Call(document::office::Get(app, "Documents").ToObject(), "Add");
  document::office::AutoRef selection = document::office::Get(app, "Selection").ToObject();
  const unsigned rtf_format =
      document::office::RegisterClipboardFormat(document::office::kRtfClipboardFormatName);
  for (int k = 0; k < 6; ++k) {
    const std::string text = k == 4 ? "FAIL" : "Profile " + std::to_string(k);
    ASSERT_TRUE(
        document::office::Clipboard::SetTexts({{rtf_format, "{\\rtf1\\ansi " + text + "\\par}"}}));
    document::office::Call(selection, "Paste");
    document::office::Call(selection, "insertBreak", {std::int64_t{7}});
  }
  document::office::AutoRef doc = document::office::Get(app, "ActiveDocument").ToObject();
  const std::string old_pdf = folder.Path() + "/old.pdf";
  testsupport::WriteFileBytes(old_pdf, "%PDF-1.4 old\n%%EOF\n");
  for (const std::string& name : {old_pdf, folder.Path() + "/new.pdf"}) {
    try {
      document::office::Call(doc, "SaveAs", {name});
      ADD_FAILURE() << "saved";
    } catch (const document::office::AutomationError& e) {
      EXPECT_STREQ(e.what(), "LibreOffice завершился с кодом 4: part 3 is unreadable");
    }
  }
  EXPECT_EQ(testsupport::ReadFileBytes(old_pdf), "%PDF-1.4 old\n%%EOF\n");
  EXPECT_FALSE(fs::exists(folder.Path() + "/new.pdf"));
  for (const auto& entry : fs::directory_iterator(folder.Path()))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".obz-")) << entry.path();
  document::office::Call(app, "Quit", {false});
  document::office::SetOfficeProgram("");
}
#endif

}  // namespace
