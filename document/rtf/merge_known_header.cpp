#include <charconv>
#include <cstring>
#include <span>
#include <unordered_map>
#include <vector>

#include "document/rtf/charset.h"
#include "document/rtf/merge.h"
#include "document/rtf/merge_parts.h"
#include "document/rtf/writer.h"

// The known-header fast path of the merger: a paste whose header is the one of an earlier
// paste has its body normalised and renumbered in one pass over its bytes, and the stretches
// of repeated texts written as an earlier paste had them written.

namespace document::rtf {
namespace {

using namespace merging;

// ---- the one-pass normalisation of a body under a known header ----

// What the normaliser does with the text of a font: 1251 bytes stay \'xx (kCyrillic: a
// charset 204 font, or a number with no entry); only ASCII text is left as it is
// (kAscii: fonts read in 1251 or 1252); anything else takes the whole way (kOther).
enum FontKind : char { kCyrillic, kAscii, kOther };

FontKind KindOfFont(const FontEntry& font) {
  if (font.charset == 204) return kCyrillic;
  const int page = CodePageOfCharset(font.charset, 1251);
  return page == 1251 || page == 1252 ? kAscii : kOther;
}

bool IsLetter(char c) { return static_cast<unsigned char>((c | 0x20) - 'a') < 26; }
bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
constexpr char kHexDigits[] = "0123456789abcdef";

constexpr std::size_t kNoSplit = static_cast<std::size_t>(-1);

// What the rewrite of a normalised body needs to know of it.
struct BodyMarks {
  // Where the line after the first text (or table) ends: the page break of a paste
  // changes nothing after it.
  std::size_t split = kNoSplit;
  int open = -1;  // the body ends inside a paragraph (1), not (0), no text at all (-1)
};

// What a control word is to the one-pass normaliser, as bits: the lists of IsContent,
// EndsParagraph and StartsTable, the words after which a line break is written, the words
// that change the font, and those it leaves to the whole way (\bin, \u, \uc, \ansicpg).
enum WordRole {
  kTextWord = 1,
  kEndsParagraph = 2,
  kStartsTable = 4,
  kLineEnd = 8,
  kFontWord = 16,
  kPlainWord = 32,
  kRefused = 64,
};

[[gnu::always_inline]] inline int RoleOfWord(std::string_view w) {
  constexpr int kParagraphEnd = kTextWord | kEndsParagraph;
  const char c = w.front();  // a word has a letter at least; the first one sorts them out
  switch (w.size()) {
    case 1:
      return c == 'f' ? kFontWord : c == 'u' ? kRefused : 0;
    case 2:
      return w == "uc" ? kRefused : 0;
    case 3:
      if (c == 'p') return w == "par" ? kParagraphEnd | kLineEnd : 0;
      if (c == 'r') return w == "row" ? kParagraphEnd | kLineEnd : 0;
      if (c == 't') return w == "tab" ? kTextWord : 0;
      return c == 'b' && w == "bin" ? kRefused : 0;
    case 4:
      if (c == 's') return w == "sect" ? kParagraphEnd | kLineEnd : 0;
      if (c == 'c') return w == "cell" ? kParagraphEnd : 0;
      if (c == 'l') return w == "line" ? kTextWord : 0;
      return c == 'p' && w == "page" ? kTextWord : 0;
    case 5:
      if (c == 'p') return w == "plain" ? kPlainWord : 0;
      if (c == 't') return w == "trowd" ? kStartsTable : 0;
      if (c == 'i') return w == "intbl" ? kStartsTable : 0;
      return c == 'c' && w == "chpgn" ? kTextWord : 0;
    case 6:
      if (c == 'e') return w == "emdash" || w == "endash" ? kTextWord : 0;
      if (c == 'b') return w == "bullet" ? kTextWord : 0;
      if (c == 'l') return w == "lquote" ? kTextWord : 0;
      return c == 'r' && w == "rquote" ? kTextWord : 0;
    case 7:
      return c == 'a' && w == "ansicpg" ? kRefused : 0;
    case 8:
      return c == 'n' && w == "nestcell" ? kTextWord : 0;
    case 9:
      return (c == 'l' && w == "ldblquote") || (c == 'r' && w == "rdblquote") ? kTextWord : 0;
    default:
      return 0;
  }
}

// The state of the one-pass normaliser between two tokens, as far as what it writes next
// depends on it.
struct WalkState {
  int font = 0;
  bool after_word = false;  // a control word was written that the next text must not touch
  bool cleared = false;     // text or a table was written since the body began
  std::vector<int> stack;   // the fonts of the enclosing groups
};

// What the normaliser wrote for a stretch of a repeated text, from the state it began in:
// its bytes (and the byte after it, which the walk reads), what it wrote and the state and
// marks it left.
struct StretchRecord {
  std::uint64_t offset = 0;  // where the stretch begins in its repeated text
  std::string in;
  WalkState entry;
  bool split_before = false;  // the split was found before the stretch began
  std::string out;
  WalkState exit;
  char exit_kind = kCyrillic;
  int open = -2;                    // the value the stretch left in BodyMarks::open; -2: none
  std::size_t split_at = kNoSplit;  // where in `out` the stretch found the split
};

}  // namespace

// What the pastes of repeated texts were made into, by the texts' ids. A record is used
// only when its bytes are the bytes met and its state is the state the walk is in, so the
// output is what the walk would give, whatever the hints of a paste say.
class RepeatedTextMemo {
 public:
  // The record of the stretch that starts `offset` bytes into text `id` with `bytes` in a
  // state `same_state` accepts; nullptr when none.
  template <class SameState>
  const StretchRecord* Find(std::uint64_t id, std::uint64_t offset, std::string_view bytes,
                            bool split_before, SameState&& same_state) {
    auto it = records_.find(id);
    if (it == records_.end()) return nullptr;
    for (const StretchRecord& r : it->second) {
      if (r.offset != offset || r.in.size() != bytes.size() || r.split_before != split_before)
        continue;
      if (!same_state(r.entry) || std::memcmp(r.in.data(), bytes.data(), bytes.size()) != 0)
        continue;
      ++replayed_;
      return &r;
    }
    return nullptr;
  }

