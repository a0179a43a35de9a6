#include "output/template_fill.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

#include "document/rtf/tokenizer.h"
#include "output/clip_words.h"
#include "platform/text.h"

namespace output {
namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// True when text ends with a control word that nothing delimits yet ("\cell", "\fs24"),
// so that a letter, digit, hyphen or blank after it would become part of it.
bool EndsWithOpenControlWord(std::string_view text) {
  // Reads backwards over number, sign, letters and backslash: "\fs24" goes from 5 to 3 to 1 and
  // finds one backslash. A hex escape such as "\'e5" fails, as an apostrophe stands before its
  // letter.
  std::size_t i = text.size();
  const std::size_t at = i;
  while (i > 0 && IsDigit(text[i - 1])) --i;
  // A hyphen belongs to the word only as the sign of a number, as in "\li-360".
  if (i < at && i > 0 && text[i - 1] == '-') --i;
  std::size_t letters_end = i;
  while (i > 0 && IsAsciiLetter(text[i - 1])) --i;
  if (i == letters_end || i == 0 || text[i - 1] != '\\') return false;
  std::size_t backslashes = 0;  // "\\cell" is an escaped backslash and the text "cell"
  for (std::size_t j = i; j > 0 && text[j - 1] == '\\'; --j) ++backslashes;
  return backslashes % 2 == 1;
}

// EndsWithOpenControlWord for text that follows other text: 1 or 0 when `text` decides,
// -1 when the characters before it would (the control word may begin there).
int OpenControlWordAtEnd(std::string_view text) {
  std::size_t i = text.size();
  const std::size_t at = i;
  while (i > 0 && IsDigit(text[i - 1])) --i;
  if (i == 0) return -1;
  // The condition also steps over the hyphen when it is not the first character, so the letters
  // are looked for before it.
  if (i < at && text[i - 1] == '-' && --i == 0) return -1;
  const std::size_t letters_end = i;
  while (i > 0 && IsAsciiLetter(text[i - 1])) --i;
  if (i == letters_end) return 0;
  if (i == 0) return -1;
  if (text[i - 1] != '\\') return 0;
  std::size_t backslashes = 0;
  std::size_t j = i;
  for (; j > 0 && text[j - 1] == '\\'; --j) ++backslashes;
  // The run of backslashes reaches the start, so whether their number is odd depends on the text
  // before.
  if (j == 0) return -1;
  return backslashes % 2 == 1 ? 1 : 0;
}

// A blank counts too: RTF takes one blank after a control word as its delimiter, so a value's own
// leading blank would be lost.
bool WouldExtendControlWord(char c) {
  return IsAsciiLetter(c) || IsDigit(c) || c == '-' || c == ' ';
}

// The characters EndsWithOpenControlWord looks back over.
bool InControlWord(char c) { return IsAsciiLetter(c) || IsDigit(c) || c == '-' || c == '\\'; }

}  // namespace

std::vector<std::pair<std::size_t, std::size_t>> HiddenRtfRanges(std::string_view rtf) {
  namespace r = document::rtf;
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  struct Open {
    std::size_t start;
    bool hidden;
  };
  std::vector<Open> groups;
  std::size_t hidden_open = 0;  // hidden groups among `groups`
  r::Tokenizer tokens(rtf);
  r::Token t;
  for (;;) {
    const std::size_t at = tokens.position();
    if (!tokens.Next(t)) break;
    if (t.kind == r::TokenKind::kGroupStart) {
      r::Tokenizer look = tokens;
      r::Token first;
      bool hidden = false;
      if (look.Next(first)) {
        hidden = (first.kind == r::TokenKind::kControlSymbol && first.symbol == '*') ||
                 first.Is("fonttbl") || first.Is("colortbl") || first.Is("stylesheet") ||
                 first.Is("info") || first.Is("pict");
      }
      groups.push_back({at, hidden});
      if (hidden) ++hidden_open;
    } else if (t.kind == r::TokenKind::kGroupEnd && !groups.empty()) {
      const Open group = groups.back();
      groups.pop_back();
      if (group.hidden && --hidden_open == 0) ranges.emplace_back(group.start, tokens.position());
    } else if (t.kind == r::TokenKind::kBinary && hidden_open == 0) {
      ranges.emplace_back(at, tokens.position());
    }
  }
  // A hidden group the text never closes runs to its end.
  for (const Open& group : groups) {
    if (!group.hidden) continue;
    ranges.emplace_back(group.start, rtf.size());
    break;
  }
  return ranges;
}

bool InHiddenRange(const std::vector<std::pair<std::size_t, std::size_t>>& ranges, std::size_t at) {
  auto after =
      std::upper_bound(ranges.begin(), ranges.end(), at,
                       [](std::size_t pos, const auto& range) { return pos < range.first; });
  return after != ranges.begin() && at < std::prev(after)->second;
}

