#include "output/clip_words.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>

#include "document/office/office_engine.h"
#include "document/rtf/normalize.h"
#include "output/template_check.h"
#include "output/word_tools.h"
#include "platform/files.h"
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
  if (format == 0 || !block || !document::office::Clipboard::Open()) return;
  document::office::Clipboard::SetData(format, std::move(block));
  document::office::Clipboard::Close();
}

}  // namespace

bool RegisterRtfFormat(unsigned (*registrar)(std::string_view)) {
  RtfFormat = static_cast<std::uint16_t>(registrar("Rich Text Format") & 0xFFFF);
  return RtfFormat != 0;
}

void ClipWords::Capture() {
  if (!document::office::Clipboard::IsFormatAvailable(ClipFormat())) return;
  document::office::ClipBlock block = document::office::Clipboard::GetData(ClipFormat());
  ClipHandle_ = block;
  if (!block) return;
  // SlotCount is 8 bits wide: a 256th slot would wrap it to 0 and lose them all.
  if (Slots_.size() >= kMaxSlots) return;
  Slots_.emplace_back(document::office::BlockText(*block));
  cleaned_.emplace_back();
}

void ClipWords::Publish() {
  PublishBlocks(document::office::TextClipBlock(GetSlot(CurrentSlot_)), nullptr);
}

void ClipWords::PublishBlocks(document::office::ClipBlock text,
                              document::office::ClipBlock repeated) {
  if (!text) return;
  ClipHandle_ = text;
  if (!document::office::Clipboard::Open()) return;
  document::office::Clipboard::Empty();
  document::office::Clipboard::SetData(ClipFormat(), std::move(text));
  document::office::Clipboard::Close();
  if (repeated) AddToClipboard(RepeatedTextFormat(), std::move(repeated));
}

void ClipWords::SetSlotCount(std::uint8_t n) {
  Slots_.resize(n);
  cleaned_.resize(n);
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
  fill_.reset();
  Slots_.clear();
  cleaned_.clear();
  CurrentSlot_ = 0;
}

const std::string& ClipWords::GetSlot(std::uint8_t n) const {
  static const std::string none;
  return InRange(n) ? Slots_[n] : none;
}

void ClipWords::SetSlot(std::uint8_t n, std::string&& text) {
  if (!InRange(n)) return;
  Slots_[n] = std::move(text);
  cleaned_[n].reset();
}

void ClipWords::SetSlot(std::uint8_t n, const std::string& text) {
  if (!InRange(n)) return;
  Slots_[n].assign(text);
  cleaned_[n].reset();
}

const std::shared_ptr<PreparedTemplate>& ClipWords::Prepared(std::uint8_t source) {
  if (!cleaned_[source])
    cleaned_[source] = std::make_shared<PreparedTemplate>(CleanLineBreaks(Slots_[source]));
  return cleaned_[source];
}

const std::string& ClipWords::Cleaned(std::uint8_t source) { return Prepared(source)->text(); }

void ClipWords::BeginFill(std::uint8_t source) {
  fill_.reset();
  // A slot out of range fills an empty template of the fill's own.
  std::shared_ptr<PreparedTemplate> prepared =
      InRange(source) ? Prepared(source) : std::make_shared<PreparedTemplate>(std::string());
  PreparedTemplate& target = *prepared;
  fill_.emplace(RunningFill{std::move(prepared), TemplateFill(target), InRange(source)});
}

std::string ClipWords::EndFill(std::vector<document::rtf::RepeatedText>* repeated) {
  std::string text;
  EndFillInto(text, repeated);
  return text;
}

template <typename Bytes>
void ClipWords::EndFillOf(Bytes& text, std::vector<document::rtf::RepeatedText>* repeated) {
  if (!fill_) return;
  std::vector<TemplateFill::TemplateSpan> spans;
  fill_->fill.TextInto(text, repeated ? &spans : nullptr);
  if (repeated) {
    // The template's place of each part names it: the same part of the same template
    // comes back in every profile filled from it.
    const std::uint64_t serial = fill_->of_slot ? fill_->prepared->serial() : 0;
    repeated->clear();
    for (const auto& span : spans)
      repeated->push_back({span.at, span.length, serial << 32 | span.template_at});
  }
  fill_.reset();
}

void ClipWords::EndFillInto(std::string& text, std::vector<document::rtf::RepeatedText>* repeated) {
  EndFillOf(text, repeated);
}

void ClipWords::EndFillInto(std::vector<char>& text,
                            std::vector<document::rtf::RepeatedText>* repeated) {
  EndFillOf(text, repeated);
}

void ClipWords::CopyTemplatesOf(ClipWords& from) {
  ClearSlots();
  Slots_ = from.Slots_;
  cleaned_.resize(Slots_.size());
  for (std::size_t slot = 0; slot < Slots_.size(); ++slot)
    cleaned_[slot] =
        std::make_shared<PreparedTemplate>(*from.Prepared(static_cast<std::uint8_t>(slot)));
  CurrentSlot_ = from.CurrentSlot_;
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
  PreparedTemplate prepared(std::move(work_text));
  TemplateFill fill(prepared);
  fill.Fill(name, value, isText);
  work_text = fill.Text();
}

