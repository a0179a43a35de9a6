/*
 * Moves RTF text between the clipboard and a list of slots, and turns names and values into RTF.
 * Capture appends what the clipboard holds, PrepareSlot cleans one slot into another, and Publish
 * sends the current slot back through PublishBlocks. These paths share the format number in
 * RtfFormat, which ClipFormat registers on first need. The escaping functions stand apart from the
 * slots and work on code page 1251 bytes; WordSink leaves the replacement itself to TemplateFill.
 */
#include "output/clip_words.h"

#include "document/office/office_engine.h"
#include "output/template_fill.h"

namespace output {

std::uint16_t RtfFormat = 0;

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr std::uint8_t kMaxSlots = 255;

// Takes an unsigned char so that the shift yields 0..15 for bytes above 0x7F as well: 0xCA becomes
// \'ca.
void AppendHexEscape(std::string& out, unsigned char byte) {
  out += "\\'";
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 15];
}

// In code page 1251 the letters Ё (0xA8) and ё (0xB8) lie outside the block from 0xC0 to 0xFF that
// holds the rest of the Russian alphabet.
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
    // Skipping the whole match is what ends the loop, so `what` must not be empty: an empty one
    // would be found at the same place for ever.
    pos = hit + what.size();
  }
  out.append(text, pos, std::string_view::npos);
  return out;
}

// RtfFormat, registered now when the start-up has not done it (a command run
// from a test or a tool); a failed start-up registration has ended the program.
unsigned ClipFormat() {
  if (RtfFormat == 0) RegisterRtfFormat();
  return RtfFormat;
}

unsigned RepeatedTextFormat() {
  static const unsigned format =
      document::office::RegisterClipboardFormat(document::office::kRepeatedTextClipboardFormatName);
  return format;
}

// Adds a format to what the clipboard holds, leaving the others.
void AddToClipboard(unsigned format, document::office::ClipBlock block) {
  // The extra format is only a hint for the paste, so a failure here is silent and the RTF already
  // on the clipboard stays.
  if (format == 0 || !block || !document::office::Clipboard::Open()) return;
  document::office::Clipboard::SetData(format, std::move(block));
  document::office::Clipboard::Close();
}

}  // namespace

bool RegisterRtfFormat(unsigned (*registrar)(std::string_view)) {
  // Only the low 16 bits are kept, so a number such as 0x10000 becomes 0 and counts as a failure.
  RtfFormat = static_cast<std::uint16_t>(registrar("Rich Text Format") & 0xFFFF);
  return RtfFormat != 0;
}

void ClipWords::Capture() {
  if (!document::office::Clipboard::IsFormatAvailable(ClipFormat())) return;
  document::office::ClipBlock block = document::office::Clipboard::GetData(ClipFormat());
  // The handle follows the clipboard even when the block is null or the slots are full; only a
  // clipboard without RTF leaves it unchanged.
  ClipHandle_ = block;
  if (!block) return;
  // SlotCount is 8 bits wide: a 256th slot would wrap it to 0 and lose them all.
  if (Slots_.size() >= kMaxSlots) return;
  Slots_.emplace_back(document::office::BlockText(*block));
}

// When the current slot does not exist, GetSlot returns an empty text and that is what gets
// published.
void ClipWords::Publish() {
  PublishBlocks(document::office::TextClipBlock(GetSlot(CurrentSlot_)), nullptr);
}

void ClipWords::PublishBlocks(document::office::ClipBlock text,
                              document::office::ClipBlock repeated) {
  if (!text) return;
  // Kept before the clipboard is opened, so ClipHandle_ holds this block even if opening fails.
  ClipHandle_ = text;
  if (!document::office::Clipboard::Open()) return;
  document::office::Clipboard::Empty();
  document::office::Clipboard::SetData(ClipFormat(), std::move(text));
  document::office::Clipboard::Close();
  // The hint goes on last because Empty would wipe it, and after Close because AddToClipboard
  // opens the clipboard itself.
  if (repeated) AddToClipboard(RepeatedTextFormat(), std::move(repeated));
}

void ClipWords::SetSlotCount(std::uint8_t n) { Slots_.resize(n); }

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
  CurrentSlot_ = 0;
}

// The static empty string lets an index out of range return a valid reference. A reference to a
// real slot lasts only until the slots are resized or cleared.
const std::string& ClipWords::GetSlot(std::uint8_t n) const {
  static const std::string none;
  return InRange(n) ? Slots_[n] : none;
}

void ClipWords::SetSlot(std::uint8_t n, std::string&& text) {
  if (!InRange(n)) return;
  Slots_[n] = std::move(text);
}

void ClipWords::SetSlot(std::uint8_t n, const std::string& text) {
  if (!InRange(n)) return;
  Slots_[n].assign(text);
}

// The cleaned copy is made before anything is written, so source and target may be the same slot.
// Index 255 is free to mean the current slot because Capture and SetSlotCount allow at most 255
// slots, the last being 254.
void ClipWords::PrepareSlot(std::uint8_t source, bool append, std::uint8_t target) {
  const std::string t = CleanLineBreaks(GetSlot(source));
  if (target == kCurrentSlotTarget) target = CurrentSlot_;
  if (append)
    SetSlot(target, GetSlot(target) + t);
  else
    SetSlot(target, t);
}

std::string CleanLineBreaks(std::string_view text) {
  if (text.find("\r\n") == std::string_view::npos) return std::string(text);
  std::string t = ReplaceAll(text, "\r\n\\'", "\\'");
  // Each character removes one break before it and one after it. In "1", two breaks, "2", the pass
  // for 1 takes the first break and the pass for 2 the second, giving "12"; a break between two
  // ordinary letters stays.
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

// Braces and backslashes pass through unchanged, unlike in RtfEscapeValue. A name must come out
// exactly as the template spells it, or the search misses it: Код_1 becomes \'ca\'ee\'e4_1.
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
  AppendRtfEscapedValue(out, text);
  return out;
}

void AppendRtfEscapedValue(std::string& out, std::string_view text) {
  out.reserve(out.size() + text.size() * 2);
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
        // Swallows the LF of a CR LF pair so that it yields one \line and not two.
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
}

void WordSink(std::string& work_text, std::string_view name, std::string_view value, bool isText) {
  // The text is handed over here and put back on the last line, so name and value must not be
  // views into work_text.
  PreparedTemplate prepared(std::move(work_text));
  TemplateFill fill(prepared);
  fill.Fill(name, value, isText);
  work_text = fill.Text();
}

}  // namespace output
