// Walks the body of a normalised document and reports its visible content
// with the character and paragraph state in force (internal to the toolkit).
#pragma once

#include <string_view>
#include <vector>

#include "document/rtf/document.h"

namespace document::rtf {

struct CharState {
  int font = 0;
  int half_points = 24;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  int color = 0;  // \cfN
};

struct ParaState {
  char alignment = 'l';  // l c r j
  bool in_table = false;
  bool page_break_before = false;
};

class ContentHandler {
 public:
  virtual ~ContentHandler() = default;
  /// Visible text (code page 1251, '?' for characters it lacks).
  virtual void OnText(std::string_view text, const CharState& chars, const ParaState& para) = 0;
  virtual void OnParagraphEnd(const ParaState& para) = 0;
  virtual void OnLineBreak(const ParaState& para) = 0;
  virtual void OnCellEnd(const ParaState& para) = 0;
  /// cell_edges: the \cellxN of the row definition in force.
  virtual void OnRowEnd(const std::vector<int>& cell_edges) = 0;
  virtual void OnPageBreak() = 0;
};

/// Reports the content of document.body to handler.
void WalkContent(const Document& document, ContentHandler& handler);

}  // namespace document::rtf
