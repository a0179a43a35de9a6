// The two templates of a Word command, as their RTF came from the office engine when the
// command opened them, and the fill of one profile in one of them. The command owns its
// store and hands it to what fills profiles: the preview, the makers of the batch and of
// the split (each thread a copy of its own) and `templates`. Nothing process-wide holds it.
//
//   std::optional<TemplateStore> templates = OpenTemplates(ctx, word, settings);
//   indicators::ProfileContext fill(ctx.Command);
//   fill.Sink = MakeWordSink(fill, *templates);
//   TemplateHooks hooks = WordTemplateHooks(*templates);
//   AssembleProfile(fill, rec, &hooks);           // fill.WorkText: the filled profile
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/rtf/merge.h"
#include "indicators/context.h"
#include "indicators/settings_record.h"
#include "indicators/sink.h"
#include "output/profile.h"
#include "output/template_fill.h"
#include "output/word_tools.h"

namespace output {

class TemplateStore {
 public:
  /// Both templates empty.
  TemplateStore() : TemplateStore(std::string(), std::string()) {}
  /// The templates as captured: the industrial one (kIndustrySlot) and the research one
  /// (kScienceSlot). Each is cleaned of the line breaks inside its placeholders
  /// (CleanLineBreaks) once, here.
  TemplateStore(std::string industry, std::string science);
  /// A copy holds the templates with what they have learned (and their serials), but no
  /// running fill: a store of its own for a thread that fills profiles beside the batch.
  /// There is no move of its own: a store is copied a few times a command, and a store
  /// moved from stays whole.
  TemplateStore(const TemplateStore& other);
  TemplateStore& operator=(const TemplateStore& other);
  ~TemplateStore();

  /// The template of `slot` (kIndustrySlot, kScienceSlot) as captured; empty for any other.
  const std::string& Captured(int slot) const;
  /// The template of `slot` cleaned of its line breaks; empty for any other.
  const std::string& Cleaned(int slot) const;

  /// Starts filling one profile in the template of `slot` (any other slot: an empty
  /// template of the fill's own); a fill already running is dropped.
  void BeginFill(int slot);
  /// The fill BeginFill started; nullptr when none runs.
  TemplateFill* ActiveFill();
  /// Ends the running fill and writes its text into `out` (replacing what it held; its
  /// memory is reused; a vector gets the closing zero after it); nothing without a fill.
  /// `repeated`, when given, gets the parts of that text that are the template's, as the
  /// paste hint of the office engine names them.
  void EndFillInto(std::string& out, std::vector<document::rtf::RepeatedText>* repeated = nullptr);
  void EndFillInto(std::vector<char>& out,
                   std::vector<document::rtf::RepeatedText>* repeated = nullptr);

 private:
  struct Template {
    std::string captured;
    std::unique_ptr<PreparedTemplate> prepared;  // its address stays while a fill reads it
  };
  struct RunningFill;
  static bool InRange(int slot) { return slot == kIndustrySlot || slot == kScienceSlot; }
  template <typename Bytes>
  void EndFillOf(Bytes& out, std::vector<document::rtf::RepeatedText>* repeated);

  std::array<Template, 2> templates_;
  std::unique_ptr<RunningFill> fill_;
};

/// The command's Sink: fills the profile the template hooks began in `store`; outside one,
/// ctx.WorkText through a fill of its own. No value is searched again. It keeps the names
/// the template of the running fill holds (all, outside one).
indicators::TPlaceholderSink MakeWordSink(indicators::ProfileContext& ctx, TemplateStore& store);

/// The template store's part of AssembleProfile in Word mode: prepare begins the fill of
/// the profile in the template of its slot; publish makes ctx.WorkText the filled text.
TemplateHooks WordTemplateHooks(TemplateStore& store);

/// Opens both templates in the office engine of `word` and takes their RTF as the engine
/// copies it (a template whose copy gives no RTF adds none: the next one takes its place,
/// and the missing ones are empty). A template that cannot be opened: nothing, with
/// "Неудалось открыть " + its path recorded (ctx.Fail); so is a template that is no RTF and
/// whose conversion holds none of the placeholders. With `warn`, every placeholder a profile
/// emits that a template lacks, or holds more than once, is a warning (ctx.Ui().Warn).
std::optional<TemplateStore> OpenTemplates(indicators::IndicatorContext& ctx, TWordTools& word,
                                           const indicators::Settings& settings, bool warn = true);

}  // namespace output
