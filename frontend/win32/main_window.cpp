/*
 * Builds the main window from the design tables, passes the user's input to the window logic it
 * inherits, and shows what that logic reports. The constructor makes the window and its controls,
 * then the progress interface, the document window and the office hooks, and last starts the
 * logic, which draws the tree into canvas_. Static window procedures find the form object and hand
 * messages to its On...Message methods. The tree is painted into canvas_ first and copied to the
 * control at WM_PAINT, so a change of the picture is followed by an InvalidateRect of TreeCanvas.
 * Long commands pump messages, so handlers can run while a command is still at work.
 */
#include "frontend/win32/main_window.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cwchar>
#include <stdexcept>

#include "document/office/office_engine.h"
#include "frontend/win32/document_window.h"
#include "frontend/win32/preview_window.h"
#include "frontend/win32/win32_text.h"
#include "frontend/win32/window_font.h"
#include "frontend/window/form_design.h"
#include "frontend/window/status_fit.h"
#include "platform/open_folder.h"
#include "platform/wide_text.h"

namespace frontend::win32 {

namespace form1 = window::form1;
using frontend::win32::ControlText;
using frontend::win32::ToWide;

namespace {

constexpr wchar_t kFormClass[] = L"ObzornikTForm1";
constexpr wchar_t kPanelClass[] = L"ObzornikPanel";
constexpr wchar_t kCanvasClass[] = L"ObzornikTreeCanvas";

// Control identifiers of WM_COMMAND.
enum ControlId : int {
  // Starting at 101 keeps these clear of IDCANCEL, which is 2 and is handled in the same switch of
  // OnCommand.
  kIdButton1 = 101,
  kIdButton2,
  kIdButton3,
  kIdStop,
  kIdCB1,
  kIdCB2,
  kIdCBNir,
  kIdCBM,
  kIdCBMp34,
  kIdCBYear,
  kIdE,
  kIdRGPri,
  kIdRadio0,  // the three radio buttons of RGPri follow
  // The radio buttons take kIdRadio0 + i. Counted from 101, kIdRadio0 is 113, so 114 and 115
  // belong to the second and third button and the status bar gets 116.
  kIdStatB = kIdRadio0 + 3,
  kIdMenuCsv,
  kIdMenuXlsx,
  kIdMenuTotals,
  kIdMenuOpenFolder,
};

// A combo box's window height takes its dropped list: twelve items of 16 pixels.
constexpr int kComboListHeight = 12 * 16 + 2;

// For the texts of the design tables and the constants of the window, which are UTF-8. Strings
// coming from the logic go through ToWide instead.
std::wstring Wide(const char* utf8) { return platform::WideFromUtf8(utf8); }

using frontend::win32::Scaled;

// The width of a text in the font, in design pixels (rounded up), as the designer measures.
int DesignTextWidth(HFONT font, const std::wstring& text) {
  HDC dc = ::GetDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, font);
  SIZE size{};
  ::GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  // 96 design pixels at the current scale give the DPI, 144 at 150 %. A text of 100 real pixels is
  // then (9600 + 143) / 144 = 67 design pixels, rounded up so that its last letter is not cut.
  const int dpi = Scaled(96);
  return (static_cast<int>(size.cx) * 96 + dpi - 1) / dpi;
}

bool Checked(HWND button) { return ::SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// The window size whose client area is `client` with this window's style.
SIZE FrameSize(HWND hwnd, window::Size client) {
  // AdjustWindowRectEx moves the edges outwards from the client area, so left and top become
  // negative. With borders of 8 and a title of 31 pixels, left is -8 and right is width + 8: the
  // frame is 16 wider and 39 higher.
  RECT r{0, 0, client.width, client.height};
  ::AdjustWindowRectEx(&r, static_cast<DWORD>(::GetWindowLongPtrW(hwnd, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(::GetWindowLongPtrW(hwnd, GWL_EXSTYLE)));
  return {r.right - r.left, r.bottom - r.top};
}

void AddHint(HWND tips, HWND parent, HWND control, const char* text_utf8) {
  std::wstring text = Wide(text_utf8);
  TOOLINFOW info{};
  info.cbSize = sizeof(info);
  // TTF_IDISHWND makes uId a window handle, and TTF_SUBCLASS lets the tooltip watch the control's
  // mouse messages itself, so nothing has to be relayed to it.
  info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  info.hwnd = parent;
  info.uId = reinterpret_cast<UINT_PTR>(control);
  info.lpszText = text.data();
  ::SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

}  // namespace

// The order of the steps matters: the font before the controls, which are measured with it; the
// controls before ui_, which takes the progress bar; the document window before the hooks that use
// it; and ui_ before FormCreate, which passes it on to the logic.
TForm1::TForm1(const platform::Machine& machine, bool quit_on_close, int document_follow_ms)
    : MainWindowLogic(machine),
      quit_on_close_(quit_on_close),
      panel3_(form1::kPanel3Design),
      panel1_({form1::kPanel1.rect.width, form1::kPanel1.rect.height}) {
  frontend::win32::RegisterCommonControls();
  const auto face = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  RegisterWindowClass(kFormClass, FormProc, 0, face);
  RegisterWindowClass(kPanelClass, PanelProc, 0, face);
  // Without CS_DBLCLKS the canvas would get no WM_LBUTTONDBLCLK. It has no background brush, since
  // its picture covers it.
  RegisterWindowClass(kCanvasClass, CanvasProc, CS_DBLCLKS);
  font_ = frontend::win32::CreateWindowFont(frontend::win32::kWindowFontPixels);
  // The frame, title bar included, goes to the screen's corner; the client area has the
  // design size. The form never paints over its controls (they would stay blank after a
  // resize): the group box, which leaves its inside to the form, erases that itself.
  hwnd_ = ::CreateWindowExW(WS_EX_CONTROLPARENT, kFormClass, Wide(window::kMainCaption).c_str(),
                            WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, CW_USEDEFAULT,
                            CW_USEDEFAULT, nullptr, nullptr, ::GetModuleHandleW(nullptr), this);
  if (!hwnd_)
    throw std::runtime_error("cannot open the window; run a command instead (obzornik --help)");
  // The frame is computed from the styles of the window that now exists. The WM_SIZE that this
  // resize sends is ignored, as StatB is still null.
  const SIZE frame = FrameSize(hwnd_, ScaledSize(form1::kDesignSize));
  ::SetWindowPos(hwnd_, nullptr, 0, 0, frame.cx, frame.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  CreateControls();
  ui_ = std::make_unique<frontend::win32::Win32CommandUi>(hwnd_, G);
  document_window_ = std::make_unique<DocumentWindow>(document_follow_ms);
  document_window_->OnEscape = [this] { StopCommand(); };
  // The three hooks capture this object, so the destructor has to take them back before anything
  // they use is gone.
  document::office::SetOfficeViewHook([this](const document::office::OfficeView& view) {
    // The document opens beside this window, which stays on top while the batch runs.
    const HWND document = document_window_->Handle();
    // Only a hidden document window is moved to the right edge of this one, before Update shows
    // it. While it is visible it stays where the user has put it.
    if (view.visible && !::IsWindowVisible(document)) {
      RECT own{};
      ::GetWindowRect(hwnd_, &own);
      ::SetWindowPos(document, nullptr, own.right, own.top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    document_window_->Update(view);
  });
  // A conversion through LibreOffice takes a while: the status bar says what runs, and the
  // window keeps repainting and answering meanwhile.
  document::office::SetOfficeStatusHook([this](std::string_view status) {
    // ShowStatus repaints the bar at once; the message round after it serves the rest of the
    // window.
    ShowStatus(status);
    ui_->ProcessMessages();
  });
  // "Стоп", Esc and closing the window end a conversion too.
  document::office::SetOfficeWaitHook([this] { WaitForOffice(); });
  FormCreate();
  RECT client{};
  ::GetClientRect(hwnd_, &client);
  // The controls missed the WM_SIZE of the first resize, so they are placed for the present client
  // area here.
  PlaceControls(client.right, client.bottom);
}

TForm1::~TForm1() {
  document::office::SetOfficeViewHook(nullptr);
  document::office::SetOfficeStatusHook(nullptr);
  document::office::SetOfficeWaitHook(nullptr);
  // Null when the user has already closed the window, because WM_NCDESTROY clears it. The font
  // goes after the window, whose controls draw with it.
  if (hwnd_) ::DestroyWindow(hwnd_);
  Tree.reset();  // the tree refers to the canvas and the bars
  if (font_) ::DeleteObject(font_);
}

// Creates one control of the form from its design, in design pixels, and enters it in panel3_,
// which moves it on later resizes, and in by_name_, which the tab order uses. tips_ and font_ must
// exist by then.
HWND TForm1::AddControl(const wchar_t* window_class, const window::ControlDesign& design,
                        DWORD style, int id, DWORD ex_style) {
  window::Rect rect = design.rect;
  // The 194 pixels are added before scaling, and panel3_ gets the enlarged rectangle too, so a
  // later placement keeps the room for the list. The class names are compared as text, not as
  // pointers.
  if (window_class == std::wstring_view(WC_COMBOBOXW)) rect.height += kComboListHeight;
  // A label is as wide as its text in the window's font, as in the Qt window: the font Wine
  // substitutes for Tahoma at 150 % and 200 % is wider than the design allows.
  if (window_class == std::wstring_view(WC_STATICW) && *design.text)
    rect = window::LabelRect(rect, design.edges, DesignTextWidth(font_, Wide(design.text)));
  const DWORD visible = design.hidden ? 0 : WS_VISIBLE;
  const window::Rect at = ScaledRect(rect);
  HWND control = ::CreateWindowExW(ex_style, window_class, Wide(design.text).c_str(),
                                   WS_CHILD | visible | style, at.left, at.top, at.width, at.height,
                                   hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   ::GetModuleHandleW(nullptr), this);
  ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  // The unscaled rectangle is stored, while the control itself was created at the scaled one.
  panel3_.Add(control, rect, design.edges);
  if (*design.hint) AddHint(tips_, hwnd_, control, design.hint);
  // The radio buttons share one design name, so each replaces the one before it here; the tab
  // order reaches them through RGPriItems instead.
  by_name_[design.name] = control;
  return control;
}

void TForm1::CreateControls() {
  // CCS_NORESIZE and CCS_NOPARENTALIGN stop the status bar from placing itself at the bottom of
  // its parent; PlaceControls does that.
  StatB = ::CreateWindowExW(
      0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | CCS_NORESIZE | CCS_NOPARENTALIGN, 0,
      Scaled(form1::kPanel3Design.height), Scaled(form1::kDesignSize.width),
      Scaled(form1::kStatusHeight), hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIdStatB)),
      ::GetModuleHandleW(nullptr), nullptr);
  ::SendMessageW(StatB, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  // Made before the first AddControl, which already registers hints with it.
  tips_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_,
                            nullptr, instance, nullptr);
  // A tip of several lines (a shortened text, then the result's path) breaks at its '\n'.
  ::SendMessageW(tips_, TTM_SETMAXTIPWIDTH, 0, Scaled(form1::kDesignSize.width));
  // The empty text only registers the bar as a tool; UpdateStatusTip fills in the words later.
  AddHint(tips_, hwnd_, StatB, "");
  ::SetWindowSubclass(StatB, StatusBarProc, 0, reinterpret_cast<DWORD_PTR>(this));
  // OpenResultFolder goes through this member, so the action can be replaced or left unset.
  OpenFolder = [](const std::string& folder) { platform::OpenFolder(folder); };

  // SS_NOPREFIX shows an "&" in a label as it is written instead of underlining the next letter.
  const DWORD label = SS_LEFTNOWORDWRAP | SS_NOPREFIX;
  const DWORD check = BS_AUTOCHECKBOX | WS_TABSTOP;
  const DWORD combo = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
  const DWORD button = BS_PUSHBUTTON | WS_TABSTOP;
  Label1 = AddControl(WC_STATICW, form1::kLabel1, label, 0);
  Label2 = AddControl(WC_STATICW, form1::kLabel2, label, 0);
  Label3 = AddControl(WC_STATICW, form1::kLabel3, label, 0);
  Label4 = AddControl(WC_STATICW, form1::kLabel4, label, 0);
  G = AddControl(PROGRESS_CLASSW, form1::kG, 0, 0);
  Label5 = AddControl(WC_STATICW, form1::kLabel5, label, 0);
  E = AddControl(WC_EDITW, form1::kE, ES_AUTOHSCROLL | WS_TABSTOP, kIdE, WS_EX_CLIENTEDGE);
  // WS_EX_CONTROLPARENT lets Tab go into the panel and reach the tree inside it; WS_CLIPCHILDREN
  // keeps the panel's own painting off the tree and the bars.
  Panel1 = AddControl(kPanelClass, form1::kPanel1, WS_CLIPCHILDREN, 0, WS_EX_CONTROLPARENT);
  Button1 = AddControl(WC_BUTTONW, form1::kButton1, button, kIdButton1);
  CB1 = AddControl(WC_BUTTONW, form1::kCB1, check, kIdCB1);
  CBMp34 = AddControl(WC_COMBOBOXW, form1::kCBMp34, combo, kIdCBMp34);
  CBM = AddControl(WC_COMBOBOXW, form1::kCBM, combo, kIdCBM);
  CBYear = AddControl(WC_COMBOBOXW, form1::kCBYear, combo, kIdCBYear);
  CB2 = AddControl(WC_BUTTONW, form1::kCB2, check, kIdCB2);
  Button2 = AddControl(WC_BUTTONW, form1::kButton2, button, kIdButton2);
  Button3 = AddControl(WC_BUTTONW, form1::kButton3, button, kIdButton3);
  CBNir = AddControl(WC_BUTTONW, form1::kCBNir, check, kIdCBNir);
  // The group box paints only its frame, never over the radio buttons above it.
  RGPri = AddControl(WC_BUTTONW, form1::kRGPri, BS_GROUPBOX | WS_CLIPSIBLINGS, kIdRGPri);
  for (int i = 0; i < static_cast<int>(RGPriItems.size()); ++i) {
    const window::Rect in_group = form1::RGPriItemRect(i);
    // The item rectangles are relative to the group box, but the buttons are children of the form,
    // so the group's corner is added.
    const window::Rect at{form1::kRGPri.rect.left + in_group.left,
                          form1::kRGPri.rect.top + in_group.top, in_group.width, in_group.height};
    // WS_GROUP on the first button starts the group in which the arrow keys move and a choice
    // clears the other buttons. WS_TABSTOP is needed on that one only.
    RGPriItems[i] = AddControl(
        WC_BUTTONW, {"RGPriItem", form1::kRGPriItems[i], at, window::kLeft | window::kBottom},
        BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP | WS_TABSTOP : 0), kIdRadio0 + i);
  }
  ::SendMessageW(RGPriItems[0], BM_SETCHECK, BST_CHECKED, 0);
  ::SetWindowSubclass(RGPri, GroupBoxProc, 0, 0);
  // The filter runs at every key released in E, also one that leaves the text as it was.
  ::SetWindowSubclass(E, FilterEditProc, 0, reinterpret_cast<DWORD_PTR>(this));
  Stop = AddControl(WC_BUTTONW, form1::kStop, button, kIdStop);

  // The tree and its bars inside Panel1's sunken frame of one pixel.
  TreeCanvas = ::CreateWindowExW(0, kCanvasClass, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 1,
                                 1, Panel1, nullptr, instance, this);
  // The bars are children of Panel1, so their scroll messages arrive in OnPanelMessage and not at
  // the form.
  SBX = ::CreateWindowExW(0, WC_SCROLLBARW, L"", WS_CHILD | WS_VISIBLE | SBS_HORZ, 0, 0, 1, 1,
                          Panel1, nullptr, instance, nullptr);
  SBY = ::CreateWindowExW(0, WC_SCROLLBARW, L"", WS_CHILD | WS_VISIBLE | SBS_VERT, 0, 0, 1, 1,
                          Panel1, nullptr, instance, nullptr);
  panel1_.Add(TreeCanvas, form1::TreeCanvasRect(1), form1::kTreeCanvasEdges);
  panel1_.Add(SBX, form1::SBXRect(1), form1::kSBXEdges);
  panel1_.Add(SBY, form1::SBYRect(1), form1::kSBYEdges);

  ::SendMessageW(CB1, BM_SETCHECK, BST_CHECKED, 0);
  ::EnableWindow(CBMp34, FALSE);
  // Both lists hold the months in the order of kMonths, so one index means the same month in each;
  // FormCreate selects MonthIndex in both.
  for (HWND list : {CBMp34, CBM}) {
    for (const char* month : form1::kMonths)
      ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(month).c_str()));
  }
  // Item 0 stands for the rows of the dropped list; the closed box has its own height under -1 and
  // is left alone.
  for (HWND list : {CBYear, CBM, CBMp34}) ::SendMessageW(list, CB_SETITEMHEIGHT, 0, Scaled(16));

  // Tab follows the z-order of the children, so each control is put right behind the one before it
  // in kTabOrder.
  HWND after = HWND_TOP;
  for (const form1::TabStop& stop : form1::kTabOrder) {
    // A radio index of 0 or more picks a button of the group, a negative one means a control found
    // by name. A name that AddControl has not stored throws std::out_of_range.
    const HWND control = stop.radio >= 0 ? RGPriItems[stop.radio] : by_name_.at(stop.control->name);
    ::SetWindowPos(control, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    after = control;
  }
  ::SetWindowPos(RGPri, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Takes the client size in real pixels, gives the status bar its strip at the bottom and leaves
// the rest to panel3_.
void TForm1::PlaceControls(int width, int height) {
  const int panel_height = height - Scaled(form1::kStatusHeight);
  ::MoveWindow(StatB, 0, panel_height, width, Scaled(form1::kStatusHeight), TRUE);
  panel3_.Place(width, panel_height);
  // Every control is drawn again at its place (the status bar's text and frame follow its
  // width; the radio buttons lie over the group box).
  ::RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void TForm1::FormCreate() {
  // The bars are wrapped before StartWindow, which takes references to them; until then
  // OnPanelMessage ignores scroll messages.
  sbx_ = std::make_unique<frontend::win32::Win32ScrollBar>(SBX);
  sby_ = std::make_unique<frontend::win32::Win32ScrollBar>(SBY);
  RECT area{};
  ::GetClientRect(TreeCanvas, &area);
  canvas_.Resize(area.right, area.bottom);
  // The logic gets the canvas, the bars and a callback that only marks the control as out of date;
  // the copy to the screen follows at WM_PAINT. The returned period fills and selects the lists
  // below.
  const commands::TDefaultPeriod period =
      StartWindow(*ui_, canvas_, *sbx_, *sby_, area.right, area.bottom,
                  [this] { ::InvalidateRect(TreeCanvas, nullptr, FALSE); });
  for (const std::string& year : period.Years)
    ::SendMessageW(CBYear, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ToWide(year).c_str()));
  ::SendMessageW(CBYear, CB_SETCURSEL, static_cast<WPARAM>(period.YearIndex), 0);
  ::SendMessageW(CBM, CB_SETCURSEL, static_cast<WPARAM>(period.MonthIndex), 0);
  ::SendMessageW(CBMp34, CB_SETCURSEL, static_cast<WPARAM>(period.MonthIndex), 0);
  TreeAreaResized(area.right, area.bottom);
}

// With CB2 set, CBMp34 goes grey and CBM depends on CBNir; with CB2 cleared, CBMp34 and CBM are
// both enabled whatever CBNir says. The last line reads the state that the second has just set, so
// their order matters.
void TForm1::CB2Click() {
  ::EnableWindow(CBNir, Checked(CB2));
  ::EnableWindow(CBMp34, !Checked(CB2));
  ::EnableWindow(CBM, ::IsWindowEnabled(CBMp34) || Checked(CBNir));
}

// Looks at CBNir alone, while CB2Click also takes CBMp34 into account.
void TForm1::CBNirClick() { ::EnableWindow(CBM, Checked(CBNir)); }

void TForm1::TreeCanvasMouseEnter() {
  // While this is true, OnCanvasMessage takes further mouse moves for the same visit and does not
  // come here again.
  MouseInTree = true;
  // The wheel goes to the window with the focus: the tree takes it unless the filter is
  // being typed in.
  const HWND focus = ::GetFocus();
  // GetFocus gives null while the focus is outside this thread. Together with the foreground test,
  // this keeps a pointer passing over the tree from taking the focus when the user works
  // elsewhere.
  if (focus && focus != E && focus != TreeCanvas && ::GetForegroundWindow() == hwnd_)
    ::SetFocus(TreeCanvas);
}

indicators::WindowOptions TForm1::ReadOptionControls() const {
  indicators::WindowOptions w;
  w.CB1 = Checked(CB1);
  w.CB2 = Checked(CB2);
  w.CBNir = Checked(CBNir);
  const auto month = static_cast<int>(::SendMessageW(CBM, CB_GETCURSEL, 0, 0));
  // CB_GETCURSEL answers -1 when nothing is selected; the month then counts as the first one, and
  // the year below as an empty text.
  w.CBM = month < 0 ? 0 : month;
  const auto year = static_cast<int>(::SendMessageW(CBYear, CB_GETCURSEL, 0, 0));
  // The year goes on as its text, the month as its index.
  w.CBYear = year < 0 ? std::string() : ControlText(CBYear);
  // Stays 0, the first choice, if no button is set.
  w.RGPri = 0;
  for (int i = 0; i < static_cast<int>(RGPriItems.size()); ++i)
    if (Checked(RGPriItems[i])) w.RGPri = i;
  return w;
}

void TForm1::ShowCommandRunning(bool running) {
  // The command pumps messages while it runs, so a second click could start another one inside it.
  // A disabled Button3 also closes its context menu, which checks for this.
  for (HWND b : {Button1, Button2, Button3}) ::EnableWindow(b, !running);
  ::EnableWindow(Stop, running);
  ::ShowWindow(Stop, running ? SW_SHOW : SW_HIDE);
  // Esc reaches the window while the command pumps the messages.
  if (running && ::GetFocus() != TreeCanvas) ::SetFocus(hwnd_);
}

// Replaces the text and draws it before returning, so it shows even when the caller does not get
// back to the message loop soon. The repaint sends WM_DRAWITEM to the form, and DrawStatus then
// sets status_shortened_ and the tip for the new text.
void TForm1::ShowStatus(std::string_view text) {
  status_text_ = text;
  result_path_.clear();  // a new text names no result until ShowResultPath says so
  UpdateStatusTip();
  // The form draws the text (WM_DRAWITEM), fitted into the bar.
  ::SendMessageW(StatB, SB_SETTEXTW, SBT_OWNERDRAW, 0);
  ::InvalidateRect(StatB, nullptr, TRUE);
  ::UpdateWindow(StatB);
}

// Has to follow ShowStatus, which clears the path. A path that is not empty turns on the hand
// cursor, the click and the menu of the status bar.
void TForm1::ShowResultPath(std::string_view path) {
  result_path_ = path;
  UpdateStatusTip();
}

// Runs for a new text, for a new path and at each repaint of the bar, as only painting shows
// whether the text was shortened.
void TForm1::UpdateStatusTip() {
  std::wstring tip = ToWide(window::StatusTip(status_text_, result_path_, status_shortened_));
  // Repaints mostly leave the tip as it was; the tooltip is then not disturbed.
  if (tip == status_tip_) return;
  status_tip_ = std::move(tip);
  TOOLINFOW info{};
  info.cbSize = sizeof(info);
  info.hwnd = hwnd_;
  // The window and uId must be the pair that AddHint registered, or the tooltip does not find the
  // tool.
  info.uId = reinterpret_cast<UINT_PTR>(StatB);
  info.lpszText = status_tip_.data();
  ::SendMessageW(tips_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
}

// Reads the tip back from the tooltip control itself, not from status_tip_.
std::wstring TForm1::StatusTipShown() const {
  std::wstring text(1024, L'\0');
  TOOLINFOW info{};
  info.cbSize = sizeof(info);
  info.hwnd = hwnd_;
  info.uId = reinterpret_cast<UINT_PTR>(StatB);
  info.lpszText = text.data();
  ::SendMessageW(tips_, TTM_GETTEXTW, static_cast<WPARAM>(text.size()),
                 reinterpret_cast<LPARAM>(&info));
  // The buffer holds 1024 characters, the closing null among them; what follows the null is
  // dropped.
  text.resize(std::wcslen(text.c_str()));
  return text;
}

void TForm1::OpenResultFolder() {
  if (!result_path_.empty() && OpenFolder) OpenFolder(window::ResultFolderOf(result_path_));
}

void TForm1::ShowStatusMenu(POINT at) {
  HMENU menu = ::CreatePopupMenu();
  ::AppendMenuW(menu, MF_STRING, kIdMenuOpenFolder, Wide(window::kOpenFolderCommand).c_str());
  // TPM_RETURNCMD makes the call wait and return the chosen identifier, 0 when the menu is
  // dismissed. No WM_COMMAND is sent, so OnCommand has no case for this item.
  const BOOL chosen = ::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, at.x,
                                       at.y, 0, hwnd_, nullptr);
  ::DestroyMenu(menu);
  if (chosen == kIdMenuOpenFolder) OpenResultFolder();
}

// Makes the bar act as a link while there is a result path. Without one, each case falls through
// to the bar's standard behaviour.
LRESULT CALLBACK TForm1::StatusBarProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam,
                                       UINT_PTR, DWORD_PTR data) {
  auto* form = reinterpret_cast<TForm1*>(data);
  const bool result = !form->result_path_.empty();
  switch (message) {
    case WM_SETCURSOR:
      if (!result) break;
      ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
      // TRUE ends the handling of WM_SETCURSOR; the default handling would put the arrow back.
      return TRUE;
    case WM_LBUTTONUP:
      if (!result) break;
      form->OpenResultFolder();
      return 0;
    case WM_RBUTTONUP:
    case WM_CONTEXTMENU: {
      if (!result) break;
      POINT at{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      // WM_RBUTTONUP gives client coordinates and WM_CONTEXTMENU screen coordinates; the menu
      // needs the latter.
      if (message == WM_RBUTTONUP) ::ClientToScreen(hwnd, &at);
      if (message == WM_CONTEXTMENU && at.x == -1 && at.y == -1) {  // from the keyboard
        RECT r{};
        ::GetWindowRect(hwnd, &r);
        at = {r.left, r.top};
      }
      form->ShowStatusMenu(at);
      // The default handling of WM_RBUTTONUP would send a WM_CONTEXTMENU and open the menu a
      // second time.
      return 0;
    }
    case WM_NCDESTROY:
      ::RemoveWindowSubclass(hwnd, StatusBarProc, 0);
      break;
    default:
      break;
  }
  return ::DefSubclassProc(hwnd, message, wparam, lparam);
}

// Painting comes first, because it finds out whether the text had to be shortened, and the tip
// depends on that.
void TForm1::DrawStatus(HDC dc, RECT room) {
  status_shortened_ = PaintStatusText(dc, room);
  UpdateStatusTip();
}

// Tries from best to worst: the whole text on one line in the normal font, the whole text on two
// lines in ever smaller fonts, two lines cut at the end, and one cut line. Answers true when part
// of the text was left out. status_shown_ keeps what was drawn, with '\n' between two lines.
bool TForm1::PaintStatusText(HDC dc, RECT room) {
  const std::wstring text = ToWide(status_text_);
  room.left += 4;
  room.right -= 4;
  const int width = room.right - room.left;
  const int height = room.bottom - room.top;
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
  // Measures in the font selected at that moment, so the callers run inside in_font.
  const auto extent = [&](const std::wstring& s, std::size_t begin, std::size_t end) {
    SIZE size{};
    ::GetTextExtentPoint32W(dc, s.data() + begin, static_cast<int>(end - begin), &size);
    return static_cast<int>(size.cx);
  };
  // Draws in the font of `pixels` when `draw` says it fits.
  const auto in_font = [&](int pixels, const auto& draw) {
    // The font lives for one attempt only; the old one is selected again before this one is
    // deleted.
    HFONT font = frontend::win32::CreateWindowFont(pixels);
    HGDIOBJ old = ::SelectObject(dc, font);
    const bool drawn = draw();
    ::SelectObject(dc, old);
    ::DeleteObject(font);
    return drawn;
  };
  const UINT line = DT_LEFT | DT_SINGLELINE | DT_NOPREFIX;
  const auto one_line = [&](const std::wstring& s) {
    ::DrawTextW(dc, s.c_str(), -1, &room, line | DT_VCENTER);
    status_shown_ = s;
  };
  // Two lines of `s` in the font selected, when they fit the bar.
  const auto two_lines = [&](const std::wstring& s) {
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    const int spacing = metrics.tmHeight + metrics.tmExternalLeading;
    // With a spacing of 13 two lines need 26 pixels: a bar of 24 refuses them and the next smaller
    // font is tried.
    if (2 * spacing > height) return false;
    const std::size_t cut = window::TwoLineCut(
        s.size(), [&](std::size_t i) { return char32_t{s[i]}; },
        [&](std::size_t begin, std::size_t end) { return extent(s, begin, end); }, width);
    // 0 means there is no place to cut at which both parts fit the width.
    if (cut == 0) return false;
    RECT first = room;
    // Centres the pair: in a bar of 28 pixels with a spacing of 12, the first line starts (28 -
    // 24) / 2 = 2 pixels down.
    first.top += (height - 2 * spacing) / 2;
    first.bottom = first.top + spacing;
    RECT second = first;
    ::OffsetRect(&second, 0, spacing);
    ::DrawTextW(dc, s.c_str(), static_cast<int>(cut), &first, line);
    ::DrawTextW(dc, s.c_str() + cut, static_cast<int>(s.size() - cut), &second, line);
    status_shown_ = s.substr(0, cut) + L"\n" + s.substr(cut);
    return true;
  };
  // The longest start of the text that fits `budget` pixels with "…" after it.
  const auto cut_at_end = [&](int budget) {
    const std::wstring ellipsis = L"\u2026";
    // A binary search over the number of characters kept, relying on a longer start being wider.
    // If not even one character fits, the ellipsis alone comes back.
    std::size_t low = 0;
    std::size_t high = text.size();
    while (low < high) {
      // Rounded up so that the search ends: with low 4 and high 5 it tries 5, while rounding down
      // would try 4 again and again.
      const std::size_t mid = (low + high + 1) / 2;
      if (extent(text.substr(0, mid) + ellipsis, 0, mid + ellipsis.size()) <= budget)
        low = mid;
      else
        high = mid - 1;
    }
    return text.substr(0, low) + ellipsis;
  };
  if (in_font(frontend::win32::kWindowFontPixels, [&] {
        if (extent(text, 0, text.size()) > width) return false;
        one_line(text);
        return true;
      }))
    return false;
  // Starts one pixel below the normal size; the first font with which two lines fit the bar, and
  // so the largest, is used.
  for (int pixels = frontend::win32::kWindowFontPixels - 1; pixels >= window::kSmallestStatusFont;
       --pixels)
    if (in_font(pixels, [&] { return two_lines(text); })) return false;
  // Too long even for two lines: two lines cut at the end, as in the Qt window, so that what
  // comes first (a result's file name and count) stays readable; the tip holds the whole text.
  for (int pixels = frontend::win32::kWindowFontPixels; pixels >= window::kSmallestStatusFont;
       --pixels)
    if (in_font(pixels, [&] {
          // Two lines rarely fill 2 * width, as the cut between them wastes some room, so the
          // budget shrinks step by step. For a width of 320 it goes 640, 620 and so on down to
          // 180. The step is at least 1, or a width under 16 would never end the loop.
          for (int budget = 2 * width; budget > width / 2; budget -= std::max(1, width / 16))
            if (two_lines(cut_at_end(budget))) return true;
          return false;
        }))
      return true;
  // The last resort draws without asking whether the bar is high enough, so the answer of in_font
  // is not needed.
  in_font(frontend::win32::kWindowFontPixels, [&] {
    one_line(cut_at_end(width));
    return true;
  });
  return true;
}

void TForm1::ShowError(std::string_view text) {
  frontend::win32::ShowMessageBox(hwnd_, text, MB_OK | MB_ICONERROR);
}

// Posted, not sent: the caller returns first, and the message then takes the same way through
// CloseRequested as a click on the close button.
void TForm1::CloseWindow() { ::PostMessageW(hwnd_, WM_CLOSE, 0, 0); }

void TForm1::ShowPreview(const std::string& rtf, const std::string& caption,
                         const std::string& note) {
  if (!preview_) return;
  RECT frame{};
  ::GetWindowRect(hwnd_, &frame);
  // The preview is given the top right corner of this window's frame, so it opens beside it.
  preview_->ShowProfile(rtf, caption, frame.right, frame.top);
  preview_->ShowNote(note);
}

void TForm1::WordBatchEnded() { document_window_->EngineQuit(); }

// The form, the panel and the canvas all bring their wheel messages here, so the wheel acts the
// same over each of them.
void TForm1::OnWheel(int delta) {
  if (!Tree) return;
  FormMouseWheel(delta);
  // The wheel moves the bar, which paints the tree: the control shows the new picture.
  ::InvalidateRect(TreeCanvas, nullptr, FALSE);
}

// Keys without a meaning for the tree give nullopt, and the canvas leaves them to the default
// handling.
std::optional<window::TreeKey> TForm1::TreeKeyOf(WPARAM virtual_key) {
  using window::TreeKey;
  switch (virtual_key) {
    case VK_UP:
      return TreeKey::kUp;
    case VK_DOWN:
      return TreeKey::kDown;
    case VK_PRIOR:
      return TreeKey::kPageUp;
    case VK_NEXT:
      return TreeKey::kPageDown;
    case VK_HOME:
      return TreeKey::kHome;
    case VK_END:
      return TreeKey::kEnd;
    case VK_LEFT:
      return TreeKey::kLeft;
    case VK_RIGHT:
      return TreeKey::kRight;
    case VK_SPACE:
      return TreeKey::kSpace;
    default:
      return std::nullopt;
  }
}

void TForm1::OnCommand(int id, int notification) {
  switch (id) {
    case kIdButton1:
      if (notification == BN_CLICKED) Button1Click();
      break;
    case kIdButton2:
      if (notification == BN_CLICKED) Button2Click();
      break;
    case kIdButton3:
    case kIdMenuCsv:
      // The menu's CSV item passes this test as well: a menu command has 0 in its high word, which
      // is also the value of BN_CLICKED.
      if (notification == BN_CLICKED) Button3Click();
      break;
    case kIdMenuTotals:
      TotalsClick();
      break;
    case kIdMenuXlsx:
      XlsxClick();
      break;
    case kIdStop:
    case IDCANCEL:  // Esc
      // Reached by the button and by the Esc that the message loop turns into IDCANCEL, as in a
      // dialog box.
      StopCommand();
      break;
    case kIdCB2:
      if (notification == BN_CLICKED) CB2Click();
      break;
    case kIdCBNir:
      if (notification == BN_CLICKED) CBNirClick();
      break;
    default:
      break;
  }
}

LRESULT CALLBACK TForm1::FormProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  TForm1* form = WindowObject<TForm1>(hwnd, message, lparam);
  // Some messages, such as the first WM_GETMINMAXINFO, arrive before WM_NCCREATE, when no form is
  // known yet; they get the default handling.
  if (!form || message == WM_NCCREATE) return ::DefWindowProcW(hwnd, message, wparam, lparam);
  if (!form->hwnd_) form->hwnd_ = hwnd;  // messages of CreateWindowEx itself
  return form->OnFormMessage(message, wparam, lparam);
}

LRESULT TForm1::OnFormMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(LOWORD(wparam), HIWORD(wparam));
      return 0;
    case WM_SIZE:
      // StatB is null until CreateControls has run, and a resize before that has nothing to place.
      if (StatB) PlaceControls(LOWORD(lparam), HIWORD(lparam));
      return 0;
    case WM_GETMINMAXINFO: {
      // The minimum is meant for the client area, while Windows wants the size of the whole frame.
      const SIZE least = FrameSize(hwnd_, ScaledSize(form1::kMinimumSize));
      auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
      info->ptMinTrackSize = {least.cx, least.cy};
      return 0;
    }
    case WM_CONTEXTMENU:
      // The spreadsheet export shares the CSV button: its context menu offers both.
      if (reinterpret_cast<HWND>(wparam) == Button3 && ::IsWindowEnabled(Button3)) {
        // Without TPM_RETURNCMD the choice comes back as a WM_COMMAND for OnCommand, so the menu
        // itself can go as soon as it has closed.
        HMENU menu = ::CreatePopupMenu();
        ::AppendMenuW(menu, MF_STRING, kIdMenuCsv, L"CSV");
        ::AppendMenuW(menu, MF_STRING, kIdMenuXlsx, Wide(form1::kButton3MenuXlsx).c_str());
        ::AppendMenuW(menu, MF_STRING, kIdMenuTotals, Wide(form1::kButton3MenuTotals).c_str());
        // The macros keep the sign, which the keyboard's (-1, -1) and points on a screen left of
        // the main one need.
        POINT at{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
        if (at.x == -1 && at.y == -1) {  // from the keyboard
          RECT r{};
          ::GetWindowRect(Button3, &r);
          at = {r.left, r.bottom};
        }
        ::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN, at.x, at.y, 0, hwnd_, nullptr);
        ::DestroyMenu(menu);
        return 0;
      }
      break;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      if (item->hwndItem != StatB) break;
      // The text may take the bar's whole height, its border included.
      RECT room = item->rcItem;
      RECT bar{};
      ::GetClientRect(StatB, &bar);
      room.top = bar.top;
      room.bottom = bar.bottom;
      DrawStatus(item->hDC, room);
      return TRUE;
    }
    case WM_MOUSEWHEEL:
      OnWheel(GET_WHEEL_DELTA_WPARAM(wparam));
      return 0;
    case WM_KEYDOWN:
      // Esc arrives here when the form itself has the focus, as ShowCommandRunning arranges for a
      // running command.
      if (wparam == VK_ESCAPE) {
        StopCommand();
        return 0;
      }
      break;
    case WM_CLOSE:
      // During a batch the window closes once the batch has stopped.
      if (CloseRequested()) {
        if (preview_) ::ShowWindow(preview_->Handle(), SW_HIDE);
        ::DestroyWindow(hwnd_);
      }
      // DefWindowProcW would destroy the window at WM_CLOSE, so it is not called: when
      // CloseRequested says no, the window stays.
      return 0;
    case WM_DESTROY:
      // Ends the message loop of the program; a form made without the flag can close while its
      // thread goes on.
      if (quit_on_close_) ::PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY: {
      // The last message of the window. Clearing hwnd_ keeps the destructor from destroying it
      // again, and the saved handle serves the default handling.
      HWND gone = hwnd_;
      hwnd_ = nullptr;
      return ::DefWindowProcW(gone, message, wparam, lparam);
    }
    default:
      break;
  }
  return ::DefWindowProcW(hwnd_, message, wparam, lparam);
}

LRESULT CALLBACK TForm1::FilterEditProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam,
                                        UINT_PTR, DWORD_PTR data) {
  // The edit handles the message first, so the text read below is the one after the key.
  const LRESULT result = ::DefSubclassProc(hwnd, message, wparam, lparam);
  auto* form = reinterpret_cast<TForm1*>(data);
  if (message == WM_KEYUP && form->Tree) form->FilterChanged(ControlText(hwnd));
  if (message == WM_NCDESTROY) ::RemoveWindowSubclass(hwnd, FilterEditProc, 0);
  return result;
}

