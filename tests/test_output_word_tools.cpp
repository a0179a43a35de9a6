/*
 * Runs TWordTools against a recording fake registered under "Word.Application", so the automation
 * calls it makes can be compared as text and in order. The fixture shares one log between the fake
 * and the tests: the fake writes each call there, and a test names in `failing` the members that
 * must refuse. Most tests connect first, empty the log, run a method, then compare its result, its
 * status fields and the logged calls. The last tests use no log and cover a wrapper that has no
 * Word behind it.
 */
#include "output/word_tools.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/files.h"
#include "support/recording_automation.h"

namespace {

using output::TWordTools;
using Calls = std::vector<std::string>;

class WordToolsTest : public ::testing::Test {
 protected:
  // Declared before fake_, whose initializer takes it: members are initialized in declaration
  // order, so swapping the two would hand the factory an empty pointer.
  std::shared_ptr<testsupport::AutomationLog> log_ = std::make_shared<testsupport::AutomationLog>();
  // The registration lasts as long as the fixture object, so each test starts with its own fake
  // and its own log.
  document::office::ScopedAutomationClass fake_{"Word.Application",
                                                testsupport::RecordingAutomationFactory(log_)};
  TWordTools tools_;

  // Drops the calls Connect itself made, so that expected lists begin with the method under test.
  // ASSERT_TRUE needs a void function and leaves only this helper, not the calling test.
  void ConnectAndForget() {
    ASSERT_TRUE(tools_.Connect());
    log_->calls.clear();
  }
};

struct MethodCase {
  const char* label;
  // SetVisible returns nothing but sets Succeeded, so its case returns that field; SetZoom and
  // InsertPageBreak report errors by throwing, so theirs return a plain true.
  std::function<bool(TWordTools&)> run;  // the Boolean result (true for methods without one)
  Calls calls;
};

TEST_F(WordToolsTest, EveryMethodMakesItsCallsInOrderWithItsArguments) {
  const MethodCase cases[] = {
      {"OpenDocument",
       [](TWordTools& t) { return t.OpenDocument("C:\\data\\a.doc"); },
       {"Documents", "Documents.Open(\"C:\\data\\a.doc\")"}},
      {"SelectAll",
       [](TWordTools& t) { return t.SelectAll(); },
       {"Selection", "Selection.WholeStory"}},
      {"Copy", [](TWordTools& t) { return t.CopyPaste(false); }, {"Selection", "Selection.Copy"}},
      {"Paste", [](TWordTools& t) { return t.CopyPaste(true); }, {"Selection", "Selection.Paste"}},
      {"CloseDocument",
       [](TWordTools& t) { return t.CloseDocument(); },
       {"DisplayAlerts := false", "ActiveDocument", "ActiveDocument.Close(false)",
        "DisplayAlerts := true"}},
      {"NewDocument",
       [](TWordTools& t) { return t.NewDocument(); },
       {"Documents", "Documents.Add"}},
      {"SetVisible",
       [](TWordTools& t) {
         t.SetVisible(true);
         return t.Succeeded;
       },
       {"visible := true"}},
      {"SetZoom",
       [](TWordTools& t) {
         t.SetZoom(50.0);
         return true;
       },
       {"ActiveWindow", "ActiveWindow.ActivePane", "ActiveWindow.ActivePane.View",
        "ActiveWindow.ActivePane.View.Zoom",
        "ActiveWindow.ActivePane.View.Zoom.Percentage := 50.0"}},
      {"InsertPageBreak",
       [](TWordTools& t) {
         t.InsertPageBreak();
         return true;
       },
       {"Selection", "Selection.insertBreak(7)"}},
      {"SaveDocumentAs",
       [](TWordTools& t) { return t.SaveDocumentAs("out\\r.doc"); },
       {"DisplayAlerts := false", "ActiveDocument", "ActiveDocument.SaveAs(\"out\\r.doc\")",
        "DisplayAlerts := true"}},
      {"SaveDocumentAsRtf",
       [](TWordTools& t) { return t.SaveDocumentAsRtf("out\\r.doc"); },
       {"DisplayAlerts := false", "ActiveDocument", "ActiveDocument.SaveAs(\"out\\r.doc\", 6)",
        "DisplayAlerts := true"}},
      {"QuitWord",
       [](TWordTools& t) { return t.QuitWord(); },
       {"DisplayAlerts := false", "Quit(false)"}},
  };
  // One connection serves the whole table. QuitWord stands last, though the wrapper would still
  // hold its reference after it.
  ConnectAndForget();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    log_->calls.clear();
    EXPECT_TRUE(c.run(tools_));
    EXPECT_EQ(log_->calls, c.calls);
  }
  // Left true by the SetVisible case; none of the later methods, QuitWord included, resets it.
  EXPECT_TRUE(tools_.WordVisible);
  // Clearing calls does not touch this counter, so 1 proves that no method in the table connected
  // again by itself.
  EXPECT_EQ(log_->instances, 1);
}

struct FailureCase {
  const char* label;
  const char* failing;
  std::function<bool(TWordTools&)> run;
  // The refused call is logged before it fails, so it closes the list, and anything after it would
  // show that the method went on. For "Close refused" the list ends at
  // ActiveDocument.Close(false), with no "DisplayAlerts := true".
  Calls calls;  // made up to and including the failing one
};

