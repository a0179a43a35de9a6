// The main and preview windows on a small demo installation, driven with real mouse and
// key events (QT_QPA_PLATFORM=offscreen). Screenshots of both windows are saved for a look.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "platform/files.h"
#include "platform/qt/qt_text.h"
#include "platform/text.h"
#include "shell/core/demo.h"
#include "shell/gui/main_window.h"
#include "shell/gui/preview_window.h"
#include "tree/checkable.h"

namespace {

using namespace platform::literals;
using shell::gui::TForm1;
using shell::gui::TForm2;
namespace fs = std::filesystem;

// The arguments are static because QApplication keeps a reference to argc and needs argv for its
// whole life. The object is built on the first call and later calls return the same one, since a
// process may hold only one QApplication.
QApplication& App() {
  static int argc = 1;
  static char name[] = "test_shell_gui_main_window";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    // No display is needed: the windows paint offscreen unless the caller chose otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    auto* a = new QApplication(argc, argv);
    QApplication::setApplicationDisplayName(QString::fromUtf8("Зорвиль"));
    return a;
  }();
  return *app;
}

// The suite writes one demo installation and shares it between the tests, while SetUp gives each
// test a new pair of windows. Ticks, filter text and scroll positions therefore do not carry over
// from test to test, but files on disk do.
class GuiTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    App();
    // The process id in the name keeps runs that overlap out of each other's directory.
    dir_ = fs::temp_directory_path() / ("obz_gui_" + std::to_string(getpid()));
    shell::DemoOptions options;
    options.enterprises = 40;
    options.year = 2025;
    options.last_month = 12;
    std::string error;
    // A failed assertion returns from this function, so the working directory changes only after
    // the installation has been written.
    ASSERT_TRUE(shell::WriteDemoInstallation(dir_, options, nullptr, &error)) << error;
    // The windows are built without a path, so the process moves into the installation before the
    // first one exists.
    fs::current_path(dir_);
  }
  static void TearDownTestSuite() {
    // Leave the directory before deleting it, or the process would be left with a working
    // directory that no longer exists.
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir_);
  }

  void SetUp() override {
    form_ = std::make_unique<TForm1>();
    preview_ = std::make_unique<TForm2>();
    form_->SetPreview(preview_.get());
    form_->show();
    // The demo holds the year 2025; choose it and December like a user would.
    form_->CBYear->setCurrentText(QStringLiteral("2025"));
    form_->CBM->setCurrentIndex(11);
    // A message box would wait for a click: close it and keep its text for the checks.
    closer_.setInterval(50);
    // A modal box runs its own event loop and the timer keeps firing inside it, so the call that
    // opened the box can return. With no modal widget the cast gives null and the tick does
    // nothing. Tests that expect success check that messages_ stayed empty.
    QObject::connect(&closer_, &QTimer::timeout, [this] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        messages_.push_back(box->text().toStdString());
        box->close();
      }
    });
    closer_.start();
    QApplication::processEvents();
  }

  // The tree node on a displayed row; the root is row 0.
  tree::TreeClass* NodeOnRow(int row) {
    // The lookup is a real selection, so it moves the highlight of the form; CheckX depends on
    // this side effect.
    form_->Tree->SelectAt(0, RowY(row));
    return form_->Tree->Highlighted;
  }
  int RowHeight() { return form_->TreeCanvas->Canvas().TextHeight("T"); }
  // The middle of the row: with a height of 16, row 3 gives 3 * 16 + 8 = 56. No scroll offset is
  // added, so the result holds only while the tree is scrolled to the top.
  int RowY(int row) { return row * RowHeight() + RowHeight() / 2; }
  // The x of the check glyph of the node on a row (a little right of its glyph start).
  int CheckX(int row) {
    // HighlightX belongs to the highlighted node, so the row has to be selected before it is read.
    NodeOnRow(row);
    return form_->Tree->HighlightX + 4;
  }
  void Click(Qt::MouseButton button, int x, int y) {
    QTest::mouseClick(form_->TreeCanvas, button, Qt::NoModifier, QPoint(x, y));
  }
  void Screenshot(QWidget* w, const char* name) {
    QDir().mkpath(QString::fromUtf8(OBZ_SCREENSHOT_DIR));
    w->grab().save(QString::fromUtf8(OBZ_SCREENSHOT_DIR) + QLatin1Char('/') +
                   QString::fromUtf8(name));
  }
  static std::uint8_t Check(tree::TreeClass* node) {
    const tree::Checkable* c = tree::AsCheckable(node);
    // 255 stands for a node that is not checkable. It differs from both 0 and 1, so a wrong node
    // fails the comparison instead of causing a null dereference.
    return c ? c->CheckValue : 255;
  }

  static fs::path dir_;
  QTimer closer_;
  std::vector<std::string> messages_;  // UTF-8
  std::unique_ptr<TForm1> form_;
  std::unique_ptr<TForm2> preview_;
};

