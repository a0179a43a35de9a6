/*
 * Drives the office engine as an automation client would, by member names through Get, Put and
 * Call, and checks the documents, files and clipboard that result. Each engine test gets a fresh
 * engine and a temporary folder; a document is opened or added, its selection is copied or pasted,
 * and the saved file is read back. The clipboard, PATH, the converter's path, the binary format
 * switch and the view hook belong to no single engine, so a change to them can reach later tests.
 * The remaining tests cover finding and running an outside program, quoting its arguments and
 * building file URLs.
 */
#include "platform/office/office_engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/office/clipboard.h"
#include "platform/office/libreoffice.h"
#include "platform/rtf/merge.h"
#include "platform/rtf/plain_text.h"
#include "platform/text.h"
#include "support/file_bytes.h"

namespace {

using namespace platform::literals;
using platform::AutomationError;
using platform::AutoRef;
using platform::AutoValue;
using platform::Call;
using platform::Get;

// The escaped bytes are "Привет" in code page 1251, and _x_ sits in a group of its own with colour
// 1. The closing \par is why the plain text of this document ends in a line break.
const char kTemplate[] =
    "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\froman\\fcharset204 Times New Roman;}}"
    "{\\colortbl;\\red255\\green0\\blue0;}"
    "\\pard\\plain\\f0\\fs24 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2 {\\cf1 _x_}\\par}";

unsigned RtfFormat() { return platform::RegisterClipboardFormat("Rich Text Format"); }

// Hides LibreOffice from the engine for the lifetime of the object.
class NoLibreOffice {
 public:
  // A std::string cannot be built from a null pointer, so an unset PATH is kept as an empty one.
  NoLibreOffice() : path_(std::getenv("PATH") ? std::getenv("PATH") : "") {
    testsupport::SetEnvironment("PATH", "/nonexistent-folder");
    // The configured program is cleared as well, since it could be found without PATH.
    platform::SetOfficeProgram("");
  }
  // Only PATH is put back; the program setting stays empty.
  ~NoLibreOffice() { testsupport::SetEnvironment("PATH", path_); }

 private:
  std::string path_;
};

class EngineTest : public ::testing::Test {
 protected:
  // Members are destroyed in reverse order, so the engine reference is released before the folder
  // that holds its documents is.
  platform::TempFolder folder_;
  AutoRef app_ = platform::NewOfficeEngine();

