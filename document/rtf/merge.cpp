#include "document/rtf/merge.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <future>
#include <limits>
#include <mutex>
#include <set>
#include <span>
#include <stdexcept>
#include <system_error>
#include <unordered_map>

#include "document/rtf/charset.h"
#include "document/rtf/tokenizer.h"
#include "document/rtf/writer.h"

namespace platform::rtf {
namespace {

enum class RefKind { kNone, kFont, kColor, kStyle };

RefKind ReferenceKind(std::string_view w) {
  static constexpr std::string_view kFontWords[] = {"f", "af"};
  static constexpr std::string_view kColorWords[] = {
      "cf",         "cb",         "highlight", "chcbpat",     "chcfpat",     "cbpat",
      "cfpat",      "clcbpat",    "clcfpat",   "clcbpatraw",  "clcfpatraw",  "trcbpat",
      "trcfpat",    "brdrcf",     "ulc",       "tscellcbpat", "tscellcfpat", "tsbrdrcf",
      "chcfpatraw", "chcbpatraw", "pncf",      "shpfillcolor"};
  static constexpr std::string_view kStyleWords[] = {"s",        "cs",    "ds",   "ts",
                                                     "sbasedon", "snext", "slink"};
  auto in = [w](const auto& list) {
    return std::find(std::begin(list), std::end(list), w) != std::end(list);
  };
  if (in(kFontWords)) return RefKind::kFont;
  if (in(kColorWords)) return RefKind::kColor;
  if (in(kStyleWords)) return RefKind::kStyle;
  return RefKind::kNone;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

using NumberMap = std::unordered_map<int, int>;

struct Maps {
  NumberMap font, color, style;
  int Map(RefKind kind, int n) const {
    const NumberMap& m = kind == RefKind::kFont ? font : kind == RefKind::kColor ? color : style;
    auto it = m.find(n);
    return it == m.end() ? n : it->second;
  }
};

bool IsContent(const Token& t) {
  switch (t.kind) {
    case TokenKind::kText:
    case TokenKind::kHexByte:
    case TokenKind::kUnicode:
    case TokenKind::kGroupStart:
      return true;
    case TokenKind::kControlSymbol:
      return t.symbol == '~' || t.symbol == '_' || t.symbol == '-' || t.symbol == '\\' ||
             t.symbol == '{' || t.symbol == '}';
    case TokenKind::kControlWord:
      return t.word == "par" || t.word == "cell" || t.word == "tab" || t.word == "line" ||
             t.word == "page" || t.word == "row" || t.word == "sect" || t.word == "emdash" ||
             t.word == "endash" || t.word == "bullet" || t.word == "lquote" || t.word == "rquote" ||
             t.word == "ldblquote" || t.word == "rdblquote" || t.word == "nestcell" ||
             t.word == "chpgn";
    default:
      return false;
  }
}

bool EndsParagraph(const Token& t) {
  return t.kind == TokenKind::kControlWord &&
         (t.word == "par" || t.word == "row" || t.word == "sect" || t.word == "cell");
}

bool IsText(const Token& t) { return IsContent(t) && t.kind != TokenKind::kGroupStart; }

bool StartsTable(const Token& t) {
  return t.kind == TokenKind::kControlWord && (t.word == "trowd" || t.word == "intbl");
}

// A paragraph that carries a page break before a table: readers ignore a
// \pagebb inside a table cell, and some drop a \page right after a row. It is
// one point high, so the page starts with the table.
void WriteBreakParagraph(Writer& w) {
  w.ControlWord("pard");
  w.ControlWord("plain");
  w.ControlWord("pagebb");
  w.ControlWord("fs", 2);
  w.ControlWord("sl", -20);
  w.ControlWord("slmult", 0);
  w.ControlWord("par");
  w.LineBreak();
}

struct RewriteOptions {
  const Maps* maps = nullptr;
  int plain_font = -1;  // written after every \plain (the pasted default font), -1: none
  bool page_break_before = false;
};

// Rewrites a normalised body: references renumbered; with a page break
// before, \pagebb is written into the paragraph properties of the first
// paragraph (after each \pard up to its first text), or a break paragraph
// before a table that comes first. open_paragraph tells whether the text
// ends inside a paragraph.
std::string Rewrite(std::string_view body, const RewriteOptions& options, bool& open_paragraph) {
  Writer w;
  w.Reserve(body.size() + 64);
  Tokenizer tokenizer(body);
  Token t;
  int depth = 0;
  bool pending = options.page_break_before;
  while (tokenizer.Next(t)) {
    if (pending) {
      if (StartsTable(t)) {
        WriteBreakParagraph(w);
        pending = false;
      } else if (depth == 0 && IsContent(t)) {
        w.ControlWord("pagebb");
      }
      if (IsText(t)) pending = false;
    }
    if (t.kind == TokenKind::kGroupStart) ++depth;
    if (t.kind == TokenKind::kGroupEnd) depth = std::max(0, depth - 1);
    if (EndsParagraph(t)) {
      open_paragraph = false;
    } else if (IsText(t)) {
      open_paragraph = true;
    }
    if (t.kind == TokenKind::kControlWord && t.has_param && options.maps) {
      const RefKind kind = ReferenceKind(t.word);
      if (kind != RefKind::kNone) {
        w.ControlWord(t.word, options.maps->Map(kind, t.param));
        continue;
      }
    }
    w.Emit(t);
    if (t.kind == TokenKind::kControlWord) {
      if (t.word == "plain" && options.plain_font >= 0) w.ControlWord("f", options.plain_font);
      if (pending && depth == 0 && t.word == "pard") w.ControlWord("pagebb");
      if (t.word == "par" || t.word == "row" || t.word == "sect") w.LineBreak();
    }
  }
  if (pending) {
    // Nothing carried the break: an empty paragraph on the new page.
    WriteBreakParagraph(w);
    open_paragraph = false;
  }
  return w.Take();
}

// Numbers for the entries a paste adds: one above the highest in use, or, once that would
// pass the largest int (a table so numbered by its writer), the lowest number still free.
class NumberSource {
 public:
  NumberSource(int highest, int lowest) : highest_(highest), lowest_(lowest) {}
  void Use(int number) {
    used_.insert(number);
    highest_ = std::max(highest_, number);
  }
  int Take() {
    int number = lowest_;
    if (highest_ < std::numeric_limits<int>::max()) {
      number = highest_ + 1;
    } else {
      while (used_.count(number)) ++number;
    }
    Use(number);
    return number;
  }

 private:
  int highest_;
  int lowest_;
  std::set<int> used_;
};

Maps MergeTableEntries(Document& active, const Document& pasted) {
  Maps maps;
  NumberSource font_numbers(-1, 0);
  for (const FontEntry& f : active.fonts) font_numbers.Use(f.number);
  for (const FontEntry& font : pasted.fonts) {
    auto same = std::find_if(active.fonts.begin(), active.fonts.end(), [&](const FontEntry& f) {
      return f.charset == font.charset && SameName(f.name, font.name);
    });
    if (same != active.fonts.end()) {
      maps.font[font.number] = same->number;
      continue;
    }
    FontEntry added = font;
    added.number = font_numbers.Take();
    maps.font[font.number] = added.number;
    active.fonts.push_back(std::move(added));
  }
  for (std::size_t i = 0; i < pasted.colors.size(); ++i) {
    auto same = std::find(active.colors.begin(), active.colors.end(), pasted.colors[i]);
    if (same == active.colors.end()) {
      active.colors.push_back(pasted.colors[i]);
      same = active.colors.end() - 1;
    }
    maps.color[static_cast<int>(i)] = static_cast<int>(same - active.colors.begin());
  }
  // Style numbers first (entries refer to each other), then the entries.
  std::vector<const StyleEntry*> added;
  NumberSource style_numbers(0, 1);
  for (const StyleEntry& s : active.styles) style_numbers.Use(s.number);
  for (const StyleEntry& style : pasted.styles) {
    auto same = std::find_if(active.styles.begin(), active.styles.end(), [&](const StyleEntry& s) {
      return s.kind == style.kind && SameName(s.name, style.name);
    });
    if (same != active.styles.end()) {
      maps.style.emplace(style.number, same->number);
      continue;
    }
    maps.style.emplace(style.number, style_numbers.Take());
    added.push_back(&style);
  }
  for (const StyleEntry* style : added) {
    StyleEntry entry = *style;
    entry.number = maps.style[style->number];
    RewriteOptions options;
    options.maps = &maps;
    bool open = false;
    entry.body = Rewrite(style->body, options, open);
    active.styles.push_back(std::move(entry));
  }
  return maps;
}

bool EndsOpen(std::string_view body) {
  bool open = false;
  RewriteOptions options;
  Rewrite(body, options, open);
  return open;
}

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
  friend bool operator==(const WalkState&, const WalkState&) = default;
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

}  // namespace

// The body of a long document in a scratch file, written in the background while the
// document grows: the part known to be written, then the part being written, kept in
// memory until the next write begins, so that a write that fails loses nothing. The file
// begins with the document's tables as they were when the body began to spill, so that it
// can become the saved document itself when they have not changed since.
class BodySpill {
 public:
  explicit BodySpill(std::string front) : front_(std::move(front)) {}
  BodySpill(const BodySpill&) = delete;
  BodySpill& operator=(const BodySpill&) = delete;
  ~BodySpill() { Wait(); }

