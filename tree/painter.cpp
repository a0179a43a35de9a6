/*
 * Paints the rows of a tree from top to bottom in one recursive pass. A folder draws its own row,
 * then PaintChildren walks its children and hands those with OnDraw the running y and the next row
 * number, so a nested folder advances both for whatever follows it. With a canvas, rows outside
 * the band are still numbered and measured though not drawn. The node found on the selected row is
 * reported to the root on the way.
 */
#include "tree/painter.h"

#include <string>

namespace tree {

TTreeDrawSys TreeDrawSysInst;

namespace {

constexpr std::string_view kNilLabel = "ERROR:NULL";

// The highlight rule of self-painting nodes: compared with the row the node
// received in the previous paint, before its new row is given.
bool HighlightIfSelected(TreeClass& node, platform::Canvas& canvas, int x,
                         std::uint32_t selected_row, int& highlight_x) {
  TTree* root = node.FindTree();
  if (root ? !root->HadSelectedRow(node) : node.Row != selected_row) return false;
  highlight_x = x;
  canvas.SetBrushColor(kHighlightColor);
  // ClickAt relies on this record after its repaint to learn which node lies on the clicked row.
  if (root) root->NoteHighlighted(&node);
  return true;
}

// Gives the node its row number of this paint.
void NumberRow(TreeClass& node, std::uint32_t row) {
  if (TTree* root = node.FindTree())
    root->NumberRow(node, row);
  else
    node.Row = row;
}

// A row's label: grey when the node is disabled; black text and, after a
// highlight, the white brush again afterwards.
void WriteLabel(platform::Canvas& canvas, int x, int y, const TreeClass& node, bool highlighted) {
  if (!node.Enabled) canvas.SetFontColor(kTextDisabledColor);
  canvas.TextOut(x, y, node.Text());
  canvas.SetFontColor(kTextColor);
  if (highlighted) canvas.SetBrushColor(kBackgroundColor);
}

// Uses the same test as PaintChildren, Shown and Visible together, so an expanded folder whose
// children are all filtered out gets the plus again.
bool HasDisplayedChild(const TreeDir& folder) {
  for (const TreeClass* child : folder.Items())
    if (child && child->Shown && child->Visible) return true;
  return false;
}

// Must measure the same text as the ckNumber case of DrawGlyphs, or the children of a numbered
// folder would shift sideways when it scrolls out of view.
int BadgeWidth(const platform::Canvas& canvas, std::uint8_t value) {
  return canvas.TextWidth(std::to_string(value));
}

}  // namespace

int RowHeight(const platform::Canvas& canvas, std::string_view text) {
  int h = canvas.TextHeight(text);
  // A label measured as 0 high would leave y where it is, and the next row would be painted over
  // this one.
  return h != 0 ? h : canvas.TextHeight("T");
}

// Example for a folder with a check box and x = 50: the expand box spans 38 to 48, the check box
// 50 to 64, and x comes back as 65 for the label.
void TTreeDrawSys::DrawGlyphs(platform::Canvas* canvas, const TGlyphs& glyphs, int& x,
                              int y) const {
  if (!canvas) return;
  platform::Canvas& c = *canvas;
  c.SetPenWidth(1);
  c.SetPenColor(glyphs.Enabled ? kGlyphColor : kGlyphDisabledColor);
  // The caller may already have set the highlight colour, so it is kept here and put back after
  // the shapes for the label to be written with.
  const platform::Color brush = c.BrushColor();
  c.SetBrushStyle(platform::BrushStyle::kClear);

  if (glyphs.IsFolder) {
    x -= 12;
    if (glyphs.HasChildren) {
      c.Rectangle(x, y + 2, x + 10, y + 12);
      c.SetPenWidth(2);
      c.MoveTo(x + 2, y + 7);
      c.LineTo(x + 7, y + 7);
      if (!glyphs.HasShownChildren) {  // the vertical stroke makes the minus a plus
        c.MoveTo(x + 5, y + 4);
        c.LineTo(x + 5, y + 9);
      }
    } else {
      c.RoundRect(x + 2, y + 2, x + 7, y + 7, 3, 3);
    }
    x += 12;
  }

  c.SetPenWidth(1);
  // The number badge advances x by its own width plus 2, radio and check box advance it by 15
  // further down, and ckNone leaves the label at x.
  switch (glyphs.Kind) {
    case ckRadio:
      c.Ellipse(x, y, x + 14, y + 14);
      break;
    case ckCheckBox:
      c.Rectangle(x, y, x + 14, y + 14);
      break;
    case ckNumber: {
      const std::string number = std::to_string(glyphs.Value);
      const int w = c.TextWidth(number);
      c.RoundRect(x, y, x + w, y + 14, 5, 5);
      c.TextOut(x, y, number);
      x += w + 2;
      break;
    }
    case ckNone:
      break;
  }
  c.SetBrushStyle(platform::BrushStyle::kSolid);
  c.SetBrushColor(brush);

  if (glyphs.Kind == ckRadio || glyphs.Kind == ckCheckBox) {
    if (glyphs.Value != 0) {
      c.SetPenColor(kTickColor);
      c.SetPenWidth(2);
      c.MoveTo(x + 3, y + 7);
      c.LineTo(x + 4, y + 11);
      c.LineTo(x + 11, y + 4);
    }
    x += 15;
  }
}

std::uint32_t PaintChildren(const TreeDir& folder, TTree* tree, platform::Canvas* canvas, int max_y,
                            int x, int& y, std::uint32_t next_row, std::uint32_t selected_row,
                            int& highlight_x, NilChild nil) {
  for (TreeClass* child : folder.Items()) {
    if (!child) {
      // A nil entry never takes a row number, even where its error text takes up height.
      if (nil == NilChild::kSkip || !canvas) continue;
      if (InBand(y, max_y)) canvas->TextOut(x, y, kNilLabel);
      y += canvas->TextHeight(kNilLabel);
      continue;
    }
    // Skipping the child skips its whole subtree: nothing below it is numbered, and the old Row
    // values stay in place.
    if (!child->Shown || !child->Visible) continue;
    if (child->OnDraw) {
      next_row = child->OnDraw(max_y, x, y, next_row, selected_row, highlight_x);
      continue;
    }
    // A plain child is numbered first and compared with its new number.
    if (tree)
      tree->NumberRow(*child, next_row++);
    else
      child->Row = next_row++;
    if (!canvas) continue;
    if (InBand(y, max_y)) {
      // The tree is asked first so that a plain child matching by its new number does not become a
      // second highlight after another row was already noted in this paint.
      const bool highlighted = child->Row == selected_row && !(tree && tree->PaintedSelectedRow());
      if (highlighted) {
        highlight_x = x;
        canvas->SetBrushColor(kHighlightColor);
        if (tree) tree->NoteHighlighted(child);
      }
      WriteLabel(*canvas, x, y, *child, highlighted);
    }
    // Advanced for rows out of view too, since the position of each later row depends on it.
    y += RowHeight(*canvas, child->Text());
  }
  return next_row;
}

std::uint32_t TTreeDir::PaintPlainFolder(int max_y, int x, int& y, std::uint32_t next_row,
                                         std::uint32_t selected_row, int& highlight_x) {
  platform::Canvas* canvas = GetCanvas();
  if (!canvas) return 0;
  if (InBand(y, max_y)) {
    const bool highlighted = HighlightIfSelected(*this, *canvas, x, selected_row, highlight_x);
    WriteLabel(*canvas, x, y, *this, highlighted);
  }
  y += RowHeight(*canvas, Text());
  // Must follow the highlight test, which needs the previous number. If three rows open above a
  // node that had row 5, it is still found as row 5 and then becomes row 8.
  NumberRow(*this, next_row++);
  return PaintChildren(*this, FindTree(), canvas, max_y, x + 20, y, next_row, selected_row,
                       highlight_x, NilChild::kShowError);
}

std::uint32_t TTreeSys::PaintCheckLeaf(int max_y, int x, int& y, std::uint32_t next_row,
                                       std::uint32_t selected_row, int& highlight_x) {
  platform::Canvas* canvas = GetCanvas();
  if (InBand(y, max_y)) {
    if (!canvas) return 0;
    TGlyphs glyphs;
    glyphs.Enabled = Enabled;
    glyphs.Value = CheckValue;
    glyphs.Kind = CheckKind;
    const bool highlighted = HighlightIfSelected(*this, *canvas, x, selected_row, highlight_x);
    // DrawGlyphs moves its argument to the label, while highlight_x has to stay at the glyph
    // start, from which ClickAt measures dx.
    int text_x = x;
    TreeDrawSysInst.DrawGlyphs(canvas, glyphs, text_x, y);
    WriteLabel(*canvas, text_x, y, *this, highlighted);
  }
  if (canvas) y += RowHeight(*canvas, Text());
  // Numbering does not depend on the band, so scrolling alone leaves the row numbers unchanged.
  NumberRow(*this, next_row);
  return next_row + 1;
}

std::uint32_t TTreeDirSys::PaintCheckFolder(int max_y, int x, int& y, std::uint32_t next_row,
                                            std::uint32_t selected_row, int& highlight_x) {
  platform::Canvas* canvas = GetCanvas();
  int text_x = x;
  if (InBand(y, max_y)) {
    if (!canvas) return 0;
    TGlyphs glyphs;
    glyphs.IsFolder = true;
    glyphs.HasShownChildren = HasDisplayedChild(*this);
    // Counts nil and hidden entries as well, so a folder with everything filtered out keeps its
    // box.
    glyphs.HasChildren = Count() > 0;
    glyphs.Enabled = Enabled;
    glyphs.Value = CheckValue;
    glyphs.Kind = CheckKind;
    const bool highlighted = HighlightIfSelected(*this, *canvas, x, selected_row, highlight_x);
    TreeDrawSysInst.DrawGlyphs(canvas, glyphs, text_x, y);
    WriteLabel(*canvas, text_x, y, *this, highlighted);
  } else if (CheckKind == ckRadio || CheckKind == ckCheckBox) {
    // With x = 22 the children start at 22 + 15 + 20 = 57, the same column as when DrawGlyphs
    // moved text_x to 37.
    text_x += 15;  // the children keep their column while the folder is out of view
  } else if (CheckKind == ckNumber && canvas) {
    text_x += BadgeWidth(*canvas, CheckValue) + 2;
  }
  if (canvas) y += RowHeight(*canvas, Text());
  NumberRow(*this, next_row++);
  return PaintChildren(*this, FindTree(), canvas, max_y, text_x + 20, y, next_row, selected_row,
                       highlight_x, NilChild::kSkip);
}

}  // namespace tree