  std::string PathOf(const std::string& name) const { return folder_.Path() + "/" + name; }
  AutoRef Documents() { return Get(app_, "Documents").ToObject(); }
  // Asked for anew on each call, so it follows whichever document is active, and throws when there
  // is none.
  AutoRef Selection() { return Get(app_, "Selection").ToObject(); }
  AutoRef ActiveDocument() { return Get(app_, "ActiveDocument").ToObject(); }
  std::string OpenTemplate(const std::string& name = "template.doc") {
    std::string path = PathOf(name);
    testsupport::WriteFileBytes(path, kTemplate);
    Call(Documents(), "Open", {path});
    return path;
  }
  // The extension in the name chooses the format that is written.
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
  // The collection can be used without a document; only the members that need an active one throw.
  EXPECT_EQ(Get(Documents(), "Count"), AutoValue(std::int64_t{0}));
}

TEST_F(EngineTest, MembersMatchIgnoringCase) {
  platform::Put(app_, "DISPLAYALERTS", false);
  EXPECT_EQ(Get(app_, "displayalerts"), AutoValue(false));
  platform::Put(app_, "Visible", true);
  EXPECT_EQ(Get(app_, "visible"), AutoValue(true));
  OpenTemplate();
  Call(Get(app_, "SELECTION").ToObject(), "wholestory");
  // The selection is fetched a second time here, so what WholeStory selected has to outlast a
  // single fetch for the copy to work.
  Call(Get(app_, "selection").ToObject(), "COPY");
}

TEST_F(EngineTest, RtfContentIsOpenedWhateverTheExtension) {
  OpenTemplate("template.doc");
  Call(Selection(), "WholeStory");
  Call(Selection(), "Copy");
  // A missing RTF format becomes an empty text, which fails the searches below instead of
  // throwing.
  std::string copied = platform::Clipboard::GetText(RtfFormat()).value_or("");
  EXPECT_NE(copied.find("\\ansicpg1251"), std::string::npos);
  EXPECT_NE(copied.find("\\'cf\\'f0\\'e8\\'e2\\'e5\\'f2"), std::string::npos);
  EXPECT_NE(copied.find("_x_"), std::string::npos);
  EXPECT_EQ(platform::Clipboard::GetText(platform::kClipFormatText), "Привет _x_\n"_w);
}

TEST_F(EngineTest, OpenFailsForAMissingFile) {
  EXPECT_THROW(Call(Documents(), "Open", {PathOf("missing.rtf")}), AutomationError);
  // A failed open leaves no half-made document in the collection.
  EXPECT_EQ(Get(Documents(), "Count"), AutoValue(std::int64_t{0}));
}

// Opening a document selects nothing, so Copy has to follow WholeStory.
TEST_F(EngineTest, CopyNeedsASelection) {
  OpenTemplate();
  EXPECT_THROW(Call(Selection(), "Copy"), AutomationError);
}

TEST_F(EngineTest, PastesAndPageBreaksAppendAtTheEnd) {
  OpenTemplate();
  Call(Selection(), "WholeStory");
  Call(Selection(), "Copy");
  // The copied text must outlive its source, which is closed before the first paste.
  Call(ActiveDocument(), "Close", {false});
  Call(Documents(), "Add");
  Call(Selection(), "Paste");
  Call(Selection(), "insertBreak", {7});
  Call(Selection(), "Paste");
  std::string saved = SaveAndRead("out.rtf");
  // The break shows as \f in the plain text. Nothing moves the insertion point between the calls,
  // so each one has to add after the last.
  EXPECT_EQ(platform::rtf::PlainText(saved), "Привет _x_\n\fПривет _x_\n"_w);
}

TEST_F(EngineTest, PasteOfPlainTextAndOfNothing) {
  Call(Documents(), "Add");
  ASSERT_TRUE(platform::Clipboard::SetTexts({{platform::kClipFormatText, "one\r\ntwo {x}"}}));
  Call(Selection(), "Paste");
  // The braces must be escaped on the way into RTF, or they would be read as a group and vanish;
  // the \r\n becomes a paragraph end.
  EXPECT_EQ(platform::rtf::PlainText(SaveAndRead("text.rtf")), "one\ntwo {x}\n");
  // The clipboard has to be open while it is emptied, and closed again so that the paste can open
  // it.
  ASSERT_TRUE(platform::Clipboard::Open());
  platform::Clipboard::Empty();
  platform::Clipboard::Close();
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
  // A document that was added but not saved has an empty name, which tells it from first.rtf.
  EXPECT_EQ(Get(ActiveDocument(), "FullName"), AutoValue(""));
  Call(ActiveDocument(), "Close", {false});
  EXPECT_EQ(Get(ActiveDocument(), "FullName"), AutoValue(PathOf("first.rtf")));
  // The reference is kept across the close: it remains usable as an object, but its calls then
  // throw.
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
  // The fixture's engine was made before LibreOffice was hidden, so the test uses one made
  // afterwards.
  AutoRef app = platform::NewOfficeEngine();
  Call(Get(app, "Documents").ToObject(), "Add");
  AutoRef doc = Get(app, "ActiveDocument").ToObject();
  Call(doc, "SaveAs", {PathOf("r.doc")});
  // rfind with position 0 matches only at the very start, so this asks whether the file begins
  // with "{\rtf".
  EXPECT_EQ(testsupport::ReadFileBytes(PathOf("r.doc")).rfind("{\\rtf", 0), 0u);
  // The upper-case name checks that the extension is matched ignoring case.
  for (const char* name : {"r.docx", "r.odt", "r.pdf", "R.PDF"}) {
    EXPECT_THROW(Call(doc, "SaveAs", {PathOf(name)}), AutomationError) << name;
    // A refused conversion must not leave a file that looks like a finished result.
    EXPECT_FALSE(std::filesystem::exists(PathOf(name))) << name;
  }
  // The content is not RTF, so opening it would take a converter, whatever the extension says.
  testsupport::WriteFileBytes(PathOf("binary.doc"), std::string("\xD0\xCF\x11\xE0 not rtf", 12));
  EXPECT_THROW(Call(Get(app, "Documents").ToObject(), "Open", {PathOf("binary.doc")}),
               AutomationError);
}

TEST_F(EngineTest, ADocHoldsRtfUnlessTheBinaryFormatIsAsked) {
  // A converter that only leaves a mark that it ran.
  const std::string office = PathOf("soffice");
  // The script exits with 1, so the conversion fails every time, but the "ran" file proves that it
  // was started.
  testsupport::WriteFileBytes(office, "#!/bin/sh\ntouch '" + PathOf("ran") + "'\nexit 1\n");
  std::filesystem::permissions(office, std::filesystem::perms::owner_all);
  platform::SetOfficeProgram(office);
  // The RTF round has to come first: the "ran" file stays once made, and the check that it is
  // absent would fail after the binary round.
  for (const bool binary : {false, true}) {
    platform::SetBinaryDoc(binary);
    AutoRef app = platform::NewOfficeEngine();
    Call(Get(app, "Documents").ToObject(), "Add");
    AutoRef doc = Get(app, "ActiveDocument").ToObject();
    if (binary) {
      EXPECT_THROW(Call(doc, "SaveAs", {PathOf("b.doc")}), AutomationError);
#ifndef _WIN32  // Windows cannot start the script; the save fails all the same
      EXPECT_TRUE(std::filesystem::exists(PathOf("ran")));
#endif
    } else {
      Call(doc, "SaveAs", {PathOf("r.doc")});
      EXPECT_EQ(testsupport::ReadFileBytes(PathOf("r.doc")).rfind("{\\rtf", 0), 0u);
      EXPECT_FALSE(std::filesystem::exists(PathOf("ran")));
    }
    Call(app, "Quit");
  }
  // Both settings outlast the engines, so they are reset for the tests that follow.
  platform::SetBinaryDoc(false);
  platform::SetOfficeProgram("");
}

TEST_F(EngineTest, ZoomAndTheViewHook) {
  std::vector<std::pair<std::string, double>> seen;
  // The hook keeps a reference to the local list, so it has to be removed before the test returns.
  platform::SetOfficeViewHook([&](const platform::OfficeView& view) {
    seen.emplace_back(platform::rtf::PlainText(view.document.ToRtf()), view.zoom_percent);
  });
  OpenTemplate();
  Call(Selection(), "WholeStory");
  Call(Selection(), "Copy");
  Call(Documents(), "Add");
  AutoRef zoom = Get(Get(Get(Get(app_, "ActiveWindow").ToObject(), "ActivePane").ToObject(), "View")
                         .ToObject(),
                     "Zoom")
                     .ToObject();
  platform::Put(zoom, "Percentage", 50.0);
  EXPECT_EQ(Get(zoom, "Percentage"), AutoValue(50.0));
  // A refused percentage neither changes the zoom nor calls the hook: the second view still shows
  // 50.
  EXPECT_THROW(platform::Put(zoom, "Percentage", 5.0), AutomationError);
  Call(Selection(), "Paste");
  platform::SetOfficeViewHook(nullptr);
  // Two calls are expected, one for setting the zoom on the empty document and one for the paste.
  // The assertion stops the test before the list is indexed out of range.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], (std::pair<std::string, double>{"", 50.0}));
  EXPECT_EQ(seen[1], (std::pair<std::string, double>{"Привет _x_\n"_w, 50.0}));
}

TEST_F(EngineTest, AfterQuitEveryCallFails) {
  // Taken before Quit, to show that references already handed out stop working too, not only the
  // application object.
  AutoRef documents = Documents();
  Call(app_, "Quit", {false});
  EXPECT_THROW(Call(documents, "Add"), AutomationError);
  EXPECT_THROW(Get(app_, "Documents"), AutomationError);
  EXPECT_THROW(platform::Put(app_, "DisplayAlerts", true), AutomationError);
}

#ifdef _WIN32
constexpr const char* kSofficeOnPath = "\\soffice.exe";
constexpr const char* kPathList = ";";
// A program that takes about 30 seconds.
const std::vector<std::string> kSlowProgram = {"C:\\windows\\system32\\ping.exe", "-n", "30",
                                               "127.0.0.1"};
#else
constexpr const char* kSofficeOnPath = "/soffice";
// Appended to the test's folder, which therefore comes first in the list and wins over a soffice
// in /bin.
constexpr const char* kPathList = ":/bin";
const std::vector<std::string> kSlowProgram = {"/bin/sleep", "30"};
#endif

TEST(OfficeProgram, FoundOnThePathOrWhereTheSettingsSay) {
  platform::TempFolder folder;
  std::string fake = platform::OsPath(folder.Path() + "/my-office");
  testsupport::WriteFileBytes(fake, "#!/bin/sh\n");
  std::filesystem::permissions(platform::FsPath(fake), std::filesystem::perms::owner_all);
  EXPECT_EQ(platform::FindSoffice(fake), fake);
  // Its destructor also undoes the PATH set further down.
  NoLibreOffice hidden;
  EXPECT_EQ(platform::FindSoffice(folder.Path() + "/missing"), std::nullopt);
  testsupport::SetEnvironment("PATH", folder.Path() + kPathList);
  // Renaming keeps the execute permission and gives the file the name that is searched for on
  // PATH.
  std::filesystem::rename(platform::FsPath(fake), platform::FsPath(folder.Path() + kSofficeOnPath));
  EXPECT_EQ(platform::FindSoffice(""), folder.Path() + kSofficeOnPath);
}

TEST(RunProgram, ArgumentsReachTheProgramUnchangedAndATimeLimitKillsIt) {
  platform::TempFolder folder;
  // The program repeats the name of a table it cannot open.
  const std::string odd = "a b; rm -rf x $(id) \"q\" \\\"\\ %PATH% end\\";
  auto run =
      platform::RunProgram({OBZ_EXECUTABLE, "dbf", odd}, folder.Path(), std::chrono::seconds(20));
  EXPECT_TRUE(run.started);
  EXPECT_EQ(run.exit_code, 1);
  // The line break after the name shows that nothing was cut off or added at its end.
  EXPECT_NE(run.output.find("cannot open the table " + odd + "\n"), std::string::npos)
      << run.output;

  auto began = std::chrono::steady_clock::now();
  auto slow = platform::RunProgram(kSlowProgram, folder.Path(), std::chrono::milliseconds(300));
  EXPECT_TRUE(slow.timed_out);
  // The program would run for about 30 seconds, so ending within 20 shows that it was stopped at
  // the 300 ms limit, with room for a slow machine.
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(20));

