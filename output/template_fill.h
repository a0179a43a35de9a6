// Filling a template with the values of one profile. Each value replaces the first
// occurrence of its escaped placeholder name in the template text that no earlier value
// replaced: a value is never searched again, so data that spells a placeholder name stays
// data. Where a name goes depends on the template and the names before it only, so a
// prepared template keeps the places found for each sequence of names, and a profile whose
// names came in an order seen before is spliced together without a search.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace output {

/// A template text with the places of the name sequences filled in it so far.
/// The byte ranges [first, second) of an RTF text that show no text: groups of ignorable
/// destinations ({\\*\\...}, field instructions among them), the font, colour and style tables,
/// the information group, pictures, and \\bin data; the outermost of nested ones, in order.
/// A placeholder is looked for only outside them.
std::vector<std::pair<std::size_t, std::size_t>> HiddenRtfRanges(std::string_view rtf);

/// True when `at` lies in one of `ranges` (as HiddenRtfRanges gives them).
bool InHiddenRange(const std::vector<std::pair<std::size_t, std::size_t>>& ranges, std::size_t at);

class PreparedTemplate {
 public:
  explicit PreparedTemplate(std::string text);
  const std::string& text() const { return text_; }
  /// A number no other prepared template of this process has.
  std::uint64_t serial() const { return serial_; }
  /// Where `escaped` starts in the text, every place in order (overlapping ones too),
  /// found on its first use.
  const std::vector<std::size_t>& Occurrences(const std::string& escaped);
  /// Whether a value of `name` (as emitted, not escaped) can go anywhere in the text: its
  /// escaped form occurs in it (an empty name always can).
  bool Holds(std::string_view name);

 private:
  friend class TemplateFill;
  static constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);
  struct Step {
    std::string name;            // as emitted, not escaped
    std::size_t at = kNotFound;  // where its escaped form starts in the text
    std::size_t length = 0;      // the length of its escaped form
    std::uint32_t next = 0;      // the node after this name
    bool held = false;           // its escaped form occurs in the text (Holds)
  };
  struct Node {
    std::vector<Step> steps;  // one per name seen after the names leading here
  };
  // Beyond this many nodes the places of new sequences are found but no longer kept.
  static constexpr std::size_t kMaxNodes = 1 << 18;

  std::string text_;
  std::uint64_t serial_;
  std::vector<Node> nodes_;
  std::unordered_map<std::string, std::vector<std::size_t>> occurrences_;
  bool hidden_found_ = false;
  std::vector<std::pair<std::size_t, std::size_t>> hidden_;  // HiddenRtfRanges of the text
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const {
      return std::hash<std::string_view>{}(name);
    }
  };
  std::unordered_map<std::string, bool, NameHash, std::equal_to<>> holds_;
};

/// One profile being filled in a prepared template (which must outlive it).
class TemplateFill {
 public:
  explicit TemplateFill(PreparedTemplate& prepared);

  /// The first occurrence of RtfEscape(name) not yet replaced becomes the value, escaped
  /// by RtfEscapeValue when isText and verbatim otherwise; a blank goes before a value
  /// that would otherwise run into a control word ending right before the name.
  void Fill(std::string_view name, std::string_view value, bool isText);

  /// A part of Text() that is the template's own text: `length` bytes at `at`, from
  /// `template_at` of the template.
  struct TemplateSpan {
    std::size_t at = 0;
    std::size_t length = 0;
    std::size_t template_at = 0;
  };
  /// Whether a value of `name` can go into the template (PreparedTemplate::Holds); the
  /// name filled next in the order of earlier profiles is known without looking it up.
  bool Holds(std::string_view name);

  /// The template with the values in place; `spans`, when given, gets its template's parts.
  std::string Text(std::vector<TemplateSpan>* spans = nullptr) const;
  /// Text into `out` (replacing what it held; its memory is reused).
  void TextInto(std::string& out, std::vector<TemplateSpan>* spans = nullptr) const;
  /// Text with a closing zero into `out`, as a clipboard block holds it.
  void TextInto(std::vector<char>& out, std::vector<TemplateSpan>* spans = nullptr) const;

 private:
  struct Placement {
    std::size_t at = 0;      // in the template text
    std::size_t length = 0;  // of the replaced name
    std::size_t value = 0;   // where the inserted text starts in values_
    std::size_t size = 0;    // its length
  };
  template <typename Bytes>
  void WriteText(Bytes& out, std::vector<TemplateSpan>* spans) const;
  std::string_view Inserted(const Placement& p) const {
    return std::string_view(values_).substr(p.value, p.size);
  }
  const PreparedTemplate::Step& StepFor(std::string_view name);
  std::size_t FirstFreeOccurrence(const std::string& escaped) const;
  // The placement that starts at / ends at `pos`; nullptr when none.
  const Placement* StartingAt(std::size_t pos) const;
  const Placement* EndingAt(std::size_t pos) const;
  char CharAfter(std::size_t pos) const;
  bool OpenControlWordBefore(std::size_t pos) const;
  bool OpenControlWordBeforeQuick(std::size_t pos) const;

  PreparedTemplate* prepared_;
  PreparedTemplate::Step scratch_;  // the step of a sequence no longer kept
  std::uint32_t node_ = 0;
  bool cached_ = true;             // node_ is a node of the prepared template
  std::vector<Placement> placed_;  // sorted by `at`, never overlapping
  std::string values_;             // the inserted texts, in the order they came
};

}  // namespace output
