// The main and preview windows on a small demo installation, driven with real mouse and
// key events (QT_QPA_PLATFORM=offscreen). Screenshots of both windows are saved for a look.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <qpa/qplatformbackingstore.h>
#include <qpa/qplatformwindow.h>

#include <langinfo.h>
#include <locale.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QBackingStore>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "commands/demo.h"
#include "document/office/office_engine.h"
#include "document/rtf/merge.h"
#include "document/rtf/plain_text.h"
#include "frontend/qt/document_window.h"
#include "frontend/qt/main_window.h"
#include "frontend/qt/preview_window.h"
#include "frontend/qt/qt_text.h"
#include "frontend/qt/status_line.h"
#include "frontend/qt/x11_window_state.h"
#include "platform/clock.h"
#include "platform/datetime.h"
#include "platform/files.h"
#include "platform/regional.h"
#include "platform/text.h"
#include "support/demo_installation.h"
#include "support/fake_office.h"
#include "support/file_bytes.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"
#ifdef OBZ_HAVE_XLSX
#include "support/test_machine.h"
#include "support/zip_entry.h"
#endif
#include "tree/checkable.h"

#if defined(__SANITIZE_ADDRESS__)
// Whole allocation stacks (fontconfig has no frame pointers to walk), so that lsan.supp can
// name the Qt functions whose fontconfig caches live until exit and nothing else is hidden.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
#endif

namespace {

using namespace platform::literals;
using frontend::qt::TForm1;
using frontend::qt::TForm2;
namespace fs = std::filesystem;

QApplication& App() {
  static int argc = 1;
  static char name[] = "test_shell_gui_main_window";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    // No display is needed: the windows paint offscreen unless the caller chose otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    auto* a = new QApplication(argc, argv);
    platform::UseCNumberLocale();  // as the program does
    frontend::qt::SetApplicationTitle();
    return a;
  }();
  return *app;
}

class GuiTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    App();
    scratch_ = std::make_unique<testsupport::ScratchDir>("gui");
    dir_ = scratch_->Path();
    ASSERT_TRUE(testsupport::WriteDemo(dir_, {.enterprises = 40, .year = 2025, .last_month = 12}));
    in_dir_ = std::make_unique<testsupport::CurrentDir>(dir_);
  }
  static void TearDownTestSuite() {
    in_dir_.reset();
    scratch_.reset();
  }

  void SetUp() override {
    form_ = std::make_unique<TForm1>(testsupport::TestMachine());
    preview_ = std::make_unique<TForm2>();
    form_->SetPreview(preview_.get());
    form_->show();
    // The demo holds the year 2025; choose it and December like a user would.
    form_->CBYear->setCurrentText(QStringLiteral("2025"));
    form_->CBM->setCurrentIndex(11);
    // On a real display the window is the active one, as the user's would be.
    if (OnX11()) {
      form_->activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    }
    // A message box would wait for a click: close it and keep its text for the checks.
    closer_.setInterval(50);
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
    form_->Tree->SelectAt(0, RowY(row));
    return form_->Tree->Highlighted;
  }
  int RowHeight() { return form_->TreeCanvas->Canvas().TextHeight("T"); }
  int RowY(int row) { return row * RowHeight() + RowHeight() / 2; }
  // The x of the check glyph of the node on a row (a little right of its glyph start).
  int CheckX(int row) {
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
  // Opens every category so the tree is far taller than its frame.
  void OpenAll() {
    for (tree::TreeClass* top : form_->Tree->Items())
      if (auto* dir = dynamic_cast<tree::TreeDir*>(top)) dir->SetExpanded(true);
    form_->Tree->Repaint();
    QApplication::processEvents();
  }
  // What the window shows of the tree now: the pixels on the screen, not a fresh paint.
  QImage ShownTree() {
    QApplication::processEvents();
    if (OnX11()) {
      // What the X server shows in the window.
      const QPoint at = form_->TreeCanvas->mapTo(form_.get(), QPoint(0, 0));
      const QPixmap shot = form_->screen()->grabWindow(
          form_->winId(), at.x(), at.y(), form_->TreeCanvas->width(), form_->TreeCanvas->height());
      return shot.toImage().convertToFormat(QImage::Format_RGB32);
    }
    // The window's backing store: what was last put on the screen, in device pixels.
    const QImage window = form_->backingStore()->handle()->toImage();
    const double ratio = form_->TreeCanvas->devicePixelRatioF();
    const QPoint at = form_->TreeCanvas->mapTo(form_.get(), QPoint(0, 0)) * ratio;
    return window.copy(QRect(at, form_->TreeCanvas->Canvas().Image().size()))
        .convertToFormat(QImage::Format_RGB32);
  }
  // The picture the last paint made, which is also what the clicks are hit-tested on.
  QImage PaintedTree() {
    QImage image = form_->TreeCanvas->Canvas().Image().convertToFormat(QImage::Format_RGB32);
    image.setDevicePixelRatio(form_->TreeCanvas->Canvas().DevicePixelRatio());
    return image;
  }
  // Shown and painted pictures agree, but for the focus frame along the border.
  static bool SamePicture(const QImage& shown, const QImage& painted) {
    if (shown.size() != painted.size()) return false;
    const int frame = 2 * static_cast<int>(std::ceil(painted.devicePixelRatio()));
    for (int y = frame; y + frame < shown.height(); ++y)
      for (int x = frame; x + frame < shown.width(); ++x)
        if (shown.pixel(x, y) != painted.pixel(x, y)) return false;
    return true;
  }
  static bool OnX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }
  static std::uint8_t Check(tree::TreeClass* node) {
    const tree::Checkable* c = tree::AsCheckable(node);
    return c ? c->CheckValue : 255;
  }

  static std::unique_ptr<testsupport::ScratchDir> scratch_;
  static std::unique_ptr<testsupport::CurrentDir> in_dir_;
  static fs::path dir_;
  QTimer closer_;
  std::vector<std::string> messages_;  // UTF-8
  std::unique_ptr<TForm1> form_;
  std::unique_ptr<TForm2> preview_;
};

