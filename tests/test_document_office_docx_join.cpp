// A .docx converted in parts and joined: how a part's body ends in the joined document,
// parts joined in a folder whose name no ANSI code page holds, and (through LibreOffice) that the
// joined document has the pages of the whole, in order, pictures of later parts included.
#include "document/office/docx_join.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "document/office/libreoffice.h"
#include "document/office/pdf_parts.h"
#include "document/rtf/merge.h"
#include "platform/files.h"
#include "support/file_bytes.h"
#include "support/stored_zip.h"
#include "support/zip_entry.h"

namespace {

using document::office::PartEnd;

std::string Document(const std::string& body) {
  return "<?xml version=\"1.0\"?><w:document xmlns:w=\"w\"><w:body>" + body +
         "</w:body></w:document>";
}

constexpr const char* kSection = "<w:sectPr><w:pgSz w:w=\"11906\"/></w:sectPr>";
constexpr const char* kBreak = "<w:r><w:br w:type=\"page\"/></w:r>";

TEST(DocxJoin, APartsBodyEndsAsAskedAndKeepsItsParagraphSections) {
  const std::string inner = "<w:p><w:pPr><w:sectPr><w:type/></w:sectPr></w:pPr></w:p>";
  struct Case {
    std::string body;
    PartEnd end;
    std::string expected;
  };
  const std::string s = kSection, b = kBreak;
  const Case cases[] = {
      {"<w:p><w:r/></w:p>" + s, PartEnd::kLastPart, "<w:p><w:r/></w:p>" + s},
      // The page break goes into the last paragraph, as in a document converted whole.
      {"<w:p><w:r/></w:p>" + s, PartEnd::kPageBreak, "<w:p><w:r/>" + b + "</w:p>"},
      // After a table it needs a paragraph of its own.
      {"<w:tbl/>" + s, PartEnd::kPageBreak, "<w:tbl/><w:p>" + b + "</w:p>"},
      // A section of a paragraph is not the body's closing one.
      {inner, PartEnd::kPageBreak,
       "<w:p><w:pPr><w:sectPr><w:type/></w:sectPr></w:pPr>" + b + "</w:p>"},
      {inner + s, PartEnd::kPageBreak, inner.substr(0, inner.size() - 6) + b + "</w:p>"},
      // A section break: the closing section moves into the last paragraph's properties.
      {"<w:p><w:pPr><w:jc/></w:pPr><w:r/></w:p>" + s, PartEnd::kSectionBreak,
       "<w:p><w:pPr><w:jc/>" + s + "</w:pPr><w:r/></w:p>"},
      {"<w:p w:x=\"1\"><w:r><w:pPrX/></w:r></w:p>" + s, PartEnd::kSectionBreak,
       "<w:p w:x=\"1\"><w:pPr>" + s + "</w:pPr><w:r><w:pPrX/></w:r></w:p>"},
      {"<w:tbl/>" + s, PartEnd::kSectionBreak, "<w:tbl/><w:p><w:pPr>" + s + "</w:pPr></w:p>"},
      // Without closing section properties a section break is a page break.
      {"<w:p></w:p>", PartEnd::kSectionBreak, "<w:p>" + b + "</w:p>"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(document::office::DocxBodyForJoin(Document(c.body), c.end), c.expected) << c.body;
  EXPECT_EQ(document::office::DocxClosingSection(Document("<w:p></w:p>" + s)), s);
  EXPECT_EQ(document::office::DocxClosingSection(Document(inner)), "");
  EXPECT_THROW(document::office::DocxBodyForJoin("<w:document/>", PartEnd::kPageBreak),
               document::office::JoinImpossible);
}

using Entries = std::vector<std::pair<std::string, std::string>>;

// A .docx part of one paragraph; the second part also holds a picture.
Entries DocxPart(const std::string& text, bool picture) {
  const std::string types =
      "<?xml version=\"1.0\"?><Types xmlns=\"t\"><Default Extension=\"xml\" "
      "ContentType=\"application/xml\"/>" +
      std::string(picture ? "<Default Extension=\"png\" ContentType=\"image/png\"/>" : "") +
      "</Types>";
  const std::string rels =
      "<?xml version=\"1.0\"?><Relationships xmlns=\"r\"><Relationship Id=\"rId1\" "
      "Type=\"http://x/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>" +
      std::string(picture ? "<Relationship Id=\"rId7\" "
                            "Type=\"http://x/officeDocument/2006/relationships/image\" "
                            "Target=\"media/image1.png\"/>"
                          : "") +
      "</Relationships>";
  std::string body = "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>";
  if (picture) body += "<w:p><w:r><w:drawing><a:blip r:embed=\"rId7\"/></w:drawing></w:r></w:p>";
  Entries part = {{"[Content_Types].xml", types},
                  {"_rels/.rels", "<Relationships/>"},
                  {"word/document.xml", Document(body + kSection)},
                  {"word/_rels/document.xml.rels", rels},
                  {"word/styles.xml", "<w:styles/>"}};
  if (picture) part.emplace_back("word/media/image1.png", "PNG bytes");
  return part;
}

// An .odt part of one paragraph in an automatic style of its own.
Entries OdtPart(const std::string& text) {
  return {{"mimetype", "application/vnd.oasis.opendocument.text"},
          {"content.xml",
           "<?xml version=\"1.0\"?><office:document-content><office:automatic-styles>"
           "<style:style style:name=\"P1\" style:family=\"paragraph\"><style:text-properties "
           "fo:font-weight=\"bold\"/></style:style></office:automatic-styles><office:body>"
           "<office:text><text:p text:style-name=\"P1\">" +
               text + "</text:p></office:text></office:body></office:document-content>"},
          {"styles.xml", "<office:document-styles><office:styles/></office:document-styles>"},
          {"META-INF/manifest.xml", "<manifest:manifest></manifest:manifest>"}};
}

// The parts are read and the joined package written by their UTF-8 names, which Windows'
// narrow file functions cannot open: Cyrillic and Greek letters together are in no ANSI
// code page. Nothing of the join is left beside the parts.
TEST(DocxJoin, PartsInAFolderOfAnyNameAreJoinedInOrder) {
  if (!document::office::DocxJoinAvailable()) GTEST_SKIP() << "this build writes no zip packages";
  const platform::TempFolder scratch;
  const std::string folder = scratch.Path() + "/части Ωμέγα";
  std::filesystem::create_directories(platform::FsPath(folder));
  const struct {
    std::string format, content, break_mark;
  } cases[] = {
      {"docx", "word/document.xml", kBreak},
      {"odt", "content.xml", "text:style-name=\"JoinBreak2\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    std::vector<std::string> parts;
    for (int k = 1; k <= 2; ++k) {
      const std::string text = "Часть " + std::to_string(k);
      parts.push_back(folder + "/часть " + std::to_string(k) + "." + c.format);
      testsupport::WriteFileBytes(
          parts.back(),
          testsupport::StoredZip(c.format == "docx" ? DocxPart(text, k == 2) : OdtPart(text)));
    }
    const std::string joined = c.format == "docx" ? document::office::JoinDocxParts(parts)
                                                  : document::office::JoinOdtParts(parts);
    const std::string read_back = scratch.Path() + "/joined." + c.format;
    testsupport::WriteFileBytes(read_back, joined);
    const std::string content = testsupport::ZipEntry(read_back, c.content);
    const std::size_t first = content.find("Часть 1");
    const std::size_t mark = content.find(c.break_mark);
    const std::size_t second = content.find("Часть 2");
    ASSERT_NE(first, std::string::npos) << content;
    EXPECT_TRUE(first < mark && mark < second && second != std::string::npos) << content;
    if (c.format == "docx") {
      EXPECT_EQ(testsupport::ZipEntry(read_back, "word/media/j2_image1.png"), "PNG bytes");
      EXPECT_NE(content.find("r:embed=\"j2_rId7\""), std::string::npos) << content;
    }
    std::size_t beside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(platform::FsPath(folder)))
      beside += entry.path().extension() == "." + c.format;
    EXPECT_EQ(beside, parts.size());
  }
}

#ifndef _WIN32
constexpr const char* kPng =
    "89504e470d0a1a0a0000000d4948445200000001000000010802000000907753de0000000c4944415408d763f8"
    "cfc000000301010018dd8db00000000049454e44ae426082";

// `pastes` profiles of one page each, with a page break between them as the batch makes
// them; every third one with a picture; `widths` gives each paste a section of its own width.
document::rtf::MergedDocument Profiles(int pastes, bool widths) {
  document::rtf::MergedDocument doc;
  for (int k = 0; k < pastes; ++k) {
    std::string rtf =
        "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fcharset204 Times New Roman;}}";
    if (widths) rtf += "\\sectd\\pgwsxn" + std::to_string(11906 - 200 * k) + "\\pghsxn16838 ";
    rtf += "\\pard\\plain Profile " + std::to_string(k) + "\\par ";
    if (k % 3 == 1)
      rtf += "\\pard{\\pict\\pngblip\\picw1\\pich1\\picwgoal567\\pichgoal567 " + std::string(kPng) +
             "}\\par ";
    rtf += widths ? "\\sect }" : "}";
    doc.Paste(rtf);
    if (!widths && k + 1 < pastes) doc.AppendPageBreak();
  }
  return doc;
}

// Page breaks or sections of their own; .docx or .odt.
class DocxJoinThroughLibreOffice : public ::testing::TestWithParam<std::tuple<bool, std::string>> {
 protected:
  void SetUp() override {
    if (!document::office::DocxJoinAvailable()) GTEST_SKIP() << "this build writes no zip packages";
    auto soffice = platform::FindSoffice({});
    auto qpdf = platform::FindProgram("qpdf");
    if (!soffice || !qpdf) GTEST_SKIP() << "LibreOffice (soffice) or qpdf is not installed";
    soffice_ = *soffice;
    qpdf_ = *qpdf;
  }
  std::string soffice_, qpdf_;
  platform::TempFolder folder_;
};

// The joined document, converted to PDF, has a page for every profile, and every picture.
TEST_P(DocxJoinThroughLibreOffice, TheJoinedDocumentHasThePagesOfTheWhole) {
  constexpr int kPastes = 7;
  const auto& [widths, format] = GetParam();
  const document::rtf::MergedDocument doc = Profiles(kPastes, widths);
  if (widths && format == "odt") {
    // Each part's page layouts are its own (in its styles.xml): such parts are not joined.
    EXPECT_THROW(document::office::ConvertToTextDocumentInParts(
                     doc, soffice_, format, document::office::ConversionLimit(),
                     document::office::PdfPartsPlan{2, 3}),
                 document::office::JoinImpossible);
    return;
  }
  const std::string docx = document::office::ConvertToTextDocumentInParts(
      doc, soffice_, format, document::office::ConversionLimit(),
      document::office::PdfPartsPlan{2, 3});
  if (format == "odt") {
    // An OpenDocument package opens with its stored mimetype, the text at offset 38.
    EXPECT_EQ(docx.substr(30, 8), "mimetype");
    EXPECT_EQ(docx.substr(38, 39), "application/vnd.oasis.opendocument.text");
  }
  document::office::LibreOffice office(soffice_, document::office::ConversionLimit());
  const std::string path = folder_.Path() + "/joined.pdf";
  testsupport::WriteFileBytes(path, office.Convert(docx, "." + format, "pdf"));
  EXPECT_EQ(document::office::PdfPageCount(qpdf_, path), kPastes);
  testsupport::WriteFileBytes(folder_.Path() + "/whole.pdf",
                              office.Convert(doc.ToRtf(), ".rtf", "pdf"));
  EXPECT_EQ(document::office::PdfPageCount(qpdf_, folder_.Path() + "/whole.pdf"), kPastes);
  // The text of every profile, in order, and a picture on each third page.
  const std::string text = office.Convert(docx, "." + format, "txt");
  std::size_t at = 0;
  for (int k = 0; k < kPastes; ++k) {
    const std::size_t found = text.find("Profile " + std::to_string(k), at);
    ASSERT_NE(found, std::string::npos) << k;
    at = found;
  }
  const std::string html = office.Convert(docx, "." + format, "html");
  std::size_t pictures = 0;
  for (std::size_t p = html.find("<img"); p != std::string::npos; p = html.find("<img", p + 1))
    ++pictures;
  EXPECT_EQ(pictures, 2u);
}

INSTANTIATE_TEST_SUITE_P(PageBreaksAndSections, DocxJoinThroughLibreOffice,
                         ::testing::Combine(::testing::Bool(),
                                            ::testing::Values(std::string("docx"), "odt")));
#endif

}  // namespace