LRESULT CALLBACK TForm1::GroupBoxProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam,
                                      UINT_PTR, DWORD_PTR) {
  if (message == WM_ERASEBKGND) {
    // Around the radio buttons inside it, which draw themselves.
    HDC dc = reinterpret_cast<HDC>(wparam);
    // The button goes on painting with this DC, so the clipping set here must be undone before
    // returning.
    const int saved = ::SaveDC(dc);
    // The radio buttons are siblings of the group box, not its children, so all children of the
    // form are gone through.
    for (HWND child = ::GetWindow(::GetParent(hwnd), GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
      if (child == hwnd || !::IsWindowVisible(child)) continue;
      RECT at{};
      ::GetWindowRect(child, &at);
      ::MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&at), 2);
      ::ExcludeClipRect(dc, at.left, at.top, at.right, at.bottom);
    }
    RECT r{};
    ::GetClientRect(hwnd, &r);
    ::FillRect(dc, &r, ::GetSysColorBrush(COLOR_BTNFACE));
    ::RestoreDC(dc, saved);
    // Tells Windows that the background is done, so the form's part of it is not asked for.
    return 1;
  }
  if (message == WM_NCDESTROY) ::RemoveWindowSubclass(hwnd, GroupBoxProc, 0);
  return ::DefSubclassProc(hwnd, message, wparam, lparam);
}

