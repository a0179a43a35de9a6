#include "document/rtf/document.h"

#include <algorithm>
#include <unordered_map>

#include "document/rtf/charset.h"
#include "document/rtf/tokenizer.h"
#include "document/rtf/writer.h"
#include "platform/text.h"

namespace document::rtf {
namespace {

using Tokens = std::vector<Token>;

// The code page in which a normalised document writes \'xx for a font charset;
// -1: none (every character beyond ASCII is written as \uN?).
int TargetCodePage(int charset) {
  switch (charset) {
    case 204:
    case 1:
      return 1251;
    case 0:
      return 1252;
    case 2:
      return kCodePageSymbol;
    default:
      return -1;
  }
}

// Writes one character for a font whose \'xx bytes are read in code_page.
void WriteCharFor(Writer& writer, char32_t cp, int code_page) {
  if (cp < 0x80) {
    writer.Char(cp);
    return;
  }
  if (code_page == kCodePageSymbol && cp >= 0xF020 && cp <= 0xF0FF) {
    writer.HexByte(static_cast<unsigned char>(cp - 0xF000));
    return;
  }
  const int byte = Cp1251Byte(cp);
  if (byte >= 0 && code_page > 0 && DecodeByte(static_cast<unsigned char>(byte), code_page) == cp) {
    writer.HexByte(static_cast<unsigned char>(byte));
    return;
  }
  writer.UnicodeChar(cp);
}

void AppendCp1251(std::string& out, char32_t cp) {
  const int byte = Cp1251Byte(cp);
  out += byte >= 0 ? static_cast<char>(byte) : '?';
}

// Index of the brace that closes the group starting at tokens[i] (a group
// start); tokens.size() when the group is not closed.
std::size_t GroupClose(const Tokens& tokens, std::size_t i) {
  int depth = 0;
  for (; i < tokens.size(); ++i) {
    if (tokens[i].kind == TokenKind::kGroupStart) ++depth;
    if (tokens[i].kind == TokenKind::kGroupEnd && --depth == 0) return i;
  }
  return tokens.size();
}

// Index of the token after the group starting at tokens[i].
std::size_t AfterGroup(const Tokens& tokens, std::size_t i) {
  return std::min(GroupClose(tokens, i) + 1, tokens.size());
}

// A token that shows as text: characters, an escaped byte or a Unicode character.
bool IsTextToken(const Token& t) {
  return t.kind == TokenKind::kText || t.kind == TokenKind::kHexByte ||
         t.kind == TokenKind::kUnicode;
}

// A token the writer leaves out: control characters other than the tab, a backslash before
// a NUL or at the end, a \' without its digits. Where it stands it is read as nothing: it
// starts no body and hides no group's word, since it is gone once the document is written.
bool IsDroppedToken(const Token& t) {
  if (t.kind == TokenKind::kControlSymbol) return t.symbol == 0 || t.symbol == '\'';
  if (t.kind == TokenKind::kHexByte || t.kind == TokenKind::kUnicode)
    return t.value < 0x20 && t.value != '\t';
  if (t.kind != TokenKind::kText) return false;
  for (char c : t.text)
    if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') return false;
  return true;
}

// What a group's word is read past: what is gone once the group is written, the tokens the
// writer leaves out and the \uc and \ansicpg the normaliser leaves out (its text always has
// one fallback byte and the header's code page).
bool IsGoneBeforeWord(const Token& t) { return IsDroppedToken(t) || t.Is("uc") || t.Is("ansicpg"); }

// The index of the first token from tokens[i] on that the writer keeps; end when none.
std::size_t KeptToken(const Tokens& tokens, std::size_t i, std::size_t end) {
  while (i < end && IsDroppedToken(tokens[i])) ++i;
  return i;
}

// The index of the first token from tokens[i] on that a group's word is not read past.
std::size_t WordToken(const Tokens& tokens, std::size_t i) {
  while (i < tokens.size() && IsGoneBeforeWord(tokens[i])) ++i;
  return i;
}

// The destination word of the group starting at tokens[i]; starred is set
// when it is written \*\word.
std::string_view GroupWord(const Tokens& tokens, std::size_t i, bool& starred) {
  starred = false;
  std::size_t k = WordToken(tokens, i + 1);
  if (k < tokens.size() && tokens[k].kind == TokenKind::kControlSymbol && tokens[k].symbol == '*') {
    starred = true;
    k = WordToken(tokens, k + 1);
  }
  return k < tokens.size() && tokens[k].kind == TokenKind::kControlWord ? tokens[k].word
                                                                        : std::string_view();
}

// The group at tokens[i] is, or once written becomes, a font, colour or style table: its
// first word after what the writer leaves out.
bool IsTableGroup(const Tokens& tokens, std::size_t i) {
  for (std::size_t k = i + 1; k < tokens.size(); ++k) {
    const Token& t = tokens[k];
    if (IsGoneBeforeWord(t) || (t.kind == TokenKind::kControlSymbol && t.symbol == '*')) continue;
    return t.kind == TokenKind::kControlWord &&
           (t.word == "fonttbl" || t.word == "colortbl" || t.word == "stylesheet");
  }
  return false;
}

bool IsHeaderGroupWord(std::string_view word, bool starred) {
  if (starred) return word != "bkmkstart" && word != "bkmkend" && word != "fldinst";
  return word == "info" || word == "filetbl" || word == "revtbl";
}

// Control words that start the body when met at the top level.
bool IsBodyWord(std::string_view w) {
  static constexpr std::string_view kWords[] = {
      "pard",   "plain",  "sectd",  "par",    "trowd",  "s",         "cs",        "f",     "fs",
      "b",      "i",      "ul",     "ulnone", "cf",     "cb",        "highlight", "ql",    "qc",
      "qr",     "qj",     "li",     "ri",     "fi",     "sb",        "sa",        "intbl", "page",
      "line",   "tab",    "cell",   "row",    "sect",   "ltrpar",    "rtlpar",    "ltrch", "rtlch",
      "loch",   "hich",   "dbch",   "af",     "pagebb", "keepn",     "lang",      "caps",  "strike",
      "emdash", "endash", "bullet", "lquote", "rquote", "ldblquote", "rdblquote", "field", "header",
      "footer", "shp",    "pict",   "ls",     "ilvl",   "itap"};
  return std::find(std::begin(kWords), std::end(kWords), w) != std::end(kWords);
}

// Control words of the header proper (before the font table); the other
// words before the body are document formatting.
bool IsHeaderWord(std::string_view w) {
  return w == "deff" || w == "adeff" || w == "deflang" || w == "deflangfe" || w == "adeflang" ||
         w == "fbidis" || w.substr(0, 5) == "stshf";
}

bool IsFamilyWord(std::string_view w) {
  return w == "fnil" || w == "froman" || w == "fswiss" || w == "fmodern" || w == "fscript" ||
         w == "fdecor" || w == "ftech" || w == "fbidi";
}

int CodePageOfHeaderWord(const Token& t, int current) {
  if (t.word == "ansicpg" && t.has_param) return t.param;
  if (t.word == "pc") return 437;
  if (t.word == "pca") return 850;
  if (t.word == "mac") return 10000;
  return current;
}

// Re-emits a token range in normalised form: text bytes and \'xx decoded in
// the code page of the current font, written again for that font's final
// charset; \uc dropped (the output always uses one fallback byte).
class TextNormalizer {
 public:
  TextNormalizer(std::vector<FontEntry>& fonts, int default_font, int ansicpg)
      : fonts_(fonts), default_font_(default_font), ansicpg_(ansicpg) {
    for (std::size_t i = 0; i < fonts_.size(); ++i) index_.emplace(fonts_[i].number, i);
  }