std::unique_ptr<testsupport::ScratchDir> GuiTest::scratch_;
std::unique_ptr<testsupport::CurrentDir> GuiTest::in_dir_;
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
    auto* w = form_->findChild<QWidget*>(QString::fromUtf8(e.name));
    ASSERT_NE(w, nullptr) << e.name;
    if (qobject_cast<QLabel*>(w)) {
      // A label may be wider: as wide as its text in the window font.
      EXPECT_TRUE(w->geometry().contains(e.rect)) << e.name;
      EXPECT_EQ(w->height(), e.rect.height()) << e.name;
    } else {
      EXPECT_EQ(w->geometry(), e.rect) << e.name;
    }
    EXPECT_EQ(w->isVisible(), e.visible) << e.name;
  }
  EXPECT_EQ(form_->Button1->text(), QString::fromUtf8("Word"));
  EXPECT_EQ(form_->Button3->text(), QString::fromUtf8("CSV"));
  EXPECT_EQ(form_->CB1->text(), QString::fromUtf8("Информация для \"Обзорника\""));
  EXPECT_TRUE(form_->CB1->isChecked());
  EXPECT_EQ(form_->CBM->count(), 12);
  EXPECT_EQ(form_->CBM->itemText(11), QString::fromUtf8("Декабрь"));
  EXPECT_GT(form_->CBYear->count(), 0);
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
  form_->CBNirClick();
  EXPECT_TRUE(form_->CBM->isEnabled());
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
  QPoint at(CheckX(region_row) + 40, RowY(region_row));
  Click(Qt::LeftButton, at.x(), at.y());
  QMouseEvent dbl(QEvent::MouseButtonDblClick, at, form_->TreeCanvas->mapToGlobal(at),
                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(form_->TreeCanvas, &dbl);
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
  ASSERT_GT(form_->SBY->maximum(), 0);
  form_->TreeCanvasMouseLeave();
  form_->FormMouseWheel(-120);
  EXPECT_EQ(form_->SBY->value(), 0);
  form_->TreeCanvasMouseEnter();
  QWheelEvent wheel(QPointF(20, 20), form_->TreeCanvas->mapToGlobal(QPointF(20, 20)), QPoint(),
                    QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(form_->TreeCanvas, &wheel);
  EXPECT_EQ(form_->SBY->value(), 1);
}

TEST_F(GuiTest, TypingInTheFilterHidesRowsAndClearingShowsThemAgain) {
  auto* branch = form_->Tree->Items().back();  // "Отрасль"
  static_cast<tree::TreeDir*>(branch)->SetExpanded(true);
  form_->Tree->Repaint();
  std::uint32_t all_rows = form_->Tree->RowCount;
  Click(Qt::LeftButton, CheckX(5), RowY(5));
  QTest::mouseClick(form_->Button3, Qt::LeftButton);  // a result in the status bar
  const QString result = form_->Status->FullText();
  const QString result_path = form_->Status->ResultPath();
  ASSERT_FALSE(result_path.isEmpty());
  QTest::keyClicks(form_->E, QStringLiteral("zzzz"));
  EXPECT_LT(form_->Tree->RowCount, all_rows);
  // A mask that matches nothing says so, and how masks are matched.
  const std::string hint = frontend::qt::FromQString(form_->Status->FullText());
  EXPECT_TRUE(hint.starts_with("ничего не найдено"_w)) << platform::Cp1251ToUtf8(hint);
  EXPECT_NE(hint.find("с началом названия"_w), std::string::npos);
  EXPECT_NE(hint.find("с учётом регистра"_w), std::string::npos);
  QString shown = form_->Status->text();
  EXPECT_EQ(shown.remove(QLatin1Char('\n')), form_->Status->FullText());  // not shortened
  EXPECT_FALSE(form_->E->toolTip().isEmpty());
  // A mask that matches again brings the earlier text back, with its file.
  form_->E->clear();
  QTest::keyClick(form_->E, Qt::Key_Backspace);
  EXPECT_EQ(form_->Tree->RowCount, all_rows);
  EXPECT_EQ(form_->Status->FullText(), result);
  EXPECT_EQ(form_->Status->ResultPath(), result_path);
}

TEST_F(GuiTest, CsvButtonWritesTheFileOfTheTickedEnterprises) {
  const int branch_row = 5;  // "Отрасль"
  Click(Qt::LeftButton, CheckX(branch_row), RowY(branch_row));
  QTest::mouseClick(form_->Button3, Qt::LeftButton);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  ASSERT_FALSE(form_->LastOutput().empty());
  EXPECT_TRUE(fs::exists(platform::OsPath(form_->LastOutput())));
  EXPECT_TRUE(form_->Button3->isEnabled());
  // The status bar names the file and the count first, then whose forms of the period are
  // missing; its tip is the whole path, and a click or its context menu opens the folder.
  const std::string status = frontend::qt::FromQString(form_->Status->FullText());
  const std::string full = platform::DisplayPath(form_->LastOutput());
  const std::string name = full.substr(full.find_last_of('/') + 1);
  const std::string result = "файл CSV сохранён: "_w + name + " (предприятий: 40); "_w;
  EXPECT_TRUE(status.starts_with(result)) << platform::Cp1251ToUtf8(status);
  const std::string summary = status.substr(std::min(result.size(), status.size()));
  EXPECT_TRUE(summary == "все формы на месте"_w ||
              summary.find(": нет данных у "_w) != std::string::npos)
      << platform::Cp1251ToUtf8(summary);
  EXPECT_EQ(full.find('\\'), std::string::npos);  // the path as the OS writes it
  EXPECT_EQ(frontend::qt::FromQString(form_->Status->ResultPath()), full);
  EXPECT_TRUE(form_->Status->toolTip().contains(frontend::qt::ToQString(full)));
  std::vector<QUrl> opened;
  form_->Status->OpenUrl = [&](const QUrl& url) { opened.push_back(url); };
  QTest::mouseClick(form_->Status, Qt::LeftButton);
  QTimer::singleShot(0, form_.get(), [&] {
    auto* menu = form_->Status->findChild<QMenu*>(QStringLiteral("StatusMenu"));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    menu->actions().front()->trigger();
    menu->close();
  });
  QContextMenuEvent context(QContextMenuEvent::Mouse, QPoint(5, 5),
                            form_->Status->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(form_->Status, &context);
  const QUrl folder = QUrl::fromLocalFile(QFileInfo(frontend::qt::ToQString(full)).absolutePath());
  EXPECT_EQ(opened, (std::vector<QUrl>{folder, folder}));
  // A new text names no file: nothing to open.
  form_->Status->Show(QStringLiteral("x"));
  QTest::mouseClick(form_->Status, Qt::LeftButton);
  EXPECT_EQ(opened.size(), 2u);
}

TEST_F(GuiTest, TheWarningsOfACommandFollowItsResultInTheStatusBarOnce) {
  // A form table cut inside its last record is read all the same, with a warning.
  const fs::path table = dir_ / "stat" / "2025" / "P3.dbf";
  const fs::path kept = dir_ / "P3.dbf.whole";
  fs::copy_file(table, kept, fs::copy_options::overwrite_existing);
  fs::resize_file(table, fs::file_size(table) - 100);
  const int branch_row = 5;  // "Отрасль"
  Click(Qt::LeftButton, CheckX(branch_row), RowY(branch_row));
  QTest::mouseClick(form_->Button3, Qt::LeftButton);
  fs::rename(kept, table);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  const std::string status = frontend::qt::FromQString(form_->Status->FullText());
  const std::string warning = "P3.dbf: в заголовке число записей "_w;
  const std::size_t at = status.find(warning);
  ASSERT_NE(at, std::string::npos) << platform::Cp1251ToUtf8(status);
  EXPECT_EQ(status.find(warning, at + 1), std::string::npos) << platform::Cp1251ToUtf8(status);
  EXPECT_TRUE(status.starts_with("файл CSV сохранён: "_w)) << platform::Cp1251ToUtf8(status);
}

// The preview takes the kept tables twice (the profile, then the forms it lacks): the damage
// of a table is still said once.
TEST_F(GuiTest, ThePreviewNamesADamagedTableOnce) {
  const fs::path table = dir_ / "stat" / "2025" / "P3.dbf";
  const fs::path kept = dir_ / "P3.dbf.whole";
  fs::copy_file(table, kept, fs::copy_options::overwrite_existing);
  fs::resize_file(table, fs::file_size(table) - 100);
  auto* branch = static_cast<tree::TreeDir*>(form_->Tree->Items().back());
  branch->SetExpanded(true);
  form_->Tree->Repaint();
  NodeOnRow(6);  // the first enterprise under "Отрасль"
  QTest::mouseClick(form_->Button2, Qt::LeftButton);
  fs::rename(kept, table);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  const std::string status = frontend::qt::FromQString(form_->Status->FullText());
  const std::string warning = "P3.dbf: в заголовке число записей "_w;
  const std::size_t at = status.find(warning);
  ASSERT_NE(at, std::string::npos) << platform::Cp1251ToUtf8(status);
  EXPECT_EQ(status.find(warning, at + 1), std::string::npos) << platform::Cp1251ToUtf8(status);
  // The preview's progress is gone once the profile shows: the warning alone stays.
  EXPECT_EQ(status.find("Профили"_w), std::string::npos) << platform::Cp1251ToUtf8(status);
}

// Run by the sanitized build's own check (tests/cmake/shell.cmake): the leak check must see
// an allocation a click handler loses under Qt's event dispatch.
void LoseAnAllocation() {
  int* volatile lost = new int[16];
  lost[0] = 1;
}

TEST_F(GuiTest, DISABLED_ALeakInAClickHandlerIsReported) {
  QObject::connect(form_->Button3, &QPushButton::clicked, form_.get(), LoseAnAllocation);
  QTest::mouseClick(form_->Button3, Qt::LeftButton);
}

TEST_F(GuiTest, CsvButtonMenuWritesTheWorkbookWithoutMovingTheButton) {
  const QRect place = form_->Button3->geometry();
  const int branch_row = 5;  // "Отрасль"
  Click(Qt::LeftButton, CheckX(branch_row), RowY(branch_row));
  QTest::mouseClick(form_->Button3, Qt::RightButton);
  QMenu* menu = form_->Button3Menu;
  ASSERT_EQ(menu->actions().size(), 3);
  EXPECT_EQ(menu->actions()[1]->text().left(4), QStringLiteral("XLSX"));
  menu->actions()[1]->trigger();
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  ASSERT_TRUE(form_->LastOutput().ends_with(".xlsx")) << form_->LastOutput();
  EXPECT_TRUE(fs::exists(platform::OsPath(form_->LastOutput())));
  EXPECT_EQ(form_->Button3->geometry(), place);
  menu->hide();

  // The totals: a workbook of their own, and the status bar names it.
  QTest::mouseClick(form_->Button3, Qt::RightButton);
  menu->actions()[2]->trigger();
  menu->hide();
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  ASSERT_TRUE(form_->LastOutput().ends_with(" итоги.xlsx"_w)) << form_->LastOutput();
  EXPECT_TRUE(fs::exists(platform::OsPath(form_->LastOutput())));
  const std::string status = frontend::qt::FromQString(form_->Status->FullText());
  EXPECT_TRUE(status.starts_with("файл итогов сохранён: "_w)) << platform::Cp1251ToUtf8(status);
  EXPECT_EQ(frontend::qt::FromQString(form_->Status->ResultPath()),
            platform::DisplayPath(form_->LastOutput()));
}

#ifdef OBZ_HAVE_XLSX
// The window's tests run under a comma locale (LC_ALL=ru_RU.UTF-8, tests/cmake/shell.cmake):
// its numbers still go into the workbook as numbers, cell for cell as the command line's.
TEST_F(GuiTest, TheWorkbookUnderACommaLocaleHasTheCellsOfTheCommandLine) {
  locale_t environment = ::newlocale(LC_ALL_MASK, "", static_cast<locale_t>(nullptr));
  ASSERT_NE(environment, static_cast<locale_t>(nullptr));
  const std::string point = ::nl_langinfo_l(RADIXCHAR, environment);
  ::freelocale(environment);
  if (point != ",") GTEST_SKIP() << "the locale of the environment has no decimal comma";

  form_->CBYear->setCurrentIndex(form_->CBYear->findText(QStringLiteral("2025")));
  form_->CBM->setCurrentIndex(11);
  const int branch_row = 5;  // "Отрасль"
  Click(Qt::LeftButton, CheckX(branch_row), RowY(branch_row));
  QTest::mouseClick(form_->Button3, Qt::RightButton);
  form_->Button3Menu->actions()[1]->trigger();
  form_->Button3Menu->hide();
  ASSERT_TRUE(messages_.empty()) << messages_.front();
  const std::string window = platform::OsPath(form_->LastOutput());
  const std::string command_line = (dir_ / "command_line.xlsx").string();
  const testsupport::ProgramRun run = testsupport::RunObzornik(
      dir_,
      {"xlsx", "--tick", "Отрасль", "--year", "2025", "--month", "12", "--out", command_line});
  ASSERT_EQ(run.status, 0) << run.err;

  for (const char* sheet : {"xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml"}) {
    const std::string cells = testsupport::ZipEntry(window, sheet);
    EXPECT_NE(cells.find("<v>"), std::string::npos) << sheet;
    EXPECT_EQ(cells.find("<v>-</v>"), std::string::npos) << sheet;
    EXPECT_EQ(cells, testsupport::ZipEntry(command_line, sheet)) << sheet;
    // The page margins are numbers libxlsxwriter writes itself.
    EXPECT_NE(cells.find("<pageMargins left=\"0.7\""), std::string::npos) << sheet;
  }
}
#endif

TEST_F(GuiTest, PreviewButtonShowsTheProfileOfTheHighlightedEnterprise) {
  auto* branch = static_cast<tree::TreeDir*>(form_->Tree->Items().back());
  branch->SetExpanded(true);
  form_->Tree->Repaint();
  NodeOnRow(6);  // the first enterprise under "Отрасль"
  const auto* rec = static_cast<const directory::TRecPred*>(form_->Tree->Highlighted->Data);
  ASSERT_NE(rec, nullptr);
  QTest::mouseClick(form_->Button2, Qt::LeftButton);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  EXPECT_EQ(frontend::qt::FromQString(preview_->windowTitle()),
            "(" + rec->Code + ")" + rec->ShortName);
  EXPECT_TRUE(preview_->isVisible());
  EXPECT_FALSE(preview_->RE->toPlainText().isEmpty());
  // The status bar keeps no progress of the preview ("Профили 1 из 1 (100 %)").
  EXPECT_EQ(form_->Status->FullText(), QString()) << form_->Status->FullText().toStdString();
  // The line under the profile names the forms it lacks, and only then shows.
  const QString note = preview_->Note->text();
  EXPECT_EQ(preview_->Note->isVisibleTo(preview_.get()), !note.isEmpty());
  EXPECT_TRUE(note.isEmpty() ||
              note.startsWith(frontend::qt::ToQString("Нет данных за период: "_w)))
      << note.toStdString();
  Screenshot(preview_.get(), "preview_window.png");
}

}  // namespace

namespace {

// Whether the window manager has the window above others, waited for a second at most.
bool AboveBecomes(QWidget* window, bool above) {
  for (int i = 0; i < 100; ++i) {
    if (frontend::qt::X11StaysAbove(window) == above) return true;
    QThread::msleep(10);
  }
  return false;
}

// The Word batch and the preview share the tables the window keeps: the batch loads them
// once and the preview and the next batch use them; the document is the command line's.
TEST_F(GuiTest, TheWordBatchUsesTheKeptTablesAndWritesTheCommandLinesDocument) {
  const indicators::FormTableCache& kept = form_->KeptFormTables();
  ASSERT_FALSE(kept.valid);
  Click(Qt::LeftButton, CheckX(5), RowY(5));  // "Отрасль"
  QTest::mouseClick(form_->Button1, Qt::LeftButton);
  ASSERT_TRUE(messages_.empty()) << messages_.front();
  ASSERT_TRUE(kept.valid);
  std::vector<const util::TableArray*> tables;
  for (indicators::TStatForm slot : indicators::kAllStatForms)
    tables.push_back(kept.tables[slot].get());
  auto* branch = static_cast<tree::TreeDir*>(form_->Tree->Items().back());
  branch->SetExpanded(true);
  form_->Tree->Repaint();
  NodeOnRow(6);
  QTest::mouseClick(form_->Button2, Qt::LeftButton);
  QTest::mouseClick(form_->Button1, Qt::LeftButton);
  ASSERT_TRUE(messages_.empty()) << messages_.front();
  ASSERT_FALSE(form_->LastOutput().empty());
  for (indicators::TStatForm slot : indicators::kAllStatForms)
    EXPECT_EQ(kept.tables[slot].get(), tables[static_cast<std::size_t>(slot)]) << "slot " << slot;
  const std::string command_line = (dir_ / "command_line.doc").string();
  const testsupport::ProgramRun run = testsupport::RunObzornik(
      dir_,
      {"word", "--tick", "Отрасль", "--year", "2025", "--month", "12", "--out", command_line});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(testsupport::ReadFileBytes(platform::OsPath(form_->LastOutput())) ==
              testsupport::ReadFileBytes(command_line));
}

// While the form tables of the first batch load, the window already shows that it works:
// the status bar says what runs, "Стоп" is there and the document window is up, at the
// first round of messages, before the tables are in.
TEST_F(GuiTest, TheWordBatchSaysItLoadsTheTablesWhileTheyLoad) {
  Click(Qt::LeftButton, CheckX(5), RowY(5));  // "Отрасль"
  ASSERT_FALSE(form_->KeptFormTables().valid);
  std::string status_during;
  bool tables_in_during = true;
  bool stop_during = false;
  bool document_during = false;
  QTimer::singleShot(0, form_.get(), [&] {
    status_during = frontend::qt::FromQString(form_->Status->FullText());
    tables_in_during = form_->KeptFormTables().valid;
    stop_during = form_->Stop->isVisible();
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window->windowTitle() == QStringLiteral("Word")) document_during = window->isVisible();
  });
  QTest::mouseClick(form_->Button1, Qt::LeftButton);
  ASSERT_TRUE(messages_.empty()) << messages_.front();
  EXPECT_EQ(status_during, "Таблицы форм 0 из 6 (0 %)"_w) << platform::Cp1251ToUtf8(status_during);
  EXPECT_FALSE(tables_in_during);
  EXPECT_TRUE(stop_during);
  EXPECT_TRUE(document_during);
  // The count of the tables gives way to the result.
  const std::string status = frontend::qt::FromQString(form_->Status->FullText());
  EXPECT_EQ(status.find("Таблицы форм"_w), std::string::npos) << platform::Cp1251ToUtf8(status);
  ASSERT_FALSE(form_->LastOutput().empty());
}

// The window stays above the others while the batch runs, the same native window throughout
// (on X11 the window manager's state changes; the window is never made anew).
TEST_F(GuiTest, WordButtonSavesTheDocumentOfTheTickedEnterprises) {
  const int structures_row = 2;  // "Интегрированные структуры": a few enterprises
  Click(Qt::LeftButton, CheckX(structures_row), RowY(structures_row));
  const WId id = form_->winId();
  WId id_during = 0;
  bool above_during = false;
  QTimer::singleShot(0, form_.get(), [&] {
    id_during = form_->winId();
    above_during = AboveBecomes(form_.get(), true);
  });
  QTest::mouseClick(form_->Button1, Qt::LeftButton);
  if (OnX11()) {
    EXPECT_EQ(id_during, id);
    EXPECT_EQ(form_->winId(), id);
    EXPECT_TRUE(above_during);
    EXPECT_TRUE(AboveBecomes(form_.get(), false));
  }
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  ASSERT_FALSE(form_->LastOutput().empty());
  EXPECT_TRUE(form_->LastOutput().ends_with(".doc"));
  EXPECT_TRUE(fs::exists(platform::OsPath(form_->LastOutput())));
  EXPECT_FALSE(form_->G->isVisible());
  EXPECT_FALSE(form_->windowFlags() & Qt::WindowStaysOnTopHint);
}

}  // namespace

