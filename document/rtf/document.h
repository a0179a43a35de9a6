// A document split into its header tables and its body, in the Word-style
// form the template store relies on: \ansi\ansicpg1251, text of code page 1251
// as \'xx (lower-case hex), other characters as \uN?, charset 204 for the fonts
// that carry Cyrillic text, no line breaks inside text runs, every control
// word delimited.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace document::rtf {

struct FontEntry {
  int number = 0;
  std::string family;     // "froman", "fswiss", ... (without the backslash); may be empty
  int charset = 0;        // \fcharsetN
  int pitch = -1;         // \fprqN, -1 when absent
  std::string name;       // the font name in code page 1251, without the ';'
  std::string extra;      // the rest of the entry as RTF (\panose, \falt groups ...)
  bool cyrillic = false;  // Cyrillic text is written in this font
};

struct ColorEntry {
  bool automatic = true;  // the empty entry ";"
  int red = 0, green = 0, blue = 0;
  bool operator==(const ColorEntry&) const = default;
};

enum class StyleKind { kParagraph, kCharacter, kSection, kTable };

struct StyleEntry {
  StyleKind kind = StyleKind::kParagraph;
  int number = 0;    // \sN, \csN, \dsN, \tsN (0 for a paragraph style without \s)
  std::string name;  // in code page 1251, without the ';'
  std::string body;  // the entry's RTF between its number and its name
};

struct Document {
  /// Control words of the header before the font table, after \rtf1
  /// (\ansi\ansicpg1251 always first), e.g. "\ansi\ansicpg1251\deff0\deflang1049".
  std::string header;
  int default_font = 0;  // \deffN
  std::vector<FontEntry> fonts;
  std::vector<ColorEntry> colors;  // empty: no colour table
  std::vector<StyleEntry> styles;  // empty: no style sheet
  /// The other header groups as RTF (\info, list tables, generator ...).
  std::string header_groups;
  /// Document formatting control words before the first section or
  /// paragraph (\paperw, \margl, \viewkind ...).
  std::string doc_format;
  /// The body: sections, paragraphs and tables, as normalised RTF.
  std::string body;

  const FontEntry* FindFont(int number) const;
};

/// Parses any RTF (Word, LibreOffice, hand-written; malformed input gives
/// what could be read) into the normalised form.
Document ParseDocument(std::string_view rtf);

/// Where ParseDocument finds the body of an RTF text: the offset of its first body
/// token (the header groups, header words and document formatting come before it),
/// and the code page the header declares (1251 or 1252, as ParseDocument reads it).
struct BodyStart {
  std::size_t offset = 0;
  int ansicpg = 1252;
};
/// Reads the header only; nullopt when the text is not RTF.
std::optional<BodyStart> FindBodyStart(std::string_view rtf);

/// An empty Word-style document: default font Times New Roman (charset 204),
/// an automatic colour, the "Normal" style, an A4 page.
Document EmptyDocument();

/// The document as RTF text; body_tail is RTF written after the body.
std::string ToRtf(const Document& document, std::string_view body_tail = {});

/// The RTF of one font entry, colour table, style entry (used by ToRtf).
std::string FontEntryRtf(const FontEntry& font);
std::string StyleEntryRtf(const StyleEntry& style);

}  // namespace document::rtf