  void Add(std::uint64_t id, StretchRecord record) {
    bytes_ += record.in.size() + record.out.size() + kRecordOverhead;
    if (bytes_ > kBudget) {  // texts that do not repeat after all: start again
      records_.clear();
      bytes_ = record.in.size() + record.out.size() + kRecordOverhead;
    }
    auto& records = records_[id];
    if (records.size() >= kVariants) records.erase(records.begin());
    records.push_back(std::move(record));
  }

  std::size_t replayed() const { return replayed_; }

 private:
  static constexpr std::size_t kRecordOverhead = 160;
  static constexpr std::size_t kBudget = std::size_t{16} << 20;
  static constexpr std::size_t kVariants = 4;  // states a stretch is kept for
  std::unordered_map<std::uint64_t, std::vector<StretchRecord>> records_;
  std::size_t bytes_ = 0;
  std::size_t replayed_ = 0;
};

void MergedDocument::MemoDeleter::operator()(RepeatedTextMemo* memo) const noexcept { delete memo; }

namespace {

bool IsPrintableText(char c) { return c >= 0x20 && c < 0x7F && c != '\\' && c != '{' && c != '}'; }

// The body the normaliser of ParseDocument would write for `in` (the text after the header,
// whose tables are known), written into `out` without building tokens: what stays as it
// is gets copied in runs, only the places where the normalised form differs are written
// apart. False, with `out` unspecified, for anything outside the forms handled here.
class KnownBodyNormalizer {
 public:
  // `renumbered`: the fonts, colours and styles whose numbers change, as Maps orders them.
  // `memo`, when given, keeps what was written for the repeated texts of the bodies before.
  KnownBodyNormalizer(const std::unordered_map<int, char>& kinds, int default_font,
                      const std::unordered_map<int, int> (&renumbered)[3], RepeatedTextMemo* memo)
      : kinds_(kinds), default_font_(default_font), renumbered_(renumbered), memo_(memo) {
    renumbers_ = !renumbered[0].empty() || !renumbered[1].empty() || !renumbered[2].empty();
  }