namespace {

// Every way of scrolling shows the new picture at once, so the box under the pointer
// is the box that a click there ticks.
TEST_F(GuiTest, EveryScrollShowsThePictureTheClicksLandOn) {
  OpenAll();
  form_->TreeCanvasMouseEnter();
  ASSERT_GT(form_->SBY->maximum(), 20);
  QScrollBar* sby = form_->SBY;
  QScrollBar* sbx = form_->SBX;
  struct Way {
    const char* name;
    std::function<void()> scroll;
    QScrollBar* bar;
  };
  const Way ways[] = {
      {"wheel",
       [&] {
         for (int i = 0; i < 6; ++i) {
           QWheelEvent wheel(QPointF(20, 20), form_->TreeCanvas->mapToGlobal(QPointF(20, 20)),
                             QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                             Qt::NoScrollPhase, false);
           QApplication::sendEvent(form_->TreeCanvas, &wheel);
         }
       },
       sby},
      {"vertical arrow",
       [&] {
         for (int i = 0; i < 3; ++i)
           QTest::mouseClick(sby, Qt::LeftButton, Qt::NoModifier,
                             QPoint(sby->width() / 2, sby->height() - 4));
       },
       sby},
      {"vertical thumb drag",
       [&] {
         const int x = sby->width() / 2;
         const int from = sby->height() / 2;
         QTest::mousePress(sby, Qt::LeftButton, Qt::NoModifier, QPoint(x, 40));
         QTest::mouseRelease(sby, Qt::LeftButton, Qt::NoModifier, QPoint(x, 40));
         QTest::mousePress(sby, Qt::LeftButton, Qt::NoModifier, QPoint(x, from));
         QMouseEvent move(QEvent::MouseMove, QPointF(x, from + 40),
                          sby->mapToGlobal(QPointF(x, from + 40)), Qt::NoButton, Qt::LeftButton,
                          Qt::NoModifier);
         QApplication::sendEvent(sby, &move);
         QTest::mouseRelease(sby, Qt::LeftButton, Qt::NoModifier, QPoint(x, from + 40));
       },
       sby},
      {"vertical keys",
       [&] {
         sby->setFocus();
         QTest::keyClick(sby, Qt::Key_PageDown);
         QTest::keyClick(sby, Qt::Key_Down);
       },
       sby},
      {"horizontal arrow",
       [&] {
         for (int i = 0; i < 10; ++i)
           QTest::mouseClick(sbx, Qt::LeftButton, Qt::NoModifier,
                             QPoint(sbx->width() - 4, sbx->height() / 2));
       },
       sbx},
      {"horizontal keys",
       [&] {
         sbx->setFocus();
         QTest::keyClick(sbx, Qt::Key_PageDown);
       },
       sbx},
  };
  for (const Way& way : ways) {
    const QImage before = ShownTree();
    const int value = way.bar->value();
    way.scroll();
    ASSERT_NE(way.bar->value(), value) << way.name;
    const QImage shown = ShownTree();
    EXPECT_NE(shown, before) << way.name;
    EXPECT_TRUE(SamePicture(shown, PaintedTree())) << way.name << ": the screen shows a stale tree";
  }
  Screenshot(form_.get(), "main_window_scrolled.png");

  // A click on the box shown at a row ticks the enterprise shown there: its label stays put
  // and the box gains the tick.
  sbx->setValue(0);
  const int row = 5;
  const int y = row * RowHeight() + RowHeight() / 2;
  form_->Tree->SelectAt(0, y);
  tree::TreeClass* node = form_->Tree->Highlighted;
  ASSERT_NE(node, nullptr);
  const std::uint8_t was = Check(node);
  const QImage shown = ShownTree();
  Click(Qt::LeftButton, form_->Tree->HighlightX + 4, y);
  EXPECT_NE(Check(node), was);
  EXPECT_EQ(form_->Tree->Highlighted, node);
  EXPECT_TRUE(SamePicture(ShownTree(), PaintedTree()));
  EXPECT_NE(ShownTree(), shown);
}

// The window and everything in it follows a resize: the tree frame grows and shrinks, the
// lower controls keep to the bottom, the buttons to the right; below the minimum size
// nothing shrinks further, and no control is ever cut or covered by another.
TEST_F(GuiTest, ResizingKeepsEveryControlWholeAndInPlace) {
  const QSize design = TForm1::kDesignSize;
  const QSize sizes[] = {{700, 1000}, {400, 720}, {200, 300}, design};
  for (QSize size : sizes) {
    form_->resize(size);
    const QSize want = size.expandedTo(TForm1::kMinimumSize);
    // On a real X server the window manager answers the resize in its own time, perhaps
    // after the window took the new size, and its answers to the sizes before come first:
    // the size counts once the server has it, waited for half a minute at most.
    if (OnX11()) {
      const QSize on_server = want * form_->devicePixelRatio();
      for (int wait = 0; wait < 1500 && frontend::qt::X11WindowSize(form_.get()) != on_server;
           ++wait)
        QTest::qWait(20);
    }
    for (int wait = 0; wait < 100 && form_->size() != want; ++wait) QTest::qWait(20);
    QApplication::processEvents();
    const QSize got = form_->size();
    ASSERT_EQ(got, want) << size.width() << "x" << size.height();
    const int dw = got.width() - design.width(), dh = got.height() - design.height();
    EXPECT_EQ(form_->StatB->geometry(), QRect(0, got.height() - 26, got.width(), 26));
    EXPECT_EQ(form_->Panel1->geometry(), QRect(6, 135, 309 + dw, 394 + dh));
    EXPECT_EQ(form_->Button1->geometry(), QRect(229 + dw, 611 + dh, 97, 24));
    EXPECT_EQ(form_->Button3->geometry(), QRect(229 + dw, 641 + dh, 97, 25));
    EXPECT_EQ(form_->Button2->geometry(), QRect(317 + dw, 135, 12, 394 + dh));
    EXPECT_EQ(form_->E->geometry(), QRect(61, 581 + dh, 265 + dw, 24));
    EXPECT_EQ(form_->Label1->geometry().topLeft(), QPoint(6, 582 + dh));
    EXPECT_EQ(form_->CBYear->geometry().topLeft(), QPoint(225, 49));
    // The tree and its bars fill the frame's inside.
    const QRect inside = form_->Panel1->contentsRect();
    EXPECT_EQ(form_->SBY->geometry().right(), inside.right());
    EXPECT_EQ(form_->SBX->geometry().bottom(), inside.bottom());
    EXPECT_EQ(form_->TreeCanvas->width() + form_->SBY->width(), inside.width());
    EXPECT_EQ(form_->TreeCanvas->height() + form_->SBX->height(), inside.height());
    EXPECT_EQ(form_->TreeCanvas->Canvas().Image().deviceIndependentSize().toSize(),
              form_->TreeCanvas->size());
    // Every shown control lies inside the client area and on no other.
    std::vector<QWidget*> shown;
    for (QWidget* w : form_->Panel3->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (w->isVisible()) shown.push_back(w);
    const QRect client = form_->Panel3->rect();
    for (std::size_t i = 0; i < shown.size(); ++i) {
      EXPECT_TRUE(client.contains(shown[i]->geometry()))
          << shown[i]->objectName().toStdString() << " cut at " << got.width() << "x"
          << got.height();
      for (std::size_t j = i + 1; j < shown.size(); ++j)
        EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
            << shown[i]->objectName().toStdString() << " covers "
            << shown[j]->objectName().toStdString() << " at " << got.width() << "x" << got.height();
    }
    // And every text shows whole in its control, in the font the control paints with.
    for (QWidget* w : form_->Panel3->findChildren<QWidget*>()) {
      if (!w->isVisible()) continue;
      if (!qobject_cast<QLabel*>(w) && !qobject_cast<QCheckBox*>(w) &&
          !qobject_cast<QRadioButton*>(w))
        continue;
      EXPECT_LE(w->sizeHint().width(), w->width())
          << w->objectName().toStdString() << " clips its text at " << got.width() << "x"
          << got.height() << " in " << w->font().family().toStdString();
    }
    if (size == sizes[0]) Screenshot(form_.get(), "main_window_large.png");
    if (size == sizes[2]) Screenshot(form_.get(), "main_window_smallest.png");
  }
}

// The title the window system gets is the caption itself: no application name added.
TEST_F(GuiTest, TitleBarShowsExactlyTheCaption) {
  struct TitleOfPlatform : QPlatformWindow {
    using QPlatformWindow::formatWindowTitle;
  };
  const QString dash = QString::fromUtf8(" \u2014 ");
  ASSERT_NE(form_->windowHandle(), nullptr);
  EXPECT_EQ(TitleOfPlatform::formatWindowTitle(form_->windowHandle()->title(), dash),
            QString::fromUtf8("Обзорник v1.2"));
  EXPECT_EQ(form_->frameGeometry().topLeft(), QPoint(0, 0));

  auto* branch = static_cast<tree::TreeDir*>(form_->Tree->Items().back());
  branch->SetExpanded(true);
  form_->Tree->Repaint();
  NodeOnRow(6);
  const auto* rec = static_cast<const directory::TRecPred*>(form_->Tree->Highlighted->Data);
  ASSERT_NE(rec, nullptr);
  QTest::mouseClick(form_->Button2, Qt::LeftButton);
  ASSERT_NE(preview_->windowHandle(), nullptr);
  EXPECT_EQ(frontend::qt::FromQString(
                TitleOfPlatform::formatWindowTitle(preview_->windowHandle()->title(), dash)),
            "(" + rec->Code + ")" + rec->ShortName);
}

// Rows are as high as the Windows metrics of the font make them: the glyph boxes of
// adjacent rows keep apart and every box keeps its bottom edge.
TEST_F(GuiTest, RowsAreSixteenPixelsAndGlyphsOfAdjacentRowsKeepApart) {
  const frontend::qt::ImageCanvas& canvas = form_->TreeCanvas->Canvas();
  if (QFontInfo(frontend::qt::WindowFont()).family().contains(QStringLiteral("Tahoma"))) {
    EXPECT_EQ(canvas.TextHeight("T"), 16);
  }
  const int h = canvas.TextHeight("T");
  EXPECT_GE(h, 15);  // a 14-pixel box and a pixel between rows
  // The ink of tall and deep letters stays inside the text's box.
  frontend::qt::ImageCanvas probe(200, 3 * h, frontend::qt::WindowFont());
  probe.TextOut(2, h, "ЙДЦЩЁру,g"_w);
  const QImage ink = probe.Image();
  for (int y = 0; y < ink.height(); ++y)
    for (int x = 0; x < ink.width(); ++x)
      if (qGray(ink.pixel(x, y)) < 200) {
        ASSERT_GE(y, h) << "ink above the row at " << x;
        ASSERT_LT(y, 2 * h) << "ink below the row at " << x;
      }

  auto* branch = static_cast<tree::TreeDir*>(form_->Tree->Items().back());
  branch->SetExpanded(true);
  form_->Tree->Repaint();
  const QImage picture = PaintedTree();
  for (int row = 6; row < 20; ++row) {
    const int box_x = CheckX(row) - 4;
    form_->Tree->SelectedRow = tree::kNoRow;  // no highlight over the boxes
    form_->Tree->Repaint();
    const QImage now = PaintedTree();
    const int top = 2 + row * h;
    for (int x = box_x; x < box_x + 14; ++x) {
      EXPECT_LT(qGray(now.pixel(x, top + 13)), 100) << "row " << row << " box bottom at " << x;
      for (int y = top + 14; y < top + h; ++y)
        EXPECT_EQ(now.pixel(x, y), qRgb(255, 255, 255)) << "row " << row << " gap at " << x;
    }
  }
  (void)picture;
  Screenshot(form_.get(), "main_window_rows.png");
}

// Exactly one row is highlighted after the filter is cleared, and it is the row that ">"
// and the keyboard act on.
TEST_F(GuiTest, OneHighlightedRowAfterTheFilterIsCleared) {
  auto* branch = static_cast<tree::TreeDir*>(form_->Tree->Items().back());
  branch->SetExpanded(true);
  form_->Tree->Repaint();
  Click(Qt::LeftButton, 2, RowY(8));
  tree::TreeClass* picked = form_->Tree->Highlighted;
  ASSERT_NE(picked, nullptr);
  // A pattern that keeps the picked row and hides others, typed and then wiped out.
  form_->E->setText(frontend::qt::ToQString(picked->Text()).left(1) + QStringLiteral("*"));
  QTest::keyClick(form_->E, Qt::Key_End);
  form_->E->clear();
  QTest::keyClick(form_->E, Qt::Key_Backspace);
  for (int paint = 0; paint < 3; ++paint) {
    form_->Tree->Repaint();
    const QImage picture = PaintedTree();
    const QRgb highlight = qRgb(0, 192, 255);
    std::vector<int> lit_rows;
    const int h = RowHeight();
    for (int row = 0; 2 + (row + 1) * h <= picture.height(); ++row) {
      bool lit = false;
      for (int x = 0; x < picture.width() && !lit; ++x)
        lit = picture.pixel(x, 2 + row * h + h / 2) == highlight;
      if (lit) lit_rows.push_back(row);
    }
    ASSERT_LE(lit_rows.size(), 1u) << "paint " << paint;
    if (!lit_rows.empty()) {
      EXPECT_EQ(form_->Tree->Highlighted->Row, static_cast<std::uint32_t>(lit_rows[0]));
    }
  }
}

// ">" shows the enterprise the user clicked, or none while the filter hides it: never the
// enterprise that took the clicked row's number. Click, filter, clear, scroll.
TEST_F(GuiTest, PreviewShowsTheClickedEnterpriseThroughFilterAndScroll) {
  auto* branch = static_cast<tree::TreeDir*>(form_->Tree->Items().back());
  branch->SetExpanded(true);
  form_->Tree->Repaint();
  Click(Qt::LeftButton, 2, RowY(12));  // left of the glyphs: highlights only
  tree::TreeClass* picked = form_->Tree->Highlighted;
  ASSERT_NE(picked, nullptr);
  ASSERT_NE(picked->Data, nullptr);
  const auto* rec = static_cast<const directory::TRecPred*>(picked->Data);
  const QString caption = frontend::qt::ToQString("(" + rec->Code + ")" + rec->ShortName);
  const QString name = frontend::qt::ToQString(picked->Text());
  // A mask that keeps the picked enterprise, one that hides it.
  QString other;
  for (tree::TreeClass* node : branch->Items())
    if (frontend::qt::ToQString(node->Text()).left(3) != name.left(3))
      other = frontend::qt::ToQString(node->Text()).left(3);
  ASSERT_FALSE(other.isEmpty());
  struct Step {
    const char* what;
    std::function<void()> act;
    bool shown;
  };
  auto filter = [&](const QString& text) {
    form_->E->setText(text);
    QTest::keyClick(form_->E, Qt::Key_End);
  };
  auto wheel = [&] {
    form_->TreeCanvasMouseEnter();
    QWheelEvent w(QPointF(20, 20), form_->TreeCanvas->mapToGlobal(QPointF(20, 20)), QPoint(),
                  QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(form_->TreeCanvas, &w);
  };
  const Step steps[] = {
      {"clicked", [] {}, true},
      {"filter keeps it", [&] { filter(name.left(2)); }, true},
      {"filter hides it", [&] { filter(other); }, false},
      {"wheel while hidden", wheel, false},
      {"filter cleared", [&] { filter(QString()); }, true},
      {"wheel", wheel, true},
  };
  for (const Step& step : steps) {
    step.act();
    preview_->setWindowTitle(QStringLiteral("none"));
    messages_.clear();
    QTest::mouseClick(form_->Button2, Qt::LeftButton);
    if (step.shown) {
      EXPECT_EQ(preview_->windowTitle().toStdString(), caption.toStdString()) << step.what;
      EXPECT_TRUE(messages_.empty()) << step.what;
    } else {
      EXPECT_EQ(preview_->windowTitle(), QStringLiteral("none")) << step.what;
      ASSERT_EQ(messages_.size(), 1u) << step.what;
      EXPECT_EQ(platform::Utf8ToCp1251(messages_.front()), "Невыбранно не одного предприятия"_w);
    }
  }
}

// The year and month offered follow the clock the window is given: on New Year's Day
// December of the year before, which is then no longer the last of the list.
TEST_F(GuiTest, ThePeriodOfferedFollowsTheClockOfTheWindow) {
  const struct {
    int year, month, day;
    const char* year_shown;
    int month_index;
  } days[] = {{2031, 1, 1, "2030", 11}, {2026, 12, 31, "2026", 10}, {2028, 2, 29, "2028", 0}};
  for (const auto& d : days) {
    const platform::FixedClock clock(*platform::EncodeDate(d.year, d.month, d.day) + 0.5);
    TForm1 window{platform::Machine(clock)};
    EXPECT_EQ(window.CBYear->count(), d.year - 2007 + 1) << d.year;
    EXPECT_EQ(window.CBYear->itemText(window.CBYear->count() - 1), QString::number(d.year));
    EXPECT_EQ(window.CBYear->currentText(), QString::fromLatin1(d.year_shown)) << d.year;
    EXPECT_EQ(window.CBM->currentIndex(), d.month_index) << d.year;
    // The tree's first line is the clock's date and time.
    EXPECT_EQ(window.Tree->Text(), platform::FormatLongTime(clock.Now()) + " - " +
                                       platform::FormatShortDate(clock.Now()));
  }
}

TEST_F(GuiTest, ComboListsDropDownTwelveItemsWithAScrollBar) {
  // The window opened on the tests' clock (16 March 2026): 2007 to 2026, more than twelve
  // years, which need the scroll bar.
  ASSERT_EQ(form_->CBYear->count(), 20);
  EXPECT_EQ(form_->CBYear->itemText(19), QStringLiteral("2026"));
  for (QComboBox* combo : {form_->CBYear, form_->CBM}) {
    combo->showPopup();
    QApplication::processEvents();
    QAbstractItemView* list = combo->view();
    ASSERT_TRUE(list->isVisible()) << combo->objectName().toStdString();
    EXPECT_EQ(list->sizeHintForRow(0), 16);
    const int rows_shown = list->viewport()->height() / list->sizeHintForRow(0);
    EXPECT_EQ(rows_shown, 12) << combo->objectName().toStdString();
    if (combo == form_->CBYear) {
      EXPECT_TRUE(list->verticalScrollBar()->isVisible());
      Screenshot(list->window(), "year_list.png");
    }
    combo->hidePopup();
  }
}

// The tree from the keyboard: it takes the focus in the tab order, which follows the
// screen from top to bottom; the arrows move the highlight and open and close folders,
// Space ticks, and the pointer entering the tree does not take the focus from the filter.
TEST_F(GuiTest, TreeWorksFromTheKeyboard) {
  QApplication::setActiveWindow(form_.get());
  form_->CB2->setFocus();
  std::vector<std::string> order;
  for (int i = 0; i < 9; ++i) {
    order.push_back(QApplication::focusWidget()->objectName().toStdString());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  const std::vector<std::string> want = {"CB2", "CBYear", "CBM",     "TreeCanvas", "Button2",
                                         "",    "E",      "Button1", "Button3"};
  EXPECT_EQ(order, want);

  form_->TreeCanvas->setFocus();
  auto key = [&](Qt::Key k, int times = 1) {
    for (int i = 0; i < times; ++i) QTest::keyClick(form_->TreeCanvas, k);
  };
  key(Qt::Key_Home);
  EXPECT_EQ(form_->Tree->Highlighted, form_->Tree.get());
  key(Qt::Key_Down, 5);  // "Отрасль"
  auto* branch = static_cast<tree::TreeDir*>(form_->Tree->Items().back());
  EXPECT_EQ(form_->Tree->Highlighted, branch);
  key(Qt::Key_Right);
  EXPECT_TRUE(branch->Expanded);
  key(Qt::Key_End);
  tree::TreeClass* last = form_->Tree->Highlighted;
  EXPECT_EQ(last, branch->Items().back());
  EXPECT_GT(form_->SBY->value(), 0);  // scrolled to keep it in view
  EXPECT_TRUE(SamePicture(ShownTree(), PaintedTree()));
  key(Qt::Key_Space);
  EXPECT_EQ(Check(last), 1);
  key(Qt::Key_PageUp);
  EXPECT_LT(form_->Tree->Highlighted->Row, last->Row);
  key(Qt::Key_Up);
  key(Qt::Key_Home);
  key(Qt::Key_Down, 5);
  key(Qt::Key_Left);
  EXPECT_FALSE(branch->Expanded);
  EXPECT_EQ(form_->Tree->RowCount, 6u);
  Screenshot(form_.get(), "main_window_keyboard.png");

  // The pointer over the tree keeps the focus in the filter; from elsewhere it goes to SBY.
  form_->E->setFocus();
  form_->TreeCanvasMouseEnter();
  EXPECT_EQ(QApplication::focusWidget(), form_->E);
  form_->Button1->setFocus();
  form_->TreeCanvasMouseEnter();
  EXPECT_EQ(QApplication::focusWidget(), form_->SBY);
}

// A command run with the mouse from the tree leaves the focus on the tree, not on the first
// control enabled again (CB2, which a Space meant for the tree would tick); a command
// started with the focus elsewhere gives it back there.
TEST_F(GuiTest, ACommandLeavesTheFocusWhereTheUserHadIt) {
  QApplication::setActiveWindow(form_.get());
  const int branch_row = 5;  // "Отрасль"
  Click(Qt::LeftButton, CheckX(branch_row), RowY(branch_row));
  struct Case {
    QPushButton* button;
    QWidget* focus_before;
    bool by_mouse;  // else as the context menu runs it, the focus left where it is
  };
  const Case cases[] = {
      {form_->Button3, form_->TreeCanvas, true},
      {form_->Button1, form_->TreeCanvas, true},  // the window stays on top while it runs
      {form_->Button3, form_->E, false},
  };
  for (const Case& c : cases) {
    c.focus_before->setFocus();
    if (c.by_mouse)
      QTest::mouseClick(c.button, Qt::LeftButton);
    else
      c.button->click();
    QApplication::processEvents();
    const std::string what = c.button->objectName().toStdString();
    ASSERT_FALSE(form_->LastOutput().empty()) << what;
    // The window's own focus: what has the keys whenever the window is active.
    EXPECT_EQ(form_->focusWidget(), c.focus_before) << what;
    QApplication::setActiveWindow(form_.get());
  }
  form_->TreeCanvas->setFocus();
  QTest::mouseClick(form_->Button3, Qt::LeftButton);
  ASSERT_EQ(QApplication::focusWidget(), form_->TreeCanvas);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_FALSE(form_->CB2->isChecked());
}

}  // namespace

namespace {

// At any scale factor of the screen (the test runs at 1, 1.5 and 2) the tree is drawn at
// the device's resolution, and a click on a row's box ticks that row.
TEST_F(GuiTest, TreeIsDrawnAtTheScreensResolutionAndClicksLandOnTheirRows) {
  const double ratio = form_->TreeCanvas->devicePixelRatioF();
  const QImage& image = form_->TreeCanvas->Canvas().Image();
  EXPECT_EQ(image.devicePixelRatio(), ratio);
  EXPECT_EQ(image.width(), static_cast<int>(std::ceil(form_->TreeCanvas->width() * ratio)));
  EXPECT_EQ(image.height(), static_cast<int>(std::ceil(form_->TreeCanvas->height() * ratio)));
  if (ratio >= 2) {
    // Not a blown-up picture: the text has detail finer than a logical pixel.
    bool finer = false;
    for (int y = 0; y < 20 * ratio && !finer; ++y)
      for (int x = 0; x + 1 < image.width() && !finer; x += 2)
        finer = image.pixel(x, y) != image.pixel(x + 1, y);
    EXPECT_TRUE(finer);
  }
  auto* branch = static_cast<tree::TreeDir*>(form_->Tree->Items().back());
  branch->SetExpanded(true);
  form_->Tree->Repaint();
  for (int row = 6; row < 14; ++row) {
    tree::TreeClass* node = NodeOnRow(row);
    const int x = form_->Tree->HighlightX + 7;
    const std::uint8_t was = Check(node);
    Click(Qt::LeftButton, x, 2 + row * RowHeight() + RowHeight() / 2);
    EXPECT_NE(Check(node), was) << "row " << row << " at scale " << ratio;
  }
  EXPECT_TRUE(SamePicture(ShownTree(), PaintedTree()));
  Screenshot(form_.get(), ratio == 1  ? "main_window_scale_1.png"
                          : ratio < 2 ? "main_window_scale_1_5.png"
                                      : "main_window_scale_2.png");
}

// A click on any pixel line of a row, its first and last included, lands on the enterprise
// drawn there, at every scroll position and scale factor (the test runs at 1, 1.5 and 2).
TEST_F(GuiTest, EveryPixelLineOfARowClicksThatRow) {
  auto* branch = static_cast<tree::TreeDir*>(form_->Tree->Items().back());
  branch->SetExpanded(true);
  form_->Tree->Repaint();
  const int h = RowHeight();
  const int step = form_->TreeCanvas->Canvas().TextWidth("T");
  NodeOnRow(6);
  const int x = form_->Tree->HighlightX + 7;  // the enterprises' check boxes
  for (int position : {0, 1, 3}) {
    form_->SBY->setValue(position);
    for (int row = 6; row < 12; ++row) {
      const int top = tree::kTopMargin + row * h - position * step;
      tree::TreeClass* node = branch->Items()[row - 6];
      ASSERT_EQ(node->Row, static_cast<std::uint32_t>(row));
      // The check box the user sees starts on the row's first line.
      form_->Tree->SelectedRow = tree::kNoRow;
      form_->Tree->Repaint();
      const QImage picture = PaintedTree();
      // The check box the user sees begins on the row's first line: ink there along the
      // box's top edge, none on the line above.
      const double ratio = picture.devicePixelRatio();
      auto ink_on_line = [&](int line) {
        for (int dy = static_cast<int>(line * ratio); dy < static_cast<int>((line + 1) * ratio);
             ++dy)
          for (int dx = static_cast<int>((x - 4) * ratio); dx < static_cast<int>((x + 3) * ratio);
               ++dx)
            if (qGray(picture.pixel(dx, dy)) < 160) return true;
        return false;
      };
      EXPECT_TRUE(ink_on_line(top)) << "row " << row << " position " << position;
      // Above row 6 the branch's label has a descender; at a fractional ratio the edge's
      // ink shares a device row with the line above.
      if (row > 6 && ratio == 1) {
        EXPECT_FALSE(ink_on_line(top - 1)) << "row " << row << " position " << position;
      }
      for (int y = top; y < top + h; ++y) {
        const std::uint8_t was = Check(node);
        Click(Qt::LeftButton, x, y);
        EXPECT_NE(Check(node), was) << "row " << row << " y " << y << " position " << position
                                    << " scale " << form_->TreeCanvas->devicePixelRatioF();
        EXPECT_EQ(form_->Tree->Highlighted, node) << "row " << row << " y " << y;
      }
    }
  }
}

}  // namespace

namespace {

// The document window costs the same per page however long the document is: it holds the
// page shown, not the document, follows the latest page and goes back only when asked.
TEST(DocumentWindow, ShowsOnePageAtATimeAndGoesBackWhenAsked) {
  App();
  frontend::qt::DocumentWindow window(0);
  document::rtf::MergedDocument doc;
  auto update = [&] { window.Update(document::office::OfficeView{doc, 100.0, true}); };
  auto page_rtf = [](int n) {
    return "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Tahoma;}}\\f0 Profile " + std::to_string(n) +
           "\\par line two\\par}";
  };
  update();  // the engine made the document visible
  EXPECT_EQ(window.PageCount(), 0);
  std::vector<int> sizes;
  for (int n = 1; n <= 60; ++n) {
    if (n > 1) {
      doc.AppendPageBreak();
      update();  // the break adds no page of its own
    }
    doc.Paste(page_rtf(n));
    update();
    sizes.push_back(window.View->document()->characterCount());
  }
  EXPECT_EQ(window.PageCount(), 60);
  EXPECT_EQ(window.ShownPage(), 60);
  EXPECT_TRUE(window.View->toPlainText().contains(QStringLiteral("Profile 60")));
  EXPECT_FALSE(window.View->toPlainText().contains(QStringLiteral("Profile 59")));
  EXPECT_EQ(sizes.front(), sizes[8]);  // "Profile 9" is as long as "Profile 1"
  EXPECT_EQ(sizes[9], sizes.back());
  EXPECT_EQ(window.Count->text(), QString::fromUtf8("из 60"));

  // An older page is loaded when the user asks for it, and stays while pages arrive.
  window.Page->setValue(3);
  doc.Paste(page_rtf(61));
  update();
  EXPECT_EQ(window.ShownPage(), 3);
  EXPECT_TRUE(window.View->toPlainText().contains(QStringLiteral("Profile 3")));
  // The wheel at the top of a page turns back a page.
  QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(window.View->viewport(), &wheel);
  update();
  EXPECT_EQ(window.ShownPage(), 2);
  // Choosing the last page follows the document again.
  window.Page->setValue(window.PageCount());
  doc.Paste(page_rtf(62));
  update();
  EXPECT_EQ(window.ShownPage(), 62);
  window.EngineQuit();
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.PageCount(), 0);
}

// Between two pages shown the count still says every page pasted, once the messages are
// processed, and the page box offers them all; the page shown stays.
TEST(DocumentWindow, TheCountFollowsEveryPageWithTheNextRoundOfMessages) {
  App();
  frontend::qt::DocumentWindow window(3'600'000);  // the latest page is shown again after an hour
  document::rtf::MergedDocument doc;
  auto update = [&] { window.Update(document::office::OfficeView{doc, 100.0, true}); };
  for (int n = 1; n <= 30; ++n) {
    if (n > 1) {
      doc.AppendPageBreak();
      update();
    }
    doc.Paste("{\\rtf1\\ansi Profile " + std::to_string(n) + "\\par}");
    update();
  }
  QApplication::processEvents();
  EXPECT_EQ(window.ShownPage(), 1);
  EXPECT_EQ(window.PageCount(), 30);
  EXPECT_EQ(window.Count->text(), QString::fromUtf8("из 30"));
  EXPECT_EQ(window.Page->maximum(), 30);
  EXPECT_EQ(window.Page->value(), 1);
  EXPECT_TRUE(window.View->toPlainText().contains(QStringLiteral("Profile 1")));
}

}  // namespace

namespace {

// Esc or "Стоп" stops a batch after the enterprise in hand; what was made is kept, the
// status bar says so and where, and the window is ready for the next command.
TEST_F(GuiTest, StoppingABatchKeepsTheResultMadeSoFarAndSaysWhere) {
  const int branch_row = 5;  // "Отрасль": 40 enterprises
  Click(Qt::LeftButton, CheckX(branch_row), RowY(branch_row));
  struct Case {
    const char* name;
    QPushButton* button;
    const char* what;
    bool escape;
  };
  const Case cases[] = {
      {"Word, Esc", form_->Button1, "документ", true},
      {"CSV, Стоп", form_->Button3, "файл CSV", false},
  };
  for (const Case& c : cases) {
    bool stop_shown = false;
    QTimer::singleShot(0, form_.get(), [&] {
      stop_shown = form_->Stop->isVisible() && form_->Stop->isEnabled();
      if (c.escape) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(form_->windowHandle(), &press);
        QApplication::sendEvent(form_->windowHandle(), &release);
      } else {
        QTest::mouseClick(form_->Stop, Qt::LeftButton);
      }
    });
    QTest::mouseClick(c.button, Qt::LeftButton);
    EXPECT_TRUE(stop_shown) << c.name;
    EXPECT_TRUE(messages_.empty()) << c.name << ": " << messages_.front();
    ASSERT_FALSE(form_->LastOutput().empty()) << c.name;
    EXPECT_TRUE(fs::exists(platform::OsPath(form_->LastOutput()))) << c.name;
    const std::string full = platform::DisplayPath(form_->LastOutput());
    EXPECT_EQ(frontend::qt::FromQString(form_->Status->FullText()),
              "Остановлено: 1 из 40 предприятий, частичный "_w + platform::Utf8ToCp1251(c.what) +
                  " сохранён: "_w + full.substr(full.find_last_of('/') + 1))
        << c.name;
    EXPECT_EQ(frontend::qt::FromQString(form_->Status->ResultPath()), full) << c.name;
    if (c.button == form_->Button1) {
      // One profile and no page break after it: no blank last page.
      const std::string text = document::rtf::PlainText(
          testsupport::ReadFileBytes(platform::OsPath(form_->LastOutput())));
      EXPECT_FALSE(text.empty());
      EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 0) << c.name;
    }
    EXPECT_FALSE(form_->Stop->isVisible()) << c.name;
    EXPECT_TRUE(form_->Button1->isEnabled() && form_->Button3->isEnabled()) << c.name;
  }
  // The next command runs whole.
  QTest::mouseClick(form_->Button3, Qt::LeftButton);
  const std::string full = platform::DisplayPath(form_->LastOutput());
  EXPECT_TRUE(frontend::qt::FromQString(form_->Status->FullText())
                  .starts_with("файл CSV сохранён: "_w + full.substr(full.find_last_of('/') + 1) +
                               " (предприятий: 40); "_w));
}

// Closing the window during a batch stops it; the window says where the partial document
// went before it closes.
TEST_F(GuiTest, ClosingTheWindowDuringABatchSaysWhereTheUnfinishedDocumentIs) {
  const int branch_row = 5;
  Click(Qt::LeftButton, CheckX(branch_row), RowY(branch_row));
  QTimer::singleShot(0, form_.get(), [&] { form_->close(); });
  QTest::mouseClick(form_->Button1, Qt::LeftButton);
  ASSERT_FALSE(form_->LastOutput().empty());
  EXPECT_TRUE(fs::exists(platform::OsPath(form_->LastOutput())));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(platform::Utf8ToCp1251(messages_.front()),
            "Остановлено: 1 из 40 предприятий, частичный документ сохранён: "_w +
                platform::DisplayPath(form_->LastOutput()));
  EXPECT_FALSE(form_->isVisible());
}

// The status text is never cut at the window's edge, at the smallest size as at the design
// size: a long text takes two lines in a smaller font, broken after a blank or a slash, and
// the second line's descenders stay inside the bar.
TEST_F(GuiTest, StatusTextFitsTheStatusBar) {
  const QString texts[] = {
      frontend::qt::ToQString("Преобразование документа программой LibreOffice (doc)..."_w),
      frontend::qt::ToQString("документ сохранён: "_w) +
          QStringLiteral("/home/analyst/obzornik/out/21.12.2026 1_05_07.doc (") +
          frontend::qt::ToQString("предприятий: 3000)"_w),
  };
  // The rows of the status bar that carry ink, in the window's picture.
  auto ink_rows = [&] {
    const QImage shot = form_->grab().toImage();
    const QRect bar = form_->StatB->geometry();
    int first = -1, last = -1;
    for (int y = bar.top(); y <= bar.bottom(); ++y)
      for (int x = bar.left(); x <= bar.right(); ++x)
        if (qGray(shot.pixel(x, y)) < 128) {
          if (first < 0) first = y - bar.top();
          last = y - bar.top();
          break;
        }
    return std::pair{first, last};
  };
  for (const QSize size : {TForm1::kMinimumSize, TForm1::kDesignSize})
    for (const QString& text : texts) {
      form_->resize(size);
      form_->Status->Show(text);
      QApplication::processEvents();
      // Whole lines: ink neither on the bar's first row nor on its last.
      const auto [first, last] = ink_rows();
      EXPECT_GT(first, 0) << text.toStdString();
      EXPECT_LT(last, form_->StatB->height() - 1) << text.toStdString();
      const QRect room = form_->Status->contentsRect();
      EXPECT_TRUE(form_->Status->toolTip().isEmpty()) << "shortened: " << text.toStdString();
      QString shown = form_->Status->text();
      shown.remove(QLatin1Char('\n'));
      EXPECT_EQ(shown, text);
      const QRect needed =
          QFontMetrics(form_->Status->font())
              .boundingRect(QRect(0, 0, room.width(), 1000), 0, form_->Status->text());
      EXPECT_LE(needed.width(), room.width()) << text.toStdString();
      EXPECT_LE(needed.height(), room.height()) << text.toStdString();
      EXPECT_TRUE(form_->StatB->rect().contains(form_->Status->geometry()));
    }
  Screenshot(form_.get(), "main_window_status.png");
}

// A result's text too long even for two lines keeps its head (the file's name and the count)
// and loses its tail; the tip holds the whole text.
TEST_F(GuiTest, ALongResultTextKeepsTheFileNameAndCount) {
  const QString head =
      frontend::qt::ToQString("документ сохранён: 03.01.2027 1_00_01.doc (предприятий: 2000)"_w);
  QString text = head;
  for (int i = 0; i < 12; ++i) text += frontend::qt::ToQString("; П-4: нет данных у 316 из 2000"_w);
  for (const QSize size : {TForm1::kMinimumSize, TForm1::kDesignSize}) {
    form_->resize(size);
    form_->Status->Show(text);
    QApplication::processEvents();
    QString shown = form_->Status->text();
    shown.remove(QLatin1Char('\n'));
    EXPECT_TRUE(shown.startsWith(head)) << shown.toStdString();
    EXPECT_TRUE(form_->Status->toolTip().startsWith(text))
        << form_->Status->toolTip().toStdString();
  }
}

// While LibreOffice converts the document the window keeps repainting and answering, its
// command buttons disabled, and the status bar says what runs.
TEST_F(GuiTest, WindowAnswersDuringTheConversion) {
  const fs::path fake = dir_ / "slow_soffice";
  {
    std::ofstream script(fake);
    script << "#!/bin/sh\nsleep 1.5\nexit 1\n";
  }
  fs::permissions(fake, fs::perms::owner_all);
  const std::string office = document::office::OfficeProgram();
  document::office::SetOfficeProgram(fake.string());
  document::office::SetBinaryDoc(true);  // the .doc result goes through LibreOffice
  const int structures_row = 2;          // a few enterprises
  Click(Qt::LeftButton, CheckX(structures_row), RowY(structures_row));
  int ticks = 0;
  bool buttons_enabled = false;
  QString status;
  QTimer watch;
  watch.setInterval(50);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (form_->Status->FullText().isEmpty()) return;
    ++ticks;
    status = form_->Status->FullText();
    buttons_enabled = buttons_enabled || form_->Button1->isEnabled() ||
                      form_->Button2->isEnabled() || form_->Button3->isEnabled();
  });
  watch.start();
  QTest::mouseClick(form_->Button1, Qt::LeftButton);
  watch.stop();
  document::office::SetOfficeProgram(office);
  document::office::SetBinaryDoc(false);
  EXPECT_GE(ticks, 5) << "the window froze during the conversion";
  EXPECT_FALSE(buttons_enabled);
  EXPECT_TRUE(status.contains(QStringLiteral("LibreOffice"))) << status.toStdString();
  EXPECT_TRUE(form_->Button1->isEnabled());
}