  auto missing =
      platform::RunProgram({folder.Path() + "/nothing"}, folder.Path(), std::chrono::seconds(5));
  // A program that cannot be started is reported in the result, not by an exception.
  EXPECT_FALSE(missing.started);
}

// Quotes are added only for an empty argument, a blank, a tab or a quote. An empty one would
// otherwise disappear from the line, and a single backslash before the closing quote would turn it
// into a literal quote and join the next argument on.
TEST(QuoteArgument, TheWindowsRuntimeReadsEachArgumentBack) {
  const std::pair<const char*, const char*> cases[] = {
      {"plain", "plain"},
      {"", "\"\""},
      {"a b", "\"a b\""},
      {"tab\there", "\"tab\there\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"C:\\dir\\", "C:\\dir\\"},                  // no blank: backslashes stay single
      {"C:\\my dir\\", "\"C:\\my dir\\\\\""},      // doubled before the closing quote
      {"x\\\"y z", "\"x\\\\\\\"y z\""},            // one backslash and a quote: three and a quote
      {"\\\\server\\a b", "\"\\\\server\\a b\""},  // backslashes before other bytes stay
  };
  for (const auto& [arg, quoted] : cases) EXPECT_EQ(platform::QuoteArgument(arg), quoted) << arg;
  EXPECT_EQ(platform::CommandLine({"C:\\LO\\soffice.exe", "--convert-to", "a b"}),
            "C:\\LO\\soffice.exe --convert-to \"a b\"");
}

TEST(FileUrl, EncodesEveryByteOutsideTheUnreservedSet) {
  EXPECT_EQ(platform::FileUrl("/tmp/obz-office-a_b.c~/profile"),
            "file:///tmp/obz-office-a_b.c~/profile");
  // The percent sign is encoded too, so decoding gives back the same path, while "#" and "?" would
  // otherwise end the path part of the URL. Bytes above 7F are encoded one by one: D0 9F becomes
  // %D0%9F.
  EXPECT_EQ(platform::FileUrl("/tmp/a b%#?\xD0\x9F"), "file:///tmp/a%20b%25%23%3F%D0%9F");
  // A drive path has no leading slash, so one is added before it, and the colon stays as it is.
  EXPECT_EQ(platform::FileUrl("C:/Temp/x"), "file:///C:/Temp/x");
#ifdef _WIN32
  // Checked on Windows only, because elsewhere a backslash is an ordinary character in a file
  // name.
  EXPECT_EQ(platform::FileUrl("C:\\Temp\\obz-office-1\\profile"),
            "file:///C:/Temp/obz-office-1/profile");
#endif
}

}  // namespace