  // Hands `body` over to be written (it is left empty). False when the file cannot be
  // written: `body` then holds, in front of its bytes, those of a write that failed, and
  // the document keeps it in memory.
  bool Write(std::string& body) {
    Wait();
    if (!written_) {
      body.insert(0, pending_);
      pending_.clear();
      return false;
    }
    confirmed_ += pending_.size();
    pending_.clear();
    // A file that became a saved document is not written again: the body goes on in a copy.
    if (file_.saved() && !CopyFromSaved()) return false;
    pending_.swap(body);
    try {
      writing_ = std::async(std::launch::async, [this] { return WritePending(); });
    } catch (const std::system_error&) {  // no thread to be had: write it now
      written_ = WritePending();
    }
    return true;
  }

  std::uint64_t size() const { return confirmed_ + pending_.size(); }

  // Appends the bytes [begin, end) of the spilled body to `out`; false when the file
  // cannot be read.
  bool Read(std::uint64_t begin, std::uint64_t end, std::string& out) const {
    Wait();
    if (begin < confirmed_ &&
        !file_.ReadAt(front_.size() + begin, std::min(end, confirmed_) - begin, out))
      return false;
    if (end > confirmed_) {
      const std::uint64_t from = std::max(begin, confirmed_) - confirmed_;
      out.append(pending_, from, end - confirmed_ - from);
    }
    return true;
  }

