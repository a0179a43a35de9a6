/*
 * Drives the office engine by member names passed as strings and checks its results, its errors
 * and the files it leaves. Content takes one path through most of the checks: an RTF file is
 * opened, its whole story is selected and copied to the clipboard, then pasted into another
 * document, which is saved and read back. The fixture gives a test its own folder and engine, but
 * the clipboard, the office program setting, the binary-doc switch and the view hook are reached
 * through free or static functions and are not part of it, so a test has to set up or reset what
 * it relies on.
 */
#include "document/office/office_engine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "document/office/clipboard.h"
#include "document/office/libreoffice.h"
#include "document/rtf/merge.h"
#include "document/rtf/plain_text.h"
#include "platform/files.h"
#include "platform/text.h"
#include "support/file_bytes.h"

namespace {

using namespace platform::literals;
using document::office::AutomationError;
using document::office::AutoRef;
using document::office::AutoValue;
using document::office::Call;
using document::office::Get;

// The escaped bytes are code page 1251, so \'cf\'f0\'e8\'e2\'e5\'f2 reads as "Привет". With the
// coloured placeholder and the closing \par the plain text is "Привет _x_" and a line feed, which
// the tests below expect.
const char kTemplate[] =
    "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\froman\\fcharset204 Times New Roman;}}"
    "{\\colortbl;\\red255\\green0\\blue0;}"
    "\\pard\\plain\\f0\\fs24 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2 {\\cf1 _x_}\\par}";

unsigned RtfFormat() { return document::office::RegisterClipboardFormat("Rich Text Format"); }

// Hides LibreOffice from the engine for the lifetime of the object.
class NoLibreOffice {
 public:
  // path_ is a member, so PATH is already replaced when this body runs. Both are needed: the
  // setting names a program directly, and PATH is the other place where one is found.
  NoLibreOffice() { document::office::SetOfficeProgram(""); }

 private:
  testsupport::ScopedEnvironment path_{"PATH", "/nonexistent-folder"};
};

class EngineTest : public ::testing::Test {
 protected:
  // Declared before app_, so it is destroyed after it: the engine goes first, then the folder with
  // its files.
  platform::TempFolder folder_;
  AutoRef app_ = document::office::NewOfficeEngine();

