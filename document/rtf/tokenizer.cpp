#include "document/rtf/tokenizer.h"

#include <algorithm>
#include <limits>

namespace document::rtf {
namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Gives -1 for a character that is no hex digit, which ReadControl uses to spot malformed escapes.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// \uc values above this are treated as this: nobody writes more fallback bytes.
constexpr int kMaxUc = 16;

}  // namespace

// Reads the control word, control symbol or escape that starts at pos_ (a
// backslash) without handling \u fallbacks or \uc.
void Tokenizer::ReadControl(Token& token) {
  const std::size_t start = pos_;
  ++pos_;  // the backslash
  if (pos_ >= rtf_.size()) {
    // A lone backslash at the very end: a symbol the readers ignore.
    token.kind = TokenKind::kControlSymbol;
    token.symbol = 0;
    token.raw = rtf_.substr(start);
    return;
  }
  const char c = rtf_[pos_];
  if (IsLetter(c)) {
    const std::size_t word_start = pos_;
    while (pos_ < rtf_.size() && IsLetter(rtf_[pos_])) ++pos_;
    token.kind = TokenKind::kControlWord;
    token.word = rtf_.substr(word_start, pos_ - word_start);
    token.has_param = false;
    token.param = 0;
    bool negative = false;
    // A minus belongs to the number only when a digit follows: \b-x is the word b and then the
    // text "-x".
    if (pos_ + 1 < rtf_.size() && rtf_[pos_] == '-' && IsDigit(rtf_[pos_ + 1])) {
      negative = true;
      ++pos_;
    }
    if (pos_ < rtf_.size() && IsDigit(rtf_[pos_])) {
      int64_t value = 0;
      while (pos_ < rtf_.size() && IsDigit(rtf_[pos_])) {
        // The cap keeps a long row of digits from overflowing 64 bits, yet lies above the 32-bit
        // range, so the clamp below still applies: 99999999999 becomes 2147483647.
        value = std::min<int64_t>(value * 10 + (rtf_[pos_] - '0'), int64_t{1} << 40);
        ++pos_;
      }
      if (negative) value = -value;
      value = std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                  std::numeric_limits<int32_t>::max());
      token.has_param = true;
      token.param = static_cast<int32_t>(value);
    }
    // Only one space is taken; a second one is text.
    if (pos_ < rtf_.size() && rtf_[pos_] == ' ') ++pos_;  // the delimiter belongs to the word
    token.raw = rtf_.substr(start, pos_ - start);
    // The data starts right after the delimiter and is cut to what the input holds. Braces and
    // backslashes in it are plain bytes: \bin3 a{b gives the data "a{b" and opens no group.
    // Without a positive count it stays a control word.
    if (token.word == "bin" && token.has_param && token.param > 0) {
      const std::size_t length = std::min<std::size_t>(token.param, rtf_.size() - pos_);
      token.kind = TokenKind::kBinary;
      token.text = rtf_.substr(pos_, length);
      pos_ += length;
      token.raw = rtf_.substr(start, pos_ - start);
    }
    return;
  }
  if (c == '\'') {
    if (pos_ + 2 < rtf_.size() && HexValue(rtf_[pos_ + 1]) >= 0 && HexValue(rtf_[pos_ + 2]) >= 0) {
      token.kind = TokenKind::kHexByte;
      // For \'e9 this is 14 * 16 + 9 = 233.
      token.value = static_cast<uint32_t>(HexValue(rtf_[pos_ + 1]) * 16 + HexValue(rtf_[pos_ + 2]));
      pos_ += 3;
    } else {
      // A truncated or malformed escape: a symbol the readers ignore.
      token.kind = TokenKind::kControlSymbol;
      token.symbol = '\'';
      // Only the apostrophe is passed, so what follows is read as usual: \'zz gives the symbol and
      // then the text "zz".
      ++pos_;
    }
    token.raw = rtf_.substr(start, pos_ - start);
    return;
  }
  ++pos_;
  if (c == '\r' || c == '\n') {
    // A backslash before a line end is a paragraph mark.
    if (c == '\r' && pos_ < rtf_.size() && rtf_[pos_] == '\n') ++pos_;
    token.kind = TokenKind::kControlWord;
    // This view points to a literal, not into the input; raw still holds the source bytes.
    token.word = "par";
    token.has_param = false;
    token.param = 0;
    token.raw = rtf_.substr(start, pos_ - start);
    return;
  }
  token.kind = TokenKind::kControlSymbol;
  token.symbol = c;
  token.raw = rtf_.substr(start, pos_ - start);
}

