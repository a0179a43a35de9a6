// The RTF template store: the templates captured from the clipboard as RTF
// into numbered slots, the working copy of the current enterprise, the RTF
// escaping of placeholder names and values, the Word sink, and the opening of
// the two templates at the start of a Word command.
//
// Usage in a Word command (after RegisterRtfFormat at program start):
//   if (!OpenTemplates(ctx, settings)) ...;       // slots 0, 1 and the empty slot 2
//   ctx.Sink = MakeWordSink(ctx);
//   AssembleProfile(ctx, rec, &hooks);            // hooks = WordTemplateHooks()
//   WordToolsInst.CopyPaste(true);                // the filled profile from the clipboard
//   ClipWordsInst.ClearSlots();
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/office/clipboard.h"
#include "document/rtf/merge.h"
#include "indicators/context.h"
#include "indicators/settings_record.h"
#include "indicators/sink.h"
#include "output/profile.h"
#include "output/template_fill.h"
#include "platform/ui/messages.h"

namespace output {

/// The clipboard format of RTF; 0 until RegisterRtfFormat, which the program
/// start calls (the store registers it on first use when nothing did).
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
  /// Publish of a block made elsewhere that holds the current slot's text as Publish
  /// would write it, and of the block of its template's parts (may be null) beside it.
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

  /// Starts filling one profile in the cleaned text of slot `source` (the places of its
  /// placeholders are found once per slot text); a fill already running is dropped.
  void BeginFill(std::uint8_t source);
  /// The fill BeginFill started; nullptr when none runs.
  TemplateFill* ActiveFill() { return fill_ ? &fill_->fill : nullptr; }
  /// Ends the running fill and gives its text (empty when none ran); `repeated`, when
  /// given, gets the parts of that text that are the template's, as the clipboard hint of
  /// the office engine names them.
  std::string EndFill(std::vector<document::rtf::RepeatedText>* repeated = nullptr);
  /// EndFill into `out` (replacing what it held; its memory is reused); nothing without a fill.
  void EndFillInto(std::string& out, std::vector<document::rtf::RepeatedText>* repeated = nullptr);
  /// EndFillInto the bytes of a clipboard block: the text and its closing zero.
  void EndFillInto(std::vector<char>& out,
                   std::vector<document::rtf::RepeatedText>* repeated = nullptr);
  /// Makes this store a copy of the slots of `from` with their prepared templates (what
  /// those have learned, and their serials, come along): a store of its own for a thread
  /// that fills profiles beside the batch. Empties this store first.
  void CopyTemplatesOf(ClipWords& from);

  std::uint8_t SlotCount() const { return static_cast<std::uint8_t>(Slots_.size()); }
  std::uint8_t CurrentSlot() const { return CurrentSlot_; }
  const std::vector<std::string>& Slots() const { return Slots_; }
  /// The block last obtained from or handed to the clipboard (the clipboard owns it).
  const document::office::ClipBlock& ClipHandle() const { return ClipHandle_; }

 private:
  bool InRange(std::uint8_t n) const { return n < Slots_.size(); }
  const std::string& Cleaned(std::uint8_t source);
  const std::shared_ptr<PreparedTemplate>& Prepared(std::uint8_t source);
  template <typename Bytes>
  void EndFillOf(Bytes& out, std::vector<document::rtf::RepeatedText>* repeated);

  document::office::ClipBlock ClipHandle_;
  std::vector<std::string> Slots_;
  std::uint8_t CurrentSlot_ = 0;
  // The cleaned text of each slot, made on the first PrepareSlot or BeginFill from it and
  // dropped when the slot changes: templates are cleaned and prepared once per command.
  std::vector<std::shared_ptr<PreparedTemplate>> cleaned_;
  struct RunningFill {
    std::shared_ptr<PreparedTemplate> prepared;  // kept while the fill reads it
    TemplateFill fill;
    bool of_slot;  // the template is a slot's (else an empty one of the fill's own)
  };
  std::optional<RunningFill> fill_;
};

/// The process-wide store, empty outside the Word commands.
extern ClipWords ClipWordsInst;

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
/// The command's Sink: fills the profile the template hooks began in `store`; outside one,
/// ctx.WorkText through a fill of its own. No value is searched again. It keeps the names
/// the template of the running fill holds (all, outside one).
indicators::TPlaceholderSink MakeWordSink(indicators::IndicatorContext& ctx,
                                          ClipWords& store = ClipWordsInst);

/// The template store's part of AssembleProfile in Word mode, on ClipWordsInst:
/// prepare begins the fill of the profile in the cleaned template slot; publish makes
/// WorkText the filled text, stores it in slot 2 and puts it on the clipboard.
TemplateHooks WordTemplateHooks();

/// Opens both templates in Word (WordToolsInst), captures them into slots 0
/// and 1 and publishes the empty slot 2. A template that cannot be opened: the result is
/// false, with "Неудалось открыть " + its path recorded (ctx.Fail); so is a template that
/// is no RTF and whose conversion holds none of the placeholders. With `warn`, every
/// placeholder a profile emits that a template lacks, or holds more than once, is a warning
/// (ctx.Ui().Warn).
bool OpenTemplates(indicators::IndicatorContext& ctx, const indicators::Settings& settings,
                   bool warn = true);

}  // namespace output