TEST_F(WordToolsTest, AFailingCallStopsTheMethodAndGivesFalse) {
  const FailureCase cases[] = {
      {"CloseDocument without a document",
       "ActiveDocument",
       [](TWordTools& t) { return t.CloseDocument(); },
       {"DisplayAlerts := false", "ActiveDocument"}},  // DisplayAlerts stays off
      {"Close refused",
       "ActiveDocument.Close",
       [](TWordTools& t) { return t.CloseDocument(); },
       {"DisplayAlerts := false", "ActiveDocument", "ActiveDocument.Close(false)"}},
      {"SaveAs refused",
       "ActiveDocument.SaveAs",
       [](TWordTools& t) { return t.SaveDocumentAs("x.pdf"); },
       {"DisplayAlerts := false", "ActiveDocument", "ActiveDocument.SaveAs(\"x.pdf\")"}},
      {"Open refused",
       "Documents.Open",
       [](TWordTools& t) { return t.OpenDocument("a.doc"); },
       {"Documents", "Documents.Open(\"a.doc\")"}},
      {"Paste refused",
       "selection.paste",
       [](TWordTools& t) { return t.CopyPaste(true); },
       {"Selection", "Selection.Paste"}},
      {"Quit refused",
       "Quit",
       [](TWordTools& t) { return t.QuitWord(); },
       {"DisplayAlerts := false", "Quit(false)"}},
      {"NewDocument refused",
       "Documents",
       [](TWordTools& t) { return t.NewDocument(); },
       {"Documents"}},
  };
  ConnectAndForget();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    log_->calls.clear();
    // Assignment replaces the previous case's member, so exactly one call fails per case. Names
    // match without regard to case: "selection.paste" stops the call logged as Selection.Paste.
    log_->failing = {c.failing};
    EXPECT_FALSE(c.run(tools_));
    EXPECT_FALSE(tools_.Succeeded);
    // The reason is kept: the fake's error names the failing member (in its own case).
    EXPECT_TRUE(platform::SameText1251(tools_.LastError, std::string("failing ") + c.failing))
        << tools_.LastError;
    EXPECT_EQ(log_->calls, c.calls);
  }
  log_->failing.clear();
  EXPECT_TRUE(tools_.SelectAll());  // the next method reports its own outcome
  EXPECT_TRUE(tools_.Succeeded);
  EXPECT_EQ(tools_.LastError, "");
}

TEST_F(WordToolsTest, VisibilityIsKeptOnlyWhenItWasSet) {
  ConnectAndForget();
  tools_.SetVisible(true);
  EXPECT_TRUE(tools_.WordVisible);
  // The flag was set to true by the call that worked; the refused change to false must leave it
  // so, since it follows Word's state and not the request.
  log_->failing = {"visible"};
  tools_.SetVisible(false);
  EXPECT_FALSE(tools_.Succeeded);
  EXPECT_TRUE(tools_.WordVisible);
}

TEST_F(WordToolsTest, PageBreakAndZoomLetTheirErrorsThrough) {
  ConnectAndForget();
  log_->failing = {"Selection.insertBreak"};
  EXPECT_THROW(tools_.InsertPageBreak(), document::office::AutomationError);
  // The first link of the chain to Zoom.Percentage fails here, and the error still reaches the
  // caller.
  log_->failing = {"ActiveWindow"};
  EXPECT_THROW(tools_.SetZoom(50.0), document::office::AutomationError);
}

TEST_F(WordToolsTest, ConnectMakesANewInstanceEveryTimeAndQuitKeepsTheReference) {
  ASSERT_TRUE(tools_.Connect());
  // Holds the first instance while the second Connect overwrites App, so the two references can be
  // compared.
  document::office::AutoRef first = tools_.App;
  ASSERT_TRUE(tools_.Connect());
  EXPECT_NE(tools_.App, first);
  EXPECT_EQ(log_->instances, 2);
  EXPECT_TRUE(tools_.QuitWord());
  // Quitting ends Word but does not empty App, so a filled App is no proof that Word is still
  // running.
  EXPECT_TRUE(tools_.App);
}

TEST(WordTools, WithoutWordConnectFailsAndEveryMethodReportsFalse) {
  // A null factory makes creation fail even on a machine where Word is installed.
  document::office::ScopedAutomationClass no_word("Word.Application", nullptr);
  TWordTools tools;
  EXPECT_FALSE(tools.Connect());
  EXPECT_FALSE(tools.Succeeded);
  EXPECT_FALSE(tools.App);
  EXPECT_FALSE(tools.OpenDocument("a.doc"));
  EXPECT_FALSE(tools.QuitWord());
  // Unlike the methods with a Boolean result, this one has no way to return false, so the missing
  // connection surfaces as an exception.
  EXPECT_THROW(tools.InsertPageBreak(), document::office::AutomationError);
}

TEST(WordTools, AWrapperStartsUnconnected) {
  const TWordTools tools;
  EXPECT_FALSE(tools.App);
  EXPECT_FALSE(tools.WordVisible);
}

}  // namespace
