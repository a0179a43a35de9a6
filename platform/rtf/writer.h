// RTF writer: emits tokens and text back to RTF. Every control word is
// delimited: a space is written before text that follows it, so that removing
// a line break from the output can never join a control word to its text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtf/tokenizer.h"

namespace platform::rtf {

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
  void Binary(std::string_view data);
  /// Writes a token as it stands (kText through Text, kUnicode as \uN?).
  void Emit(const Token& token);
  /// A line break for readability, only where it cannot change the meaning.
  void LineBreak();
  /// Bytes appended unchanged; the caller vouches for their delimiting.
  void Raw(std::string_view rtf);

  const std::string& str() const { return out_; }
  std::string Take() { return std::move(out_); }
  void Reserve(std::size_t n) { out_.reserve(n); }

 private:
  void BeforeText();
  std::string out_;
  bool after_word_ = false;  // the last thing written is an undelimited control word
};

/// RTF text of a 1251 text (as Writer::Text writes it).
std::string EscapeText(std::string_view cp1251);

}  // namespace platform::rtf
