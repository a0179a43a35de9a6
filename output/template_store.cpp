#include "output/template_store.h"

#include <fstream>
#include <utility>

#include "document/rtf/normalize.h"
#include "output/clip_words.h"
#include "output/template_check.h"
#include "platform/files.h"
#include "platform/text.h"
#include "util/strings.h"

namespace output {

using namespace platform::literals;

struct TemplateStore::RunningFill {
  explicit RunningFill(PreparedTemplate& of_slot) : serial(of_slot.serial()), fill(of_slot) {}
  // A fill of an empty template of its own, which it keeps while it reads it.
  explicit RunningFill(std::unique_ptr<PreparedTemplate> empty)
      : own(std::move(empty)), serial(0), fill(*own) {}

  std::unique_ptr<PreparedTemplate> own;
  std::uint64_t serial;  // of the slot's template; 0 for one of the fill's own
  TemplateFill fill;
};

TemplateStore::TemplateStore(std::string industry, std::string science) {
  std::string* texts[] = {&industry, &science};
  for (std::size_t slot = 0; slot < templates_.size(); ++slot) {
    templates_[slot].prepared = std::make_unique<PreparedTemplate>(CleanLineBreaks(*texts[slot]));
    templates_[slot].captured = std::move(*texts[slot]);
  }
}

TemplateStore::TemplateStore(const TemplateStore& other) { *this = other; }

TemplateStore& TemplateStore::operator=(const TemplateStore& other) {
  if (this == &other) return *this;
  fill_.reset();
  for (std::size_t slot = 0; slot < templates_.size(); ++slot) {
    templates_[slot].captured = other.templates_[slot].captured;
    templates_[slot].prepared =
        std::make_unique<PreparedTemplate>(*other.templates_[slot].prepared);
  }
  return *this;
}

TemplateStore::~TemplateStore() = default;

const std::string& TemplateStore::Captured(int slot) const {
  static const std::string none;
  return InRange(slot) ? templates_[slot].captured : none;
}

const std::string& TemplateStore::Cleaned(int slot) const {
  static const std::string none;
  return InRange(slot) ? templates_[slot].prepared->text() : none;
}

void TemplateStore::BeginFill(int slot) {
  fill_.reset();
  if (InRange(slot)) {
    fill_ = std::make_unique<RunningFill>(*templates_[slot].prepared);
  } else {
    fill_ = std::make_unique<RunningFill>(std::make_unique<PreparedTemplate>(std::string()));
  }
}

TemplateFill* TemplateStore::ActiveFill() { return fill_ ? &fill_->fill : nullptr; }

template <typename Bytes>
void TemplateStore::EndFillOf(Bytes& text, std::vector<document::rtf::RepeatedText>* repeated) {
  if (!fill_) return;
  std::vector<TemplateFill::TemplateSpan> spans;
  fill_->fill.TextInto(text, repeated ? &spans : nullptr);
  if (repeated) {
    // The template's place of each part names it: the same part of the same template
    // comes back in every profile filled from it.
    repeated->clear();
    for (const auto& span : spans)
      repeated->push_back({span.at, span.length, fill_->serial << 32 | span.template_at});
  }
  fill_.reset();
}

void TemplateStore::EndFillInto(std::string& out,
                                std::vector<document::rtf::RepeatedText>* repeated) {
  EndFillOf(out, repeated);
}

void TemplateStore::EndFillInto(std::vector<char>& out,
                                std::vector<document::rtf::RepeatedText>* repeated) {
  EndFillOf(out, repeated);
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

indicators::TPlaceholderSink MakeWordSink(indicators::ProfileContext& ctx, TemplateStore& store) {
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

TemplateHooks WordTemplateHooks(TemplateStore& store) {
  TemplateHooks hooks;
  // While the fill runs, the values go into it and nothing reads WorkText: it gets the
  // filled text at publish, and the copy of the template it would hold until then is not made.
  hooks.prepare = [&store](indicators::ProfileContext&, int template_slot) {
    store.BeginFill(template_slot);
  };
  hooks.publish = [&store](indicators::ProfileContext& ctx) {
    if (store.ActiveFill()) store.EndFillInto(ctx.WorkText);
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
  const std::string name = platform::DisplayPath(path);
  for (const std::string& missing : report.missing)
    ctx.Ui().Warn("В шаблоне "_w + name + " нет метки "_w + missing + ": она не заполняется"_w);
  for (const auto& [repeated, times] : report.repeated)
    ctx.Ui().Warn("В шаблоне "_w + name + " метка "_w + repeated + " стоит "_w +
                  util::CountOf(static_cast<std::uint64_t>(times), "раз"_wv, "раза"_wv, "раз"_wv) +
                  ": заполняется только первая"_w);
}

}  // namespace

std::optional<TemplateStore> OpenTemplates(indicators::IndicatorContext& ctx, TWordTools& word,
                                           const indicators::Settings& settings, bool warn) {
  // The engine hands a copied document on through the clipboard: the store's adapter
  // captures it there.
  ClipWords clipboard;
  bool industrial = true;
  for (const std::string* path : {&settings.IndustryTemplate, &settings.ScienceTemplate}) {
    const std::vector<std::string> names = ProfilePlaceholders(std::exchange(industrial, false));
    // A template that cannot be right would give profiles with placeholders left in them.
    if (std::string problem = TemplateFileProblem(*path); !problem.empty()) {
      ctx.Fail({indicators::CommandErrorKind::kTemplate, std::nullopt, *path, std::move(problem)});
      return std::nullopt;
    }
    if (!word.OpenDocument(*path)) {
      ctx.Fail({indicators::CommandErrorKind::kTemplate, std::nullopt, *path,
                "Неудалось открыть "_w + platform::DisplayPath(*path)});
      return std::nullopt;
    }
    word.SelectAll();
    word.CopyPaste(false);
    const std::uint8_t captured = clipboard.SlotCount();
    clipboard.Capture();
    word.CloseDocument();
    if (clipboard.SlotCount() == captured) continue;  // nothing came: the next takes its place
    const TemplateReport report = CheckTemplate(clipboard.GetSlot(captured), names);
    // A converted file with none of the placeholders is no template (random bytes after a
    // Word signature convert to pages of garbage): every profile would come out empty.
    if (report.missing.size() == names.size() && !names.empty() && !HoldsRtf(*path)) {
      ctx.Fail({indicators::CommandErrorKind::kTemplate, std::nullopt, *path,
                "В шаблоне "_w + platform::DisplayPath(*path) + " нет ни одной метки профиля"_w});
      return std::nullopt;
    }
    if (warn) WarnOfReport(ctx, *path, report);
  }
  return TemplateStore(std::string(clipboard.GetSlot(kIndustrySlot)),
                       std::string(clipboard.GetSlot(kScienceSlot)));
}

}  // namespace output
