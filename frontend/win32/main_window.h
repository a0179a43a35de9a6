// The main window `TForm1` of standard Windows controls: the report period on top, the
// classification tree (a child window painted through the GDI canvas, with two scroll bar
// controls) in the middle, the holding and text filters below it, the command buttons at
// the bottom and the status bar. The controls keep their design names, places and anchors;
// what is no widget is frontend::window::MainWindowLogic, shared with the Qt window.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "frontend/win32/gdi_canvas.h"
#include "frontend/win32/win32_command_ui.h"
#include "frontend/win32/win32_scroll_bar.h"
#include "frontend/win32/win_api.h"
#include "frontend/win32/window_support.h"
#include "frontend/window/document_pages.h"
#include "frontend/window/form_design.h"
#include "frontend/window/main_window_logic.h"

namespace frontend::win32 {

class TForm2;
class DocumentWindow;

class TForm1 final : public window::MainWindowLogic {
 public:
  /// Creates the window (hidden) and its controls and runs FormCreate in the process's
  /// current directory, on the machine's clock and cores. With `quit_on_close` closing the
  /// window ends the message loop. The document window shows the latest page of a Word
  /// batch at most every `document_follow_ms`.
  explicit TForm1(const platform::Machine& machine, bool quit_on_close = false,
                  int document_follow_ms = window::kDocumentFollowIntervalMs);
  ~TForm1() override;

  HWND Handle() const { return hwnd_; }
  /// The preview window that ">" fills; created after the main window.
  void SetPreview(TForm2* preview) { preview_ = preview; }
  /// The window of the office engine's document during a Word batch.
  const DocumentWindow& Document() const { return *document_window_; }
  /// The tree's picture, as last painted.
  const frontend::win32::GdiCanvas& Canvas() const { return canvas_; }
  /// The text of the status bar, code page 1251.
  const std::string& StatusText() const { return status_text_; }
  /// The result the status bar's text names, in full (code page 1251); empty when none.
  const std::string& ResultPath() const { return result_path_; }
  /// The status text as the bar last drew it: shortened or not, its lines joined by '\n'.
  const std::wstring& StatusShown() const { return status_shown_; }
  /// The status bar's tip as its tooltip control holds it (empty when it has none).
  std::wstring StatusTipShown() const;
  /// How a result's folder is opened (platform::OpenFolder; tests record it instead).
  std::function<void(const std::string&)> OpenFolder;
  /// Opens the folder of the result the status bar names, if it names one.
  void OpenResultFolder();

  // Controls, by their design names.
  HWND StatB = nullptr;
  HWND Label1 = nullptr;
  HWND Label2 = nullptr;
  HWND Label3 = nullptr;
  HWND Label4 = nullptr;
  HWND G = nullptr;
  HWND Label5 = nullptr;
  HWND E = nullptr;
  HWND Panel1 = nullptr;
  HWND TreeCanvas = nullptr;
  HWND SBX = nullptr;
  HWND SBY = nullptr;
  HWND Button1 = nullptr;
  HWND CB1 = nullptr;
  HWND CBMp34 = nullptr;
  HWND CBM = nullptr;
  HWND CBYear = nullptr;
  HWND CB2 = nullptr;
  HWND Button2 = nullptr;
  HWND Button3 = nullptr;
  HWND CBNir = nullptr;
  HWND RGPri = nullptr;
  std::array<HWND, 3> RGPriItems{};
  HWND Stop = nullptr;

  // Handlers of the controls; the rest are MainWindowLogic's.
  void FormCreate();
  void CB2Click();
  void CBNirClick();
  void TreeCanvasMouseEnter();

 protected:
  indicators::WindowOptions ReadOptionControls() const override;
  void ShowCommandRunning(bool running) override;
  void ShowStatus(std::string_view text) override;
  void ShowResultPath(std::string_view path) override;
  void ShowError(std::string_view text) override;
  void CloseWindow() override;
  void ShowPreview(const std::string& rtf, const std::string& caption,
                   const std::string& note) override;
  void WordBatchEnded() override;

 private:
  static LRESULT CALLBACK FormProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  /// The group box fills its inside with the form's background before it draws its frame.
  static LRESULT CALLBACK GroupBoxProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam,
                                       UINT_PTR id, DWORD_PTR data);
  static LRESULT CALLBACK FilterEditProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam,
                                         UINT_PTR id, DWORD_PTR data);
  /// A click on a result's text opens its folder; so does the context menu.
  static LRESULT CALLBACK StatusBarProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam,
                                        UINT_PTR id, DWORD_PTR data);
  static LRESULT CALLBACK PanelProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK CanvasProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT OnFormMessage(UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT OnPanelMessage(UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT OnCanvasMessage(UINT message, WPARAM wparam, LPARAM lparam);
  void CreateControls();
  HWND AddControl(const wchar_t* window_class, const window::ControlDesign& design, DWORD style,
                  int id, DWORD ex_style = 0);
  void OnCommand(int id, int notification);
  void PlaceControls(int width, int height);
  /// The wheel over the window, the tree or its bars.
  void OnWheel(int delta);
  /// The status text fitted into the bar's room (frontend/window/status_fit.h).
  void DrawStatus(HDC dc, RECT room);
  /// Draws the text; true when it had to be shortened.
  bool PaintStatusText(HDC dc, RECT room);
  /// The status bar's tip after its text, its result or its shortening changed.
  void UpdateStatusTip();
  /// The context menu of a result's text, at a point of the screen.
  void ShowStatusMenu(POINT at);
  /// The tree key of a virtual key; none for a key the tree does not use.
  static std::optional<window::TreeKey> TreeKeyOf(WPARAM virtual_key);

  HWND hwnd_ = nullptr;
  bool quit_on_close_ = false;
  TForm2* preview_ = nullptr;
  std::unique_ptr<DocumentWindow> document_window_;
  HFONT font_ = nullptr;
  frontend::win32::GdiCanvas canvas_{1, 1};
  // Panel3 is the client area above the status bar; Panel1 holds the tree and its bars.
  AnchoredChildren panel3_;
  AnchoredChildren panel1_;
  HWND tips_ = nullptr;                                 // the hints of the controls
  std::unordered_map<std::string_view, HWND> by_name_;  // the controls of Panel3 by name
  std::unique_ptr<frontend::win32::Win32ScrollBar> sbx_;
  std::unique_ptr<frontend::win32::Win32ScrollBar> sby_;
  std::unique_ptr<frontend::win32::Win32CommandUi> ui_;
  std::string status_text_;
  std::string result_path_;        // the file or folder the status text names
  bool status_shortened_ = false;  // the text is drawn shortened in the middle
  std::wstring status_tip_;
  std::wstring status_shown_;  // the text as drawn
};

}  // namespace frontend::win32