namespace {

// The fill of ctx.WorkText when the template hooks began none: it keeps the text the values
// went into as its template, so a value is never searched again; a WorkText set anew
// (not the text this fill gave) starts a new fill.
class WorkTextFill {
 public:
  void Fill(std::string& work_text, std::string_view name, std::string_view value, bool isText) {
    if (!fill_ || work_text != filled_) {
      prepared_ = std::make_unique<PreparedTemplate>(work_text);
      fill_ = std::make_unique<TemplateFill>(*prepared_);
    }
    fill_->Fill(name, value, isText);
    filled_ = fill_->Text();
    work_text = filled_;
  }

 private:
  std::unique_ptr<PreparedTemplate> prepared_;
  std::unique_ptr<TemplateFill> fill_;
  std::string filled_;
};

}  // namespace

indicators::TPlaceholderSink MakeWordSink(indicators::IndicatorContext& ctx, ClipWords& store) {
  auto work_fill = std::make_shared<WorkTextFill>();
  auto put = [&ctx, &store, work_fill](std::string_view name, std::string_view value, bool isText) {
    if (TemplateFill* fill = store.ActiveFill())
      fill->Fill(name, value, isText);
    else
      work_fill->Fill(ctx.WorkText, name, value, isText);
  };
  // A name the template of the running fill does not hold would be filled nowhere: its
  // value need not be made.
  auto keeps = [&store](std::string_view name) {
    TemplateFill* fill = store.ActiveFill();
    return !fill || fill->Holds(name);
  };
  return indicators::TPlaceholderSink(std::move(put), std::move(keeps));
}

TemplateHooks WordTemplateHooks() {
  TemplateHooks hooks;
  // While the fill runs, the values go into it and nothing reads the working slot or
  // WorkText: both get the filled text at publish, and the copy of the template they
  // would hold until then is not made.
  hooks.prepare = [](indicators::IndicatorContext&, int template_slot) {
    ClipWordsInst.BeginFill(static_cast<std::uint8_t>(template_slot));
  };
  hooks.publish = [](indicators::IndicatorContext& ctx) {
    std::vector<document::rtf::RepeatedText> repeated;
    if (ClipWordsInst.ActiveFill()) ClipWordsInst.EndFillInto(ctx.WorkText, &repeated);
    ClipWordsInst.SetSlot(kWorkSlot, ctx.WorkText);
    ClipWordsInst.Publish();
    // The template's parts of the text go with it, for a paste that need not read them
    // again; only beside the text they describe.
    if (!repeated.empty() && ClipWordsInst.CurrentSlot() == kWorkSlot)
      AddToClipboard(RepeatedTextFormat(), document::office::RepeatedTextBlock(repeated));
  };
  return hooks;
}

namespace {

// True when the file's content is RTF, which Word opens as it stands (no conversion).
bool HoldsRtf(const std::string& path) {
  std::ifstream in(platform::OsPath(path), std::ios::binary);
  char head[64] = {};
  in.read(head, sizeof head);
  return document::rtf::LooksLikeRtf(std::string_view(head, static_cast<std::size_t>(in.gcount())));
}

// The warnings of a template's report: what a profile cannot fill in it.
void WarnOfReport(indicators::IndicatorContext& ctx, const std::string& path,
                  const TemplateReport& report) {
  const std::string name = "the template "_w + platform::DisplayPath(path);
  for (const std::string& missing : report.missing)
    ctx.Ui().Warn(name + " lacks the placeholder " + missing + ": it is never filled");
  for (const auto& [repeated, times] : report.repeated)
    ctx.Ui().Warn(name + " holds " + repeated + " " + std::to_string(times) +
                  " times: only the first is filled");
}

}  // namespace

bool OpenTemplates(indicators::IndicatorContext& ctx, const indicators::Settings& settings,
                   bool warn) {
  ClipWordsInst.ClearSlots();
  int slot = 0;
  for (const std::string* path : {&settings.IndustryTemplate, &settings.ScienceTemplate}) {
    const bool industrial = slot++ == 0;
    // A template that cannot be right would give profiles with placeholders left in them.
    if (std::string problem = TemplateFileProblem(*path); !problem.empty()) {
      ctx.Fail({indicators::CommandErrorKind::kTemplate, std::nullopt, *path, std::move(problem)});
      return false;
    }
    if (!WordToolsInst.OpenDocument(*path)) {
      ctx.Fail({indicators::CommandErrorKind::kTemplate, std::nullopt, *path,
                "Неудалось открыть "_w + platform::DisplayPath(*path)});
      return false;
    }
    WordToolsInst.SelectAll();
    WordToolsInst.CopyPaste(false);
    const std::uint8_t captured = ClipWordsInst.SlotCount();
    ClipWordsInst.Capture();
    WordToolsInst.CloseDocument();
    if (ClipWordsInst.SlotCount() == captured) continue;  // nothing came: the slots say so
    const std::vector<std::string> names = ProfilePlaceholders(industrial);
    const TemplateReport report = CheckTemplate(ClipWordsInst.GetSlot(captured), names);
    // A converted file with none of the placeholders is no template (random bytes after a
    // Word signature convert to pages of garbage): every profile would come out empty.
    if (report.missing.size() == names.size() && !names.empty() && !HoldsRtf(*path)) {
      ctx.Fail({indicators::CommandErrorKind::kTemplate, std::nullopt, *path,
                "the template "_w + platform::DisplayPath(*path) +
                    " holds none of the placeholders of a profile"});
      return false;
    }
    if (warn) WarnOfReport(ctx, *path, report);
  }
  ClipWordsInst.SetSlotCount(3);
  ClipWordsInst.SelectSlot(kWorkSlot);
  return true;
}

}  // namespace output