PreparedTemplate::PreparedTemplate(std::string text) : text_(std::move(text)) {
  // Atomic, since templates may be constructed on several threads; the first serial is 1.
  static std::atomic<std::uint64_t> last_serial{0};
  serial_ = ++last_serial;
  // Node 0 is the root, where node_ of a new TemplateFill starts.
  nodes_.emplace_back();
}

TemplateFill::TemplateFill(PreparedTemplate& prepared) : prepared_(&prepared) {}

const std::vector<std::size_t>& PreparedTemplate::Occurrences(const std::string& escaped) {
  auto [it, fresh] = occurrences_.try_emplace(escaped);
  if (fresh && !escaped.empty()) {
    const std::string_view text(text_);
    for (std::size_t pos = 0; pos + escaped.size() <= text.size();) {
      const std::size_t found = platform::FindBytes(text.substr(pos), escaped);
      if (found == std::string_view::npos) break;
      if (!hidden_found_) {  // read once, and only for a text that holds a name
        hidden_ = HiddenRtfRanges(text);
        hidden_found_ = true;
      }
      // Only a name in the text is a placeholder, not one in a field instruction, a font
      // name or binary data.
      if (!InHiddenRange(hidden_, pos + found)) it->second.push_back(pos + found);
      pos += found + 1;
    }
  }
  return it->second;
}

bool PreparedTemplate::Holds(std::string_view name) {
  if (name.empty()) return true;
  if (auto it = holds_.find(name); it != holds_.end()) return it->second;
  const bool holds = !Occurrences(RtfEscape(name)).empty();
  holds_.emplace(std::string(name), holds);
  return holds;
}

// Hits and placements are both in ascending order, so taken stretches are jumped over. With bytes
// 10 to 14 replaced and a name of length 4 at 8, 12 and 15, the hit at 8 overlaps, the next start
// tried is the first from 15 on, and 15 is returned.
std::size_t TemplateFill::FirstFreeOccurrence(const std::string& escaped) const {
  if (escaped.empty()) return 0;
  const std::vector<std::size_t>& hits = prepared_->Occurrences(escaped);
  auto hit = hits.begin();
  while (hit != hits.end()) {
    const std::size_t at = *hit;
    // The first placement that ends after the hit starts: the only one it can overlap first.
    auto it = std::upper_bound(placed_.begin(), placed_.end(), at,
                               [](std::size_t a, const auto& p) { return a < p.at + p.length; });
    if (it == placed_.end() || it->at >= at + escaped.size()) return at;
    // Every start before the placement's end overlaps it.
    hit = std::lower_bound(hit, hits.end(), it->at + it->length);
  }
  return PreparedTemplate::kNotFound;
}

// The place may be cached because it depends on the names filled before, not on their values. The
// reference is good only until the next step is added, so Fill reads it at once.
const PreparedTemplate::Step& TemplateFill::StepFor(std::string_view name) {
  if (cached_) {
    for (const auto& step : prepared_->nodes_[node_].steps)
      if (step.name == name) return step;
  }
  const std::string escaped = RtfEscape(name);
  PreparedTemplate::Step step{std::string(name), FirstFreeOccurrence(escaped), escaped.size(), 0,
                              !prepared_->Occurrences(escaped).empty()};
  auto& nodes = prepared_->nodes_;
  // Once the tree is full, this fill leaves it for good: node_ means nothing from here on, and
  // each later name is placed by search.
  if (!cached_ || nodes.size() >= PreparedTemplate::kMaxNodes) {
    cached_ = false;
    scratch_ = std::move(step);
    return scratch_;
  }
  step.next = static_cast<std::uint32_t>(nodes.size());
  nodes.emplace_back();
  // Taken only after emplace_back, which may move the nodes and leave an earlier reference
  // dangling.
  auto& steps = nodes[node_].steps;
  steps.push_back(std::move(step));
  return steps.back();
}

// Looks at the steps of the current node without moving on. A name whose places are all filled is
// still held.
bool TemplateFill::Holds(std::string_view name) {
  if (name.empty()) return true;
  if (cached_)
    for (const auto& step : prepared_->nodes_[node_].steps)
      if (step.name == name) return step.held;
  return prepared_->Holds(name);
}

const TemplateFill::Placement* TemplateFill::StartingAt(std::size_t pos) const {
  auto it = std::lower_bound(placed_.begin(), placed_.end(), pos,
                             [](const Placement& p, std::size_t a) { return p.at < a; });
  return it != placed_.end() && it->at == pos ? &*it : nullptr;
}

const TemplateFill::Placement* TemplateFill::EndingAt(std::size_t pos) const {
  auto it = std::lower_bound(placed_.begin(), placed_.end(), pos,
                             [](const Placement& p, std::size_t a) { return p.at < a; });
  if (it == placed_.begin()) return nullptr;
  --it;
  return it->at + it->length == pos ? &*it : nullptr;
}

