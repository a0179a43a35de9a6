// The native main and preview windows on a small demo installation under Wine's virtual
// display: the caption, the places of the controls, the tree painted and shown, a click on
// a check box, the CSV button against the command line, the preview's RichEdit. Screenshots
// of the windows are saved as BMP files (the test command makes PNGs of them) for a look.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "document/rtf/merge.h"
#include "frontend/win32/document_window.h"
#include "frontend/win32/main_window.h"
#include "frontend/win32/preview_window.h"
#include "frontend/win32/win32_text.h"
#include "frontend/win32/window_font.h"
#include "frontend/win32/window_support.h"
#include "frontend/window/form_design.h"
#include "output/batch.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/wide_text.h"
#include "support/demo_installation.h"
#include "support/file_bytes.h"
#include "support/scratch_dir.h"
#include "support/test_machine.h"
#include "tree/checkable.h"

namespace {

using namespace platform::literals;
using frontend::win32::DocumentWindow;
using frontend::win32::Scaled;
using frontend::win32::ScaledRect;
using frontend::win32::TForm1;
using frontend::win32::TForm2;
namespace fs = std::filesystem;
namespace form1 = frontend::window::form1;

// Dispatches what waits in the queue, so the windows paint and answer.
void Pump() {
  MSG message{};
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

// A message box would wait for a click: a watcher closes every box of the application
// title and keeps its text.
class MessageBoxCloser {
 public:
  MessageBoxCloser() : thread_([this] { Watch(); }) {}
  ~MessageBoxCloser() {
    done_ = true;
    thread_.join();
  }
  std::vector<std::string> Texts() {
    std::lock_guard lock(mutex_);
    return texts_;
  }

 private:
  // A box of this process (other test programs may show theirs on the same display).
  static HWND OwnMessageBox() {
    for (HWND box = nullptr;
         (box = ::FindWindowExW(nullptr, box, L"#32770", frontend::win32::kApplicationTitle));) {
      DWORD process = 0;
      ::GetWindowThreadProcessId(box, &process);
      if (process == ::GetCurrentProcessId()) return box;
    }
    return nullptr;
  }
  void Watch() {
    while (!done_) {
      if (HWND box = OwnMessageBox()) {
        wchar_t text[1024] = {};
        ::GetDlgItemTextW(box, 0xFFFF, text, static_cast<int>(std::size(text)));
        {
          std::lock_guard lock(mutex_);
          texts_.push_back(platform::Utf8FromWide(text));
        }
        ::PostMessageW(box, WM_COMMAND, IDOK, 0);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

  std::atomic<bool> done_{false};
  std::mutex mutex_;
  std::vector<std::string> texts_;
  std::thread thread_;
};

// The pixels of a window's client area as the screen shows them, 0x00BBGGRR.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> bgr;
  platform::Color At(int x, int y) const {
    const std::uint32_t v = bgr[static_cast<std::size_t>(y) * width + x];  // 0x00RRGGBB
    return platform::Rgb((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  }
};

// Copies a part of a device context into top-down 32-bit pixels.
Pixels Grab(HDC source, int left, int top, int width, int height) {
  Pixels p{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HDC memory = ::CreateCompatibleDC(source);
  HBITMAP bitmap = ::CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::BitBlt(memory, 0, 0, width, height, source, left, top, SRCCOPY);
  ::GdiFlush();
  std::memcpy(p.bgr.data(), bits, p.bgr.size() * 4);
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  return p;
}

Pixels Shown(HWND control) {
  ::UpdateWindow(control);
  RECT r{};
  ::GetClientRect(control, &r);
  HDC dc = ::GetDC(control);
  Pixels p = Grab(dc, 0, 0, r.right, r.bottom);
  ::ReleaseDC(control, dc);
  return p;
}

// The window with its frame as the screen shows it.
Pixels WindowPicture(HWND window) {
  ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  RECT r{};
  ::GetWindowRect(window, &r);
  HDC screen = ::GetDC(nullptr);
  Pixels p = Grab(screen, r.left, r.top, r.right - r.left, r.bottom - r.top);
  ::ReleaseDC(nullptr, screen);
  return p;
}

// A picture into OBZ_SCREENSHOT_DIR/NAME.bmp.
void SavePicture(Pixels p, const char* name) {
  for (std::uint32_t& v : p.bgr) v |= 0xFF000000;  // opaque: the fourth byte is read as alpha
  fs::create_directories(platform::FsPath(OBZ_SCREENSHOT_DIR));
  std::ofstream out(platform::FsPath(std::string(OBZ_SCREENSHOT_DIR) + "/" + name + ".bmp"),
                    std::ios::binary);
  const std::uint32_t image_size = static_cast<std::uint32_t>(p.bgr.size() * 4);
  BITMAPFILEHEADER file{0x4D42, 14 + 40 + image_size, 0, 0, 14 + 40};
  BITMAPINFOHEADER info{sizeof(info), p.width, -p.height, 1, 32, BI_RGB, image_size, 0, 0, 0, 0};
  out.write(reinterpret_cast<const char*>(&file), 14);
  out.write(reinterpret_cast<const char*>(&info), sizeof(info));
  out.write(reinterpret_cast<const char*>(p.bgr.data()), image_size);
}

// The window with its frame as the screen shows it, into OBZ_SCREENSHOT_DIR/NAME.bmp.
void Screenshot(HWND window, const char* name) {
  Pump();
  SavePicture(WindowPicture(window), name);
}

// A control's place in the client area of the window.
frontend::window::Rect PlaceIn(HWND window, HWND control) {
  RECT r{};
  ::GetWindowRect(control, &r);
  ::MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&r), 2);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// Starts obzornik.exe with the arguments (UTF-8); false when it cannot be started.
bool StartProgram(const std::vector<std::string>& args, PROCESS_INFORMATION& process) {
  std::string program = OBZ_PROGRAM;
  // The build names the program by its Unix path under Wine: drive Z: is the root folder.
  if (program.starts_with('/')) {
    for (char& c : program)
      if (c == '/') c = '\\';
    program = "Z:" + program;
  }
  std::wstring line = L"\"" + platform::WideFromUtf8(program) + L"\"";
  for (const std::string& a : args) line += L" \"" + platform::WideFromUtf8(a) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  return ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process);
}

// Waits for a started program to end (two minutes at most); its exit code, -1 when it is
// still running.
int ExitCode(PROCESS_INFORMATION& process) {
  DWORD code = static_cast<DWORD>(-1);
  if (::WaitForSingleObject(process.hProcess, 120000) == WAIT_OBJECT_0)
    ::GetExitCodeProcess(process.hProcess, &code);
  else
    ::TerminateProcess(process.hProcess, 1);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return static_cast<int>(code);
}

// Runs obzornik.exe with the arguments and waits for it; its exit code.
int RunProgram(const std::vector<std::string>& args) {
  PROCESS_INFORMATION process{};
  if (!StartProgram(args, process)) return -1;
  return ExitCode(process);
}

// The main window of another process, waited for up to ten seconds; null when none came.
HWND MainWindowOf(DWORD process_id) {
  for (int tries = 0; tries < 200; ++tries) {
    for (HWND w = nullptr; (w = ::FindWindowExW(nullptr, w, nullptr, L"Обзорник v1.2"));) {
      DWORD owner = 0;
      ::GetWindowThreadProcessId(w, &owner);
      if (owner == process_id && ::IsWindowVisible(w)) return w;
    }
    ::Sleep(50);
  }
  return nullptr;
}

class Win32WindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = std::make_unique<testsupport::ScratchDir>("win32_window");
    dir_ = scratch_->Path();
    ASSERT_TRUE(testsupport::WriteDemo(dir_, {.enterprises = 40, .year = 2025, .last_month = 12}));
    in_dir_ = std::make_unique<testsupport::CurrentDir>(dir_);
  }
  static void TearDownTestSuite() {
    in_dir_.reset();
    scratch_.reset();
  }

  void SetUp() override {
    try {
      form_ = std::make_unique<TForm1>(testsupport::TestMachine(), false, document_follow_ms_);
      preview_ = std::make_unique<TForm2>();
    } catch (const std::runtime_error& error) {
      GTEST_SKIP() << error.what()
                   << ": Wine makes windows only with a display (the test command runs this "
                      "test under xvfb-run)";
    }
    form_->SetPreview(preview_.get());
    ::ShowWindow(form_->Handle(), SW_SHOWNORMAL);
    // The demo holds the year 2025; choose it and December like a user would.
    ::SendMessageW(form_->CBYear, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                   reinterpret_cast<LPARAM>(L"2025"));
    ::SendMessageW(form_->CBM, CB_SETCURSEL, 11, 0);
    Pump();
  }

  int RowHeight() const { return form_->Canvas().TextHeight("T"); }
  int RowY(int row) const { return row * RowHeight() + RowHeight() / 2; }
  // The tree node on a displayed row (the root is row 0), highlighted.
  tree::TreeClass* NodeOnRow(int row) {
    form_->Tree->SelectAt(0, RowY(row));
    return form_->Tree->Highlighted;
  }
  // The x of the check glyph of the node on a row (a little right of its glyph start).
  int CheckX(int row) {
    NodeOnRow(row);
    return form_->Tree->HighlightX + 4;
  }
  // A left click on the tree control, as the mouse sends it.
  void Click(int x, int y) {
    const LPARAM at = MAKELPARAM(x, y);
    ::PostMessageW(form_->TreeCanvas, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageW(form_->TreeCanvas, WM_LBUTTONUP, 0, at);
    Pump();
  }
  // The screen shows the picture the tree last painted (but for the focus frame).
  bool ShowsThePaintedTree() {
    const Pixels shown = Shown(form_->TreeCanvas);
    const auto& canvas = form_->Canvas();
    if (shown.width != canvas.Width() || shown.height != canvas.Height()) return false;
    for (int y = 1; y + 1 < shown.height; ++y)
      for (int x = 1; x + 1 < shown.width; ++x)
        if (shown.At(x, y) != canvas.PixelAt(x, y)) return false;
    return true;
  }
  // The pixels of the tree canvas within a rectangle, row by row.
  std::vector<platform::Color> Painted(int left, int top, int right, int bottom) {
    std::vector<platform::Color> pixels;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) pixels.push_back(form_->Canvas().PixelAt(x, y));
    return pixels;
  }
  static std::uint8_t Check(tree::TreeClass* node) {
    const tree::Checkable* c = tree::AsCheckable(node);
    return c ? c->CheckValue : 255;
  }

  // How often the document window shows the latest page of a Word batch.
  int document_follow_ms_ = frontend::window::kDocumentFollowIntervalMs;
  static inline std::unique_ptr<testsupport::ScratchDir> scratch_;
  static inline std::unique_ptr<testsupport::CurrentDir> in_dir_;
  static inline fs::path dir_;
  MessageBoxCloser boxes_;
  std::unique_ptr<TForm1> form_;
  std::unique_ptr<TForm2> preview_;
};

TEST_F(Win32WindowTest, OpensWithTheCaptionAndTheControlsAtTheirDesignPlaces) {
  wchar_t caption[64] = {};
  ::GetWindowTextW(form_->Handle(), caption, 64);
  EXPECT_EQ(std::wstring(caption), L"Обзорник v1.2");
  // The design's places at the screen's DPI (the same at 100 %; the Windows stage also runs
  // this suite at 150 % and 200 %).
  RECT client{};
  ::GetClientRect(form_->Handle(), &client);
  EXPECT_EQ(client.right, Scaled(form1::kDesignSize.width));
  EXPECT_EQ(client.bottom, Scaled(form1::kDesignSize.height));
  const HWND w = form_->Handle();
  struct Expect {
    const char* name;
    HWND control;
    frontend::window::Rect rect;
  } controls[] = {
      {"E", form_->E, {61, 581, 265, 24}},
      {"Panel1", form_->Panel1, {6, 135, 309, 394}},
      {"Button1", form_->Button1, {229, 611, 97, 24}},
      {"Button2", form_->Button2, {317, 135, 12, 394}},
      {"Button3", form_->Button3, {229, 641, 97, 25}},
      {"CB2", form_->CB2, {16, 9, 225, 16}},
      {"RGPri", form_->RGPri, {8, 536, 313, 39}},
      {"StatB", form_->StatB, {0, 672, 333, 26}},
  };
  for (const Expect& e : controls)
    EXPECT_EQ(PlaceIn(w, e.control), frontend::win32::ScaledRect(e.rect)) << e.name;
  // A label may be wider than designed when its text is (a font Wine substitutes), growing
  // away from the edge it is held at.
  const Expect labels[] = {{"Label1", form_->Label1, {6, 582, 49, 16}},
                           {"Label4", form_->Label4, {16, 57, 81, 16}},
                           {"Label5", form_->Label5, {130, 614, 93, 16}}};
  for (const Expect& e : labels) {
    const frontend::window::Rect at = PlaceIn(w, e.control);
    const frontend::window::Rect design = frontend::win32::ScaledRect(e.rect);
    EXPECT_GE(at.width, design.width) << e.name;
    EXPECT_EQ(at.top, design.top) << e.name;
    EXPECT_EQ(at.height, design.height) << e.name;
    if (e.control == form_->Label5)
      EXPECT_EQ(at.left + at.width, design.left + design.width) << e.name;
    else
      EXPECT_EQ(at.left, design.left) << e.name;
  }
  // The tree and its bars fill Panel1 inside its frame of one pixel.
  EXPECT_EQ(PlaceIn(form_->Panel1, form_->TreeCanvas), ScaledRect({1, 1, 291, 371}));
  EXPECT_EQ(PlaceIn(form_->Panel1, form_->SBY), ScaledRect({292, 1, 16, 371}));
  EXPECT_EQ(PlaceIn(form_->Panel1, form_->SBX), ScaledRect({1, 372, 291, 21}));
  EXPECT_FALSE(::IsWindowVisible(form_->G));
  EXPECT_FALSE(::IsWindowVisible(form_->Stop));
  EXPECT_EQ(frontend::win32::ControlText(form_->Button3), "CSV");
  EXPECT_EQ(::SendMessageW(form_->CBM, CB_GETCOUNT, 0, 0), 12);
  EXPECT_EQ(::SendMessageW(form_->RGPriItems[0], BM_GETCHECK, 0, 0), BST_CHECKED);
  // The tree shows the root and the five top-level categories.
  EXPECT_EQ(form_->Tree->RowCount, 6u);
  Screenshot(w, "win32_main_window");
}

// At every display scaling (the test command runs this at 100, 150 and 200 %) a label is as
// wide as its text in the window's font: none is cut.
TEST_F(Win32WindowTest, EveryLabelIsAsWideAsItsText) {
  for (HWND label : {form_->Label1, form_->Label2, form_->Label3, form_->Label4, form_->Label5}) {
    const std::wstring text =
        platform::WideFromUtf8(platform::Cp1251ToUtf8(frontend::win32::ControlText(label)));
    HDC dc = ::GetDC(label);
    HGDIOBJ old =
        ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(label, WM_GETFONT, 0, 0)));
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(label, dc);
    RECT r{};
    ::GetClientRect(label, &r);
    EXPECT_GE(r.right, size.cx) << platform::Utf8FromWide(text);
  }
}

TEST_F(Win32WindowTest, TheTreeIsPaintedOnTheCanvasAndShownOnTheScreen) {
  // Six rows of text: dark pixels on each, none below them.
  const int width = form_->Canvas().Width();
  for (int row = 0; row < 6; ++row) {
    int dark = 0;
    for (platform::Color c : Painted(0, row * RowHeight(), width, (row + 1) * RowHeight()))
      if (platform::RedOf(c) < 100 && platform::GreenOf(c) < 100 && platform::BlueOf(c) < 100)
        ++dark;
    EXPECT_GT(dark, 20) << "row " << row;
  }
  EXPECT_TRUE(ShowsThePaintedTree());
  // A resize paints the tree again at the new size, and the screen shows it.
  RECT frame{};
  ::GetWindowRect(form_->Handle(), &frame);
  ::SetWindowPos(form_->Handle(), nullptr, 0, 0, frame.right - frame.left + 100,
                 frame.bottom - frame.top + 60, SWP_NOMOVE | SWP_NOZORDER);
  Pump();
  // The size the system granted (the display may take a few pixels off) moves the anchored
  // controls by as much as the client area grew.
  RECT client{};
  ::GetClientRect(form_->Handle(), &client);
  const int dw = client.right - Scaled(form1::kDesignSize.width);
  const int dh = client.bottom - Scaled(form1::kDesignSize.height);
  EXPECT_GT(dw, 50);
  EXPECT_GT(dh, 30);
  const frontend::window::Rect button3 = ScaledRect({229, 641, 97, 25});
  EXPECT_EQ(
      PlaceIn(form_->Handle(), form_->Button3),
      (frontend::window::Rect{button3.left + dw, button3.top + dh, button3.width, button3.height}));
  const frontend::window::Rect e = ScaledRect({61, 581, 265, 24});
  EXPECT_EQ(PlaceIn(form_->Handle(), form_->E),
            (frontend::window::Rect{e.left, e.top + dh, e.width + dw, e.height}));
  const frontend::window::Rect canvas = ScaledRect({1, 1, 291, 371});
  EXPECT_EQ(form_->Canvas().Width(), canvas.width + dw);
  EXPECT_EQ(form_->Canvas().Height(), canvas.height + dh);
  EXPECT_TRUE(ShowsThePaintedTree());
}

TEST_F(Win32WindowTest, AClickOnTheCheckBoxTicksTheEnterpriseAndTheScreenShowsIt) {
  auto* branch = static_cast<tree::TreeDir*>(form_->Tree->Items().back());  // "Отрасль"
  branch->SetExpanded(true);
  form_->Tree->Repaint();
  const int row = 6;  // the first enterprise of the branch
  tree::TreeClass* leaf = NodeOnRow(row);
  ASSERT_NE(leaf, nullptr);
  ASSERT_EQ(Check(leaf), 0);
  const int x = CheckX(row);
  form_->Tree->Repaint();
  Pump();
  const auto box = [&] {
    return Painted(x - 6, row * RowHeight(), x + 10, (row + 1) * RowHeight());
  };
  const auto before = box();
  Click(x, RowY(row));
  EXPECT_EQ(Check(leaf), 1);
  EXPECT_NE(box(), before) << "the tick is not painted";
  EXPECT_TRUE(ShowsThePaintedTree());
  Screenshot(form_->Handle(), "win32_ticked");
  Click(x, RowY(row));
  EXPECT_EQ(Check(leaf), 0);
  EXPECT_EQ(box(), before);
}

TEST_F(Win32WindowTest, KeysAndTheScrollBarsMoveTheTreeAndTheScreenShowsIt) {
  ::SetFocus(form_->TreeCanvas);
  ::SendMessageW(form_->TreeCanvas, WM_KEYDOWN, VK_END, 0);  // "Отрасль", the last row
  Pump();
  ASSERT_EQ(form_->Tree->Highlighted, form_->Tree->Items().back());
  ::SendMessageW(form_->TreeCanvas, WM_KEYDOWN, VK_RIGHT, 0);  // opens it
  Pump();
  EXPECT_GT(form_->Tree->RowCount, 6u);
  EXPECT_TRUE(ShowsThePaintedTree());
  // The bar's own messages, as a click on its lower part sends them.
  HWND bar = form_->SBY;
  ::SendMessageW(form_->Panel1, WM_VSCROLL, SB_PAGEDOWN, reinterpret_cast<LPARAM>(bar));
  Pump();
  SCROLLINFO info{sizeof(info), SIF_POS, 0, 0, 0, 0, 0};
  ::GetScrollInfo(form_->SBY, SB_CTL, &info);
  EXPECT_GT(info.nPos, 0);
  EXPECT_TRUE(ShowsThePaintedTree()) << "the screen shows the tree before the scroll";
  ::SendMessageW(form_->Panel1, WM_VSCROLL, SB_TOP, reinterpret_cast<LPARAM>(bar));
  Pump();
  ::GetScrollInfo(form_->SBY, SB_CTL, &info);
  EXPECT_EQ(info.nPos, 0);
  EXPECT_TRUE(ShowsThePaintedTree());
  // The wheel over the tree scrolls it down.
  ::SendMessageW(form_->TreeCanvas, WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
  ::SendMessageW(form_->TreeCanvas, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), MAKELPARAM(20, 20));
  Pump();
  ::GetScrollInfo(form_->SBY, SB_CTL, &info);
  EXPECT_GT(info.nPos, 0);
  EXPECT_TRUE(ShowsThePaintedTree()) << "the screen shows the tree before the wheel";
}

TEST_F(Win32WindowTest, EveryKeyReleasedInTheFilterNarrowsTheTree) {
  static_cast<tree::TreeDir*>(form_->Tree->Items().back())->SetExpanded(true);
  form_->Tree->Repaint();
  const std::uint32_t all_rows = form_->Tree->RowCount;
  const auto type = [&](const wchar_t* text) {
    ::SetWindowTextW(form_->E, text);
    ::SendMessageW(form_->E, WM_KEYUP, VK_END, 0);
    Pump();
  };
  type(L"zzzz");
  EXPECT_LT(form_->Tree->RowCount, all_rows);
  EXPECT_TRUE(ShowsThePaintedTree());
  type(L"");
  EXPECT_EQ(form_->Tree->RowCount, all_rows);
  EXPECT_TRUE(ShowsThePaintedTree());
}

TEST_F(Win32WindowTest, TheCsvButtonWritesTheBytesOfTheCommandLine) {
  const int branch_row = 5;  // "Отрасль"
  Click(CheckX(branch_row), RowY(branch_row));
  ::SendMessageW(form_->Button3, BM_CLICK, 0, 0);
  Pump();
  EXPECT_TRUE(boxes_.Texts().empty()) << boxes_.Texts().front();
  ASSERT_FALSE(form_->LastOutput().empty());
  EXPECT_TRUE(::IsWindowEnabled(form_->Button3));
  EXPECT_FALSE(::IsWindowVisible(form_->Stop));
  const std::string full = platform::DisplayPath(form_->LastOutput());
  EXPECT_TRUE(form_->StatusText().starts_with(
      "файл CSV сохранён: "_w + full.substr(full.find_last_of("/\\") + 1) + " (предприятий: 40)"_w))
      << platform::Cp1251ToUtf8(form_->StatusText());
  Screenshot(form_->Handle(), "win32_csv");
  const std::string cli = (dir_ / "cli.csv").string();
  ASSERT_EQ(RunProgram({"csv", "--tick", "Отрасль", "--year", "2025", "--month", "12", "--out",
                        platform::Utf8FromWide(platform::FsPath(cli).wstring())}),
            0);
  const std::string window_bytes = testsupport::ReadFileBytes(form_->LastOutput());
  EXPECT_FALSE(window_bytes.empty());
  EXPECT_EQ(window_bytes,
            testsupport::ReadFileBytes(platform::Utf8FromWide(platform::FsPath(cli).wstring())));
}

// As in the Qt window: the tip of a result's text is its whole path, a click or the context
// menu opens its folder, and a text that names no result (the filter's hint) has neither.
TEST_F(Win32WindowTest, TheStatusBarOfAResultTipsItsPathAndAClickOpensItsFolder) {
  const int branch_row = 5;  // "Отрасль"
  Click(CheckX(branch_row), RowY(branch_row));
  ::SendMessageW(form_->Button3, BM_CLICK, 0, 0);
  Pump();
  ASSERT_FALSE(form_->LastOutput().empty());
  const std::string full = platform::DisplayPath(form_->LastOutput());
  EXPECT_EQ(form_->ResultPath(), full);
  // The path alone, or after the whole text when the bar shows it shortened.
  const std::wstring tip = form_->StatusTipShown();
  EXPECT_TRUE(tip == frontend::win32::ToWide(full) ||
              tip == frontend::win32::ToWide(form_->StatusText() + "\n" + full))
      << platform::Utf8FromWide(tip);
  // A text too long for the bar keeps its head, the file's name and the count, as in the Qt
  // window.
  std::wstring shown = form_->StatusShown();
  std::erase(shown, L'\n');
  EXPECT_TRUE(shown.starts_with(frontend::win32::ToWide("файл CSV сохранён: "_w +
                                                        full.substr(full.find_last_of("/\\") + 1) +
                                                        " (предприятий: 40)"_w)))
      << frontend::win32::ToWide(form_->StatusText()).size() << " "
      << platform::Utf8FromWide(shown);
  std::vector<std::string> opened;
  form_->OpenFolder = [&](const std::string& folder) { opened.push_back(folder); };
  ::SendMessageW(form_->StatB, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(opened, std::vector<std::string>{platform::FolderOf(full)});

  const auto type = [&](const wchar_t* text) {
    ::SetWindowTextW(form_->E, text);
    ::SendMessageW(form_->E, WM_KEYUP, VK_END, 0);
    Pump();
  };
  type(L"zzzz");  // "ничего не найдено ..."
  EXPECT_EQ(form_->ResultPath(), "");
  EXPECT_EQ(form_->StatusTipShown(), L"");
  ::SendMessageW(form_->StatB, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(opened.size(), 1u);
  type(L"");  // the result's text comes back with its path
  EXPECT_EQ(form_->ResultPath(), full);
  EXPECT_EQ(form_->StatusTipShown(), tip);
}

TEST_F(Win32WindowTest, TheWordButtonWritesTheDocumentOfTheCommandLine) {
  const int structures_row = 2;  // "Интегрированные структуры": a few enterprises
  Click(CheckX(structures_row), RowY(structures_row));
  ::SendMessageW(form_->Button1, BM_CLICK, 0, 0);
  Pump();
  EXPECT_TRUE(boxes_.Texts().empty()) << boxes_.Texts().front();
  ASSERT_TRUE(form_->LastOutput().ends_with(".doc")) << form_->LastOutput();
  EXPECT_FALSE(::IsWindowVisible(form_->G));
  // The window stays on top only while the batch runs.
  EXPECT_FALSE(::GetWindowLongPtrW(form_->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  const std::string cli =
      platform::Utf8FromWide(platform::FsPath((dir_ / "cli.doc").string()).wstring());
  ASSERT_EQ(RunProgram({"word", "--tick", "Интегрированные структуры", "--year", "2025", "--month",
                        "12", "--out", cli}),
            0);
  const std::string window_bytes = testsupport::ReadFileBytes(form_->LastOutput());
  EXPECT_TRUE(window_bytes.starts_with("{\\rtf"));
  EXPECT_EQ(window_bytes, testsupport::ReadFileBytes(cli));
}

// After the window is made larger, and after it is maximised, the controls anchored to its
// bottom and right are drawn at their new places: the screen there shows more than the
// form's background.
TEST_F(Win32WindowTest, ControlsAreDrawnAtTheirNewPlacesAfterAResizeAndAMaximise) {
  const std::pair<const char*, HWND> controls[] = {
      {"Word", form_->Button1},          {"CSV", form_->Button3},
      {"Фильтр", form_->Label1},         {"Формирование", form_->Label5},
      {"radio 0", form_->RGPriItems[0]}, {"radio 1", form_->RGPriItems[1]},
      {"radio 2", form_->RGPriItems[2]}};
  const platform::Color face = platform::Rgb(GetRValue(::GetSysColor(COLOR_BTNFACE)),
                                             GetGValue(::GetSysColor(COLOR_BTNFACE)),
                                             GetBValue(::GetSysColor(COLOR_BTNFACE)));
  // The screen inside a control's place (within its frame): how many of its pixels are not
  // the background, the text's and the radio glyph's.
  const auto drawn = [&](HWND control) {
    RECT r{};
    ::GetWindowRect(control, &r);
    ::InflateRect(&r, -3, -3);
    HDC screen = ::GetDC(nullptr);
    const Pixels p = Grab(screen, r.left, r.top, r.right - r.left, r.bottom - r.top);
    ::ReleaseDC(nullptr, screen);
    int marks = 0;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) marks += p.At(x, y) != face;
    return marks;
  };
  const auto check_all = [&](const char* after) {
    for (int i = 0; i < 20; ++i) {
      Pump();
      ::Sleep(10);
    }
    for (const auto& [name, control] : controls)
      EXPECT_GT(drawn(control), 10) << name << " is not drawn after " << after;
  };
  RECT frame{};
  ::GetWindowRect(form_->Handle(), &frame);
  ::SetWindowPos(form_->Handle(), nullptr, 0, 0, frame.right - frame.left + 160,
                 frame.bottom - frame.top + 120, SWP_NOMOVE | SWP_NOZORDER);
  check_all("a resize");
  ::SetWindowPos(form_->Handle(), nullptr, 0, 0, frame.right - frame.left + 40,
                 frame.bottom - frame.top + 30, SWP_NOMOVE | SWP_NOZORDER);
  check_all("dragging back");
  ::ShowWindow(form_->Handle(), SW_MAXIMIZE);
  check_all("a maximise");
  ::ShowWindow(form_->Handle(), SW_RESTORE);
}

TEST_F(Win32WindowTest, TabGoesDownTheWindowAndTheFrameKeepsTheMinimumSize) {
  const HWND w = form_->Handle();
  const HWND order[] = {
      form_->CB2,           form_->CBYear, form_->CBM,     form_->TreeCanvas, form_->Button2,
      form_->RGPriItems[0], form_->E,      form_->Button1, form_->Button3,    form_->CB2};
  for (std::size_t i = 1; i < std::size(order); ++i)
    EXPECT_EQ(::GetNextDlgTabItem(w, order[i - 1], FALSE), order[i]) << "after stop " << i - 1;
  MINMAXINFO limits{};
  ::SendMessageW(w, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  RECT least{0, 0, Scaled(form1::kMinimumSize.width), Scaled(form1::kMinimumSize.height)};
  ::AdjustWindowRectEx(&least, static_cast<DWORD>(::GetWindowLongPtrW(w, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(::GetWindowLongPtrW(w, GWL_EXSTYLE)));
  EXPECT_EQ(limits.ptMinTrackSize.x, least.right - least.left);
  EXPECT_EQ(limits.ptMinTrackSize.y, least.bottom - least.top);
}

TEST_F(Win32WindowTest, EscStopsTheBatchAfterTheEnterpriseInHandAndKeepsWhatWasMade) {
  const int branch_row = 5;  // "Отрасль"
  Click(CheckX(branch_row), RowY(branch_row));
  // Esc waits in the queue: the batch's first look at the messages finds it.
  ::PostMessageW(form_->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
  ::SendMessageW(form_->Button3, BM_CLICK, 0, 0);
  Pump();
  EXPECT_TRUE(boxes_.Texts().empty()) << boxes_.Texts().front();
  ASSERT_FALSE(form_->LastOutput().empty());
  const std::string full = platform::DisplayPath(form_->LastOutput());
  EXPECT_TRUE(form_->StatusText().starts_with("Остановлено: 1 из 40 предприятий, частичный "_w +
                                              "файл CSV сохранён: "_w +
                                              full.substr(full.find_last_of("/\\") + 1)))
      << platform::Cp1251ToUtf8(form_->StatusText());
  // The header and the one enterprise made.
  const std::string csv = testsupport::ReadFileBytes(form_->LastOutput());
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 2) << csv;
  EXPECT_FALSE(::IsWindowVisible(form_->Stop));
  EXPECT_TRUE(::IsWindowEnabled(form_->Button3));
}

// The program itself: without a command it opens the window on the installation of -C,
// and closing the window ends it with status 0.
TEST_F(Win32WindowTest, TheProgramWithoutACommandOpensTheWindowAndEndsWhenItCloses) {
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(StartProgram({"-C", platform::Utf8FromWide(dir_.wstring())}, process));
  const HWND window = MainWindowOf(process.dwProcessId);
  if (!window) {
    ::TerminateProcess(process.hProcess, 1);
    ExitCode(process);
    FAIL() << "no window of the program";
  }
  RECT client{};
  ::GetClientRect(window, &client);
  EXPECT_EQ(client.right, Scaled(form1::kDesignSize.width));
  EXPECT_EQ(client.bottom, Scaled(form1::kDesignSize.height));
  ::PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(ExitCode(process), 0);
}

TEST_F(Win32WindowTest, ThePreviewShowsTheProfileInARichEdit) {
  auto* branch = static_cast<tree::TreeDir*>(form_->Tree->Items().back());
  branch->SetExpanded(true);
  form_->Tree->Repaint();
  tree::TreeClass* leaf = NodeOnRow(6);
  ASSERT_NE(leaf, nullptr);
  const auto* rec = static_cast<const directory::TRecPred*>(leaf->Data);
  ::SendMessageW(form_->Button2, BM_CLICK, 0, 0);
  Pump();
  EXPECT_TRUE(boxes_.Texts().empty()) << boxes_.Texts().front();
  ASSERT_TRUE(::IsWindowVisible(preview_->Handle()));
  EXPECT_EQ(frontend::win32::ControlText(preview_->Handle()),
            "(" + rec->Code + ")" + rec->ShortName);
  // The RTF was read as RTF: the text holds the enterprise's name and no control words.
  const std::string text = preview_->ShownText();
  EXPECT_NE(text.find(rec->ShortName), std::string::npos) << platform::Cp1251ToUtf8(text);
  EXPECT_EQ(text.find("\\par"), std::string::npos);
  EXPECT_EQ(text.find("{\\rtf"), std::string::npos);
  // The status bar keeps no progress of the preview ("Профили 1 из 1 (100 %)").
  EXPECT_EQ(form_->StatusText(), "") << platform::Cp1251ToUtf8(form_->StatusText());
  Screenshot(preview_->Handle(), "win32_preview");
}

// The document window on its own, fed as the engine feeds it: the latest page, the count,
// an older page typed into the page box, the wheel past the bottom of a page, Esc.
TEST(Win32DocumentWindow, ShowsTheLatestPageAndAnOlderOneWhenAsked) {
  std::unique_ptr<DocumentWindow> window;
  try {
    window = std::make_unique<DocumentWindow>(0);
  } catch (const std::runtime_error& error) {
    GTEST_SKIP() << error.what() << ": Wine makes windows only with a display";
  }
  int escapes = 0;
  window->OnEscape = [&] { ++escapes; };
  document::rtf::MergedDocument doc;
  const auto update = [&] { window->Update(document::office::OfficeView{doc, 100.0, true}); };
  const auto add_page = [&](int n) {
    if (n > 1) doc.AppendPageBreak();
    doc.Paste("{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Tahoma;}}\\f0 Profile " +
              std::to_string(n) + "\\par line two\\par}");
    update();
  };
  update();
  EXPECT_TRUE(::IsWindowVisible(window->Handle()));
  for (int n = 1; n <= 5; ++n) add_page(n);
  EXPECT_EQ(window->PageCount(), 5);
  EXPECT_EQ(frontend::win32::ControlText(window->Count), "из 5"_w);
  EXPECT_EQ(frontend::win32::ControlText(window->Page), "5");
  EXPECT_NE(window->ShownText().find("Profile 5"), std::string::npos);
  EXPECT_EQ(window->ShownText().find("Profile 4"), std::string::npos);
  EXPECT_EQ(window->ShownText().find("\\par"), std::string::npos);

  ::SetWindowTextW(window->Page, L"1");  // typed in; shown with the next change
  add_page(6);
  EXPECT_EQ(window->ShownPage(), 1);
  EXPECT_NE(window->ShownText().find("Profile 1"), std::string::npos);
  EXPECT_EQ(window->ShownText().find("Profile 6"), std::string::npos);
  EXPECT_EQ(frontend::win32::ControlText(window->Count), "из 6"_w);
  EXPECT_EQ(frontend::win32::ControlText(window->Page), "1");
  // A short page is at its bottom: the wheel down turns to the next page.
  ::SendMessageW(window->View, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), MAKELPARAM(100, 100));
  update();
  EXPECT_EQ(window->ShownPage(), 2);
  EXPECT_NE(window->ShownText().find("Profile 2"), std::string::npos);
  Screenshot(window->Handle(), "win32_document_window");

  ::SendMessageW(window->View, WM_KEYDOWN, VK_ESCAPE, 0);
  ::SendMessageW(window->Page, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(escapes, 2);
  window->EngineQuit();
  EXPECT_FALSE(::IsWindowVisible(window->Handle()));
  EXPECT_EQ(window->PageCount(), 0);
  EXPECT_TRUE(window->ShownText().empty());
}

// What a Word batch shows in the document window, seen each time the window sets its count:
// the pages, the page shown and its text. The page box is typed into as a user would,
// between two pastes (a message the batch's message loop finds).
class Win32WordBatchTest : public Win32WindowTest {
 protected:
  Win32WordBatchTest() { document_follow_ms_ = 0; }

  struct Seen {
    int pages;
    int shown;
    std::string text;
  };
  static constexpr UINT kTypePage = WM_APP + 17;

  static LRESULT CALLBACK AfterMessage(int code, WPARAM wparam, LPARAM lparam) {
    const auto* m = reinterpret_cast<const CWPRETSTRUCT*>(lparam);
    if (code == HC_ACTION && watched_ && m->message == WM_SETTEXT &&
        m->hwnd == watched_->Document().Count)
      watched_->Saw();
    return ::CallNextHookEx(nullptr, code, wparam, lparam);
  }
  static LRESULT CALLBACK BeforeMessage(int code, WPARAM wparam, LPARAM lparam) {
    const auto* m = reinterpret_cast<const MSG*>(lparam);
    if (code == HC_ACTION && wparam == PM_REMOVE && watched_ && !m->hwnd && m->message == kTypePage)
      ::SetWindowTextW(watched_->Document().Page, std::to_wstring(m->wParam).c_str());
    return ::CallNextHookEx(nullptr, code, wparam, lparam);
  }
  const DocumentWindow& Document() const { return form_->Document(); }
  void Saw() {
    const DocumentWindow& w = Document();
    seen_.push_back({w.PageCount(), w.ShownPage(), w.ShownText()});
    picture_ = WindowPicture(w.Handle());
    // At the second page back to the first; once it is shown, the latest page again.
    const UINT_PTR type = asked_ == 0 && w.ShownPage() == 2   ? 1
                          : asked_ == 1 && w.ShownPage() == 1 ? 999
                                                              : 0;
    if (type) {
      ::PostThreadMessageW(::GetCurrentThreadId(), kTypePage, type, 0);
      ++asked_;
    }
  }

  static inline Win32WordBatchTest* watched_ = nullptr;
  std::vector<Seen> seen_;
  Pixels picture_;
  int asked_ = 0;
};

TEST_F(Win32WordBatchTest, TheDocumentWindowShowsTheBatchPageByPage) {
  const int branch_row = 5;  // "Отрасль": 40 enterprises
  Click(CheckX(branch_row), RowY(branch_row));
  const output::Selection made = output::SelectionOf(form_->Tree->CollectData());
  ASSERT_EQ(made.size(), 40u);
  watched_ = this;
  HHOOK after =
      ::SetWindowsHookExW(WH_CALLWNDPROCRET, AfterMessage, nullptr, ::GetCurrentThreadId());
  HHOOK before = ::SetWindowsHookExW(WH_GETMESSAGE, BeforeMessage, nullptr, ::GetCurrentThreadId());
  ::SendMessageW(form_->Button1, BM_CLICK, 0, 0);
  ::UnhookWindowsHookEx(before);
  ::UnhookWindowsHookEx(after);
  watched_ = nullptr;
  Pump();
  EXPECT_TRUE(boxes_.Texts().empty()) << boxes_.Texts().front();
  ASSERT_TRUE(form_->LastOutput().ends_with(".doc")) << form_->LastOutput();
  ASSERT_GE(seen_.size(), 3u);
  if (!picture_.bgr.empty()) SavePicture(picture_, "win32_document_batch");

  // Every page was shown as it came; the first page came back when asked for.
  const Seen& first = seen_.front();
  EXPECT_EQ(first.pages, 1);
  EXPECT_NE(first.text.find(made.front()->ShortName), std::string::npos)
      << platform::Cp1251ToUtf8(first.text);
  const auto back = std::find_if(seen_.begin(), seen_.end(),
                                 [](const Seen& s) { return s.pages > 2 && s.shown == 1; });
  ASSERT_NE(back, seen_.end()) << "the first page did not come back";
  EXPECT_EQ(back->text, first.text);
  const Seen& last = seen_.back();
  EXPECT_EQ(last.pages, 40);
  EXPECT_EQ(last.shown, 40);
  EXPECT_NE(last.text.find(made.back()->ShortName), std::string::npos)
      << platform::Cp1251ToUtf8(last.text);
  EXPECT_NE(last.text, first.text);
  EXPECT_EQ(last.text.find("\\par"), std::string::npos);
  // The engine has quit: the window is gone with the document.
  EXPECT_FALSE(::IsWindowVisible(Document().Handle()));
  EXPECT_EQ(Document().PageCount(), 0);
}

// Esc in the document window stops the batch as Esc in the main window does.
TEST_F(Win32WindowTest, EscInTheDocumentWindowStopsTheWordBatch) {
  const int branch_row = 5;  // "Отрасль"
  Click(CheckX(branch_row), RowY(branch_row));
  // Esc waits in the queue of the page's control: the batch's first look at the messages,
  // after the first page, finds it.
  ::PostMessageW(form_->Document().View, WM_KEYDOWN, VK_ESCAPE, 0);
  ::SendMessageW(form_->Button1, BM_CLICK, 0, 0);
  Pump();
  EXPECT_TRUE(boxes_.Texts().empty()) << boxes_.Texts().front();
  EXPECT_TRUE(form_->StatusText().starts_with("Остановлено: 1 из 40 предприятий"_w))
      << platform::Cp1251ToUtf8(form_->StatusText());
  EXPECT_TRUE(form_->LastOutput().ends_with(".doc")) << form_->LastOutput();
  EXPECT_FALSE(::IsWindowVisible(form_->Document().Handle()));
  EXPECT_TRUE(::IsWindowEnabled(form_->Button1));
}

}  // namespace

namespace {

// A measurement, not a test of the suite (scripts/bench-windows-window.sh runs it): three
// Word batches of the whole branch of a large installation in a row, through the Word
// button of the window with its document window showing the pages, each timed.
class Win32WindowBench : public Win32WindowTest {
 public:
  static constexpr int kEnterprises = 3000;
  static void SetUpTestSuite() {
    scratch_ = std::make_unique<testsupport::ScratchDir>("win32_window_bench");
    dir_ = scratch_->Path();
    ASSERT_TRUE(testsupport::WriteDemo(
        dir_, {.enterprises = kEnterprises, .year = 2025, .last_month = 12}));
    in_dir_ = std::make_unique<testsupport::CurrentDir>(dir_);
  }
};

TEST_F(Win32WindowBench, DISABLED_ThreeWordBatchesInARow) {
  const int branch_row = 5;  // "Отрасль": every enterprise
  Click(CheckX(branch_row), RowY(branch_row));
  ASSERT_EQ(output::SelectionOf(form_->Tree->CollectData()).size(),
            static_cast<std::size_t>(kEnterprises));
  for (int batch = 1; batch <= 3; ++batch) {
    const auto start = std::chrono::steady_clock::now();
    ::SendMessageW(form_->Button1, BM_CLICK, 0, 0);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    Pump();
    ASSERT_TRUE(boxes_.Texts().empty()) << boxes_.Texts().front();
    std::printf("batch %d: %d enterprises in %.2f s (%.0f pages a second)\n", batch, kEnterprises,
                took.count(), kEnterprises / took.count());
    platform::RemoveFile(form_->LastOutput());
  }
}

}  // namespace