  // Appends the normalised `in` to `out`; the places in `marks` are places in `out`.
  // `repeated`: the parts of `in` that repeat texts of the bodies before, in order.
  bool Run(std::string_view in, std::string& out, BodyMarks& marks,
           std::span<const RepeatedText> repeated = {}) {
    out.reserve(out.size() + in.size() + 64);
    in_ = in;
    out_ = &out;
    marks_ = &marks;
    marks = BodyMarks{};
    after_word_ = false;
    cleared_ = false;
    stack_.clear();
    run_ = 0;
    stretch_ = Stretch{};
    repeated_ = memo_ ? repeated : std::span<const RepeatedText>();
    next_ = 0;
    UpdateWatch();
    SetFont(default_font_);
    std::size_t p = 0;
    const std::size_t n = in.size();
    while (p < n) {
      if (p >= watch_ && AtWatch(p)) continue;
      const char c = in[p];
      if (c == '\\') {
        if (!Control(p)) return false;
      } else if (c == '{') {
        stack_.push_back(font_);
        after_word_ = false;
        ++p;
      } else if (c == '}') {
        if (stack_.empty()) break;  // the brace that closes the document
        if (stack_.back() != font_) SetFont(stack_.back());
        stack_.pop_back();
        after_word_ = false;
        ++p;
      } else if (c == '\r' || c == '\n') {
        Skip(p, p + 1);
        ++p;
      } else if (!Text(p)) {
        return false;
      }
    }
    DropStretch();
    Flush(p);
    for (std::size_t k = 0; k < stack_.size(); ++k) out += '}';
    if (!stack_.empty()) after_word_ = false;
    if (after_word_) out += ' ';
    return true;
  }

 private:
  // The input from run_ up to `to` goes out as it is.
  void Flush(std::size_t to) {
    out_->append(in_.data() + run_, to - run_);
    run_ = to;
  }
  // The input from `from` up to `to` is left out.
  void Skip(std::size_t from, std::size_t to) {
    Flush(from);
    run_ = to;
  }
  std::size_t OutputAt(std::size_t p) const { return out_->size() + (p - run_); }

  void SetFont(int number) {
    font_ = number;
    auto it = kinds_.find(number);
    kind_ = it == kinds_.end() ? kCyrillic : static_cast<FontKind>(it->second);
  }

  // A token of the normalised body as the rewrite reads it.
  void Mark(const Token& t) {
    int state = -1;
    if (EndsParagraph(t)) {
      state = 0;
    } else if (IsText(t)) {
      state = 1;
    }
    MarkState(state, IsText(t) || StartsTable(t));
  }
  void MarkState(int state, bool clears) {
    if (state >= 0) marks_->open = state;
    if (clears) cleared_ = true;
  }
  void MarkText() { MarkState(1, true); }
  // Mark for a control word: what Mark gives, from the word's role.
  void MarkWord(int role) {
    MarkState(role & kEndsParagraph ? 0
              : role & kTextWord    ? 1
                                    : -1,
              (role & (kTextWord | kStartsTable)) != 0);
  }