  // Marks the fonts that carry Cyrillic text; writes nothing.
  void Scan(const Tokens& tokens, std::size_t begin, std::size_t end) {
    writer_ = nullptr;
    Walk(tokens, begin, end);
  }

  void Write(Writer& writer, const Tokens& tokens, std::size_t begin, std::size_t end) {
    writer_ = &writer;
    Walk(tokens, begin, end);
  }

 private:
  struct State {
    int font;
  };

  FontEntry* Font(int number) {
    auto it = index_.find(number);
    return it == index_.end() ? nullptr : &fonts_[it->second];
  }

  // Makes a font current: its code pages are worked out once, not per character.
  void SetFont(int number) {
    font_ = number;
    current_ = Font(number);
    source_page_ = current_ ? CodePageOfCharset(current_->charset, ansicpg_) : ansicpg_;
    // A symbol font keeps its charset, so its \'xx stay glyph numbers: Cyrillic letters in
    // it are written as \uN.
    const bool to_cyrillic = current_ && current_->cyrillic && current_->charset != 2;
    target_page_ = current_ ? TargetCodePage(to_cyrillic ? 204 : current_->charset) : 1251;
  }

  void PutChar(char32_t cp) {
    if (!writer_) {
      if (current_ && IsCyrillic(cp)) current_->cyrillic = true;
      return;
    }
    WriteCharFor(*writer_, cp, target_page_);
  }

