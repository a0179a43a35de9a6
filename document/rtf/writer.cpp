/*
 * Builds RTF text in out_ while after_word_ remembers whether it ends in a control word with no
 * delimiter yet. Plain text goes through BeforeText, which adds the missing space; output that
 * starts with a backslash or a brace ends the word by itself and needs none. Take closes a last
 * open word, so fragments can be joined.
 */
#include "document/rtf/writer.h"

#include <charconv>

#include "document/rtf/charset.h"
#include "platform/text.h"

namespace document::rtf {
namespace {

constexpr char kHex[] = "0123456789abcdef";

}  // namespace

// The word b and then "x" give "\b x", where "\bx" would be another word.
void Writer::BeforeText() {
  if (after_word_) {
    out_ += ' ';
    after_word_ = false;
  }
}

void Writer::GroupStart() {
  out_ += '{';
  after_word_ = false;
}

void Writer::GroupEnd() {
  out_ += '}';
  after_word_ = false;
}

void Writer::ControlWord(std::string_view word) {
  out_ += '\\';
  out_ += word;
  after_word_ = true;
}

void Writer::ControlWord(std::string_view word, int32_t param) {
  out_ += '\\';
  out_ += word;
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, param).ptr;
  out_.append(digits, end);
  after_word_ = true;
}

void Writer::ControlSymbol(char symbol) {
  out_ += '\\';
  out_ += symbol;
  // A symbol ends with its one character; a space after it would be text.
  after_word_ = false;
}

void Writer::HexByte(unsigned char byte) {
  out_ += "\\'";
  out_ += kHex[byte >> 4];
  out_ += kHex[byte & 0xF];
  after_word_ = false;
}

void Writer::UnicodeUnit(char16_t unit) {
  out_ += "\\u";
  char digits[8];
  const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<int16_t>(unit)).ptr;
  out_.append(digits, end);
  out_ += '?';
  after_word_ = false;
}

void Writer::Char(char32_t cp) {
  if (cp == '\t') {
    ControlWord("tab");
    return;
  }
  if (cp < 0x20) return;
  if (cp < 0x80) {
    const char c = static_cast<char>(cp);
    if (c == '\\' || c == '{' || c == '}') {
      ControlSymbol(c);
      return;
    }
    BeforeText();
    out_ += c;
    return;
  }
  const int byte = Cp1251Byte(cp);
  if (byte >= 0) {
    HexByte(static_cast<unsigned char>(byte));
    return;
  }
  UnicodeChar(cp);
}

void Writer::UnicodeChar(char32_t cp) {
  if (cp > 0x10FFFF) cp = 0xFFFD;
  if (cp > 0xFFFF) {
    // U+1F600 leaves 0xF600: the upper bits 0x3D give 0xD83D, the lower ten 0x200 give 0xDE00.
    cp -= 0x10000;
    UnicodeUnit(static_cast<char16_t>(0xD800 + (cp >> 10)));
    UnicodeUnit(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    return;
  }
  UnicodeUnit(static_cast<char16_t>(cp));
}

void Writer::Text(std::string_view cp1251) {
  for (char c : cp1251) {
    // Where char is signed, a byte from 0x80 up would be negative and fail the test below.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      HexByte(byte);
    } else {
      Char(byte);
    }
  }
}

void Writer::Binary(std::string_view data) {
  ControlWord("bin", static_cast<int32_t>(data.size()));
  // Written even before empty data: the space is the delimiter and is not counted in N.
  out_ += ' ';
  out_ += data;
  after_word_ = false;
}

void Writer::Emit(const Token& token) {
  switch (token.kind) {
    case TokenKind::kGroupStart:
      GroupStart();
      break;
    case TokenKind::kGroupEnd:
      GroupEnd();
      break;
    case TokenKind::kControlWord:
      if (token.has_param) {
        ControlWord(token.word, token.param);
      } else {
        ControlWord(token.word);
      }
      break;
    case TokenKind::kControlSymbol:
      // Drops the stray backslash and the malformed \' escape; written out, they could join with
      // what follows into another token.
      if (token.symbol != 0 && token.symbol != '\'') ControlSymbol(token.symbol);
      break;
    case TokenKind::kHexByte:
      HexByte(static_cast<unsigned char>(token.value));
      break;
    case TokenKind::kUnicode:
      UnicodeUnit(static_cast<char16_t>(token.value));
      break;
    case TokenKind::kBinary:
      Binary(token.text);
      break;
    case TokenKind::kText:
      Text(token.text);
      break;
  }
}

void Writer::LineBreak() {
  BeforeText();
  out_ += "\r\n";
}

void Writer::Raw(std::string_view rtf) {
  // Leaves after_word_ standing, so the next text still gets its space.
  if (rtf.empty()) return;
  const char first = rtf.front();
  if (first != '\\' && first != '{' && first != '}' && first != '\r' && first != '\n') BeforeText();
  out_ += rtf;
  // Relies on the fragment ending delimited: after one that ends in "\b", the text "x" would give
  // "\bx".
  after_word_ = false;
}

std::string Writer::Take() {
  if (after_word_) out_ += ' ';
  after_word_ = false;
  return std::move(out_);
}

std::string EscapeText(std::string_view cp1251) {
  Writer writer;
  writer.Text(cp1251);
  return writer.Take();
}

}  // namespace document::rtf