  bool Control(std::size_t& p) {
    const std::string_view in = in_;
    const std::size_t n = in.size();
    if (p + 1 >= n) return false;
    const char d = in[p + 1];
    if (IsLetter(d)) return Word(p);
    if (d == '\'') {
      if (p + 3 >= n) return false;
      const int hi = HexValue(in[p + 2]), lo = HexValue(in[p + 3]);
      if (hi < 8 || lo < 0 || kind_ != kCyrillic) return false;  // below 0x80: as text
      if (in[p + 2] != kHexDigits[hi] || in[p + 3] != kHexDigits[lo]) {
        Skip(p, p + 4);
        *out_ += "\\'";
        *out_ += kHexDigits[hi];
        *out_ += kHexDigits[lo];
      }
      after_word_ = false;
      MarkText();
      p += 4;
      return true;
    }
    if (d == '\r' || d == '\n') return false;
    Token t;
    t.kind = TokenKind::kControlSymbol;
    t.symbol = d;
    after_word_ = false;
    Mark(t);
    p += 2;
    return true;
  }

  bool Word(std::size_t& p) {
    const std::string_view in = in_;
    const std::size_t n = in.size();
    std::size_t q = p + 1;
    while (q < n && IsLetter(in[q])) ++q;
    const std::string_view word = in.substr(p + 1, q - p - 1);
    bool negative = false;
    if (q + 1 < n && in[q] == '-' && IsDigit(in[q + 1])) {
      negative = true;
      ++q;
    }
    const std::size_t digits = q;
    std::int64_t value = 0;
    while (q < n && IsDigit(in[q])) value = value * 10 + (in[q++] - '0');
    const std::size_t count = q - digits;
    // Numbers the writer would write otherwise ("024", "-0") or the tokenizer would clamp.
    if (count > 9 || (count > 1 && in[digits] == '0') || (negative && value == 0)) return false;
    const bool has_param = count > 0;
    const auto param = static_cast<std::int32_t>(negative ? -value : value);
    const int role = RoleOfWord(word);
    if (role & kRefused) return false;
    if ((role & kFontWord) && has_param) SetFont(param);
    if ((role & kPlainWord) && font_ != default_font_) SetFont(default_font_);
    MarkWord(role);
    if (renumbers_ && has_param) Renumber(word, param, p, q);
    const bool space = q < n && in[q] == ' ';
    if (role & kLineEnd) {
      // The line break after it: " \r\n".
      if (space && q + 2 < n && in[q + 1] == '\r' && in[q + 2] == '\n') {
        p = q + 3;
      } else {
        Flush(q);
        *out_ += " \r\n";
        run_ = p = space ? q + 1 : q;
      }
      after_word_ = false;
      if (cleared_ && marks_->split == kNoSplit) marks_->split = OutputAt(p);
      return true;
    }
    after_word_ = true;
    p = q;
    if (!space) return true;
    if (q + 1 < n && IsPrintableText(in[q + 1])) {
      after_word_ = false;  // the blank the writer puts before that text
    } else {
      Skip(q, q + 1);
    }
    p = q + 1;
    return true;
  }

  // A reference to a font, colour or style whose number changes is written with the
  // number it has here: the word from p, its number up to q.
  void Renumber(std::string_view word, std::int32_t param, std::size_t p, std::size_t q) {
    const RefKind kind = ReferenceKind(word);
    if (kind == RefKind::kNone) return;
    const auto& numbers = renumbered_[kind == RefKind::kFont ? 0 : kind == RefKind::kColor ? 1 : 2];
    auto it = numbers.find(param);
    if (it == numbers.end()) return;
    Skip(p, q);
    *out_ += '\\';
    *out_ += word;
    char buffer[16];
    out_->append(buffer, std::to_chars(buffer, buffer + sizeof buffer, it->second).ptr);
  }