fs::path GuiTest::dir_;

TEST_F(GuiTest, ControlsHaveTheirNamesPlacesCaptionsAndStates) {
  EXPECT_EQ(form_->windowTitle(), QString::fromUtf8("Обзорник v1.2"));
  EXPECT_EQ(form_->size(), QSize(333, 698));
  struct Expect {
    const char* name;
    QRect rect;
    bool visible;
  };
  const Expect controls[] = {
      {"Label1", {6, 582, 49, 16}, true},    {"Label2", {16, 105, 159, 16}, false},
      {"Label3", {16, 80, 97, 16}, true},    {"Label4", {16, 57, 81, 16}, true},
      {"G", {6, 634, 217, 32}, false},       {"Label5", {130, 614, 93, 16}, true},
      {"E", {61, 581, 265, 24}, true},       {"Panel1", {6, 135, 309, 394}, true},
      {"Button1", {229, 611, 97, 24}, true}, {"CB1", {16, 26, 193, 17}, false},
      {"CB2", {16, 9, 225, 16}, true},       {"Button2", {317, 135, 12, 394}, true},
      {"Button3", {229, 641, 97, 25}, true}, {"CBNir", {215, 8, 114, 17}, false},
      {"RGPri", {8, 536, 313, 39}, true},
  };
  for (const Expect& e : controls) {
    // The lookup goes by Qt object name, so renaming a control's object breaks this test even if
    // its caption and place stay the same.
    auto* w = form_->findChild<QWidget*>(QString::fromUtf8(e.name));
    ASSERT_NE(w, nullptr) << e.name;
    EXPECT_EQ(w->geometry(), e.rect) << e.name;
    // isVisible() is true only when the parents are shown too, so the true entries depend on the
    // show() in SetUp.
    EXPECT_EQ(w->isVisible(), e.visible) << e.name;
  }
  EXPECT_EQ(form_->Button1->text(), QString::fromUtf8("Word"));
  EXPECT_EQ(form_->Button3->text(), QString::fromUtf8("CSV"));
  EXPECT_EQ(form_->CB1->text(), QString::fromUtf8("Информация для \"Обзорника\""));
  EXPECT_TRUE(form_->CB1->isChecked());
  EXPECT_EQ(form_->CBM->count(), 12);
  EXPECT_EQ(form_->CBM->itemText(11), QString::fromUtf8("Декабрь"));
  EXPECT_GT(form_->CBYear->count(), 0);
  // checkedId() is -1 when no button is checked, so 0 means that a choice is preset.
  EXPECT_EQ(form_->RGPriItems->checkedId(), 0);
  // The tree shows the root and the five top-level categories.
  EXPECT_EQ(form_->Tree->RowCount, 6u);
  Screenshot(form_.get(), "main_window.png");
}

TEST_F(GuiTest, CurrentDateOptionEnablesTheResearchMonthsAndDisablesTheMonthList) {
  QTest::mouseClick(form_->CB2, Qt::LeftButton);
  EXPECT_TRUE(form_->CB2->isChecked());
  EXPECT_FALSE(form_->CBM->isEnabled());
  EXPECT_TRUE(form_->CBNir->isEnabled());
  form_->CBNir->setChecked(true);
  // Setting the state from code emits toggled() but not clicked(), so the click handler is run
  // explicitly.
  form_->CBNirClick();
  EXPECT_TRUE(form_->CBM->isEnabled());
  // Unticking CB2 enables the month list again and disables CBNir, although CBNir was ticked in
  // between.
  QTest::mouseClick(form_->CB2, Qt::LeftButton);
  EXPECT_FALSE(form_->CB2->isChecked());
  EXPECT_TRUE(form_->CBM->isEnabled());
  EXPECT_FALSE(form_->CBNir->isEnabled());
}