  std::string PathOf(const std::string& name) const { return folder_.Path() + "/" + name; }
  AutoRef Documents() { return Get(app_, "Documents").ToObject(); }
  AutoRef Selection() { return Get(app_, "Selection").ToObject(); }
  AutoRef ActiveDocument() { return Get(app_, "ActiveDocument").ToObject(); }
  // Writes the RTF template under any name, whatever its extension, and opens it, which makes it
  // the active document that Selection() and ActiveDocument() then return.
  std::string OpenTemplate(const std::string& name = "template.doc") {
    std::string path = PathOf(name);
    testsupport::WriteFileBytes(path, kTemplate);
    Call(Documents(), "Open", {path});
    return path;
  }
  // Saves the active document and returns the raw bytes. The callers pass .rtf names, so the
  // result can go straight to PlainText.
  std::string SaveAndRead(const std::string& name) {
    Call(ActiveDocument(), "SaveAs", {PathOf(name)});
    return testsupport::ReadFileBytes(PathOf(name));
  }
};

TEST_F(EngineTest, WithoutADocumentTheDocumentMembersFail) {
  EXPECT_THROW(Get(app_, "ActiveDocument"), AutomationError);
  EXPECT_THROW(Get(app_, "Selection"), AutomationError);
  EXPECT_THROW(Get(app_, "ActiveWindow"), AutomationError);
  EXPECT_THROW(Get(app_, "NoSuchMember"), AutomationError);
  EXPECT_EQ(Get(Documents(), "Count"), AutoValue(std::int64_t{0}));
}

TEST_F(EngineTest, MembersMatchIgnoringCase) {
  document::office::Put(app_, "DISPLAYALERTS", false);
  EXPECT_EQ(Get(app_, "displayalerts"), AutoValue(false));
  document::office::Put(app_, "Visible", true);
  EXPECT_EQ(Get(app_, "visible"), AutoValue(true));
  OpenTemplate();
  Call(Get(app_, "SELECTION").ToObject(), "wholestory");
  // No expectation is needed: an unknown member throws, and that would fail the test.
  Call(Get(app_, "selection").ToObject(), "COPY");
}

TEST_F(EngineTest, RtfContentIsOpenedWhateverTheExtension) {
  OpenTemplate("template.doc");
  Call(Selection(), "WholeStory");
  Call(Selection(), "Copy");
  std::string copied = document::office::Clipboard::GetText(RtfFormat()).value_or("");
  // The RTF on the clipboard keeps its code page and escaped bytes, while the text format next to
  // it holds the decoded characters.
  EXPECT_NE(copied.find("\\ansicpg1251"), std::string::npos);
  EXPECT_NE(copied.find("\\'cf\\'f0\\'e8\\'e2\\'e5\\'f2"), std::string::npos);
  EXPECT_NE(copied.find("_x_"), std::string::npos);
  EXPECT_EQ(document::office::Clipboard::GetText(document::office::kClipFormatText),
            "Привет _x_\n"_w);
}

TEST_F(EngineTest, OpenFailsForAMissingFile) {
  EXPECT_THROW(Call(Documents(), "Open", {PathOf("missing.rtf")}), AutomationError);
  // A failed open must not leave a half-made document in the collection.
  EXPECT_EQ(Get(Documents(), "Count"), AutoValue(std::int64_t{0}));
}

TEST_F(EngineTest, CopyNeedsASelection) {
  OpenTemplate();
  EXPECT_THROW(Call(Selection(), "Copy"), AutomationError);
}

TEST_F(EngineTest, PastesAndPageBreaksAppendAtTheEnd) {
  OpenTemplate();
  Call(Selection(), "WholeStory");
  Call(Selection(), "Copy");
  // The clipboard content has to outlive the document it was copied from, as both pastes come
  // after this.
  Call(ActiveDocument(), "Close", {false});
  Call(Documents(), "Add");
  Call(Selection(), "Paste");
  Call(Selection(), "insertBreak", {7});
  Call(Selection(), "Paste");
  std::string saved = SaveAndRead("out.rtf");
  // The form feed is the page break between the two pastes; each paste ends with its own
  // paragraph.
  EXPECT_EQ(document::rtf::PlainText(saved), "Привет _x_\n\fПривет _x_\n"_w);
}

TEST_F(EngineTest, PasteOfPlainTextAndOfNothing) {
  Call(Documents(), "Add");
  // The line end becomes one paragraph break, and the braces must come back as text, not as RTF
  // groups.
  ASSERT_TRUE(document::office::Clipboard::SetTexts(
      {{document::office::kClipFormatText, "one\r\ntwo {x}"}}));
  Call(Selection(), "Paste");
  EXPECT_EQ(document::rtf::PlainText(SaveAndRead("text.rtf")), "one\ntwo {x}\n");
  ASSERT_TRUE(document::office::Clipboard::Open());
  document::office::Clipboard::Empty();
  document::office::Clipboard::Close();
  EXPECT_THROW(Call(Selection(), "Paste"), AutomationError);
}

TEST_F(EngineTest, OnlyThePageBreakIsABreak) {
  Call(Documents(), "Add");
  EXPECT_THROW(Call(Selection(), "insertBreak", {6}), AutomationError);
  EXPECT_NO_THROW(Call(Selection(), "insertBreak"));  // the page break by default
}

TEST_F(EngineTest, ClosingTheActiveDocumentActivatesThePreviousOne) {
  OpenTemplate("first.rtf");
  Call(Documents(), "Add");
  EXPECT_EQ(Get(ActiveDocument(), "FullName"), AutoValue(""));
  Call(ActiveDocument(), "Close", {false});
  EXPECT_EQ(Get(ActiveDocument(), "FullName"), AutoValue(PathOf("first.rtf")));
  // Held in a variable because ActiveDocument itself throws once the last document is closed, and
  // the second Close needs an object to be called on.
  AutoRef doc = ActiveDocument();
  Call(doc, "Close", {false});
  EXPECT_THROW(Call(doc, "Close", {false}), AutomationError);  // already closed
  EXPECT_THROW(Get(app_, "ActiveDocument"), AutomationError);
}

TEST_F(EngineTest, SaveAsFailsCleanlyWhereNothingCanBeWritten) {
  Call(Documents(), "Add");
  EXPECT_THROW(Call(ActiveDocument(), "SaveAs", {PathOf("no/such/folder/x.rtf")}), AutomationError);
  EXPECT_THROW(Call(ActiveDocument(), "SaveAs", {""}), AutomationError);
}

TEST_F(EngineTest, WithoutLibreOfficeDocGetsRtfContentAndOtherConversionsFail) {
  NoLibreOffice hidden;
  // The fixture built app_ before LibreOffice was hidden, so a new engine is made here.
  AutoRef app = document::office::NewOfficeEngine();
  Call(Get(app, "Documents").ToObject(), "Add");
  AutoRef doc = Get(app, "ActiveDocument").ToObject();
  Call(doc, "SaveAs", {PathOf("r.doc")});
  // rfind with position 0 can match only at the start, so 0 means the file begins with the RTF
  // header.
  EXPECT_EQ(testsupport::ReadFileBytes(PathOf("r.doc")).rfind("{\\rtf", 0), 0u);
  // R.PDF shows that the extension is matched ignoring case: otherwise it would not be refused
  // like r.pdf.
  for (const char* name : {"r.docx", "r.odt", "r.pdf", "R.PDF"}) {
    EXPECT_THROW(Call(doc, "SaveAs", {PathOf(name)}), AutomationError) << name;
    EXPECT_FALSE(std::filesystem::exists(PathOf(name))) << name;
  }
  // Four bytes that are not RTF and eight of text make the 12; opening this would take a
  // converter.
  testsupport::WriteFileBytes(PathOf("binary.doc"), std::string("\xD0\xCF\x11\xE0 not rtf", 12));
  EXPECT_THROW(Call(Get(app, "Documents").ToObject(), "Open", {PathOf("binary.doc")}),
               AutomationError);
}

TEST_F(EngineTest, ADocHoldsRtfUnlessTheBinaryFormatIsAsked) {
  // A converter that only leaves a mark that it ran.
  const std::string office = PathOf("soffice");
  testsupport::WriteFileBytes(office, "#!/bin/sh\ntouch '" + PathOf("ran") + "'\nexit 1\n");
  std::filesystem::permissions(office, std::filesystem::perms::owner_all);
  document::office::SetOfficeProgram(office);
  // The order matters: the mark is not removed between the rounds, so the RTF round, which expects
  // none, must come first.
  for (const bool binary : {false, true}) {
    document::office::SetBinaryDoc(binary);
    AutoRef app = document::office::NewOfficeEngine();
    Call(Get(app, "Documents").ToObject(), "Add");
    AutoRef doc = Get(app, "ActiveDocument").ToObject();
    if (binary) {
      EXPECT_THROW(Call(doc, "SaveAs", {PathOf("b.doc")}), AutomationError);
#ifndef _WIN32  // Windows cannot start the script; the save fails all the same
      // The mark proves that the save failed after the script had run, not because no program was
      // found.
      EXPECT_TRUE(std::filesystem::exists(PathOf("ran")));
#endif
    } else {
      Call(doc, "SaveAs", {PathOf("r.doc")});
      EXPECT_EQ(testsupport::ReadFileBytes(PathOf("r.doc")).rfind("{\\rtf", 0), 0u);
      EXPECT_FALSE(std::filesystem::exists(PathOf("ran")));
    }
    Call(app, "Quit");
  }
  // Both settings outlive the engine and the fixture, so they are put back for the tests that
  // follow.
  document::office::SetBinaryDoc(false);
  document::office::SetOfficeProgram("");
}

TEST_F(EngineTest, ZoomAndTheViewHook) {
  std::vector<std::pair<std::string, double>> seen;
  document::office::SetOfficeViewHook([&](const document::office::OfficeView& view) {
    seen.emplace_back(document::rtf::PlainText(view.document.ToRtf()), view.zoom_percent);
  });
  OpenTemplate();
  Call(Selection(), "WholeStory");
  Call(Selection(), "Copy");
  Call(Documents(), "Add");
  AutoRef zoom = Get(Get(Get(Get(app_, "ActiveWindow").ToObject(), "ActivePane").ToObject(), "View")
                         .ToObject(),
                     "Zoom")
                     .ToObject();
  document::office::Put(zoom, "Percentage", 50.0);
  EXPECT_EQ(Get(zoom, "Percentage"), AutoValue(50.0));
  // A refused percentage must neither change the zoom nor call the hook, as the two entries at 50
  // show below.
  EXPECT_THROW(document::office::Put(zoom, "Percentage", 5.0), AutomationError);
  Call(Selection(), "Paste");
  // The hook holds a reference to the local vector, so it must be gone before the test returns.
  document::office::SetOfficeViewHook(nullptr);
  // One call comes from setting the zoom on the empty document and one from the paste; opening,
  // copying and adding report nothing.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], (std::pair<std::string, double>{"", 50.0}));
  EXPECT_EQ(seen[1], (std::pair<std::string, double>{"Привет _x_\n"_w, 50.0}));
}

TEST_F(EngineTest, AfterQuitEveryCallFails) {
  // Taken before Quit, since the engine no longer hands it out afterwards; objects obtained
  // earlier must fail too.
  AutoRef documents = Documents();
  Call(app_, "Quit", {false});
  EXPECT_THROW(Call(documents, "Add"), AutomationError);
  EXPECT_THROW(Get(app_, "Documents"), AutomationError);
  EXPECT_THROW(document::office::Put(app_, "DisplayAlerts", true), AutomationError);
}

}  // namespace