  // A text byte or \'xx; a 1251 byte for a 1251 font is copied as it is.
  void PutByte(unsigned char byte) {
    if (byte >= 0x80 && source_page_ == 1251 && (target_page_ == 1251 || !writer_)) {
      if (writer_) {
        writer_->HexByte(byte);
      } else if (current_ && byte >= 0xC0) {
        current_->cyrillic = true;
      } else if (current_) {
        PutChar(platform::Cp1251CodePoint(byte));
      }
      return;
    }
    PutChar(DecodeByte(byte, source_page_));
  }

  void PutUnit(uint32_t unit) {
    if (unit >= 0xD800 && unit < 0xDC00) {
      FlushSurrogate();
      high_surrogate_ = unit;
      return;
    }
    if (unit >= 0xDC00 && unit < 0xE000 && high_surrogate_) {
      const char32_t cp = 0x10000 + ((high_surrogate_ - 0xD800) << 10) + (unit - 0xDC00);
      high_surrogate_ = 0;
      PutChar(cp);
      return;
    }
    FlushSurrogate();
    PutChar(unit);
  }

  void FlushSurrogate() {
    if (!high_surrogate_) return;
    high_surrogate_ = 0;
    PutChar(0xFFFD);
  }

  void Walk(const Tokens& tokens, std::size_t begin, std::size_t end) {
    stack_.clear();
    SetFont(default_font_);
    high_surrogate_ = 0;
    for (std::size_t i = begin; i < end; ++i) {
      const Token& t = tokens[i];
      if (t.kind != TokenKind::kUnicode) FlushSurrogate();
      switch (t.kind) {
        case TokenKind::kGroupStart:
          if (IsTableGroup(tokens, i)) {
            // A font, colour or style table amid the body: only the header's count, and text
            // read after it would be read in its fonts once the table had moved up.
            i = std::min(GroupClose(tokens, i), end - 1);
            break;
          }
          stack_.push_back({font_});
          if (writer_) writer_->GroupStart();
          break;
        case TokenKind::kGroupEnd:
          if (stack_.empty()) break;  // an unbalanced brace: dropped
          if (stack_.back().font != font_) SetFont(stack_.back().font);
          stack_.pop_back();
          if (writer_) writer_->GroupEnd();
          break;
        case TokenKind::kControlWord:
          OnWord(t);
          break;
        case TokenKind::kControlSymbol:
          if (writer_) writer_->Emit(t);
          break;
        case TokenKind::kHexByte:
          PutByte(static_cast<unsigned char>(t.value));
          break;
        case TokenKind::kUnicode:
          PutUnit(t.value);
          break;
        case TokenKind::kBinary:
          if (writer_) writer_->Binary(t.text);
          break;
        case TokenKind::kText:
          if (!writer_ && !current_) break;
          for (char c : t.text) PutByte(static_cast<unsigned char>(c));
          break;
      }
    }
    FlushSurrogate();
    if (writer_) {
      for (std::size_t k = 0; k < stack_.size(); ++k) writer_->GroupEnd();
    }
    stack_.clear();
  }

