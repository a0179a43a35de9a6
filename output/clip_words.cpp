#include "output/clip_words.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "output/word_tools.h"
#include "platform/text.h"

namespace output {

using namespace platform::literals;

std::uint16_t RtfFormat = 0;
ClipWords ClipWordsInst;

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr std::uint8_t kMaxSlots = 255;

void AppendHexEscape(std::string& out, unsigned char byte) {
  out += "\\'";
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 15];
}

bool IsCyrillicLetter(unsigned char byte) { return byte == 0xA8 || byte == 0xB8 || byte >= 0xC0; }

// Replaces every occurrence of `what` by `with` in one left-to-right pass that
// does not rescan what it inserted.
std::string ReplaceAll(std::string_view text, std::string_view what, std::string_view with) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  for (;;) {
    std::size_t hit = text.find(what, pos);
    if (hit == std::string_view::npos) break;
    out.append(text, pos, hit - pos);
    out.append(with);
    pos = hit + what.size();
  }
  out.append(text, pos, std::string_view::npos);
  return out;
}

// The first occurrence of `what` in `text`. memmem hashes pairs of bytes,
// which skips well through RTF, whose escaped names and text share few bytes.
std::size_t FindFirst(std::string_view text, std::string_view what) {
  if (what.empty()) return 0;
  const void* hit = ::memmem(text.data(), text.size(), what.data(), what.size());
  return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text.data())
             : std::string_view::npos;
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// True when text[0, at) ends with a control word that nothing delimits yet
// ("\cell", "\fs24"), so that a letter, digit, hyphen or blank at `at` would
// become part of it.
bool EndsWithOpenControlWord(std::string_view text, std::size_t at) {
  std::size_t i = at;
  while (i > 0 && IsDigit(text[i - 1])) --i;
  if (i < at && i > 0 && text[i - 1] == '-') --i;
  std::size_t letters_end = i;
  while (i > 0 && IsAsciiLetter(text[i - 1])) --i;
  if (i == letters_end || i == 0 || text[i - 1] != '\\') return false;
  std::size_t backslashes = 0;  // "\\cell" is an escaped backslash and the text "cell"
  for (std::size_t j = i; j > 0 && text[j - 1] == '\\'; --j) ++backslashes;
  return backslashes % 2 == 1;
}

// RtfFormat, registered now when the start-up has not done it (a command run
// from a test or a tool); a failed start-up registration has ended the program.
unsigned ClipFormat() {
  if (RtfFormat == 0) RegisterRtfFormat();
  return RtfFormat;
}

bool WouldExtendControlWord(char c) {
  return IsAsciiLetter(c) || IsDigit(c) || c == '-' || c == ' ';
}

}  // namespace

bool RegisterRtfFormat(unsigned (*registrar)(std::string_view)) {
  RtfFormat = static_cast<std::uint16_t>(registrar("Rich Text Format") & 0xFFFF);
  return RtfFormat != 0;
}

void ClipWords::Capture() {
  if (!platform::Clipboard::IsFormatAvailable(ClipFormat())) return;
  platform::ClipBlock block = platform::Clipboard::GetData(ClipFormat());
  ClipHandle_ = block;
  if (!block) return;
  // SlotCount is 8 bits wide: a 256th slot would wrap it to 0 and lose them all.
  if (Slots_.size() >= kMaxSlots) return;
  auto end = std::find(block->begin(), block->end(), '\0');
  Slots_.emplace_back(block->begin(), end);
  cleaned_.emplace_back();
  cleaned_valid_.push_back(false);
}

void ClipWords::Publish() {
  const std::string text = GetSlot(CurrentSlot_);
  platform::ClipBlock block = platform::AllocClipBlock(text.size() + 1);
  if (!block) return;
  ClipHandle_ = block;
  std::copy(text.begin(), text.end(), block->begin());
  if (!platform::Clipboard::Open()) return;
  platform::Clipboard::Empty();
  platform::Clipboard::SetData(ClipFormat(), block);
  platform::Clipboard::Close();
}

void ClipWords::SetSlotCount(std::uint8_t n) {
  Slots_.resize(n);
  cleaned_.resize(n);
  cleaned_valid_.resize(n, false);
}

void ClipWords::SelectSlot(std::uint8_t n) {
  if (!Slots_.empty() && InRange(n)) {
    CurrentSlot_ = n;
    Publish();
  } else {
    CurrentSlot_ = 0;
  }
}

void ClipWords::ClearSlots() {
  Slots_.clear();
  cleaned_.clear();
  cleaned_valid_.clear();
  CurrentSlot_ = 0;
}

std::string ClipWords::GetSlot(std::uint8_t n) const {
  return InRange(n) ? Slots_[n] : std::string();
}