  bool Text(std::size_t& p) {
    const std::string_view in = in_;
    const std::size_t n = in.size();
    bool any = false;
    for (; p < n; ++p) {
      const char c = in[p];
      if (c == '\\' || c == '{' || c == '}' || c == '\r' || c == '\n') break;
      const auto byte = static_cast<unsigned char>(c);
      if (byte >= 0x20 && byte < 0x80) {
        if (kind_ == kOther) return false;
        if (after_word_) {
          Flush(p);
          *out_ += ' ';
          after_word_ = false;
        }
        any = true;
      } else if (byte >= 0x80) {
        if (kind_ != kCyrillic) return false;
        Skip(p, p + 1);
        *out_ += "\\'";
        *out_ += kHexDigits[byte >> 4];
        *out_ += kHexDigits[byte & 0xF];
        after_word_ = false;
        any = true;
      } else if (c == '\t') {
        Skip(p, p + 1);
        *out_ += "\\tab";
        after_word_ = true;
        any = true;
      } else {
        Skip(p, p + 1);  // other control characters are dropped
      }
    }
    if (any) MarkText();
    return true;
  }

  // ---- repeated texts (see RepeatedTextMemo) ----

  // The stretch being walked and kept when the walk reaches its end.
  struct Stretch {
    bool active = false;
    std::uint64_t id = 0, offset = 0;
    std::size_t start = 0, end = 0, out_start = 0;
    WalkState entry;
    bool split_before = false;
    int open_before = -1;  // BodyMarks::open when the stretch began
  };

  bool SameState(const WalkState& s) const {
    return s.font == font_ && s.after_word == after_word_ && s.cleared == cleared_ &&
           s.stack == stack_;
  }
  WalkState State() const { return {font_, after_word_, cleared_, stack_}; }

  // The next place the walk must stop at: the end of the stretch being kept, or the start
  // of the next repeated text.
  void UpdateWatch() {
    watch_ = stretch_.active ? stretch_.end
             : next_ < repeated_.size()
                 ? static_cast<std::size_t>(std::max<std::int64_t>(0, Begin(repeated_[next_])))
                 : kNoSplit;
  }
  // Where a repeated text begins and ends in the body (it may begin before it).
  static std::int64_t Begin(const RepeatedText& r) { return static_cast<std::int64_t>(r.at); }
  static std::int64_t End(const RepeatedText& r) {
    return Begin(r) + static_cast<std::int64_t>(r.length);
  }

  // The last place in [from, to) where a token begins for certain: a backslash with no
  // backslash before it; kNoSplit when there is none.
  std::size_t LastTokenStart(std::size_t from, std::size_t to) const {
    for (std::size_t q = to; q > from; --q)
      if (in_[q - 1] == '\\' && in_[q - 2] != '\\') return q - 1;
    return kNoSplit;
  }

  // At a token that starts at p, at or after the watched place: keeps the stretch that ends
  // here, and in a repeated text writes what the same stretch was written as before (true,
  // p after it) or begins keeping it.
  bool AtWatch(std::size_t& p) {
    if (stretch_.active) {
      if (p < stretch_.end) return false;
      if (p == stretch_.end)
        KeepStretch(p);
      else
        DropStretch();  // not reached as a token start: nothing to keep
    }
    const auto here = static_cast<std::int64_t>(p);
    while (next_ < repeated_.size() && End(repeated_[next_]) <= here) ++next_;
    bool replayed = false;
    if (next_ < repeated_.size() && Begin(repeated_[next_]) <= here) {
      replayed = EnterRepeated(repeated_[next_], p);
      ++next_;
    }
    UpdateWatch();
    return replayed;
  }

  bool EnterRepeated(const RepeatedText& text, std::size_t& p) {
    // The stretch runs to the last token start of the text past p: the walk of it reads
    // nothing beyond that token's first byte, which is the text's too.
    const std::size_t end = LastTokenStart(p + 1, static_cast<std::size_t>(End(text)));
    if (end == kNoSplit) return false;
    const auto offset = static_cast<std::uint64_t>(static_cast<std::int64_t>(p) - Begin(text));
    const std::string_view bytes = in_.substr(p, end + 1 - p);
    const bool split_before = marks_->split != kNoSplit;
    Flush(p);
    const StretchRecord* known = memo_->Find(text.id, offset, bytes, split_before,
                                             [this](const WalkState& s) { return SameState(s); });
    if (!known) {
      stretch_ =
          Stretch{true, text.id, offset, p, end, out_->size(), State(), split_before, marks_->open};
      marks_->open = -2;  // tells whether the stretch sets it
      return false;
    }
    const std::size_t at = out_->size();
    *out_ += known->out;
    font_ = known->exit.font;
    kind_ = static_cast<FontKind>(known->exit_kind);
    after_word_ = known->exit.after_word;
    cleared_ = known->exit.cleared;
    stack_ = known->exit.stack;
    if (known->open != -2) marks_->open = known->open;
    if (known->split_at != kNoSplit) marks_->split = at + known->split_at;
    run_ = p = end;
    return true;
  }