// An earlier value starting at pos comes before the template's own byte; one that inserted nothing
// is stepped over. The zero at the end of the text extends no control word.
char TemplateFill::CharAfter(std::size_t pos) const {
  const std::string& text = prepared_->text_;
  while (const Placement* p = StartingAt(pos)) {
    if (p->size > 0) return values_[p->value];
    pos = p->at + p->length;
  }
  return pos < text.size() ? text[pos] : '\0';
}

bool TemplateFill::OpenControlWordBefore(std::size_t pos) const {
  // The filled text before pos, read backwards only as far as a control word can reach.
  const std::string& text = prepared_->text_;
  std::string reversed;
  bool more = true;
  auto take = [&](char c) {
    reversed += c;
    // The character that ends the scan has been added as well; backslashes do not end it, so their
    // whole run can be counted.
    more = InControlWord(c);
  };
  while (more) {
    if (const Placement* p = EndingAt(pos)) {
      const std::string_view inserted = Inserted(*p);
      for (auto c = inserted.rbegin(); more && c != inserted.rend(); ++c) take(*c);
      pos = p->at;
    } else if (pos > 0) {
      take(text[--pos]);
    } else {
      break;
    }
  }
  return EndsWithOpenControlWord(std::string(reversed.rbegin(), reversed.rend()));
}

bool TemplateFill::OpenControlWordBeforeQuick(std::size_t pos) const {
  // The template text back to the end of the value before: when it decides, no value
  // takes part and the text is read in place.
  auto it = std::lower_bound(placed_.begin(), placed_.end(), pos,
                             [](const Placement& p, std::size_t a) { return p.at < a; });
  const std::size_t from = it == placed_.begin() ? 0 : std::prev(it)->at + std::prev(it)->length;
  const std::string_view text = std::string_view(prepared_->text_).substr(from, pos - from);
  if (from == 0) return EndsWithOpenControlWord(text);
  const int open = OpenControlWordAtEnd(text);
  // Only an undecided -1 needs the slower reading across earlier values.
  return open >= 0 ? open == 1 : OpenControlWordBefore(pos);
}

void TemplateFill::Fill(std::string_view name, std::string_view value, bool isText) {
  const PreparedTemplate::Step& step = StepFor(name);
  const std::size_t at = step.at, length = step.length;
  // Moves on even for a name that has no place, since the tree counts it as part of the sequence.
  if (cached_) node_ = step.next;
  if (at == PreparedTemplate::kNotFound) return;
  const std::size_t start = values_.size();
  if (isText)
    AppendRtfEscapedValue(values_, value);
  else
    values_.append(value);
  std::size_t size = values_.size() - start;
  // A name that follows a control word directly ("\cell\'ef...") must not let the value
  // or the text after it run into that word.
  const char next = size > 0 ? values_[start] : CharAfter(at + length);
  if (WouldExtendControlWord(next) && OpenControlWordBeforeQuick(at)) {
    // "\cell" before the name and the value "12" give "\cell 12". The value is the last in
    // values_, so no earlier placement shifts.
    values_.insert(start, 1, ' ');
    ++size;
  }
  // Keeps placed_ sorted, which the binary searches and WriteText rely on.
  auto it = std::lower_bound(placed_.begin(), placed_.end(), at,
                             [](const Placement& p, std::size_t a) { return p.at < a; });
  placed_.insert(it, Placement{at, length, start, size});
}

std::string TemplateFill::Text(std::vector<TemplateSpan>* spans) const {
  std::string out;
  TextInto(out, spans);
  return out;
}

template <typename Bytes>
void TemplateFill::WriteText(Bytes& out, std::vector<TemplateSpan>* spans) const {
  const std::string& text = prepared_->text_;
  std::size_t size = text.size();
  // The difference may wrap when a value is shorter than its name, but the unsigned sum still
  // comes out right: 100 + (5 - 12) = 93.
  for (const Placement& p : placed_) size += p.size - p.length;
  out.clear();
  // One byte more than the text, for the closing zero that the vector overload of TextInto adds.
  out.reserve(size + 1);
  if (spans) spans->clear();
  auto append = [&out](std::string_view bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
  };
  auto append_template = [&](std::size_t from, std::size_t to) {
    // Names that stand side by side leave no template text between them and get no empty span.
    if (spans && to > from) spans->push_back({out.size(), to - from, from});
    append(std::string_view(text).substr(from, to - from));
  };
  std::size_t pos = 0;
  for (const Placement& p : placed_) {
    append_template(pos, p.at);
    append(Inserted(p));
    pos = p.at + p.length;
  }
  append_template(pos, text.size());
}

void TemplateFill::TextInto(std::string& out, std::vector<TemplateSpan>* spans) const {
  WriteText(out, spans);
}

void TemplateFill::TextInto(std::vector<char>& out, std::vector<TemplateSpan>* spans) const {
  WriteText(out, spans);
  out.push_back('\0');
}

}  // namespace output