void ClipWords::SetSlot(std::uint8_t n, std::string text) {
  if (!InRange(n)) return;
  Slots_[n] = std::move(text);
  cleaned_valid_[n] = false;
  cleaned_[n].clear();
}

const std::string& ClipWords::Cleaned(std::uint8_t source) {
  if (!cleaned_valid_[source]) {
    cleaned_[source] = CleanLineBreaks(Slots_[source]);
    cleaned_valid_[source] = true;
  }
  return cleaned_[source];
}

void ClipWords::PrepareSlot(std::uint8_t source, bool append, std::uint8_t target) {
  static const std::string kEmpty;
  const std::string& t = InRange(source) ? Cleaned(source) : kEmpty;
  if (target == kCurrentSlotTarget) target = CurrentSlot_;
  if (append)
    SetSlot(target, GetSlot(target) + t);
  else
    SetSlot(target, t);
}

std::string CleanLineBreaks(std::string_view text) {
  if (text.find("\r\n") == std::string_view::npos) return std::string(text);
  std::string t = ReplaceAll(text, "\r\n\\'", "\\'");
  for (char c : JoinChars) {
    if (t.find("\r\n") == std::string::npos) break;  // nothing left for the later passes
    const char before[] = {'\r', '\n', c};
    const char after[] = {c, '\r', '\n'};
    const std::string_view single(&c, 1);
    t = ReplaceAll(t, std::string_view(before, 3), single);
    t = ReplaceAll(t, std::string_view(after, 3), single);
  }
  return t;
}

std::string RtfEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char ch : text) {
    auto byte = static_cast<unsigned char>(ch);
    if (IsCyrillicLetter(byte))
      AppendHexEscape(out, byte);
    else
      out += ch;
  }
  return out;
}

std::string RtfEscapeValue(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    switch (byte) {
      case '\\':
      case '{':
      case '}':
        out += '\\';
        out += text[i];
        break;
      case '\r':
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        [[fallthrough]];
      case '\n':
        out += "\\line ";  // the blank ends the control word; it is not text
        break;
      case '\t':
        out += "\\tab ";
        break;
      default:
        if (byte >= 0x80)
          AppendHexEscape(out, byte);
        else if (byte >= 0x20)
          out += text[i];
        // other control characters (a zero byte would cut the clipboard text) are dropped
    }
  }
  return out;
}

void WordSink(std::string& work_text, std::string_view name, std::string_view value, bool isText) {
  const std::string n = RtfEscape(name);
  std::size_t at = FindFirst(work_text, n);
  if (at == std::string_view::npos) return;
  const std::string escaped = isText ? RtfEscapeValue(value) : std::string();
  std::string_view inserted = isText ? std::string_view(escaped) : value;
  // A name that follows a control word directly ("\cell\'ef...") must not
  // let the value or the text after it run into that word.
  std::size_t after = at + n.size();
  char next = !inserted.empty()          ? inserted.front()
              : after < work_text.size() ? work_text[after]
                                         : '\0';
  if (WouldExtendControlWord(next) && EndsWithOpenControlWord(work_text, at)) {
    work_text.replace(at, n.size(), " " + std::string(inserted));
  } else {
    work_text.replace(at, n.size(), inserted);
  }
}

indicators::TPlaceholderSink MakeWordSink(indicators::IndicatorContext& ctx) {
  return [&ctx](std::string_view name, std::string_view value, bool isText) {
    WordSink(ctx.WorkText, name, value, isText);
  };
}

TemplateHooks WordTemplateHooks() {
  TemplateHooks hooks;
  hooks.prepare = [](indicators::IndicatorContext& ctx, int template_slot) {
    ClipWordsInst.PrepareSlot(static_cast<std::uint8_t>(template_slot), false, kWorkSlot);
    ctx.WorkText = ClipWordsInst.GetSlot(kWorkSlot);
  };
  hooks.publish = [](indicators::IndicatorContext& ctx) {
    ClipWordsInst.SetSlot(kWorkSlot, ctx.WorkText);
    ClipWordsInst.Publish();
  };
  return hooks;
}

bool OpenTemplates(const util::Settings& settings, platform::CommandUi& ui) {
  ClipWordsInst.ClearSlots();
  for (const std::string* path : {&settings.IndustryTemplate, &settings.ScienceTemplate}) {
    if (!WordToolsInst.OpenDocument(*path)) {
      ui.ShowMessage("Неудалось открыть "_w + *path);
      return false;
    }
    WordToolsInst.SelectAll();
    WordToolsInst.CopyPaste(false);
    ClipWordsInst.Capture();
    WordToolsInst.CloseDocument();
  }
  ClipWordsInst.SetSlotCount(3);
  ClipWordsInst.SelectSlot(kWorkSlot);
  return true;
}

}  // namespace output