  void OnWord(const Token& t) {
    if (t.word == "uc" || t.word == "ansicpg") return;
    if (t.word == "f" && t.has_param) SetFont(t.param);
    if (t.word == "plain" && font_ != default_font_) SetFont(default_font_);
    if (!writer_) return;
    writer_->Emit(t);
    if (t.word == "par" || t.word == "row" || t.word == "sect") writer_->LineBreak();
  }

  std::vector<FontEntry>& fonts_;
  std::unordered_map<int, std::size_t> index_;
  int default_font_;
  int ansicpg_;
  Writer* writer_ = nullptr;
  std::vector<State> stack_;
  int font_ = 0;
  FontEntry* current_ = nullptr;
  int source_page_ = 1251;
  int target_page_ = 1251;
  uint32_t high_surrogate_ = 0;
};

// Decodes the text of a table entry (font name, style name) into 1251.
class EntryText {
 public:
  explicit EntryText(int code_page) : code_page_(code_page) {}
  // Adds a token's text; done is set at the closing ';'.
  void Add(const Token& t, std::string& out, bool& done) {
    if (done) return;
    if (t.kind == TokenKind::kUnicode) {
      AppendCp1251(out, t.value);
      return;
    }
    if (t.kind == TokenKind::kHexByte) {
      AppendCp1251(out, DecodeByte(static_cast<unsigned char>(t.value), code_page_));
      return;
    }
    if (t.kind == TokenKind::kControlSymbol &&
        (t.symbol == '\\' || t.symbol == '{' || t.symbol == '}')) {
      out += t.symbol;
      return;
    }
    if (t.kind != TokenKind::kText) return;
    for (char c : t.text) {
      if (c == ';') {
        done = true;
        return;
      }
      AppendCp1251(out, DecodeByte(static_cast<unsigned char>(c), code_page_));
    }
  }
  void set_code_page(int code_page) { code_page_ = code_page; }