// The first ">" shows the preview window but leaves the keys with the main window; Esc in
// the preview window stops a batch as it does in the main window.
TEST_F(GuiTest, PreviewLeavesTheKeysToTheMainWindowAndPassesEscOn) {
  QApplication::setActiveWindow(form_.get());
  auto* branch = static_cast<tree::TreeDir*>(form_->Tree->Items().back());
  branch->SetExpanded(true);
  form_->Tree->Repaint();
  form_->TreeCanvas->setFocus();
  Click(Qt::LeftButton, 2, RowY(7));
  QTest::mouseClick(form_->Button2, Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_TRUE(preview_->isVisible());
  EXPECT_EQ(QApplication::activeWindow(), form_.get());
  EXPECT_EQ(QApplication::focusWidget(), form_->TreeCanvas);
  tree::TreeClass* before = form_->Tree->Highlighted;
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  EXPECT_NE(form_->Tree->Highlighted, before);  // the arrow went to the tree

  Click(Qt::LeftButton, CheckX(5), RowY(5));  // "Отрасль": 40 enterprises
  QTimer::singleShot(0, preview_.get(), [&] {
    QApplication::setActiveWindow(preview_.get());
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(preview_->windowHandle(), &press);
    QApplication::sendEvent(preview_->windowHandle(), &release);
  });
  QTest::mouseClick(form_->Button1, Qt::LeftButton);
  EXPECT_TRUE(frontend::qt::FromQString(form_->Status->FullText())
                  .starts_with("Остановлено: 1 из 40 предприятий"_w))
      << form_->Status->FullText().toStdString();
}

// A .doc asked for in the binary Word format, with no LibreOffice to write it, is RTF under
// the .doc name, and the status bar says so.
TEST_F(GuiTest, TheBinaryFormatWithoutLibreOfficeIsNamedAsRtf) {
  const QByteArray path = qgetenv("PATH");
  struct Restore {
    QByteArray path;
    ~Restore() {
      qputenv("PATH", path);
      document::office::SetBinaryDoc(false);
    }
  } restore{path};
  qputenv("PATH", "/nonexistent");
  document::office::SetOfficeProgram({});
  document::office::SetBinaryDoc(true);
  ASSERT_FALSE(document::office::OfficeConverterAvailable());
  const int structures_row = 2;
  Click(Qt::LeftButton, CheckX(structures_row), RowY(structures_row));
  QTest::mouseClick(form_->Button1, Qt::LeftButton);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  ASSERT_FALSE(form_->LastOutput().empty());
  EXPECT_TRUE(
      testsupport::ReadFileBytes(platform::OsPath(form_->LastOutput())).starts_with("{\\rtf"));
  const std::string status = frontend::qt::FromQString(form_->Status->FullText());
  EXPECT_NE(status.find("LibreOffice не найден: документ сохранён в формате RTF"_w),
            std::string::npos)
      << platform::Cp1251ToUtf8(status);
}

// The system's reason of a failed save reads unspoilt under the window's locale (UTF-8
// under ru_RU.UTF-8), and as the command line gives it: the program's own Russian text.
TEST_F(GuiTest, TheSystemsReasonOfAFailedSaveIsShownUnspoilt) {
  const std::string ini = (dir_ / "settings.ini").string();
  const std::string saved_ini = testsupport::ReadFileBytes(ini);
  struct Restore {
    std::string path, bytes;
    ~Restore() { testsupport::WriteFileBytes(path, bytes); }
  } restore{ini, saved_ini};
  testsupport::WriteFileBytes((dir_ / "plain.txt").string(), "x");
  std::string settings = saved_ini;
  const std::size_t other = settings.find('\n', settings.find("[Other]"));
  ASSERT_NE(other, std::string::npos);
  settings.insert(other + 1, "result=plain.txt\\out\\\r\n");  // a folder inside a file
  testsupport::WriteFileBytes(ini, settings);
  form_.reset();
  form_ = std::make_unique<TForm1>(testsupport::TestMachine());
  form_->show();
  const int branch_row = 5;  // "Отрасль"
  Click(Qt::LeftButton, CheckX(branch_row), RowY(branch_row));
  QTest::mouseClick(form_->Button3, Qt::LeftButton);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_.front().find("Указанный путь не является каталогом"), std::string::npos)
      << messages_.front();
}

