// Which page of the engine's growing document the document window shows, and when: the
// latest page is not made again more often than the follow interval allows, an older page
// only when asked for, and another document starts the count again.
#include "frontend/window/document_pages.h"

#include <gtest/gtest.h>

#include <string>

#include "document/rtf/merge.h"

namespace {

using frontend::window::DocumentPages;
using frontend::window::DocumentStep;

std::string PageRtf(int n) {
  return "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Tahoma;}}\\f0 Profile " + std::to_string(n) +
         "\\par}";
}

class DocumentPagesTest : public ::testing::Test {
 protected:
  DocumentStep Update() { return pages_.Update(document::office::OfficeView{doc_, 100.0, true}); }
  // Pastes the profile of page n (with the break before it) and takes in the change.
  DocumentStep AddPage(int n) {
    if (n > 1) {
      doc_.AppendPageBreak();
      Update();
    }
    doc_.Paste(PageRtf(n));
    return Update();
  }
  std::string Show(int page) {
    return pages_.ShowPage(document::office::OfficeView{doc_, 100.0, true}, page);
  }

  document::rtf::MergedDocument doc_;
  DocumentPages pages_{60 * 60 * 1000};  // the latest page is never due again in a test
};

TEST_F(DocumentPagesTest, TheFirstPageIsShownAtOnceTheLaterOnesOnlyWhenDueOrAskedFor) {
  EXPECT_EQ(Update().show_page, 0);  // visible, still empty
  const DocumentStep first = AddPage(1);
  EXPECT_TRUE(first.count_changed);
  ASSERT_EQ(first.show_page, 1);
  EXPECT_NE(Show(1).find("Profile 1"), std::string::npos);
  for (int n = 2; n <= 5; ++n) {
    const DocumentStep step = AddPage(n);
    EXPECT_TRUE(step.count_changed) << n;
    EXPECT_EQ(step.show_page, 0) << n;  // the interval has not passed
  }
  EXPECT_EQ(pages_.PageCount(), 5);
  EXPECT_EQ(pages_.ShownPage(), 1);

  // A page asked for comes with the next change and holds that page alone.
  pages_.GoToPage(3);
  ASSERT_EQ(AddPage(6).show_page, 3);
  const std::string third = Show(3);
  EXPECT_NE(third.find("Profile 3"), std::string::npos);
  EXPECT_EQ(third.find("Profile 4"), std::string::npos);
  EXPECT_EQ(third.find("Profile 2"), std::string::npos);
  EXPECT_EQ(AddPage(7).show_page, 0);  // it stays while pages arrive

  // The wheel past the top goes back, past the bottom forward; inside the page it scrolls.
  EXPECT_EQ(pages_.PageForWheel(120, true, false), 2);
  EXPECT_EQ(pages_.PageForWheel(-120, false, true), 4);
  EXPECT_EQ(pages_.PageForWheel(120, false, false), std::nullopt);
  EXPECT_EQ(pages_.PageForWheel(-120, true, false), std::nullopt);

  // The last page, or a page past it, follows the latest one again.
  pages_.GoToPage(99);
  EXPECT_EQ(AddPage(8).show_page, 8);
  Show(8);
  EXPECT_EQ(pages_.PageForWheel(-120, false, true), std::nullopt);
}

TEST_F(DocumentPagesTest, AnotherDocumentOrAHiddenEngineStartsOver) {
  AddPage(1);
  Show(1);
  AddPage(2);
  EXPECT_FALSE(pages_.Update(document::office::OfficeView{doc_, 100.0, false}).visible);
  document::rtf::MergedDocument other;
  const auto update_other = [&] {
    return pages_.Update(document::office::OfficeView{other, 100.0, true});
  };
  DocumentStep step = update_other();
  EXPECT_TRUE(step.restarted);
  EXPECT_EQ(pages_.PageCount(), 0);
  EXPECT_EQ(pages_.ShownPage(), 0);
  other.Paste(PageRtf(1));
  step = update_other();
  EXPECT_EQ(step.show_page, 1);
  EXPECT_EQ(pages_.PageCount(), 1);
  pages_.Clear();
  EXPECT_EQ(pages_.PageCount(), 0);
  EXPECT_EQ(pages_.PageForWheel(120, true, true), std::nullopt);
}

}  // namespace
