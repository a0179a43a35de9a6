// libFuzzer target: RTF from outside (templates, the clipboard, a converter's output)
// through the tokenizer, the normaliser, the merge of pastes and the plain text. Two
// properties hold:
// - the input reads as the same text before and after a normalise, unless a font, colour or
//   style table stands inside a group other than the document's: the normaliser drops such a
//   table, and what followed it in its group may then read as a header group, whose text is
//   not the document's (the smallest such input: {\rtf{{\fonttbl}\revtbl x}});
// - the letters, digits and blanks of the input, put as text into a small document, come out
//   of a normalise as that text: text outside control words survives it.
// The inputs of fuzz/seeds/rtf once read as other text after a normalise
// (Normalize.KeepsTheTextOfOddDocuments holds them).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "document/rtf/merge.h"
#include "document/rtf/normalize.h"
#include "document/rtf/plain_text.h"
#include "document/rtf/tokenizer.h"

namespace {

namespace r = document::rtf;

/// True when a font, colour or style table stands inside a group other than the document's.
bool HasNestedTable(std::string_view rtf) {
  int depth = 0;
  for (const r::Token& t : r::TokenList(rtf)) {
    if (t.kind == r::TokenKind::kGroupStart) ++depth;
    if (t.kind == r::TokenKind::kGroupEnd) --depth;
    if (depth >= 3 && (t.Is("fonttbl") || t.Is("colortbl") || t.Is("stylesheet"))) return true;
  }
  return false;
}

/// The input's plain characters (code page 1251) and the same as RTF text.
void PlainCharacters(std::string_view input, std::string& text, std::string& rtf) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (char ch : input) {
    auto c = static_cast<unsigned char>(ch);
    bool ascii = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == ' ' || c == '.' || c == ',' || c == '-';
    if (ascii) {
      text += ch;
      rtf += ch;
    } else if (c >= 0xC0) {  // Cyrillic letters, written as escapes the way Word does
      text += ch;
      rtf += "\\'";
      rtf += kHex[c >> 4];
      rtf += kHex[c & 15];
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view rtf(reinterpret_cast<const char*>(data), size);
  const std::string normal = r::Normalize(rtf);
  if (r::PlainText(normal) != r::PlainText(rtf) && !HasNestedTable(rtf)) __builtin_trap();
  r::MergedDocument document(rtf);
  document.Paste(rtf);
  document.AppendPageBreak();
  document.Paste(normal);
  r::Normalize(document.ToRtf());

  std::string text, body;
  PlainCharacters(rtf, text, body);
  const std::string simple =
      "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fcharset204 Arial;}}\\f0 " + body +
      "\\par}";
  if (r::PlainText(r::Normalize(simple)) != text + "\n") __builtin_trap();
  return 0;
}