// "Стоп", Esc and closing the window end a LibreOffice conversion at once, the converter
// and what it started included; the built document is kept as RTF and the window says so.
TEST_F(GuiTest, StoppingTheConversionEndsTheConverterAndKeepsTheDocumentAsRtf) {
  const std::string ini = (dir_ / "settings.ini").string();
  const std::string saved_ini = testsupport::ReadFileBytes(ini);
  struct Restore {
    std::string path, bytes;
    ~Restore() {
      testsupport::WriteFileBytes(path, bytes);
      document::office::SetOfficeProgram({});
      document::office::SetBinaryDoc(false);
    }
  } restore{ini, saved_ini};
  // The settings name a converter that sleeps, with a child of its own.
  const std::string fake = (dir_ / "sleepy-soffice").string();
  const std::string pidfile = (dir_ / "converter.pid").string();
  testsupport::WriteFakeOffice(fake, pidfile, "sleep 60 & echo $$ $! > \"$pidfile\"; wait");
  std::string settings = saved_ini;
  const std::size_t other = settings.find('\n', settings.find("[Other]"));
  ASSERT_NE(other, std::string::npos);
  settings.insert(other + 1, "Office=" + fake + "\r\nBinaryDoc=1\r\n");
  testsupport::WriteFileBytes(ini, settings);

  enum class Way { kStop, kEscape, kClose };
  for (Way way : {Way::kStop, Way::kEscape, Way::kClose}) {
    const char* what = way == Way::kStop ? "Стоп" : way == Way::kEscape ? "Esc" : "close";
    form_.reset();  // the window's hooks go with it
    form_ = std::make_unique<TForm1>(testsupport::TestMachine());
    form_->SetPreview(preview_.get());
    form_->show();
    form_->CBYear->setCurrentText(QStringLiteral("2025"));
    form_->CBM->setCurrentIndex(11);
    messages_.clear();
    fs::remove(pidfile);
    const int structures_row = 2;  // a few enterprises
    Click(Qt::LeftButton, CheckX(structures_row), RowY(structures_row));
    bool stop_enabled = false;
    QString status_after;
    std::chrono::steady_clock::time_point stopped_at{};
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (!fs::exists(pidfile) ||
          !form_->Status->FullText().contains(QStringLiteral("LibreOffice")))
        return;
      poll.stop();
      stop_enabled = form_->Stop->isVisible() && form_->Stop->isEnabled();
      stopped_at = std::chrono::steady_clock::now();
      if (way == Way::kStop) {
        QTest::mouseClick(form_->Stop, Qt::LeftButton);
      } else if (way == Way::kEscape) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(form_->windowHandle(), &press);
        QApplication::sendEvent(form_->windowHandle(), &release);
      } else {
        form_->close();
      }
      status_after = form_->Status->FullText();
    });
    poll.start();
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    // The converter sleeps for a minute: a batch that waited for it instead of ending it
    // would return that much after the stop (the batch before it may be slow under a
    // sanitizer, so the time counts from the stop).
    ASSERT_NE(stopped_at, std::chrono::steady_clock::time_point{}) << what;
    EXPECT_LT(std::chrono::steady_clock::now() - stopped_at, std::chrono::seconds(30)) << what;
    EXPECT_TRUE(stop_enabled) << what;
    EXPECT_EQ(frontend::qt::FromQString(status_after), "Остановка..."_w) << what;
    // The converter and its child are gone.
    std::ifstream pids(pidfile);
    pid_t converter = 0, child = 0;
    pids >> converter >> child;
    ASSERT_GT(converter, 0) << what;
    ASSERT_GT(child, 0) << what;
    for (pid_t pid : {converter, child})
      EXPECT_TRUE(::kill(pid, 0) != 0 && errno == ESRCH) << what << ": " << pid << " still runs";
    // The document is kept as RTF under its name, and the window says so.
    ASSERT_FALSE(form_->LastOutput().empty()) << what;
    EXPECT_TRUE(
        testsupport::ReadFileBytes(platform::OsPath(form_->LastOutput())).starts_with("{\\rtf"))
        << what;
    const std::string rtf_note = "документ сохранён в формате RTF"_w;
    if (way == Way::kClose) {
      ASSERT_EQ(messages_.size(), 1u) << what;
      EXPECT_NE(platform::Utf8ToCp1251(messages_.front()).find(rtf_note), std::string::npos)
          << messages_.front();
      EXPECT_FALSE(form_->isVisible());
    } else {
      EXPECT_TRUE(messages_.empty()) << what << ": " << messages_.front();
      const std::string status = frontend::qt::FromQString(form_->Status->FullText());
      EXPECT_NE(status.find(rtf_note), std::string::npos) << platform::Cp1251ToUtf8(status);
      EXPECT_TRUE(form_->Button1->isEnabled()) << what;
      Screenshot(form_.get(), "main_window_conversion_stopped.png");
    }
  }
}