// Next calls this only at a byte that does not stop the loop, so the text is never empty and pos_
// moves on. A line end splits text into two tokens.
void Tokenizer::ReadText(Token& token) {
  const std::size_t start = pos_;
  while (pos_ < rtf_.size()) {
    const char c = rtf_[pos_];
    if (c == '\\' || c == '{' || c == '}' || c == '\r' || c == '\n') break;
    ++pos_;
  }
  token.kind = TokenKind::kText;
  token.text = rtf_.substr(start, pos_ - start);
  token.raw = token.text;
}

// Skips the uc_ fallback characters after \uN: a text byte, an escape, a
// control word or symbol each count one; a brace ends the fallback.
void Tokenizer::SkipFallback(Token& token) {
  const std::size_t start = pos_;
  int left = uc_;
  while (left > 0 && pos_ < rtf_.size()) {
    const char c = rtf_[pos_];
    if (c == '{' || c == '}') break;
    // Line ends are passed over without counting as fallback characters.
    if (c == '\r' || c == '\n') {
      ++pos_;
      continue;
    }
    if (c == '\\') {
      Token skipped;
      ReadControl(skipped);
    } else {
      ++pos_;
    }
    --left;
  }
  token.fallback = rtf_.substr(start, pos_ - start);
}

bool Tokenizer::Next(Token& token) {
  while (pos_ < rtf_.size() && (rtf_[pos_] == '\r' || rtf_[pos_] == '\n')) ++pos_;
  if (pos_ >= rtf_.size()) return false;
  // Callers reuse one token, so values of the one before must not show through; kind and raw are
  // set on each path below.
  token.word = {};
  token.has_param = false;
  token.param = 0;
  token.symbol = 0;
  token.value = 0;
  token.fallback = {};
  token.text = {};
  const char c = rtf_[pos_];
  if (c == '{') {
    token.kind = TokenKind::kGroupStart;
    token.raw = rtf_.substr(pos_++, 1);
    uc_stack_.push_back(uc_);
    return true;
  }
  if (c == '}') {
    token.kind = TokenKind::kGroupEnd;
    token.raw = rtf_.substr(pos_++, 1);
    // A closing brace without an opening one leaves uc_ as it is.
    if (!uc_stack_.empty()) {
      uc_ = uc_stack_.back();
      uc_stack_.pop_back();
    }
    return true;
  }
  if (c != '\\') {
    ReadText(token);
    return true;
  }
  const std::size_t start = pos_;
  ReadControl(token);
  if (token.kind == TokenKind::kControlWord && token.word == "u" && token.has_param) {
    token.kind = TokenKind::kUnicode;
    token.value = static_cast<uint32_t>(token.param) & 0xFFFFu;
    SkipFallback(token);
    token.raw = rtf_.substr(start, pos_ - start);
  } else if (token.kind == TokenKind::kControlWord && token.word == "uc" && token.has_param) {
    uc_ = std::clamp(token.param, 0, kMaxUc);
  }
  return true;
}

// The same Token object is refilled for each call, so a listener that keeps one has to copy it.
void Tokenize(std::string_view rtf, Listener& listener) {
  Tokenizer tokenizer(rtf);
  Token token;
  while (tokenizer.Next(token)) listener.OnToken(token);
}

std::vector<Token> TokenList(std::string_view rtf) {
  std::vector<Token> tokens;
  // Four bytes a token is only an estimate; the vector grows when there are more.
  tokens.reserve(rtf.size() / 4 + 4);
  Tokenizer tokenizer(rtf);
  Token token;
  while (tokenizer.Next(token)) tokens.push_back(token);
  return tokens;
}

}  // namespace document::rtf
