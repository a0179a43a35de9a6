// libFuzzer target: hostile data texts put into a template through the template store's
// fill and through the Word sink. The template holds the first placeholder names a profile
// of each kind emits, in bold, in table cells and next to a page-number field, the way the
// demo templates hold them. Input: values separated by NUL bytes, handed in turn to the
// names as data text (names beyond the values get empty ones, so the filled text grows with
// the input alone). Whatever they hold, the filled RTF has no field or object the template
// lacks, and its groups balance as the template's do. Each template is prepared once, as a
// batch prepares it for all its profiles.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/rtf/tokenizer.h"
#include "output/clip_words.h"
#include "output/template_check.h"
#include "output/template_fill.h"

namespace {

struct Shape {
  int fields = 0;
  int objects = 0;
  bool balanced = true;
  friend bool operator==(const Shape&, const Shape&) = default;
};

Shape ShapeOf(std::string_view rtf) {
  Shape shape;
  document::rtf::Tokenizer tokens(rtf);
  document::rtf::Token token;
  long depth = 0;
  while (tokens.Next(token)) {
    if (token.kind == document::rtf::TokenKind::kGroupStart) ++depth;
    if (token.kind == document::rtf::TokenKind::kGroupEnd && --depth < 0) shape.balanced = false;
    if (token.Is("field") || token.Is("fldinst")) ++shape.fields;
    if (token.Is("object") || token.Is("objdata")) ++shape.objects;
  }
  if (depth != 0) shape.balanced = false;
  return shape;
}

struct Template {
  std::string text;
  std::vector<std::string> names;
  Shape shape;
  std::unique_ptr<output::PreparedTemplate> prepared;
};

constexpr std::size_t kNames = 12;
constexpr std::size_t kPlainSinkNames = 1;

std::vector<Template>& Templates() {
  static std::vector<Template> templates = [] {
    std::vector<Template> all;
    for (bool industrial : {true, false}) {
      Template t;
      std::vector<std::string> names = output::ProfilePlaceholders(industrial);
      names.resize(std::min(names.size(), kNames));
      std::string rtf =
          "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset204 Arial;}}\\f0 "
          "{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}\\par\n\\trowd\\cellx3000\\cellx6000 ";
      for (const std::string& name : names)
        rtf += "\\intbl{\\b " + output::RtfEscape(name) + "}\\cell " + output::RtfEscape(name) +
               "\\cell\\row\n";
      rtf += "\\pard\\par}";
      t.text = output::CleanLineBreaks(rtf);
      t.names = std::move(names);
      t.shape = ShapeOf(t.text);
      t.prepared = std::make_unique<output::PreparedTemplate>(t.text);
      all.push_back(std::move(t));
    }
    return all;
  }();
  return templates;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string_view> values;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  for (std::size_t from = 0;;) {
    std::size_t nul = input.find('\0', from);
    values.push_back(input.substr(from, nul == std::string_view::npos ? nul : nul - from));
    if (nul == std::string_view::npos) break;
    from = nul + 1;
  }
  for (Template& t : Templates()) {
    output::TemplateFill fill(*t.prepared);
    std::string work = t.text;
    for (std::size_t i = 0; i < t.names.size(); ++i) {
      std::string_view value = i < values.size() ? values[i] : std::string_view();
      fill.Fill(t.names[i], value, true);
      // The plain sink reads the whole text at every call: the first name shows its faults.
      if (i < kPlainSinkNames) output::WordSink(work, t.names[i], value, true);
    }
    if (ShapeOf(fill.Text()) != t.shape) __builtin_trap();
    // The plain Word sink searches the values already put in as well (the first occurrence
    // in the whole text), so a value that spells an escaped name can be split there; only
    // its faults count.
    ShapeOf(work);
  }
  return 0;
}
