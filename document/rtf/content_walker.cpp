/*
 * Turns the body of a document into a stream of handler calls, in the order of its tokens. Run
 * skips hidden groups and sends words, symbols and characters to their own methods, which either
 * change the state in force or report content with it. Braces save and restore the character state
 * alone; the paragraph state lasts until \pard and the cell edges until \trowd.
 */
#include "document/rtf/content_walker.h"

#include <algorithm>
#include <optional>
#include <string>

#include "document/rtf/charset.h"
#include "document/rtf/tokenizer.h"
#include "platform/text.h"

namespace document::rtf {
namespace {

using namespace platform::literals;

// Groups whose text is not shown.
bool IsHiddenDestination(std::string_view word) {
  // The match is exact and covers the whole group with all it nests. A field's \fldinst is listed
  // but \fldrslt is not, so the result of a field is reported and its instruction is not.
  static constexpr std::string_view kWords[] = {
      "fonttbl", "colortbl",   "stylesheet", "info",    "pict",      "header",    "headerl",
      "headerr", "headerf",    "footer",     "footerl", "footerr",   "footerf",   "footnote",
      "fldinst", "nonshppict", "shp",        "xe",      "tc",        "txe",       "datafield",
      "object",  "objdata",    "annotation", "atnid",   "atnauthor", "bkmkstart", "bkmkend"};
  return std::find(std::begin(kWords), std::end(kWords), word) != std::end(kWords);
}

// Control words that stand for one character, with its text in code page 1251.
struct SpecialCharacter {
  std::string_view word;
  std::string_view text;
};

// OnWord looks here before its own branches, so a word in this table is reported as text and
// nothing else: \nestcell becomes a space and causes no OnCellEnd.
constexpr SpecialCharacter kSpecialCharacters[] = {
    {"tab", "\t"},      {"nestcell", " "},  {"emspace", " "},      {"enspace", " "},
    {"qmspace", " "},   {"emdash", "\x97"}, {"endash", "\x96"},    {"bullet", "\x95"},
    {"lquote", "\x91"}, {"rquote", "\x92"}, {"ldblquote", "\x93"}, {"rdblquote", "\x94"},
};

// The text of a special-character word; nothing for any other word.
std::optional<std::string_view> SpecialCharacterText(std::string_view word) {
  for (const SpecialCharacter& c : kSpecialCharacters)
    if (c.word == word) return c.text;
  return std::nullopt;
}

class Walker {
 public:
  Walker(const Document& doc, ContentHandler& handler) : doc_(doc), handler_(handler) {}

  void Run() {
    const std::vector<Token> tokens = TokenList(doc_.body);
    chars_.font = doc_.default_font;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      const Token& t = tokens[i];
      switch (t.kind) {
        case TokenKind::kGroupStart:
          if (IsHidden(tokens, i)) {
            // Lands on the closing brace, which the loop then steps over. Neither brace of a
            // hidden group reaches stack_, so its pushes and pops stay paired.
            i = SkipGroup(tokens, i);
          } else {
            stack_.push_back(chars_);
          }
          break;
        case TokenKind::kGroupEnd:
          if (!stack_.empty()) {
            chars_ = stack_.back();
            stack_.pop_back();
          }
          break;
        case TokenKind::kControlWord:
          OnWord(t);
          break;
        case TokenKind::kControlSymbol:
          OnSymbol(t.symbol);
          break;
        case TokenKind::kHexByte:
          // Passed on undecoded: the normaliser writes \'xx only where the 1251 byte of a
          // character also reads as that character in the font's code page, or as a glyph number
          // in a symbol font.
          Text(std::string(1, static_cast<char>(t.value)));
          break;
        case TokenKind::kUnicode:
          OnUnicode(t.value);
          break;
        case TokenKind::kBinary:
          break;
        case TokenKind::kText:
          Text(t.text);
          break;
      }
    }
  }