 private:
  int code_page_;
};

std::string TrimBlanks(std::string s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(' ');
  return s.substr(first, last - first + 1);
}

void ParseFontTable(const Tokens& tokens, std::size_t begin, std::size_t end, int ansicpg,
                    std::vector<FontEntry>& fonts) {
  // begin: the token after "\fonttbl"; end: the closing brace of the table.
  int depth = 0;
  int entry_depth = -1;  // the depth of the current entry's \f, -1: none
  bool name_done = false;
  FontEntry entry;
  EntryText text(ansicpg);
  Writer extra;
  auto finish = [&] {
    if (entry_depth < 0) return;
    entry.name = TrimBlanks(entry.name);
    entry.extra = extra.Take();
    extra = Writer{};
    fonts.push_back(std::move(entry));
    entry = FontEntry{};
    entry_depth = -1;
  };
  for (std::size_t i = begin; i < end; ++i) {
    const Token& t = tokens[i];
    if (t.kind == TokenKind::kGroupStart) {
      if (entry_depth >= 0 && depth >= entry_depth) {
        // A sub-group of the entry (\panose, \falt ...) is kept as RTF.
        const std::size_t after = std::min(AfterGroup(tokens, i), end);
        std::vector<FontEntry> none;
        TextNormalizer(none, -1, CodePageOfCharset(entry.charset, ansicpg))
            .Write(extra, tokens, i, after);
        i = after - 1;
        continue;
      }
      ++depth;
      continue;
    }
    if (t.kind == TokenKind::kGroupEnd) {
      --depth;
      if (entry_depth >= 0 && depth < entry_depth) finish();
      continue;
    }
    if (t.kind == TokenKind::kControlWord && t.word == "f" && t.has_param) {
      finish();
      entry.number = t.param;
      entry_depth = depth;
      name_done = false;
      text.set_code_page(ansicpg);
      continue;
    }
    if (entry_depth < 0) continue;
    if (t.kind == TokenKind::kControlWord) {
      if (IsFamilyWord(t.word)) {
        entry.family = std::string(t.word);
      } else if (t.word == "fcharset" && t.has_param) {
        entry.charset = t.param;
        // A symbol font's name is ordinary text; only its body text is glyph numbers.
        text.set_code_page(entry.charset == 2 ? ansicpg
                                              : CodePageOfCharset(entry.charset, ansicpg));
      } else if (t.word == "fprq" && t.has_param) {
        entry.pitch = t.param;
      } else if (t.word != "uc") {
        extra.Emit(t);
      }
      continue;
    }
    text.Add(t, entry.name, name_done);
    if (name_done && depth == entry_depth && depth == 0) finish();  // entries without groups
  }
  finish();
}

void ParseColorTable(const Tokens& tokens, std::size_t begin, std::size_t end,
                     std::vector<ColorEntry>& colors) {
  ColorEntry color;
  for (std::size_t i = begin; i < end; ++i) {
    const Token& t = tokens[i];
    if (t.kind == TokenKind::kControlWord && t.has_param) {
      const int value = std::clamp(t.param, 0, 255);
      if (t.word == "red") color.red = value, color.automatic = false;
      if (t.word == "green") color.green = value, color.automatic = false;
      if (t.word == "blue") color.blue = value, color.automatic = false;
    } else if (t.kind == TokenKind::kText) {
      for (char c : t.text) {
        if (c != ';') continue;
        colors.push_back(color);
        color = ColorEntry{};
      }
    }
  }
}

void ParseStyleSheet(const Tokens& tokens, std::size_t begin, std::size_t end, int ansicpg,
                     std::vector<StyleEntry>& styles) {
  for (std::size_t i = begin; i < end; ++i) {
    if (tokens[i].kind != TokenKind::kGroupStart) continue;
    const std::size_t after = std::min(AfterGroup(tokens, i), end);
    bool starred = false;
    if (GroupWord(tokens, i, starred) == "latentstyles") {
      i = after - 1;
      continue;
    }
    StyleEntry style;
    EntryText text(ansicpg);
    bool name_done = false;
    Writer body;
    std::vector<FontEntry> none;
    bool numbered = false;
    const std::size_t close = std::min(GroupClose(tokens, i), after);
    for (std::size_t k = i + 1; k < close; ++k) {
      const Token& t = tokens[k];
      if (t.kind == TokenKind::kControlSymbol && t.symbol == '*') continue;
      if (t.kind == TokenKind::kGroupStart) {
        const std::size_t sub_end = std::min(AfterGroup(tokens, k), close);
        TextNormalizer(none, -1, ansicpg).Write(body, tokens, k, sub_end);
        k = sub_end - 1;
        continue;
      }
      if (t.kind == TokenKind::kControlWord) {
        if (!numbered && t.has_param &&
            (t.word == "s" || t.word == "cs" || t.word == "ds" || t.word == "ts")) {
          style.kind = t.word == "s"    ? StyleKind::kParagraph
                       : t.word == "cs" ? StyleKind::kCharacter
                       : t.word == "ds" ? StyleKind::kSection
                                        : StyleKind::kTable;
          style.number = t.param;
          numbered = true;
        } else if (t.word != "uc") {
          body.Emit(t);
        }
        continue;
      }
      if (t.kind == TokenKind::kControlSymbol && t.symbol != '\\' && t.symbol != '{' &&
          t.symbol != '}') {
        body.Emit(t);
        continue;
      }
      text.Add(t, style.name, name_done);
    }
    style.name = TrimBlanks(style.name);
    style.body = body.Take();
    styles.push_back(std::move(style));
    i = after - 1;
  }
}

Document PlainTextDocument(std::string_view text) {
  Document doc = EmptyDocument();
  Writer body;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    body.ControlWord("pard");
    body.ControlWord("plain");
    body.Text(text.substr(start, end - start));
    body.ControlWord("par");
    body.LineBreak();
    start = end;
    if (start < text.size() && text[start] == '\r') ++start;
    if (start < text.size() && text[start] == '\n') ++start;
  }
  doc.body = body.Take();
  return doc;
}

bool IsBlankText(const Token& t) {
  return t.kind == TokenKind::kText && t.text.find_first_not_of(" \t") == std::string_view::npos;
}

}  // namespace

