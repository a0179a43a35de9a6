// The console implementation of the command user interface.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "platform/text.h"
#include "platform/ui/messages.h"

namespace {

using namespace platform::literals;

TEST(ConsoleUi, RecordsMessagesAndPrintsThemAsUtf8) {
  std::ostringstream out;
  platform::ConsoleUi ui(&out);
  ui.ShowMessage("Невыбранно не одного предприятия"_w);
  // Each CR LF is printed as one LF, and the last one ends line "b" without adding an empty line.
  ui.ShowMessage("a\r\nb\r\n");
  ASSERT_EQ(ui.Messages().size(), 2u);
  EXPECT_EQ(ui.Messages()[0], "Невыбранно не одного предприятия"_w);
  EXPECT_EQ(ui.Messages()[1], "a\r\nb\r\n");  // recorded as shown
  EXPECT_EQ(out.str(), "Невыбранно не одного предприятия\na\nb\n");
}

// A clock that goes on a second at each reading.
std::function<double()> Ticking() {
  return [t = 0.0]() mutable { return t += 1; };
}

TEST(ConsoleUi, WarningsGoAfterThePrefixAndEndAnOpenProgressLine) {
  std::ostringstream out;
  platform::ConsoleUi ui(&out, true, Ticking());
  ui.Warn("p1.dbf: the header counts 9 records, the file holds 0");
  ui.SetWarningPrefix("obzornik csv: ");
  ui.Gauge().SetVisible(true);
  ui.ProcessMessages();
  ui.Warn("Таблица"_w);
  EXPECT_EQ(ui.Warnings(),
            (std::vector<std::string>{"p1.dbf: the header counts 9 records, the file holds 0",
                                      "Таблица"_w}));
  EXPECT_TRUE(ui.Messages().empty());
  EXPECT_EQ(out.str(),
            "obzornik: p1.dbf: the header counts 9 records, the file holds 0\n\r1 из 101 (1 %)\n"
            "obzornik csv: Таблица\n");
}

// Every line of a message gets the prefix and the note of that line; the recorded message
// stays as shown.
TEST(ConsoleUi, EveryLineInTheFormSet) {
  std::ostringstream out;
  platform::ConsoleUi ui(&out);
  // The callback gets a line without its line break, and what it returns is appended to that line;
  // an empty string adds nothing.
  ui.SetLineForm("obzornik csv: ", [](std::string_view line) {
    return line == "b" ? std::string(" (note)") : std::string();
  });
  // The empty line at the end is not printed, so no prefix stands alone in the output.
  ui.ShowMessage("a\r\nb\r\n\r\n");
  ui.ShowMessage("Ж"_w + "\nb");
  ui.SetWarningPrefix("obzornik csv: ");
  ui.Warn("p1.dbf: cut");  // the prefix once, not once of each
  EXPECT_EQ(ui.Messages()[0], "a\r\nb\r\n\r\n");
  EXPECT_EQ(out.str(),
            "obzornik csv: a\nobzornik csv: b (note)\nobzornik csv: Ж\nobzornik csv: b (note)\n"
            "obzornik csv: p1.dbf: cut\n");
}

// Without a stream nothing is printed, but messages, calls and the stay-on-top flag are still
// recorded.
TEST(ConsoleUi, SilentWithoutStream) {
  platform::ConsoleUi ui;
  ui.ShowMessage("x");
  ui.ProcessMessages();
  ui.SetStayOnTop(true);
  EXPECT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.ProcessMessagesCalls(), 1);
  EXPECT_TRUE(ui.StayOnTop());
}

TEST(ConsoleUi, ProgressLineWhileTheGaugeIsVisible) {
  std::ostringstream out;
  {
    platform::ConsoleUi ui(&out, true, Ticking());
    auto& g = ui.Gauge();
    g.SetMin(0);
    g.SetMax(2);
    g.SetPosition(0);
    g.SetCaption("Профили"_w);
    ui.ProcessMessages();  // hidden: nothing
    g.SetVisible(true);
    for (int k = 0; k < 3; ++k) {
      g.SetPosition(k);
      ui.ProcessMessages();
    }
    g.SetVisible(false);
    ui.ShowMessage("done");
  }
  // The time left from the pace since the first count seen (two readings a line: two
  // seconds a profile); a shorter line blanks what is left of the longer one before.
  EXPECT_EQ(out.str(),
            "\rПрофили 1 из 3 (33 %)\rПрофили 2 из 3 (67 %), осталось 2 с"
            "\rПрофили 3 из 3 (100 %)" +
                std::string(13, ' ') + "\ndone\n");
}

// A few lines a second at most: a fast batch does not flood the terminal, but its last
// count is always shown.
TEST(ConsoleUi, ProgressLineAFewTimesASecond) {
  std::ostringstream out;
  double now = 0;
  platform::ConsoleUi ui(&out, true, [&now] { return now; });
  ui.Gauge().SetMax(9);
  ui.Gauge().SetVisible(true);
  for (int k = 0; k < 10; ++k) {
    now = k * 0.04;
    ui.Gauge().SetPosition(k);
    ui.ProcessMessages();
  }
  EXPECT_EQ(out.str(), "\r1 из 10 (10 %)\r4 из 10 (40 %)\r7 из 10 (70 %)\r10 из 10 (100 %)");
}

TEST(ConsoleUi, OtherProgressTextsGoOnTheSameLine) {
  std::ostringstream out;
  platform::ConsoleUi ui(&out, true);
  ui.ShowProgressText("Преобразование в PDF: 1 из 2 частей (50 %)"_w);
  ui.ShowProgressText("ab");
  ui.ShowProgressText({});
  ui.ShowProgressText({});
  EXPECT_EQ(out.str(),
            "\rПреобразование в PDF: 1 из 2 частей (50 %)\rab" + std::string(40, ' ') + "\n");
  std::ostringstream quiet;
  platform::ConsoleUi off(&quiet, false);
  off.ShowProgressText("ab");
  EXPECT_EQ(quiet.str(), "");
}

TEST(ConsoleUi, MessageEndsAnOpenProgressLine) {
  std::ostringstream out;
  platform::ConsoleUi ui(&out, true);
  ui.Gauge().SetMax(0);
  ui.Gauge().SetVisible(true);
  ui.ProcessMessages();
  ui.ShowMessage("stop");
  EXPECT_EQ(out.str(), "\r1 из 1 (100 %)\nstop\n");
}

TEST(RecordingGauge, PositionStaysInRange) {
  platform::RecordingGauge g;
  g.SetMax(5);
  g.SetPosition(9);
  EXPECT_EQ(g.Position(), 5);
  g.SetPosition(-1);
  EXPECT_EQ(g.Position(), 0);
  g.SetPosition(4);
  g.SetMax(2);
  EXPECT_EQ(g.Position(), 2);
  // A minimum above the maximum of 2 lifts the maximum, and the position follows into the range
  // that is left, 3 to 3.
  g.SetMin(3);
  EXPECT_EQ(g.Min(), 3);
  EXPECT_EQ(g.Max(), 3);
  EXPECT_EQ(g.Position(), 3);
}

}  // namespace