LRESULT CALLBACK TForm1::PanelProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  TForm1* form = WindowObject<TForm1>(hwnd, message, lparam);
  // Panel1 is set only after CreateWindowExW returns, so the messages sent during creation get the
  // default handling.
  if (!form || form->Panel1 != hwnd) return ::DefWindowProcW(hwnd, message, wparam, lparam);
  return form->OnPanelMessage(message, wparam, lparam);
}

LRESULT TForm1::OnPanelMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(Panel1, &ps);
      RECT r{};
      ::GetClientRect(Panel1, &r);
      ::DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
      ::EndPaint(Panel1, &ps);
      return 0;
    }
    case WM_SIZE:
      // Moves the tree and its bars inside the panel; the canvas then gets a WM_SIZE of its own if
      // its size changes.
      panel1_.Place(LOWORD(lparam), HIWORD(lparam));
      return 0;
    // A move of a bar paints the tree at the new position (the tree listens to its bars);
    // the control then shows the new picture.
    case WM_HSCROLL:
      // sbx_ is null until FormCreate. The tree is copied to the screen again only when
      // HandleScroll answers true.
      if (sbx_ && reinterpret_cast<HWND>(lparam) == SBX && sbx_->HandleScroll(wparam))
        ::InvalidateRect(TreeCanvas, nullptr, FALSE);
      return 0;
    case WM_VSCROLL:
      if (sby_ && reinterpret_cast<HWND>(lparam) == SBY && sby_->HandleScroll(wparam))
        ::InvalidateRect(TreeCanvas, nullptr, FALSE);
      return 0;
    case WM_MOUSEWHEEL:
      OnWheel(GET_WHEEL_DELTA_WPARAM(wparam));
      return 0;
    default:
      return ::DefWindowProcW(Panel1, message, wparam, lparam);
  }
}