  // Keeps the stretch being walked, which ends at p.
  void KeepStretch(std::size_t p) {
    Flush(p);
    StretchRecord record;
    record.offset = stretch_.offset;
    record.in.assign(in_.data() + stretch_.start, p + 1 - stretch_.start);
    record.entry = std::move(stretch_.entry);
    record.split_before = stretch_.split_before;
    record.out.assign(out_->data() + stretch_.out_start, out_->size() - stretch_.out_start);
    record.exit = State();
    record.exit_kind = kind_;
    record.open = marks_->open;
    if (marks_->open == -2) marks_->open = stretch_.open_before;
    if (!stretch_.split_before && marks_->split != kNoSplit)
      record.split_at = marks_->split - stretch_.out_start;
    memo_->Add(stretch_.id, std::move(record));
    stretch_.active = false;
  }

  // The body ended inside a stretch: it is not kept.
  void DropStretch() {
    if (stretch_.active && marks_->open == -2) marks_->open = stretch_.open_before;
    stretch_.active = false;
  }

  const std::unordered_map<int, char>& kinds_;
  int default_font_;
  const std::unordered_map<int, int> (&renumbered_)[3];
  RepeatedTextMemo* memo_;
  Stretch stretch_;
  std::span<const RepeatedText> repeated_;
  std::size_t next_ = 0;          // the first repeated text the walk has not passed
  std::size_t watch_ = kNoSplit;  // see UpdateWatch
  bool renumbers_ = false;
  std::string_view in_;
  std::string* out_ = nullptr;
  BodyMarks* marks_ = nullptr;
  std::size_t run_ = 0;  // where the input not yet copied starts
  bool after_word_ = false;
  bool cleared_ = false;
  std::vector<int> stack_;  // the fonts of the enclosing groups
  int font_ = 0;
  FontKind kind_ = kCyrillic;
};

bool SameTables(const Document& a, const Document& b) {
  auto same_font = [](const FontEntry& x, const FontEntry& y) {
    return x.number == y.number && x.family == y.family && x.charset == y.charset &&
           x.pitch == y.pitch && x.name == y.name && x.extra == y.extra;
  };
  auto same_style = [](const StyleEntry& x, const StyleEntry& y) {
    return x.kind == y.kind && x.number == y.number && x.name == y.name && x.body == y.body;
  };
  return a.default_font == b.default_font && a.colors == b.colors &&
         std::equal(a.fonts.begin(), a.fonts.end(), b.fonts.begin(), b.fonts.end(), same_font) &&
         std::equal(a.styles.begin(), a.styles.end(), b.styles.begin(), b.styles.end(), same_style);
}

// The repeated texts of a pasted text of `size` bytes that reach into its body, which
// starts at `offset`, as places in the body (a text that begins in the header begins before
// the body, at a negative place); none when they are not in order, overlap or reach beyond
// the text.
std::vector<RepeatedText> RepeatedInBody(std::span<const RepeatedText> repeated,
                                         std::uint64_t offset, std::uint64_t size) {
  std::vector<RepeatedText> in_body;
  std::uint64_t end = 0;
  for (const RepeatedText& r : repeated) {
    if (r.at < end || r.length > size || r.at > size - r.length) return {};
    end = r.at + r.length;
    if (end > offset) in_body.push_back({r.at - offset, r.length, r.id});  // modulo 2^64
  }
  return in_body;
}

}  // namespace

std::size_t MergedDocument::replayed_stretches() const { return memo_ ? memo_->replayed() : 0; }

void MergedDocument::Paste(std::string_view rtf, std::span<const RepeatedText> repeated) {
  paste_starts_.push_back(body_size());
  const std::optional<BodyStart> start = FindBodyStart(rtf);
  const std::string_view header = start ? rtf.substr(0, start->offset) : std::string_view();
  if (start && known_ && known_->text == header &&
      PasteKnownBody(rtf.substr(start->offset),
                     RepeatedInBody(repeated, start->offset, rtf.size()))) {
    ++known_header_pastes_;
    return;
  }
  const Document pasted = ParseDocument(rtf);
  KnownHeader known;
  if (PasteParsed(pasted, &known) && start && start->ansicpg == 1251) {
    known.text = std::string(header);
    RememberHeader(std::move(known), pasted);
  }
}

// The header is known only when its tables read alone are the tables the whole document
// gave: then the body did not change a font (Cyrillic text makes a font charset 204).
void MergedDocument::RememberHeader(KnownHeader known, const Document& pasted) {
  Document alone = ParseDocument(known.text + "}");
  if (!SameTables(alone, pasted)) return;
  for (const FontEntry& font : alone.fonts) known.font_kinds.emplace(font.number, KindOfFont(font));
  known.default_font = alone.default_font;
  known_ = std::move(known);
  memo_.reset(new RepeatedTextMemo());
}

bool MergedDocument::PasteKnownBody(std::string_view body, std::span<const RepeatedText> repeated) {
  if (empty()) return false;  // the first paste brings the page setup
  // The body is normalised straight onto the document's, after its prefix; a body the
  // normaliser cannot take leaves the document as it was.
  std::string& out = doc_.body;
  const std::size_t before = out.size();
  Writer prefix;
  if (break_pending_ && open_paragraph_) prefix.ControlWord("par");
  prefix.ControlWord("pard");
  prefix.ControlWord("plain");
  out += prefix.Take();
  const std::size_t start = out.size();
  // Profiles of one template begin alike: the page break's rewrite of the first line kept
  // from the last paste is likely to serve again, and room for it is left before the body.
  const bool head_kept = break_pending_ && broken_head_.kept &&
                         broken_head_.open_before == open_paragraph_ &&
                         broken_head_.out.size() >= broken_head_.in.size();
  if (head_kept) out.append(broken_head_.out.size() - broken_head_.in.size(), ' ');
  const std::size_t body_at = out.size();
  BodyMarks marks;
  KnownBodyNormalizer normalizer(known_->font_kinds, known_->default_font, known_->renumbered,
                                 memo_.get());
  if (!normalizer.Run(body, out, marks, repeated)) {
    out.resize(before);
    return false;
  }
  if (!break_pending_) {
    if (marks.open >= 0) open_paragraph_ = marks.open == 1;
    SpillBody();
    return true;
  }
  // The page break goes into the first paragraph: only the text up to the end of the line
  // of the first text is rewritten, the rest is already what the rewrite would write.
  const std::size_t split = std::min(marks.split, out.size()) - body_at;
  const std::string_view head = std::string_view(out).substr(body_at, split);
  if (!head_kept || head != broken_head_.in) {
    RewriteOptions options;
    options.page_break_before = true;
    bool open = open_paragraph_;
    broken_head_ = {true, std::string(head), open_paragraph_, Rewrite(head, options, open), open};
  }
  // The rewrite takes the place of the room and the first line.
  const std::size_t replaced = body_at + split - start;
  out.replace(start, replaced, broken_head_.out);  // of the same length, as a rule: in place
  open_paragraph_ = marks.open >= 0 ? marks.open == 1 : broken_head_.open_after;
  break_pending_ = false;
  SpillBody();
  return true;
}

}  // namespace document::rtf