  // Gives the spilled body to `copy` (the part in the file) and `write` (the rest).
  template <class Copy, class Write>
  bool Give(Copy&& copy, Write&& write) const {
    Wait();
    if (confirmed_ > 0 && !copy(file_, front_.size(), confirmed_)) return false;
    return pending_.empty() || write(std::string_view(pending_));
  }

  // Makes the file the whole document when it begins with `front`, the document's tables
  // now: `rest`, the end of the document, is appended and `replace` gives the file its
  // name. False, and the file as it was, when it cannot.
  bool SaveAs(std::string_view front, std::string_view rest,
              const std::function<bool(platform::ScratchFile&)>& replace) {
    Wait();
    const std::uint64_t body_end = front_.size() + size();
    if (!written_ || file_.saved() || front != front_ || file_.size() != body_end) return false;
    if (file_.Append(rest) && replace(file_)) return true;
    // What the file holds past the body must go, or nothing more is written into it.
    if (file_.size() != body_end && !file_.Truncate(body_end)) written_ = false;
    return false;
  }

 private:
  // Readers of the document may run side by side (the parts of a PDF): one of them takes
  // the outcome of the write.
  void Wait() const {
    std::lock_guard lock(waiting_);
    if (writing_.valid()) written_ = writing_.get();
  }