const FontEntry* Document::FindFont(int number) const {
  for (const FontEntry& font : fonts)
    if (font.number == number) return &font;
  return nullptr;
}

Document EmptyDocument() {
  Document doc;
  doc.header = "\\ansi\\ansicpg1251\\deff0\\deflang1049 ";
  doc.default_font = 0;
  FontEntry times;
  times.number = 0;
  times.family = "froman";
  times.charset = 204;
  times.pitch = 2;
  times.name = "Times New Roman";
  doc.fonts.push_back(times);
  doc.colors.push_back(ColorEntry{});
  StyleEntry normal;
  normal.kind = StyleKind::kParagraph;
  normal.number = 0;
  normal.name = "Normal";
  normal.body = "\\ql\\widctlpar\\f0\\fs24\\lang1049 ";
  doc.styles.push_back(normal);
  doc.doc_format = "\\paperw11906\\paperh16838\\margl1701\\margr850\\margt1134\\margb1134 ";
  return doc;
}

Document ParseDocument(std::string_view rtf) {
  const Tokens tokens = TokenList(rtf);
  std::size_t i = 0;
  while (i < tokens.size() && IsBlankText(tokens[i])) ++i;
  if (i + 1 >= tokens.size() || tokens[i].kind != TokenKind::kGroupStart ||
      !tokens[i + 1].Is("rtf"))
    return PlainTextDocument(rtf);
  const std::size_t doc_end = GroupClose(tokens, i);
  i += 2;

  Document doc;
  doc.fonts.clear();
  int ansicpg = 1252;
  std::vector<Token> header_words;
  std::vector<std::pair<std::size_t, std::size_t>> header_groups;
  std::vector<Token> format_words;
  std::size_t body_begin = doc_end;
  for (; i < doc_end; ++i) {
    const Token& t = tokens[i];
    if (t.kind == TokenKind::kGroupStart) {
      bool starred = false;
      const std::string_view word = GroupWord(tokens, i, starred);
      const std::size_t close = std::min(GroupClose(tokens, i), doc_end);
      const std::size_t after = std::min(close + 1, doc_end);
      if (word == "fonttbl") {
        ParseFontTable(tokens, i + 2, close, ansicpg, doc.fonts);
      } else if (word == "colortbl") {
        ParseColorTable(tokens, i + 2, close, doc.colors);
      } else if (word == "stylesheet") {
        ParseStyleSheet(tokens, i + 2, close, ansicpg, doc.styles);
      } else if (IsHeaderGroupWord(word, starred)) {
        header_groups.emplace_back(i, after);
      } else {
        body_begin = i;
        break;
      }
      i = after - 1;
      continue;
    }
    if (t.kind == TokenKind::kControlWord && !IsBodyWord(t.word)) {
      if (t.word == "ansi" || t.word == "ansicpg" || t.word == "pc" || t.word == "pca" ||
          t.word == "mac") {
        ansicpg = CodePageOfHeaderWord(t, ansicpg);
      } else if (t.word == "uc") {
        // dropped: the normalised text always uses one fallback byte
      } else if (IsHeaderWord(t.word)) {
        if (t.word == "deff" && t.has_param) doc.default_font = t.param;
        header_words.push_back(t);
      } else {
        format_words.push_back(t);
      }
      continue;
    }
    // Were control characters to start the body, the header words after them would be read
    // as the body's, and once normalised (without the characters) as the header's again.
    if (IsDroppedToken(t)) continue;
    // Blanks between the header groups; blanks that run straight into text are its start.
    if (IsBlankText(t)) {
      const std::size_t next = KeptToken(tokens, i + 1, doc_end);
      if (!(next < doc_end && IsTextToken(tokens[next]))) continue;
    }
    body_begin = i;
    break;
  }
  if (ansicpg != 1251 && ansicpg != 1252) ansicpg = 1252;  // read other code pages as 1252

  TextNormalizer normalizer(doc.fonts, doc.default_font, ansicpg);
  normalizer.Scan(tokens, body_begin, doc_end);
  for (auto [b, e] : header_groups) normalizer.Scan(tokens, b, e);

  Writer header;
  header.ControlWord("ansi");
  header.ControlWord("ansicpg", 1251);
  for (const Token& t : header_words) header.Emit(t);
  doc.header = header.Take();

  Writer groups;
  for (auto [b, e] : header_groups) normalizer.Write(groups, tokens, b, e);
  doc.header_groups = groups.Take();

  Writer format;
  for (const Token& t : format_words) format.Emit(t);
  doc.doc_format = format.Take();

  Writer body;
  body.Reserve(rtf.size());
  normalizer.Write(body, tokens, body_begin, doc_end);
  doc.body = body.Take();

  for (FontEntry& font : doc.fonts) {
    if (font.cyrillic && font.charset != 2) font.charset = 204;
  }
  return doc;
}

