// The command UI over Qt widgets: the gauge keeps a new position and gives it to its bar
// when the messages are processed, so that the bar repaints once a round, not once a profile.
#include "frontend/qt/qt_command_ui.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressBar>
#include <functional>
#include <string>

// Whole allocation stacks (fontconfig has no frame pointers to walk), so that lsan.supp can
// name the Qt functions whose fontconfig allocations live as long as the process.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

namespace {

void App() {
  static int argc = 1;
  static char name[] = "test_frontend_qt_qt_command_ui";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  (void)app;
}

struct Rig {
  QWidget window;
  QProgressBar* bar = new QProgressBar(&window);
  frontend::qt::QtCommandUi ui{&window, bar};
  int values_given = 0;  // how often the bar's value changed

  Rig() {
    QObject::connect(bar, &QProgressBar::valueChanged, [this] { ++values_given; });
    platform::ProgressGauge& gauge = ui.Gauge();
    gauge.SetMin(0);
    gauge.SetMax(99);
    gauge.SetPosition(0);
    gauge.SetVisible(true);
    window.show();
    ui.ProcessMessages();
    values_given = 0;
  }
};

TEST(QtGauge, PositionsReachTheBarOnceWithTheNextRoundOfMessages) {
  App();
  Rig rig;
  platform::ProgressGauge& gauge = rig.ui.Gauge();
  for (int i = 1; i <= 40; ++i) gauge.SetPosition(i);
  EXPECT_EQ(gauge.Position(), 40);  // the command reads back what it set
  EXPECT_EQ(rig.bar->value(), 0);
  EXPECT_EQ(rig.values_given, 0);
  rig.ui.ProcessMessages();
  EXPECT_EQ(rig.bar->value(), 40);
  EXPECT_EQ(rig.values_given, 1);
  rig.ui.ProcessMessages();  // nothing new: the bar is left alone
  EXPECT_EQ(rig.values_given, 1);
  // Out of the range: kept at its end, as the bar would.
  gauge.SetPosition(500);
  EXPECT_EQ(gauge.Position(), 99);
  gauge.SetPosition(-3);
  EXPECT_EQ(gauge.Position(), 0);
}

// A change of the range or of the visibility shows the position kept before it, so that a
// hidden or re-ranged bar never keeps an older one.
TEST(QtGauge, RangeAndVisibilityChangesShowTheKeptPositionFirst) {
  App();
  struct Case {
    const char* name;
    std::function<void(platform::ProgressGauge&)> change;
  };
  const Case cases[] = {
      {"SetMax", [](platform::ProgressGauge& g) { g.SetMax(200); }},
      {"SetMin", [](platform::ProgressGauge& g) { g.SetMin(10); }},
      {"SetVisible(false)", [](platform::ProgressGauge& g) { g.SetVisible(false); }},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.ui.Gauge().SetPosition(70);
    c.change(rig.ui.Gauge());
    EXPECT_EQ(rig.bar->value(), 70) << c.name;
    EXPECT_EQ(rig.ui.Gauge().Position(), 70) << c.name;
  }
}

}  // namespace