// A stop while LibreOffice converts a template ends the command without a message box to
// wait on: the status bar says it stopped.
TEST_F(GuiTest, StoppingATemplateConversionLeavesNoBoxToAnswer) {
  const fs::path templates[] = {
      dir_ / "data" / platform::FsPath("Бланк обзорника (промышленность).doc"),
      dir_ / "data" / platform::FsPath("Бланк обзорника (наука).doc")};
  struct Restore {
    std::vector<std::pair<fs::path, std::string>> files;
    ~Restore() {
      for (const auto& [path, bytes] : files) testsupport::WriteFileBytes(path.string(), bytes);
      document::office::SetOfficeProgram({});
    }
  } restore;
  for (const fs::path& t : templates) {
    ASSERT_TRUE(fs::exists(t)) << t;
    restore.files.emplace_back(t, testsupport::ReadFileBytes(t.string()));
    // A binary Word document by its signature: LibreOffice has to read it.
    testsupport::WriteFileBytes(
        t.string(), std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0'));
  }
  const std::string fake = (dir_ / "sleepy-soffice").string();
  const std::string pidfile = (dir_ / "converter.pid").string();
  testsupport::WriteFakeOffice(fake, pidfile, "sleep 60 & echo $$ $! > \"$pidfile\"; wait");
  fs::remove(pidfile);
  document::office::SetOfficeProgram(fake);
  auto* branch = static_cast<tree::TreeDir*>(form_->Tree->Items().back());
  branch->SetExpanded(true);
  form_->Tree->Repaint();
  NodeOnRow(6);
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!fs::exists(pidfile)) return;
    poll.stop();
    QTest::mouseClick(form_->Stop, Qt::LeftButton);
  });
  poll.start();
  const auto start = std::chrono::steady_clock::now();
  QTest::mouseClick(form_->Button2, Qt::LeftButton);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  const std::string status = frontend::qt::FromQString(form_->Status->FullText());
  EXPECT_TRUE(status.starts_with("Остановлено: "_w)) << platform::Cp1251ToUtf8(status);
  EXPECT_TRUE(form_->Button2->isEnabled());
}

}  // namespace

