// The glyph painter shared by the checkable paintings: expand box, radio circle,
// check box, tick and number badge, at the exact pixel geometry of the tree.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/ui/canvas.h"
#include "tree/checkable.h"
#include "tree/tree.h"

namespace tree {

inline constexpr platform::Color kGlyphColor = platform::Rgb(0, 0, 0);
inline constexpr platform::Color kGlyphDisabledColor = platform::Rgb(153, 153, 153);
inline constexpr platform::Color kTickColor = platform::Rgb(128, 0, 0);
inline constexpr platform::Color kHighlightColor = platform::Rgb(0, 192, 255);
inline constexpr platform::Color kBackgroundColor = platform::Rgb(255, 255, 255);
inline constexpr platform::Color kTextColor = platform::Rgb(0, 0, 0);
inline constexpr platform::Color kTextDisabledColor = platform::Rgb(170, 170, 170);

/// Rows are drawn only when their top lies in [kBandTop, surface height).
inline constexpr int kBandTop = -19;

/// What the glyphs of one row show.
struct TGlyphs {
  bool IsFolder = false;          // draw the expand box
  bool HasShownChildren = false;  // minus, otherwise plus
  bool HasChildren = false;       // box, otherwise a dot
  std::uint8_t Value = 0;
  TCheckKind Kind = ckNone;
  bool Enabled = false;
};

class TTreeDrawSys {
 public:
  /// Draws the glyphs on the canvas with (x, y) as the glyph start and moves x to
  /// where the label starts; nothing without a canvas.
  void DrawGlyphs(platform::Canvas* canvas, const TGlyphs& glyphs, int& x, int y) const;
};

/// The single painter, alive for the whole run.
extern TTreeDrawSys TreeDrawSysInst;

/// True when a row whose top is y is drawn on a surface of height max_y.
inline bool InBand(int y, int max_y) { return y >= kBandTop && y < max_y; }
/// The height of a row of the text: its text height, that of "T" when 0.
int RowHeight(const platform::Canvas& canvas, std::string_view text);

/// What a folder's painting does with a nil entry: the plain folder and the
/// root write "ERROR:NULL", the checkable folder skips it silently.
enum class NilChild { kShowError, kSkip };

/// Paints the displayed children of a folder with their glyph start at x:
/// children with OnDraw paint themselves, the others are numbered and written
/// as plain labels. Returns the next free row number. Without a canvas the
/// rows are only numbered.
std::uint32_t PaintChildren(const TreeDir& folder, TTree* tree, platform::Canvas* canvas, int max_y,
                            int x, int& y, std::uint32_t next_row, std::uint32_t selected_row,
                            int& highlight_x, NilChild nil);

}  // namespace tree
