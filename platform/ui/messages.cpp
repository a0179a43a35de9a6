#include "platform/ui/messages.h"

#include <algorithm>
#include <ostream>

#include "platform/text.h"

namespace platform {

void RecordingGauge::SetMin(int value) {
  min_ = value;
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

void ConsoleUi::ConsoleGauge::SetVisible(bool visible) {
  RecordingGauge::SetVisible(visible);
  if (!visible && owner_.out_ != nullptr) owner_.EndProgressLine();
}

void ConsoleUi::ShowMessage(std::string_view text) {
  messages_.emplace_back(text);
  if (out_ != nullptr) PrintLines(text);
}

void ConsoleUi::Warn(std::string_view text) {
  warnings_.emplace_back(text);
  if (out_ != nullptr) PrintLines(warning_prefix_ + std::string(text));
}

void ConsoleUi::PrintLines(std::string_view text) {
  EndProgressLine();
  // Line ends as a terminal expects them: "\r\n" becomes "\n", and one ends the message.
  std::string lines = Cp1251ToUtf8(text);
  for (std::size_t pos = lines.find("\r\n"); pos != std::string::npos;
       pos = lines.find("\r\n", pos))
    lines.erase(pos, 1);
  while (!lines.empty() && (lines.back() == '\n' || lines.back() == '\r')) lines.pop_back();
  *out_ << lines << '\n';
  out_->flush();
}

void ConsoleUi::ProcessMessages() {
  ++process_calls_;
  if (out_ == nullptr || !show_progress_) return;
  if (!gauge_.Visible()) {
    EndProgressLine();
    return;
  }
  *out_ << '\r' << (gauge_.Position() - gauge_.Min() + 1) << '/'
        << (gauge_.Max() - gauge_.Min() + 1);
  out_->flush();
  progress_line_open_ = true;
}

void ConsoleUi::EndProgressLine() {
  if (!progress_line_open_) return;
  *out_ << '\n';
  progress_line_open_ = false;
}

}  // namespace platform