  // The body is written out as it comes: saving the document then waits for little.
  bool WritePending() {
    const std::uint64_t start = file_.size();
    if ((start == 0 && !file_.Append(front_)) || !file_.Append(pending_)) return false;
    file_.StartWriteBack(start, file_.size() - start);
    return true;
  }

  // Goes on in a new file that begins with the saved one's tables and body.
  bool CopyFromSaved() {
    platform::ScratchFile copy;
    if (!copy.AppendCopyOf(file_, 0, front_.size() + confirmed_)) return false;
    file_ = std::move(copy);
    return true;
  }

  const std::string front_;  // what the file holds before the body
  platform::ScratchFile file_;
  std::string pending_;                // the bytes after the confirmed ones
  std::uint64_t confirmed_ = 0;        // bytes of the body known to be in the file
  mutable std::future<bool> writing_;  // the write of pending_, while it runs
  mutable bool written_ = true;        // the last write succeeded
  mutable std::mutex waiting_;
};

std::string MergeTables(Document& active, const Document& pasted) {
  const Maps maps = MergeTableEntries(active, pasted);
  RewriteOptions options;
  options.maps = &maps;
  bool open = false;
  return Rewrite(pasted.body, options, open);
}

MergedDocument::MergedDocument() : doc_(EmptyDocument()) {}

MergedDocument::MergedDocument(std::string_view rtf) : doc_(ParseDocument(rtf)) {
  open_paragraph_ = EndsOpen(doc_.body);
}

MergedDocument::~MergedDocument() = default;

std::size_t MergedDocument::replayed_stretches() const { return memo_ ? memo_->replayed() : 0; }
MergedDocument::MergedDocument(MergedDocument&&) noexcept = default;
MergedDocument& MergedDocument::operator=(MergedDocument&&) noexcept = default;

namespace {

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

void MergedDocument::Paste(const Document& pasted) {
  paste_starts_.push_back(body_size());
  PasteParsed(pasted);
}

bool MergedDocument::PasteParsed(const Document& pasted, KnownHeader* known) {
  const Maps maps = MergeTableEntries(doc_, pasted);
  if (known) {
    const NumberMap* kinds[3] = {&maps.font, &maps.color, &maps.style};
    for (int k = 0; k < 3; ++k)
      for (auto [from, to] : *kinds[k])
        if (from != to) known->renumbered[k].emplace(from, to);
  }
  // The first paste into an empty document brings its page setup along.
  if (empty() && !pasted.doc_format.empty()) doc_.doc_format = pasted.doc_format;
  Writer prefix;
  if (break_pending_ && open_paragraph_) prefix.ControlWord("par");
  prefix.ControlWord("pard");
  prefix.ControlWord("plain");
  const int pasted_default = maps.Map(RefKind::kFont, pasted.default_font);
  const bool other_default =
      pasted_default != doc_.default_font && pasted.FindFont(pasted.default_font) != nullptr;
  if (other_default) prefix.ControlWord("f", pasted_default);
  doc_.body += prefix.Take();

  RewriteOptions options;
  options.maps = &maps;
  options.plain_font = other_default ? pasted_default : -1;
  options.page_break_before = break_pending_;
  bool open = open_paragraph_;
  doc_.body += Rewrite(pasted.body, options, open);
  open_paragraph_ = open;
  break_pending_ = false;
  SpillBody();
  return !other_default;
}

// The header is known only when its tables read alone are the tables the whole document
// gave: then the body did not change a font (Cyrillic text makes a font charset 204).
void MergedDocument::RememberHeader(KnownHeader known, const Document& pasted) {
  Document alone = ParseDocument(known.text + "}");
  if (!SameTables(alone, pasted)) return;
  for (const FontEntry& font : alone.fonts) known.font_kinds.emplace(font.number, KindOfFont(font));
  known.default_font = alone.default_font;
  known_ = std::move(known);
  memo_ = std::make_unique<RepeatedTextMemo>();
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

void MergedDocument::AppendPageBreak() { break_pending_ = true; }

void MergedDocument::SpillBody() {
  if (doc_.body.size() < kBodyInMemory || spill_failed_) return;
  if (!spill_) spill_ = std::make_unique<BodySpill>(TablesRtf());
  spill_failed_ = !spill_->Write(doc_.body);  // then the body stays in memory
}

std::uint64_t MergedDocument::spilled() const { return spill_ ? spill_->size() : 0; }

std::string MergedDocument::BodyPart(std::uint64_t begin, std::uint64_t end) const {
  std::string part;
  end = std::min(end, body_size());
  if (begin >= end) return part;
  const std::uint64_t spilled = this->spilled();
  if (begin < spilled && !spill_->Read(begin, std::min(end, spilled), part)) return {};
  if (end > spilled) {
    const std::uint64_t from = std::max(begin, spilled) - spilled;
    part.append(doc_.body, from, end - spilled - from);
  }
  return part;
}

std::string MergedDocument::TablesRtf() const {
  Document tables;
  tables.header = doc_.header;
  tables.default_font = doc_.default_font;
  tables.fonts = doc_.fonts;
  tables.colors = doc_.colors;
  tables.styles = doc_.styles;
  tables.header_groups = doc_.header_groups;
  tables.doc_format = doc_.doc_format;
  std::string head = rtf::ToRtf(tables);
  head.pop_back();  // the brace that closes the document comes last
  return head;
}

std::string MergedDocument::TailRtf() const {
  Writer tail;
  if (break_pending_) {
    if (open_paragraph_) tail.ControlWord("par");
    WriteBreakParagraph(tail);
  }
  return tail.Take();
}

bool MergedDocument::WriteRtf(const std::function<bool(std::string_view)>& write) const {
  return WriteRtf(
      write, [&write](const platform::ScratchFile& file, std::uint64_t offset, std::uint64_t size) {
        return file.ReadPieces(offset, size, write);
      });
}

bool MergedDocument::WriteRtf(const std::function<bool(std::string_view)>& write,
                              const std::function<bool(const platform::ScratchFile&, std::uint64_t,
                                                       std::uint64_t)>& copy) const {
  if (!write(TablesRtf())) return false;
  if (spill_ && !spill_->Give(copy, write)) return false;
  return write(doc_.body) && write(TailRtf()) && write("}");
}

bool MergedDocument::SaveScratchAs(const std::function<bool(platform::ScratchFile&)>& replace) {
  if (!spill_ || spill_failed_) return false;
  std::string rest = doc_.body;
  rest += TailRtf();
  rest += '}';
  return spill_->SaveAs(TablesRtf(), rest, replace);
}

std::string MergedDocument::PastesRtf(std::size_t first, std::size_t last) const {
  last = std::min(last, paste_starts_.size());
  std::string rtf = TablesRtf();
  if (first >= last) return rtf + "}";
  const bool to_end = last == paste_starts_.size();
  const std::uint64_t begin = paste_starts_[first];
  const std::uint64_t end = to_end ? body_size() : paste_starts_[last];
  const std::string part = BodyPart(begin, end);
  if (part.size() != end - begin)
    throw std::runtime_error("the document's scratch file cannot be read");
  rtf += part;
  if (to_end) rtf += TailRtf();
  return rtf + "}";
}

std::string MergedDocument::ToRtf() const {
  std::string rtf;
  rtf.reserve(static_cast<std::size_t>(body_size()) + 4096);
  WriteRtf([&rtf](std::string_view piece) {
    rtf += piece;
    return true;
  });
  return rtf;
}

}  // namespace platform::rtf
