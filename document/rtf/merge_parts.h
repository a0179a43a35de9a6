// What the three parts of the merger share: the words that refer to the tables, the rewrite
// of a normalised body, and the page-break paragraph. Internal to the merger (merge.cpp,
// merge_known_header.cpp, merge_body_file.cpp).
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "document/rtf/document.h"
#include "document/rtf/tokenizer.h"
#include "document/rtf/writer.h"

namespace document::rtf::merging {

enum class RefKind { kNone, kFont, kColor, kStyle };

/// What the tables entry a control word refers to is: a font, a colour, a style or none.
RefKind ReferenceKind(std::string_view w);

/// The token is text or starts a group (what a page break before waits for).
bool IsContent(const Token& t);
bool EndsParagraph(const Token& t);
bool IsText(const Token& t);
bool StartsTable(const Token& t);

using NumberMap = std::unordered_map<int, int>;

struct Maps {
  NumberMap font, color, style;
  int Map(RefKind kind, int n) const {
    const NumberMap& m = kind == RefKind::kFont ? font : kind == RefKind::kColor ? color : style;
    auto it = m.find(n);
    return it == m.end() ? n : it->second;
  }
};

/// Writes a paragraph one point high that carries a page break before a table.
void WriteBreakParagraph(Writer& w);

struct RewriteOptions {
  const Maps* maps = nullptr;
  int plain_font = -1;  // written after every \plain (the pasted default font), -1: none
  bool page_break_before = false;
};

/// Rewrites a normalised body: references renumbered by `options.maps`; with a page break
/// before, \pagebb is written into the paragraph properties of the first paragraph (after
/// each \pard up to its first text), or a break paragraph before a table that comes first.
/// `open_paragraph` tells whether the text ends inside a paragraph.
std::string Rewrite(std::string_view body, const RewriteOptions& options, bool& open_paragraph);

}  // namespace document::rtf::merging