 private:
  static bool IsHidden(const std::vector<Token>& tokens, std::size_t i) {
    if (i + 1 >= tokens.size()) return false;
    const Token& next = tokens[i + 1];
    // \* hides the group whatever word follows it, listed or not.
    if (next.kind == TokenKind::kControlSymbol && next.symbol == '*') return true;
    return next.kind == TokenKind::kControlWord && IsHiddenDestination(next.word);
  }

  static std::size_t SkipGroup(const std::vector<Token>& tokens, std::size_t i) {
    int depth = 0;
    for (; i < tokens.size(); ++i) {
      if (tokens[i].kind == TokenKind::kGroupStart) ++depth;
      if (tokens[i].kind == TokenKind::kGroupEnd && --depth == 0) return i;
    }
    return tokens.size();
  }

  void Text(std::string_view text) {
    // The view may point into a temporary string of the caller, so a handler that keeps the text
    // must copy it.
    if (!text.empty()) handler_.OnText(text, chars_, para_);
  }

  void OnUnicode(uint32_t unit) {
    if (unit >= 0xDC00 && unit < 0xE000) return;  // the second half of a pair: one '?'
    // The first half of a surrogate pair has no 1251 byte and gives the '?' that stands for the
    // whole pair.
    const int byte = Cp1251Byte(unit);
    Text(std::string(1, byte >= 0 ? static_cast<char>(byte) : '?'));
  }

  void OnSymbol(char symbol) {
    switch (symbol) {
      case '~':
        Text("\xA0");
        break;
      case '_':
        Text("-");
        break;
      case '\\':
      case '{':
      case '}':
        Text(std::string(1, symbol));
        break;
      default:
        break;
    }
  }

  void OnWord(const Token& t) {
    const std::string_view w = t.word;
    const int p = t.param;
    // A switch without a number turns on: \b and \b1 set bold, \b0 clears it.
    const bool on = !t.has_param || p != 0;
    if (const auto text = SpecialCharacterText(w)) {
      Text(*text);
    } else if (w == "par" || w == "sect") {
      handler_.OnParagraphEnd(para_);
    } else if (w == "cell") {
      handler_.OnCellEnd(para_);
    } else if (w == "row") {
      // The edges stay after the row, so a row without its own \trowd is reported with the
      // previous ones. The handler gets a reference to the walker's vector, which the next \trowd
      // empties.
      handler_.OnRowEnd(cell_edges_);
    } else if (w == "line") {
      handler_.OnLineBreak(para_);
    } else if (w == "page") {
      handler_.OnPageBreak();
    } else if (w == "pard") {
      para_ = ParaState{};
    } else if (w == "plain") {
      chars_ = CharState{};
      // CharState starts with font 0, which need not be the document's default font.
      chars_.font = doc_.default_font;
    } else if (w == "trowd") {
      cell_edges_.clear();
    } else if (w == "cellx" && t.has_param) {
      cell_edges_.push_back(p);
    } else if (w == "intbl") {
      para_.in_table = true;
    } else if (w == "pagebb") {
      para_.page_break_before = on;
    } else if (w == "ql" || w == "qc" || w == "qr" || w == "qj") {
      // The second letter is the code ParaState uses: \qc gives 'c'.
      para_.alignment = w[1];
    } else if (w == "f" && t.has_param) {
      chars_.font = p;
    } else if (w == "fs" && t.has_param) {
      chars_.half_points = p;
    } else if (w == "b") {
      chars_.bold = on;
    } else if (w == "i") {
      chars_.italic = on;
    } else if (w == "ulnone") {
      chars_.underline = false;
    } else if (w.size() >= 2 && w.substr(0, 2) == "ul" && w != "ulc") {
      chars_.underline = on;
    } else if (w == "cf" && t.has_param) {
      chars_.color = p;
    }
  }

  const Document& doc_;
  ContentHandler& handler_;
  CharState chars_;
  ParaState para_;
  std::vector<CharState> stack_;
  std::vector<int> cell_edges_;
};

}  // namespace

void WalkContent(const Document& document, ContentHandler& handler) {
  Walker(document, handler).Run();
}

}  // namespace document::rtf
