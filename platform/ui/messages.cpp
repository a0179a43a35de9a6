/*
 * Keeps a gauge's state within its range and records what a command says, printing it too when
 * there is an output stream. Messages and warnings go through PrintLines, gauge progress through
 * ProcessMessages to ShowProgressText. Both paths share progress_line_open_ and progress_width_: a
 * progress line is left without a line end so that "\r" can rewrite it, and EndProgressLine has to
 * close it before other text is written. Hiding the gauge closes that line as well.
 */
#include "platform/ui/messages.h"

#include <algorithm>
#include <ostream>

#include "platform/text.h"

namespace platform {

void RecordingGauge::SetMin(int value) {
  min_ = value;
  // Moving the other bound along keeps min_ <= max_, which std::clamp requires. From 0..100 at
  // position 40, SetMin(150) gives the range 150..150 and position 150.
  if (max_ < min_) max_ = min_;
  position_ = std::clamp(position_, min_, max_);
}

void RecordingGauge::SetMax(int value) {
  max_ = value;
  if (min_ > max_) min_ = max_;
  position_ = std::clamp(position_, min_, max_);
}

void RecordingGauge::SetPosition(int value) { position_ = std::clamp(value, min_, max_); }

ConsoleUi::~ConsoleUi() {
  if (out_ != nullptr) EndProgressLine();
}

std::string GaugeProgressText(const ProgressGauge& gauge, ProgressClock& clock) {
  // Both counts include Min: in a range 0..9, position 0 reads as 1 of 10 and position 9 as 10 of
  // 10.
  const auto done = static_cast<std::size_t>(gauge.Position() - gauge.Min() + 1);
  const auto total = static_cast<std::size_t>(gauge.Max() - gauge.Min() + 1);
  const std::optional<double> left = clock.SecondsLeft(done, total);
  return ProgressText(gauge.Caption(), done, total, {}, left);
}

void ConsoleUi::ConsoleGauge::SetVisible(bool visible) {
  // Compared before the base call overwrites the old state. Showing a gauge that is already
  // visible keeps its timing.
  if (visible != Visible()) owner_.clock_.Reset();
  RecordingGauge::SetVisible(visible);
  if (!visible && owner_.out_ != nullptr) owner_.EndProgressLine();
}

void ConsoleUi::ShowMessage(std::string_view text) {
  messages_.emplace_back(text);
  if (out_ != nullptr) PrintLines(text);
}

void ConsoleUi::Warn(std::string_view text) {
  warnings_.emplace_back(text);
  // A line form puts its prefix before every line already, warnings included.
  if (out_ != nullptr)
    PrintLines(line_prefix_.empty() ? warning_prefix_ + std::string(text) : std::string(text));
}

void ConsoleUi::PrintLines(std::string_view text) {
  EndProgressLine();
  // Line ends as a terminal expects them: "\r\n" and "\n" end a line, and one ends the
  // message; every line gets the prefix and its note.
  std::string_view rest = text;
  while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r')) rest.remove_suffix(1);
  std::string lines;
  // The body runs at least once, so an empty text still prints one line with its prefix.
  for (;;) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines += line_prefix_ + Cp1251ToUtf8(line) + (line_note_ ? line_note_(line) : "") + '\n';
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  *out_ << lines;
  out_->flush();
}

void ConsoleUi::SetLineForm(std::string prefix,
                            std::function<std::string(std::string_view line1251)> note) {
  line_prefix_ = std::move(prefix);
  line_note_ = std::move(note);
}

void ConsoleUi::ProcessMessages() {
  ++process_calls_;
  if (out_ == nullptr || !show_progress_) return;
  if (!gauge_.Visible()) {
    EndProgressLine();
    return;
  }
  const std::string text = GaugeProgressText(gauge_, clock_);
  const auto done = static_cast<std::size_t>(gauge_.Position() - gauge_.Min() + 1);
  if (clock_.Due(done, static_cast<std::size_t>(gauge_.Max() - gauge_.Min() + 1)))
    ShowProgressText(text);
}

void ConsoleUi::ShowProgressText(std::string_view text) {
  if (out_ == nullptr || !show_progress_) return;
  if (text.empty()) return EndProgressLine();
  // Blanks over what is left of a longer line before (one character a byte in 1251).
  std::string line = "\r";
  line += Cp1251ToUtf8(text);
  // After a text of 20 characters, one of 15 gets 5 blanks.
  if (progress_line_open_ && progress_width_ > text.size())
    line.append(progress_width_ - text.size(), ' ');
  *out_ << line;
  out_->flush();
  progress_line_open_ = true;
  progress_width_ = text.size();
}

void ConsoleUi::EndProgressLine() {
  // The flag is set only after ShowProgressText has written to out_, so the stream is not null
  // past this check.
  if (!progress_line_open_) return;
  *out_ << '\n';
  progress_line_open_ = false;
  progress_width_ = 0;
}

}  // namespace platform