namespace {

TEST(GuiStart, ADamagedDirectoryIsNamedInTheStatusBarAndTheCategoriesShown) {
  App();
  const testsupport::ScratchDir scratch("gui_damaged");
  const fs::path& dir = scratch.Path();
  ASSERT_TRUE(testsupport::WriteDemo(dir, {.enterprises = 5, .year = 2025, .last_month = 12}));
  // The directory cut right after its header.
  const fs::path table = dir / "data" / "SPRPR.DBF";
  std::string head(32, '\0');
  std::ifstream(table, std::ios::binary).read(head.data(), 32);
  fs::resize_file(table,
                  static_cast<unsigned char>(head[8]) | (static_cast<unsigned char>(head[9]) << 8));
  {
    const testsupport::CurrentDir in_dir(dir);
    TForm1 form(testsupport::TestMachine());
    const std::string status = frontend::qt::FromQString(form.Status->FullText());
    EXPECT_NE(status.find("SPRPR.dbf: в заголовке число записей 5, но файл кончается сразу после "
                          "заголовка"_w),
              std::string::npos)
        << platform::Cp1251ToUtf8(status);
    EXPECT_TRUE(form.Tree->CollectData().empty());
    EXPECT_EQ(form.Tree->Count(), 5u);  // the five categories
  }
}

}  // namespace

