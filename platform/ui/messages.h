// What a command needs from the window it runs in: message boxes, the progress
// gauge `G`, "process pending messages once" and the stay-on-top style. The
// window implements these over its widgets; the command line and the tests use
// ConsoleUi, so a command runs the same everywhere.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "platform/progress.h"

namespace platform {

/// The progress gauge: a range, a position inside it and visibility.
class ProgressGauge {
 public:
  virtual ~ProgressGauge() = default;
  virtual void SetMin(int value) = 0;
  virtual void SetMax(int value) = 0;
  /// Clamped into [Min, Max].
  virtual void SetPosition(int value) = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual int Min() const = 0;
  virtual int Max() const = 0;
  virtual int Position() const = 0;
  virtual bool Visible() const = 0;

  /// What the gauge counts, for the progress text beside it ("Профили"); code page 1251.
  void SetCaption(std::string caption) { caption_ = std::move(caption); }
  const std::string& Caption() const { return caption_; }

 private:
  std::string caption_;
};

/// The progress text of a visible gauge: its caption, the count done (the position
/// reached, counted from Min, inclusive) of the count of positions, the percentage and the
/// time left by `clock`. See platform/progress.h.
std::string GaugeProgressText(const ProgressGauge& gauge, ProgressClock& clock);

/// The user interface a command talks to. Texts are code page 1251.
class CommandUi {
 public:
  virtual ~CommandUi() = default;
  /// A message box with one fixed text and an OK button; returns when it is closed.
  virtual void ShowMessage(std::string_view text) = 0;
  /// The gauge `G` of the main window.
  virtual ProgressGauge& Gauge() = 0;
  /// Lets the message loop process the pending messages once (repaint, clicks).
  virtual void ProcessMessages() = 0;
  /// Keeps the main window above all other windows (true) or restores the normal style.
  virtual void SetStayOnTop(bool on) = 0;
  /// True once the user asked to end the running command (by closing the window): a
  /// batch stops after the enterprise in hand and finishes cleanly.
  virtual bool StopRequested() const { return false; }
  /// A warning that does not stop the command, such as a damaged table read all the
  /// same: the window shows it in its status bar, the command line on stderr.
  virtual void Warn(std::string_view text) = 0;
  /// Called again and again while the command waits for a long step its own threads do
  /// (the form tables load), with what runs ("Таблицы форм 2 из 6 (33 %)"): the window
  /// shows the text in its status bar and processes its messages, so that it repaints and
  /// its stop answers. False when the caller had better simply wait (the command line).
  virtual bool KeepAlive(std::string_view /*doing*/) { return false; }
};

/// A gauge that only keeps its state.
class RecordingGauge : public ProgressGauge {
 public:
  void SetMin(int value) override;
  void SetMax(int value) override;
  void SetPosition(int value) override;
  void SetVisible(bool visible) override { visible_ = visible; }
  int Min() const override { return min_; }
  int Max() const override { return max_; }
  int Position() const override { return position_; }
  bool Visible() const override { return visible_; }

 private:
  int min_ = 0;
  int max_ = 100;
  int position_ = 0;
  bool visible_ = false;
};

/// The console and test implementation: records every message and call; with an
/// output stream it also prints each message there in UTF-8 ("\r\n" as "\n", ending in one
/// line end), each warning after the warning prefix ("obzornik: " unless set), and with
/// show_progress the gauge's progress text (GaugeProgressText) on one line rewritten in place
/// ("\r") at ProcessMessages while the gauge is visible, a few times a second at most.
class ConsoleUi : public CommandUi {
 public:
  ConsoleUi() = default;
  ConsoleUi(const ConsoleUi&) = delete;
  ConsoleUi& operator=(const ConsoleUi&) = delete;
  /// `now`: the seconds of a steady clock for the time left (the system's by default).
  explicit ConsoleUi(std::ostream* out, bool show_progress = false,
                     std::function<double()> now = {})
      : out_(out), show_progress_(show_progress), clock_(std::move(now)) {}

  /// Each line of a message is printed after `prefix` (UTF-8) and followed by what `note`
  /// gives for the line (UTF-8; empty for none), e.g. "obzornik csv: " and the details of a
  /// message of the command.
  void SetLineForm(std::string prefix, std::function<std::string(std::string_view line1251)> note);

  void ShowMessage(std::string_view text) override;
  ~ConsoleUi() override;
  ProgressGauge& Gauge() override { return gauge_; }
  void ProcessMessages() override;
  void SetStayOnTop(bool on) override { stay_on_top_ = on; }
  void Warn(std::string_view text) override;
  /// With show_progress, writes `text` (code page 1251) over the progress line in place,
  /// such as the progress of a conversion; an empty text ends the line.
  void ShowProgressText(std::string_view text);
  /// What goes before each warning on the output stream, such as "obzornik csv: ".
  void SetWarningPrefix(std::string prefix) { warning_prefix_ = std::move(prefix); }

  /// The messages shown so far, in code page 1251, oldest first.
  const std::vector<std::string>& Messages() const { return messages_; }
  /// The warnings so far, in code page 1251, oldest first.
  const std::vector<std::string>& Warnings() const { return warnings_; }
  int ProcessMessagesCalls() const { return process_calls_; }
  bool StayOnTop() const { return stay_on_top_; }
  const RecordingGauge& GaugeState() const { return gauge_; }

 private:
  // Ends an open progress line when the command hides the gauge; a gauge shown again
  // counts its time anew.
  class ConsoleGauge : public RecordingGauge {
   public:
    explicit ConsoleGauge(ConsoleUi& owner) : owner_(owner) {}
    void SetVisible(bool visible) override;

   private:
    ConsoleUi& owner_;
  };

  void EndProgressLine();
  void PrintLines(std::string_view text);

  std::ostream* out_ = nullptr;
  std::string line_prefix_;
  std::function<std::string(std::string_view)> line_note_;
  bool show_progress_ = false;
  bool progress_line_open_ = false;
  std::size_t progress_width_ = 0;  // the characters of the progress line shown
  ProgressClock clock_;
  std::vector<std::string> messages_;
  std::vector<std::string> warnings_;
  std::string warning_prefix_ = "obzornik: ";
  ConsoleGauge gauge_{*this};
  int process_calls_ = 0;
  bool stay_on_top_ = false;
};

}  // namespace platform
