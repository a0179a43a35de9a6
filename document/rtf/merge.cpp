/*
 * Joins a pasted document to an active one and keeps the number references of its body valid.
 * Matching fonts, colours and styles are reused and the others appended, which gives maps from
 * pasted to active numbers; Rewrite then copies the body token by token through those maps. A page
 * break travels the same way: AppendPageBreak sets a flag, and the next paste has Rewrite place
 * the break at its first text or table. The tables must be merged before the body is rewritten,
 * and whether the body ends inside a paragraph is carried from paste to paste.
 */
#include "document/rtf/merge.h"

#include <algorithm>
#include <limits>
#include <set>
#include <unordered_map>

#include "document/rtf/merge_parts.h"
#include "document/rtf/tokenizer.h"
#include "document/rtf/writer.h"

// Table merging: the fonts, colours and styles of a paste joined to the document's, and the
// pasted body rewritten with the new numbers. The pastes under a known header take the
// one-pass way of merge_known_header.cpp; the body file is merge_body_file.cpp.

namespace document::rtf {
namespace merging {

// Compares the whole word, so \f is a font reference while \fs is not. A word in none of the lists
// gives kNone, and Rewrite leaves its number as it is.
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

// A group start counts as content because text may follow inside it: a \pagebb has to stand before
// the brace to apply outside the group as well.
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
  // \fs counts half points and \sl twips, so 2 and -20 both mean one point; the minus sign makes
  // the line height exact instead of a minimum.
  w.ControlWord("pard");
  w.ControlWord("plain");
  w.ControlWord("pagebb");
  w.ControlWord("fs", 2);
  w.ControlWord("sl", -20);
  w.ControlWord("slmult", 0);
  w.ControlWord("par");
  w.LineBreak();
}

// Copies the body with mapped numbers. With font 1 mapped to 7 and plain_font 5, "\pard\plain\f1
// A\par" becomes "\pard\plain\f5\f7 A\par". open_paragraph goes in as the state before the body
// and comes out as the state after it; a body with neither text nor a paragraph end leaves it
// unchanged.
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
        // Covers text with no \pard before it. After a \pard that already got its \pagebb this
        // sets the property again, which changes nothing.
        w.ControlWord("pagebb");
      }
      // A group start alone does not settle the break, since a table may still begin inside the
      // group.
      if (IsText(t)) pending = false;
    }
    if (t.kind == TokenKind::kGroupStart) ++depth;
    // An unmatched closing brace must not take the depth below zero, or later top-level tokens
    // would no longer be seen at depth 0.
    if (t.kind == TokenKind::kGroupEnd) depth = std::max(0, depth - 1);
    // Tested before IsText, because \par, \row, \sect and \cell count as text there and would mark
    // the paragraph open again.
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
      // plain_font is already a number of the active document, so it is written directly and not
      // mapped.
      if (t.word == "plain" && options.plain_font >= 0) w.ControlWord("f", options.plain_font);
      // \pard resets the paragraph properties, so the break has to come after it. It stays
      // pending, as a table may still follow.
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

}  // namespace merging

namespace {

using namespace merging;

// Folds only A to Z: "ARIAL" equals "Arial", but bytes of Cyrillic letters must match exactly.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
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
  // With 0 and 3 in use the next number is 4; the gaps are searched only when the highest is
  // already the largest int. The number is marked as used before it is returned.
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
  // Starting from -1 makes 0 the first number in an empty font table.
  NumberSource font_numbers(-1, 0);
  for (const FontEntry& f : active.fonts) font_numbers.Use(f.number);
  for (const FontEntry& font : pasted.fonts) {
    auto same = std::find_if(active.fonts.begin(), active.fonts.end(), [&](const FontEntry& f) {
      // The charset must match too: the same font name under another charset is a separate entry,
      // since it decides how the text bytes are read.
      return f.charset == font.charset && SameName(f.name, font.name);
    });
    if (same != active.fonts.end()) {
      maps.font[font.number] = same->number;
      continue;
    }
    FontEntry added = font;
    added.number = font_numbers.Take();
    maps.font[font.number] = added.number;
    // Appended at once, so a later pasted font with the same name and charset finds this entry.
    active.fonts.push_back(std::move(added));
  }
  for (std::size_t i = 0; i < pasted.colors.size(); ++i) {
    auto same = std::find(active.colors.begin(), active.colors.end(), pasted.colors[i]);
    if (same == active.colors.end()) {
      active.colors.push_back(pasted.colors[i]);
      same = active.colors.end() - 1;
    }
    // Colours are referred to by their position in the table. Entries are only added at the end,
    // so the indexes in the existing body stay valid.
    maps.color[static_cast<int>(i)] = static_cast<int>(same - active.colors.begin());
  }
  // Style numbers first (entries refer to each other), then the entries.
  std::vector<const StyleEntry*> added;
  // New styles are numbered from 1, as 0 also stands for a paragraph style without \s.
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
    // The style's RTF holds font and colour references besides those to other styles, so it needs
    // all three maps complete.
    entry.body = Rewrite(style->body, options, open);
    active.styles.push_back(std::move(entry));
  }
  return maps;
}

// Runs Rewrite only for its paragraph flag and drops the text.
bool EndsOpen(std::string_view body) {
  bool open = false;
  RewriteOptions options;
  Rewrite(body, options, open);
  return open;
}

}  // namespace

// Unlike a paste, this leaves active.body alone and puts no \pard\plain in front: the caller
// places the returned text.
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

MergedDocument::MergedDocument(MergedDocument&&) noexcept = default;
MergedDocument& MergedDocument::operator=(MergedDocument&&) noexcept = default;

void MergedDocument::Paste(const Document& pasted) {
  // Taken before anything is written, so a \par or page break added for this paste belongs to its
  // part of the body.
  paste_starts_.push_back(body_size());
  PasteParsed(pasted);
}

bool MergedDocument::PasteParsed(const Document& pasted, KnownHeader* known) {
  const Maps maps = MergeTableEntries(doc_, pasted);
  if (known) {
    const NumberMap* kinds[3] = {&maps.font, &maps.color, &maps.style};
    // Only changed numbers are kept: of 0 to 0 and 1 to 4, just the second.
    for (int k = 0; k < 3; ++k)
      for (auto [from, to] : *kinds[k])
        if (from != to) known->renumbered[k].emplace(from, to);
  }
  // The first paste into an empty document brings its page setup along.
  if (empty() && !pasted.doc_format.empty()) doc_.doc_format = pasted.doc_format;
  Writer prefix;
  // Closes the running paragraph so that the break starts a new one. Without a break the pasted
  // text continues in the open paragraph.
  if (break_pending_ && open_paragraph_) prefix.ControlWord("par");
  prefix.ControlWord("pard");
  prefix.ControlWord("plain");
  const int pasted_default = maps.Map(RefKind::kFont, pasted.default_font);
  // \plain returns to the default font of the document it stands in. If the paste's default is
  // another font here, each \plain needs its own \f, provided that the paste's table has that
  // font.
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

// Only sets a flag, so two calls with no paste between them give one break.
void MergedDocument::AppendPageBreak() { break_pending_ = true; }

}  // namespace document::rtf
