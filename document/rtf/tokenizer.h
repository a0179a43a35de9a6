// RTF tokenizer: splits RTF text into groups, control words, control symbols,
// \'xx escapes, \uN characters (with their fallback skipped as \ucN says),
// \binN data and text. It never reads outside its input and accepts any bytes:
// unbalanced braces, truncated escapes and stray backslashes give tokens, not errors.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace document::rtf {

enum class TokenKind {
  kGroupStart,     // {
  kGroupEnd,       // }
  kControlWord,    // \word or \wordN (word, has_param, param)
  kControlSymbol,  // \ followed by one non-letter (symbol), e.g. \~ \- \_ \* \\ \{ \}
  kHexByte,        // \'xx (value)
  kUnicode,        // \uN (value: code unit 0..65535; fallback: the skipped text)
  kBinary,         // \binN data (data)
  kText,           // a run of plain text bytes, without CR and LF
};

struct Token {
  TokenKind kind = TokenKind::kText;
  std::string_view word;      // kControlWord: the letters
  bool has_param = false;     // kControlWord
  int32_t param = 0;          // kControlWord
  char symbol = 0;            // kControlSymbol
  uint32_t value = 0;         // kHexByte: the byte; kUnicode: the UTF-16 code unit
  std::string_view fallback;  // kUnicode: the raw fallback text that was skipped
  std::string_view text;      // kText: the text bytes; kBinary: the data
  std::string_view raw;       // the exact source bytes of the token (delimiter space included)

  bool Is(std::string_view control_word) const {
    return kind == TokenKind::kControlWord && word == control_word;
  }
};

/// Pull tokenizer over a text that outlives it. \ucN is tracked per group.
class Tokenizer {
 public:
  explicit Tokenizer(std::string_view rtf) : rtf_(rtf) {}
  /// The next token; false at the end of the input.
  bool Next(Token& token);
  std::size_t position() const { return pos_; }

 private:
  void ReadControl(Token& token);
  void ReadText(Token& token);
  void SkipFallback(Token& token);
  std::string_view rtf_;
  std::size_t pos_ = 0;
  std::vector<int> uc_stack_;  // \uc of the enclosing groups
  int uc_ = 1;
};

/// Receives the tokens of a document in order.
class Listener {
 public:
  virtual ~Listener() = default;
  virtual void OnToken(const Token& token) = 0;
};

/// Runs the tokenizer over rtf and hands every token to listener.
void Tokenize(std::string_view rtf, Listener& listener);

/// Tokens of a text (their views point into rtf).
std::vector<Token> TokenList(std::string_view rtf);

}  // namespace document::rtf