namespace {

// The next token the writer keeps, as KeptToken finds it.
bool NextKept(Tokenizer& tokenizer, Token& token) {
  while (tokenizer.Next(token))
    if (!IsDroppedToken(token)) return true;
  return false;
}

// The next token a group's word is not read past, as WordToken finds it.
bool NextBeforeWord(Tokenizer& tokenizer, Token& token) {
  while (tokenizer.Next(token))
    if (!IsGoneBeforeWord(token)) return true;
  return false;
}

}  // namespace

std::optional<BodyStart> FindBodyStart(std::string_view rtf) {
  Tokenizer tokenizer(rtf);
  Token t;
  do {
    if (!tokenizer.Next(t)) return std::nullopt;
  } while (IsBlankText(t));
  if (t.kind != TokenKind::kGroupStart || !tokenizer.Next(t) || !t.Is("rtf")) return std::nullopt;
  int ansicpg = 1252;
  auto found = [&ansicpg](std::size_t offset) {
    return BodyStart{offset, ansicpg == 1251 ? 1251 : 1252};
  };
  for (;;) {
    const std::size_t at = tokenizer.position();
    if (!tokenizer.Next(t)) return found(rtf.size());
    if (t.kind == TokenKind::kGroupStart) {
      // The group's word as GroupWord reads it: \word or \*\word.
      Tokenizer look = tokenizer;
      Token first, second;
      bool starred = false;
      std::string_view word;
      if (NextBeforeWord(look, first)) {
        if (first.kind == TokenKind::kControlSymbol && first.symbol == '*') {
          starred = true;
          if (NextBeforeWord(look, second) && second.kind == TokenKind::kControlWord)
            word = second.word;
        } else if (first.kind == TokenKind::kControlWord) {
          word = first.word;
        }
      }
      if (word != "fonttbl" && word != "colortbl" && word != "stylesheet" &&
          !IsHeaderGroupWord(word, starred))
        return found(at);
      for (int depth = 1; depth > 0 && tokenizer.Next(t);) {
        if (t.kind == TokenKind::kGroupStart) ++depth;
        if (t.kind == TokenKind::kGroupEnd) --depth;
      }
      continue;
    }
    if (t.kind == TokenKind::kGroupEnd) return found(at);  // the document ends without a body
    if (t.kind == TokenKind::kControlWord && !IsBodyWord(t.word)) {
      ansicpg = CodePageOfHeaderWord(t, ansicpg);
      continue;
    }
    if (IsDroppedToken(t)) continue;  // as ParseDocument: control characters start no body
    if (IsBlankText(t)) {
      // As ParseDocument: blanks that run straight into text start the body.
      Tokenizer look = tokenizer;
      Token next;
      if (!(NextKept(look, next) && IsTextToken(next))) continue;
    }
    return found(at);
  }
}

