// RTF writer: emits tokens and text back to RTF. Every control word is
// delimited: a space is written before text that follows it, so that removing
// a line break from the output can never join a control word to its text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "document/rtf/tokenizer.h"

namespace document::rtf {

class Writer {
 public:
  void GroupStart();
  void GroupEnd();
  void ControlWord(std::string_view word);
  void ControlWord(std::string_view word, int32_t param);
  void ControlSymbol(char symbol);
  /// \'xx with lower-case hex digits.
  void HexByte(unsigned char byte);
  /// One character given by its code point: ASCII as text (escaped), a
  /// character of code page 1251 as \'xx, any other as \uN? (surrogate pairs
  /// above U+FFFF). A tab becomes \tab; other control characters are dropped.
  void Char(char32_t code_point);
  /// Code page 1251 text: \ { } escaped, bytes from 0x80 as \'xx, a tab as
  /// \tab, CR and LF dropped.
  void Text(std::string_view cp1251);
  /// \uN? for a character (two for one above U+FFFF), whatever code page 1251 holds.
  void UnicodeChar(char32_t code_point);
  void Binary(std::string_view data);
  /// Writes a token as it stands (kText through Text, kUnicode as \uN?).
  void Emit(const Token& token);
  /// A line break for readability, only where it cannot change the meaning.
  void LineBreak();
  /// An RTF fragment that ends delimited (as Take gives them), appended
  /// unchanged; a space goes before it when it would join a control word.
  void Raw(std::string_view rtf);

  const std::string& str() const { return out_; }
  /// The output, ending delimited (a space after a final control word), so it
  /// can be followed by any fragment.
  std::string Take();
  void Reserve(std::size_t n) { out_.reserve(n); }

 private:
  void BeforeText();
  void UnicodeUnit(char16_t unit);
  std::string out_;
  bool after_word_ = false;  // the last thing written is an undelimited control word
};

/// RTF text of a 1251 text (as Writer::Text writes it).
std::string EscapeText(std::string_view cp1251);

}  // namespace document::rtf