LRESULT CALLBACK TForm1::CanvasProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  TForm1* form = WindowObject<TForm1>(hwnd, message, lparam);
  // As with the panel, messages sent before TreeCanvas is set do not reach the form.
  if (!form || form->TreeCanvas != hwnd) return ::DefWindowProcW(hwnd, message, wparam, lparam);
  return form->OnCanvasMessage(message, wparam, lparam);
}

LRESULT TForm1::OnCanvasMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  // Meant for the mouse messages only; for others, such as WM_SIZE or WM_KEYDOWN, lparam holds
  // something else and x and y stay unused.
  const int x = GET_X_LPARAM(lparam);
  const int y = GET_Y_LPARAM(lparam);
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(TreeCanvas, &ps);
      canvas_.PaintTo(dc, 0, 0);
      // The focus frame is drawn over the copy on the screen, so canvas_ stays free of it and the
      // next paint without focus removes it.
      if (::GetFocus() == TreeCanvas) {
        RECT r{};
        ::GetClientRect(TreeCanvas, &r);
        ::DrawFocusRect(dc, &r);
      }
      ::EndPaint(TreeCanvas, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // the picture covers the whole control
    case WM_SIZE:
      // The bitmap gets its new size first, as Resize leaves it white; the logic is then told of
      // the new area.
      canvas_.Resize(LOWORD(lparam), HIWORD(lparam));
      TreeAreaResized(LOWORD(lparam), HIWORD(lparam));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      ::SetFocus(TreeCanvas);
      // A press only takes the focus, for the keys and the wheel; the tree acts when the button is
      // released.
      return 0;
    case WM_LBUTTONUP:
      if (Tree) TreeMouseUp(window::MouseButton::kLeft, x, y);
      return 0;
    case WM_RBUTTONUP:
      if (Tree) TreeMouseUp(window::MouseButton::kRight, x, y);
      return 0;
    case WM_MBUTTONUP:
      if (Tree) TreeMouseUp(window::MouseButton::kMiddle, x, y);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (Tree) TreeCanvasDblClick();
      return 0;
    case WM_MOUSEMOVE:
      if (!MouseInTree) {
        TreeCanvasMouseEnter();
        // A request for WM_MOUSELEAVE is good for one leave only, so it is made again each time
        // the pointer comes in.
        TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, TreeCanvas, 0};
        ::TrackMouseEvent(&track);
      }
      return 0;
    case WM_MOUSELEAVE:
      TreeCanvasMouseLeave();
      return 0;
    case WM_MOUSEWHEEL:
      OnWheel(GET_WHEEL_DELTA_WPARAM(wparam));
      return 0;
    case WM_GETDLGCODE:
      // Keeps the arrow keys for the tree; the dialog-like message loop would otherwise use them
      // to move the focus between controls.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
      if (wparam == VK_ESCAPE) {
        StopCommand();
        return 0;
      }
      // A negative key state means that the key is down, so with Ctrl or Shift held the key is not
      // taken for the tree.
      if (const auto key = TreeKeyOf(wparam);
          key && Tree && ::GetKeyState(VK_CONTROL) >= 0 && ::GetKeyState(VK_SHIFT) >= 0) {
        // The key counts as handled even when TreeKeyDown answers false; only the repaint is left
        // out.
        if (TreeKeyDown(*key)) ::InvalidateRect(TreeCanvas, nullptr, FALSE);
        return 0;
      }
      break;
    // The focus frame has to appear or go, and WM_PAINT decides that by asking who has the focus.
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      ::InvalidateRect(TreeCanvas, nullptr, FALSE);
      return 0;
    default:
      break;
  }
  return ::DefWindowProcW(TreeCanvas, message, wparam, lparam);
}

}  // namespace frontend::win32