namespace {

// Settings whose directory table is not there (a folder moved, a table deleted) leave the
// categories empty, and the status bar says which table is missing.
TEST(GuiStart, AMissingDirectoryTableIsNamedInTheStatusBar) {
  App();
  const testsupport::ScratchDir scratch("gui_no_directory");
  const fs::path& dir = scratch.Path();
  ASSERT_TRUE(testsupport::WriteDemo(dir, {.enterprises = 5, .year = 2025, .last_month = 12}));
  fs::remove(dir / "data" / "SPRPR.DBF");
  const testsupport::CurrentDir in_dir(dir);
  TForm1 form(testsupport::TestMachine());
  EXPECT_EQ(platform::Cp1251ToUtf8(frontend::qt::FromQString(form.Status->FullText())),
            "Не найдена таблица справочника data/SPRPR.dbf");
  EXPECT_EQ(form.Tree->Count(), 5u);  // the categories alone
  // An emptied settings file says that the defaults are used, then which table is missing.
  std::ofstream(dir / "settings.ini", std::ios::binary | std::ios::trunc);
  TForm1 emptied(testsupport::TestMachine());
  EXPECT_EQ(platform::Cp1251ToUtf8(frontend::qt::FromQString(emptied.Status->FullText())),
            platform::DisplayPath(frontend::qt::FromQString(
                QDir::current().filePath(QStringLiteral("settings.ini")))) +
                ": в файле нет ни одного раздела настроек ([Other], [Name], [PathP1] …), "
                "действуют настройки по умолчанию; Не найдена таблица справочника SPRPR.dbf");
}

// Settings that are not read (here a folder named settings.ini) leave the bare categories,
// and the status bar says why.
TEST(GuiStart, SettingsThatAreNotReadLeaveTheCategoriesAndSayWhy) {
  App();
  const testsupport::ScratchDir scratch("gui_settings_folder");
  const fs::path& dir = scratch.Path();
  ASSERT_TRUE(testsupport::WriteDemo(dir, {.enterprises = 5, .year = 2025, .last_month = 12}));
  fs::remove(dir / "settings.ini");
  fs::create_directory(dir / "settings.ini");
  const testsupport::CurrentDir in_dir(dir);
  TForm1 form(testsupport::TestMachine());
  const std::string status = frontend::qt::FromQString(form.Status->FullText());
  EXPECT_TRUE(status.ends_with("settings.ini не является обычным файлом: настройки не прочитаны"_w))
      << platform::Cp1251ToUtf8(status);
  EXPECT_EQ(form.Tree->Count(), 5u);
}

TEST(GuiStart, AFolderThatIsNoInstallationSaysSoInTheStatusBar) {
  App();
  const testsupport::ScratchDir scratch("gui_no_settings");
  const testsupport::CurrentDir in_dir(scratch.Path());
  TForm1 form(testsupport::TestMachine());
  const std::string status = frontend::qt::FromQString(form.Status->FullText());
  EXPECT_NE(status.find("settings.ini, ни таблицы справочника SPRPR.dbf: в этой папке нет "
                        "установки программы; запустите программу в папке установки или создайте "
                        "её: obzornik demo ПАПКА"_w),
            std::string::npos)
      << platform::Cp1251ToUtf8(status);
  EXPECT_EQ(form.Tree->Count(), 5u);  // the categories alone
}

}  // namespace