TEST_F(GuiTest, MouseButtonsTickCategoriesAndChildrenAsTheyShould) {
  const int activity_row = 3;  // "Вид деятельности"
  auto* activity = dynamic_cast<tree::TTreeDirSys*>(NodeOnRow(activity_row));
  ASSERT_NE(activity, nullptr);
  ASSERT_EQ(activity->Text(), "Вид деятельности"_w);
  auto* industry = activity->Items().front();

  // A right click changes the category's own mark only.
  Click(Qt::RightButton, CheckX(activity_row), RowY(activity_row));
  EXPECT_EQ(Check(activity), 1);
  EXPECT_EQ(Check(industry), 0);
  // A left click on another category's radio moves the choice there and ticks its subtree.
  const int ownership_row = 1;  // "Форма собственности"
  auto* ownership = dynamic_cast<tree::TTreeDirSys*>(NodeOnRow(ownership_row));
  ASSERT_NE(ownership, nullptr);
  Click(Qt::LeftButton, CheckX(ownership_row), RowY(ownership_row));
  EXPECT_EQ(Check(ownership), 1);
  EXPECT_EQ(Check(activity), 0);
  for (tree::TreeClass* group : ownership->Items()) EXPECT_EQ(Check(group), 1);
  // A middle click clears the direct children.
  Click(Qt::MiddleButton, CheckX(ownership_row), RowY(ownership_row));
  for (tree::TreeClass* group : ownership->Items()) EXPECT_EQ(Check(group), 0);

  // A double click opens the category and ticks its direct children: the first release
  // is a plain click, then the double click, then the release that ends it.
  const int region_row = 4;  // "Регионы"
  auto* regions = dynamic_cast<tree::TTreeDirSys*>(NodeOnRow(region_row));
  ASSERT_NE(regions, nullptr);
  // The point lies 40 pixels to the right of the spot used for the check glyph, so the gesture is
  // not aimed at the glyph itself.
  QPoint at(CheckX(region_row) + 40, RowY(region_row));
  Click(Qt::LeftButton, at.x(), at.y());
  // The double click is sent as a single event, which leaves a moment to read Tag before the
  // button is released.
  QMouseEvent dbl(QEvent::MouseButtonDblClick, at, form_->TreeCanvas->mapToGlobal(at),
                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(form_->TreeCanvas, &dbl);
  // Tag is 255 between the double click and its release, and the release brings it back to 0.
  EXPECT_EQ(form_->Tag, 255);
  QTest::mouseRelease(form_->TreeCanvas, Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_TRUE(regions->Expanded);
  for (tree::TreeClass* district : regions->Items()) EXPECT_EQ(Check(district), 1);
  EXPECT_EQ(form_->Tag, 0);
  Screenshot(form_.get(), "main_window_ticked.png");
}

TEST_F(GuiTest, WheelMovesTheTreeOnlyWhileThePointerIsOverIt) {
  // Open every category so the tree is taller than its frame.
  auto* root = form_->Tree.get();
  for (tree::TreeClass* top : root->Items())
    if (auto* dir = dynamic_cast<tree::TreeDir*>(top)) dir->SetExpanded(true);
  form_->Tree->Repaint();
  // With a maximum of 0 the bar could not move at all, and the check that the wheel is ignored
  // would prove nothing.
  ASSERT_GT(form_->SBY->maximum(), 0);
  form_->TreeCanvasMouseLeave();
  form_->FormMouseWheel(-120);
  EXPECT_EQ(form_->SBY->value(), 0);
  form_->TreeCanvasMouseEnter();
  // An angle delta of -120 is one wheel notch towards the user, which moves the bar from 0 to 1.
  QWheelEvent wheel(QPointF(20, 20), form_->TreeCanvas->mapToGlobal(QPointF(20, 20)), QPoint(),
                    QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(form_->TreeCanvas, &wheel);
  EXPECT_EQ(form_->SBY->value(), 1);
}

TEST_F(GuiTest, TypingInTheFilterHidesRowsAndClearingShowsThemAgain) {
  auto* branch = form_->Tree->Items().back();  // "Отрасль"
  static_cast<tree::TreeDir*>(branch)->SetExpanded(true);
  form_->Tree->Repaint();
  // The count is read after the repaint, so it includes the rows of the newly opened category.
  std::uint32_t all_rows = form_->Tree->RowCount;
  QTest::keyClicks(form_->E, QStringLiteral("zzzz"));
  EXPECT_LT(form_->Tree->RowCount, all_rows);
  form_->E->clear();
  // clear() changes the text without any key event. Backspace leaves the empty field empty but
  // delivers the key press and release that make the form filter again.
  QTest::keyClick(form_->E, Qt::Key_Backspace);
  EXPECT_EQ(form_->Tree->RowCount, all_rows);
}

TEST_F(GuiTest, CsvButtonWritesTheFileOfTheTickedEnterprises) {
  const int branch_row = 5;  // "Отрасль"
  Click(Qt::LeftButton, CheckX(branch_row), RowY(branch_row));
  QTest::mouseClick(form_->Button3, Qt::LeftButton);
  // The streamed part is evaluated only when the expectation fails, so front() is not called on an
  // empty vector.
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  ASSERT_FALSE(form_->LastOutput().empty());
  EXPECT_TRUE(fs::exists(platform::OsPath(form_->LastOutput())));
  EXPECT_TRUE(form_->Button3->isEnabled());
}

TEST_F(GuiTest, CsvButtonMenuWritesTheWorkbookWithoutMovingTheButton) {
  const QRect place = form_->Button3->geometry();
  const int branch_row = 5;  // "Отрасль"
  Click(Qt::LeftButton, CheckX(branch_row), RowY(branch_row));
  QTest::mouseClick(form_->Button3, Qt::RightButton);
  QMenu* menu = form_->Button3Menu;
  // This has to be fatal, because the next lines index the second action.
  ASSERT_EQ(menu->actions().size(), 2);
  EXPECT_EQ(menu->actions()[1]->text().left(4), QStringLiteral("XLSX"));
  menu->actions()[1]->trigger();
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  ASSERT_TRUE(form_->LastOutput().ends_with(".xlsx")) << form_->LastOutput();
  EXPECT_TRUE(fs::exists(platform::OsPath(form_->LastOutput())));
  EXPECT_EQ(form_->Button3->geometry(), place);
  // Triggering an action from code does not close a popup, so the menu is hidden by hand before
  // the fixture destroys the window.
  menu->hide();
}

TEST_F(GuiTest, PreviewButtonShowsTheProfileOfTheHighlightedEnterprise) {
  auto* branch = static_cast<tree::TreeDir*>(form_->Tree->Items().back());
  branch->SetExpanded(true);
  form_->Tree->Repaint();
  // Row 0 is the root and rows 1 to 5 are the categories. Only the last category is open, so its
  // first child is on row 6. The call is made for its selection, which is what the preview button
  // works on.
  NodeOnRow(6);  // the first enterprise under "Отрасль"
  // Data is an untyped pointer, so the cast is right only for a node that carries a TRecPred; a
  // category row would not do here.
  const auto* rec = static_cast<const directory::TRecPred*>(form_->Tree->Highlighted->Data);
  ASSERT_NE(rec, nullptr);
  QTest::mouseClick(form_->Button2, Qt::LeftButton);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  EXPECT_EQ(platform::qt::FromQString(preview_->windowTitle()),
            "(" + rec->Code + ")" + rec->ShortName);
  EXPECT_TRUE(preview_->isVisible());
  EXPECT_FALSE(preview_->RE->toPlainText().isEmpty());
  Screenshot(preview_.get(), "preview_window.png");
}

}  // namespace

namespace {

TEST_F(GuiTest, WordButtonSavesTheDocumentOfTheTickedEnterprises) {
  const int structures_row = 2;  // "Интегрированные структуры": a few enterprises
  Click(Qt::LeftButton, CheckX(structures_row), RowY(structures_row));
  QTest::mouseClick(form_->Button1, Qt::LeftButton);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  ASSERT_FALSE(form_->LastOutput().empty());
  EXPECT_TRUE(form_->LastOutput().ends_with(".doc"));
  EXPECT_TRUE(fs::exists(platform::OsPath(form_->LastOutput())));
  // G is hidden in a new window as well, so the export must leave it as it was, and the window
  // must not stay on top of others afterwards.
  EXPECT_FALSE(form_->G->isVisible());
  EXPECT_FALSE(form_->windowFlags() & Qt::WindowStaysOnTopHint);
}

}  // namespace
