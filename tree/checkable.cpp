/*
 * Turns clicks on checkable nodes into TNodeState messages and applies them. Click ends in
 * ClickCheck, which hands a message to the node's own ApplyState and, when a radio node or check
 * box goes on, to the ancestors. ApplyOwnState stores the value, and a folder then passes the
 * message to the children TakesFromParent admits. The leaf and folder classes share these helpers
 * by passing themselves twice, as TreeClass and as Checkable. Labels carry kind and mark in a
 * suffix that LabelOf writes and ReadLabel parses.
 */
#include "tree/checkable.h"

#include <string>

#include "platform/ui/canvas.h"

namespace tree {

bool PropagateDown = true;

namespace {

TNodeState Message(std::uint8_t value, TCheckKind kind, bool down) {
  TNodeState state;
  state.Value = value;
  state.Kind = kind;
  state.Down = down;
  return state;
}

// Callers clear Down first; otherwise each checkable ancestor would push the value back down to
// its other children.
void ApplyToAncestors(const TreeClass& node, const TNodeState& state) {
  for (TreeDir* p = node.Parent; p != nullptr; p = p->Parent) p->ApplyState(state);
}

// A click on the glyph of a checkable node (after the folder's expand zone).
void ClickCheck(TreeClass& node, Checkable& check, bool folder, int dx) {
  const bool down = folder ? PropagateDown : true;
  switch (check.CheckKind) {
    case ckRadio:
      // A radio node that is already on ignores the click, so a click can select but never clear
      // it.
      if (dx < 15 && node.Enabled && check.CheckValue == 0) {
        // 255 means plain "on": ApplyOwnState stores it as 1 whatever the receiver's kind.
        TNodeState state = Message(255, check.CheckKind, down);
        node.ApplyState(state);
        state.Down = false;
        ApplyToAncestors(node, state);
      }
      break;
    case ckCheckBox:
      if (dx < 15 && node.Enabled) {
        TNodeState state = Message(check.CheckValue ^ 1, check.CheckKind, down);
        node.ApplyState(state);
        // CheckValue is read again after ApplyState, so only a box that has just gone on tells its
        // ancestors; clearing one leaves them as they are.
        if (check.CheckValue != 0) {
          state.Down = false;
          ApplyToAncestors(node, state);
        }
      }
      break;
    case ckNumber:
      if (node.Enabled) {
        const platform::Canvas* canvas = node.GetCanvas();
        // With no canvas the width is 0, and only a click with a negative dx gets through.
        const int width = canvas ? canvas->TextWidth(std::to_string(check.CheckValue)) : 0;
        // A click switches between zero and one: 7 becomes 0, and 0 is sent 255, which is stored
        // as 1. Ancestors are not told.
        if (dx < width)
          node.ApplyState(Message(check.CheckValue == 0 ? 255 : 0, check.CheckKind, down));
      }
      break;
    case ckNone:
      break;
  }
}

// Sets the node's own value; true when a folder must forward the message down.
bool ApplyOwnState(TreeClass& node, Checkable& check, const TNodeState& state) {
  if (state.Excluded != 0) return false;
  // Zero clears a node of any kind and stops here even with Down set, so clearing a folder leaves
  // the marks below it alone.
  if (state.Value == 0) {
    check.CheckValue = 0;
    return false;
  }
  switch (check.CheckKind) {
    case ckRadio:
      if (node.Parent) {
        // The loop does not skip the node itself, which is why its own value is set only after it.
        for (TreeClass* sibling : node.Parent->Items()) {
          if (!sibling) continue;
          TNodeState s = sibling->GetState();
          if (s.Kind == ckRadio && s.Excluded == 0) sibling->ApplyState(TNodeState{});
        }
        check.CheckValue = 1;
      }
      break;
    case ckNumber:
      // 12 is stored as 12, while 255, the general "on", becomes 1.
      check.CheckValue = state.Value < 255 ? state.Value : 1;
      break;
    case ckNone:
    case ckCheckBox:
      check.CheckValue = 1;
      break;
  }
  return state.Down;
}

// Radio and check-box children take a value; a radio child only when it is selected.
bool TakesFromParent(const TNodeState& child_state) {
  if (child_state.Excluded != 0) return false;
  // Number children and those without a kind refuse, so a message from the folder stops at them.
  return child_state.Kind == ckCheckBox || (child_state.Kind == ckRadio && child_state.Value != 0);
}

// "Steel" as a checked check box gives "Steel(#t)"; the number and none kinds give the bare text.
std::string LabelOf(const std::string& text, const Checkable& check) {
  const char marker = check.CheckValue != 0 ? 't' : 'f';
  switch (check.CheckKind) {
    case ckRadio:
      return text + "(*" + marker + ")";
    case ckCheckBox:
      return text + "(#" + marker + ")";
    default:
      return text;
  }
}

// Splits at the first parenthesis: "A(*t)" gives the text "A" and a selected radio node. A label
// without one changes nothing, neither text nor check fields.
void ReadLabel(TreeClass& node, Checkable& check, std::string_view text) {
  const std::size_t open = text.find('(');
  if (open == std::string_view::npos) return;
  node.SetText(text.substr(0, open));
  const char kind = open + 1 < text.size() ? text[open + 1] : '\0';
  if (kind == '#' || kind == '*') {
    check.CheckKind = kind == '#' ? ckCheckBox : ckRadio;
    check.CheckValue = open + 2 < text.size() && text[open + 2] == 't' ? 1 : 0;
  } else {
    check.CheckKind = ckNone;
  }
}

void CopyCheck(const Checkable& from, TreeClass& target) {
  if (Checkable* to = AsCheckable(&target)) {
    to->CheckValue = from.CheckValue;
    to->CheckKind = from.CheckKind;
  }
}

TNodeState StateOf(const Checkable& check) {
  return Message(check.CheckValue, check.CheckKind, false);
}

}  // namespace

Checkable* AsCheckable(TreeClass* node) { return dynamic_cast<Checkable*>(node); }
const Checkable* AsCheckable(const TreeClass* node) { return dynamic_cast<const Checkable*>(node); }

// ---- TTreeSys -------------------------------------------------------------

TTreeSys::TTreeSys(TreeDir* parent, std::string_view text, LabelMode mode)
    : TTreeFile("TTreeSys", parent, text, mode) {
  // The handler captures this and so belongs to this one object. Copies are built through the
  // constructor, which binds a handler of their own.
  OnDraw = [this](int max_y, int x, int& y, std::uint32_t next_row, std::uint32_t selected_row,
                  int& highlight_x) {
    return PaintCheckLeaf(max_y, x, y, next_row, selected_row, highlight_x);
  };
}

std::string TTreeSys::GetLabel() const { return LabelOf(Text(), *this); }
void TTreeSys::SetLabel(std::string_view text) { ReadLabel(*this, *this, text); }

void TTreeSys::CopyTo(TreeClass& target) const {
  TTreeFile::CopyTo(target);
  // The check fields go only to a target of the same class or one derived from it; others get just
  // the base fields.
  if (dynamic_cast<TTreeSys*>(&target)) CopyCheck(*this, target);
}

std::unique_ptr<TreeClass> TTreeSys::CopyTo() const {
  // Text() is already expanded; expanding it again would act on any percent sign left in it and
  // could advance AutoCounter.
  auto copy = std::make_unique<TTreeSys>(nullptr, Text(), LabelMode::kVerbatim);
  CopyTo(*copy);
  return copy;
}

bool TTreeSys::Click(int dx, int) {
  ClickCheck(*this, *this, false, dx);
  return true;
}

void TTreeSys::ApplyState(const TNodeState& state) { ApplyOwnState(*this, *this, state); }

TNodeState TTreeSys::GetState() const { return StateOf(*this); }

// ---- TTreeDirSys ----------------------------------------------------------

TTreeDirSys::TTreeDirSys(TreeDir* parent, std::string_view text, LabelMode mode)
    : TTreeDir("TTreeDirSys", parent, text, mode) {
  OnDraw = [this](int max_y, int x, int& y, std::uint32_t next_row, std::uint32_t selected_row,
                  int& highlight_x) {
    return PaintCheckFolder(max_y, x, y, next_row, selected_row, highlight_x);
  };
}

std::string TTreeDirSys::GetLabel() const { return LabelOf(Text(), *this); }
void TTreeDirSys::SetLabel(std::string_view text) { ReadLabel(*this, *this, text); }

void TTreeDirSys::CopyTo(TreeClass& target) const {
  TTreeDir::CopyTo(target);
  if (dynamic_cast<TTreeDirSys*>(&target)) CopyCheck(*this, target);
}

std::unique_ptr<TreeClass> TTreeDirSys::CopyTo() const {
  auto copy = std::make_unique<TTreeDirSys>(nullptr, Text(), LabelMode::kVerbatim);
  CopyTo(*copy);
  return copy;
}

bool TTreeDirSys::Click(int dx, int) {
  // Tested ahead of the mark, because ClickCheck has no lower bound on dx and would toggle the
  // mark for an expand click too.
  if (dx >= -14 && dx <= -3) {
    SetExpanded(!Expanded);
    return true;
  }
  ClickCheck(*this, *this, true, dx);
  return true;
}

void TTreeDirSys::ApplyState(const TNodeState& state) {
  // False also covers a zero or excluded message, so children hear only of a folder going on with
  // Down set.
  if (!ApplyOwnState(*this, *this, state)) return;
  for (TreeClass* child : Items())
    if (child && TakesFromParent(child->GetState())) child->ApplyState(state);
}

TNodeState TTreeDirSys::GetState() const { return StateOf(*this); }

bool TTreeDirSys::AcceptsClick(int dx) const { return dx > -14; }

VPArray TTreeDirSys::CollectData() const {
  VPArray out;
  // An unchecked category hides everything below it, checked leaves included.
  if (CheckValue == 0) return out;
  for (const TreeClass* child : Items()) {
    if (!child) continue;  // a nil entry contributes nothing
    if (const auto* leaf = dynamic_cast<const TTreeSys*>(child)) {
      if (leaf->CheckValue != 0) out.push_back(leaf->Data);
    } else if (child->IsFolder()) {
      // The call is virtual: a checkable subfolder applies its own check, a plain one collects
      // regardless.
      VPArray sub = static_cast<const TreeDir*>(child)->CollectData();
      out.insert(out.end(), sub.begin(), sub.end());
    } else {
      out.push_back(child->Data);
    }
  }
  if (Data) out.push_back(Data);
  return out;
}

// ---- factory and folder operation -----------------------------------------

std::unique_ptr<TreeClass> NewSysNode(TCheckKind kind, bool folder, std::string_view text,
                                      std::uint8_t value, LabelMode mode) {
  // Generic because the two branches pass different unique_ptr types; both are moved into the base
  // pointer on return.
  auto checked = [&](auto node) -> std::unique_ptr<TreeClass> {
    node->CheckKind = kind;
    node->CheckValue = value;
    return node;
  };
  if (folder) return checked(std::make_unique<TTreeDirSys>(nullptr, text, mode));
  return checked(std::make_unique<TTreeSys>(nullptr, text, mode));
}

void SetChildrenState(TreeDir* folder, std::uint8_t value) {
  if (!folder) return;
  for (TreeClass* child : folder->Items()) {
    if (!child) continue;
    TNodeState state = child->GetState();
    // Judged before state.Value is overwritten; with the new value in place an unselected radio
    // child would be admitted too.
    const bool takes = TakesFromParent(state);
    state.Value = value;
    state.Down = PropagateDown;
    if (takes) child->ApplyState(state);
  }
}

}  // namespace tree