std::string FontEntryRtf(const FontEntry& font) {
  Writer w;
  w.GroupStart();
  w.ControlWord("f", font.number);
  if (!font.family.empty()) w.ControlWord(font.family);
  w.ControlWord("fcharset", font.charset);
  if (font.pitch >= 0) w.ControlWord("fprq", font.pitch);
  w.Raw(font.extra);
  const int page = TargetCodePage(font.charset);
  bool first = true;
  for (char c : font.name) {
    const char32_t cp = platform::Cp1251CodePoint(static_cast<unsigned char>(c));
    if (first && cp == ' ') continue;
    first = false;
    WriteCharFor(w, cp, page);
  }
  w.Char(';');
  w.GroupEnd();
  return w.Take();
}

std::string StyleEntryRtf(const StyleEntry& style) {
  Writer w;
  w.GroupStart();
  switch (style.kind) {
    case StyleKind::kParagraph:
      if (style.number != 0) w.ControlWord("s", style.number);
      break;
    case StyleKind::kCharacter:
      w.ControlSymbol('*');
      w.ControlWord("cs", style.number);
      break;
    case StyleKind::kSection:
      w.ControlSymbol('*');
      w.ControlWord("ds", style.number);
      break;
    case StyleKind::kTable:
      w.ControlSymbol('*');
      w.ControlWord("ts", style.number);
      break;
  }
  w.Raw(style.body);
  w.Text(style.name);
  w.Char(';');
  w.GroupEnd();
  return w.Take();
}

std::string ToRtf(const Document& doc, std::string_view body_tail) {
  Writer w;
  w.GroupStart();
  w.ControlWord("rtf", 1);
  w.Raw(doc.header);
  if (!doc.fonts.empty()) {
    w.GroupStart();
    w.ControlWord("fonttbl");
    for (const FontEntry& font : doc.fonts) w.Raw(FontEntryRtf(font));
    w.GroupEnd();
    w.LineBreak();
  }
  if (!doc.colors.empty()) {
    w.GroupStart();
    w.ControlWord("colortbl");
    for (const ColorEntry& color : doc.colors) {
      if (!color.automatic) {
        w.ControlWord("red", color.red);
        w.ControlWord("green", color.green);
        w.ControlWord("blue", color.blue);
      }
      w.Char(';');
    }
    w.GroupEnd();
    w.LineBreak();
  }
  if (!doc.styles.empty()) {
    w.GroupStart();
    w.ControlWord("stylesheet");
    for (const StyleEntry& style : doc.styles) w.Raw(StyleEntryRtf(style));
    w.GroupEnd();
    w.LineBreak();
  }
  w.Raw(doc.header_groups);
  w.Raw(doc.doc_format);
  std::string out = w.Take();
  out.reserve(out.size() + doc.body.size() + body_tail.size() + 1);
  out += doc.body;
  out += body_tail;
  out += '}';
  return out;
}

}  // namespace document::rtf
