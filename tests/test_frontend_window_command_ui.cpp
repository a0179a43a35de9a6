// What the status bar of the window says while a command waits for its own threads, and
// how that gives way to the stop and to the gauge's progress.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/window/main_window_logic.h"
#include "platform/text.h"
#include "platform/ui/messages.h"

namespace {

using namespace platform::literals;

class WindowCommandUiTest : public ::testing::Test {
 protected:
  platform::ConsoleUi base_;
  std::vector<std::string> shown_;
  frontend::window::WindowCommandUi ui_{
      base_, [this](std::string_view text) { shown_.emplace_back(text); }};
};

TEST_F(WindowCommandUiTest, TheStepIsShownAtOnceAndGivesWayToTheStopAndTheGauge) {
  ui_.StartCommand();
  ui_.Warn("таблица повреждена"_w);
  ASSERT_TRUE(ui_.KeepAlive("Таблицы форм 0 из 6 (0 %)"_w));
  // Shown before the warnings, and the messages processed at the first round.
  EXPECT_EQ(shown_.back(), "Таблицы форм 0 из 6 (0 %); таблица повреждена"_w);
  EXPECT_EQ(base_.ProcessMessagesCalls(), 1);
  const std::size_t texts = shown_.size();
  ui_.KeepAlive("Таблицы форм 0 из 6 (0 %)"_w);
  EXPECT_EQ(shown_.size(), texts);  // the same text is not shown again

  // Once the user asked to stop, the stop's text stays until the step ends.
  ui_.RequestStop();
  ui_.KeepAlive("Таблицы форм 3 из 6 (50 %)"_w);
  EXPECT_EQ(shown_.size(), texts);

  // The step over, the gauge's progress takes its place at the next round.
  ui_.ClearStop();
  ui_.KeepAlive({});
  EXPECT_EQ(shown_.back(), "таблица повреждена"_w);
  platform::ProgressGauge& gauge = ui_.Gauge();
  gauge.SetMin(0);
  gauge.SetMax(9);
  gauge.SetPosition(0);
  gauge.SetCaption("Профили"_w);
  gauge.SetVisible(true);
  ui_.KeepAlive("Таблицы форм 5 из 6 (83 %)"_w);
  ui_.ProcessMessages();
  EXPECT_TRUE(shown_.back().starts_with("Профили 1 из 10 (10 %)"_w))
      << platform::Cp1251ToUtf8(shown_.back());
}

}  // namespace
