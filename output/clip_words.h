// The clipboard side of the templates: RTF texts captured from the clipboard into numbered
// slots and put back on it (ClipWords, the adapter through which the office engine's copy
// and paste reach the program), and the RTF escaping of placeholder names and values.
// The templates of a command and the fill of its profiles are a TemplateStore
// (output/template_store.h), which the command owns.
//
// Usage (after RegisterRtfFormat at program start):
//   ClipWords clipboard;
//   word.SelectAll(); word.CopyPaste(false);      // the office engine copies a document
//   clipboard.Capture();                          // its RTF becomes the last slot
//   clipboard.PublishBlocks(rtf, hints);          // a text for the engine to paste
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/office/clipboard.h"

namespace output {

/// The clipboard format of RTF; 0 until RegisterRtfFormat, which the program
/// start calls (the adapter registers it on first use when nothing did).
extern std::uint16_t RtfFormat;

/// The exit code of the program when the RTF format cannot be registered.
inline constexpr int kRtfFormatFailureExitCode = 0;

/// Registers "Rich Text Format" and keeps its number in RtfFormat. False when
/// the number's low 16 bits are 0: the program then ends at once with exit code
/// kRtfFormatFailureExitCode and no message, before any window exists.
/// `registrar` stands in for the clipboard's registration (tests).
bool RegisterRtfFormat(
    unsigned (*registrar)(std::string_view) = document::office::RegisterClipboardFormat);

/// The characters next to which PrepareSlot removes line breaks.
inline constexpr std::string_view JoinChars = "_+?#%0123456789";

/// Slot 255 in PrepareSlot means the current slot.
inline constexpr std::uint8_t kCurrentSlotTarget = 255;

class ClipWords {
 public:
  ClipWords() { ClearSlots(); }
  ~ClipWords() { ClearSlots(); }
  ClipWords(const ClipWords&) = delete;
  ClipWords& operator=(const ClipWords&) = delete;

  /// Appends the clipboard's RTF text as a new last slot; nothing when the
  /// clipboard holds no RTF (or all 255 slots are in use).
  void Capture();
  /// Puts the text of the current slot on the clipboard as RTF (the only
  /// format then); the clipboard keeps its content when the block cannot be allocated.
  void Publish();
  /// Puts a block made elsewhere on the clipboard as RTF (a text and its closing zero, as
  /// Publish writes one; null: nothing happens) and the block of its template's parts (may
  /// be null) beside it, in the format the office engine's paste takes as a hint.
  void PublishBlocks(document::office::ClipBlock text, document::office::ClipBlock repeated);
  /// Resizes to n slots: new ones empty, those beyond n dropped; CurrentSlot unchanged.
  void SetSlotCount(std::uint8_t n);
  /// n < SlotCount: CurrentSlot := n and Publish; otherwise CurrentSlot := 0, nothing published.
  void SelectSlot(std::uint8_t n);
  /// No slots, CurrentSlot 0.
  void ClearSlots();
  /// The text of slot n; empty outside the slot range.
  const std::string& GetSlot(std::uint8_t n) const;
  /// Slot n := text; nothing outside the slot range.
  void SetSlot(std::uint8_t n, std::string&& text);
  void SetSlot(std::uint8_t n, const std::string& text);  // the slot's memory is reused
  /// Copies slot `source` with the line breaks next to escapes and the JoinChars
  /// removed into slot `target` (255: CurrentSlot), after its text when `append`.
  void PrepareSlot(std::uint8_t source, bool append, std::uint8_t target);

  std::uint8_t SlotCount() const { return static_cast<std::uint8_t>(Slots_.size()); }
  std::uint8_t CurrentSlot() const { return CurrentSlot_; }
  const std::vector<std::string>& Slots() const { return Slots_; }
  /// The block last obtained from or handed to the clipboard (the clipboard owns it).
  const document::office::ClipBlock& ClipHandle() const { return ClipHandle_; }

 private:
  bool InRange(std::uint8_t n) const { return n < Slots_.size(); }

  document::office::ClipBlock ClipHandle_;
  std::vector<std::string> Slots_;
  std::uint8_t CurrentSlot_ = 0;
};

/// The line-break cleaning of PrepareSlot applied to a text.
std::string CleanLineBreaks(std::string_view text);

/// The Cyrillic letters of a text (bytes 0xA8, 0xB8, 0xC0..0xFF) as \'xx with
/// lower-case hex digits; every other byte unchanged. The form placeholder names take in the RTF.
std::string RtfEscape(std::string_view text);

/// A free-text value as RTF text: "\", "{", "}" escaped, bytes from 0x80 as
/// \'xx, a line break (CR LF, CR or LF) as \line, a tab as \tab; other control
/// characters are dropped. So data can never add markup to the document.
std::string RtfEscapeValue(std::string_view text);
/// RtfEscapeValue(text) appended to `out`.
void AppendRtfEscapedValue(std::string& out, std::string_view text);

/// One replacement in a working text: the first occurrence of RtfEscape(name) is
/// replaced by the value, escaped by RtfEscapeValue when isText is true and verbatim
/// otherwise (such values are RTF, e.g. "\cell"). Called again on its result it would
/// search the values too: a sequence of values goes through a TemplateFill.
void WordSink(std::string& work_text, std::string_view name, std::string_view value, bool isText);

}  // namespace output
