// The main window `TForm1`: the report period on top, the classification tree in the
// middle, the holding and text filters below it and the command buttons at the bottom.
// The controls carry their design names as object names; what is no widget (the tree's
// handling, the commands and their results) is frontend::window::MainWindowLogic.
#pragma once

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "frontend/qt/anchors.h"
#include "frontend/qt/qt_command_ui.h"
#include "frontend/qt/qt_scroll_bar.h"
#include "frontend/qt/tree_canvas.h"
#include "frontend/window/form_design.h"
#include "frontend/window/main_window_logic.h"

namespace frontend::qt {

class TForm2;
class DocumentWindow;
class StatusLine;

/// Sets the application title "Зорвиль", the caption of the message boxes. Window
/// captions stay exactly as set: the title is not appended to them.
void SetApplicationTitle();

/// A line edit that reports every key release.
class FilterEdit : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;
  std::function<void()> OnKeyUp;

 protected:
  void keyReleaseEvent(QKeyEvent* event) override;
};

class TForm1 : public QWidget, public window::MainWindowLogic {
 public:
  /// Creates the controls and runs FormCreate in the process's current directory, on the
  /// machine's clock and cores.
  explicit TForm1(const platform::Machine& machine);
  /// The preview window that ">" fills; created after the main window.
  void SetPreview(TForm2* preview);
  ~TForm1() override;

  // Controls, by their design names.
  QStatusBar* StatB;
  StatusLine* Status;  // the text of StatB
  AnchoredFrame* Panel3;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QProgressBar* G;
  QLabel* Label5;
  FilterEdit* E;
  AnchoredFrame* Panel1;
  TreeCanvasWidget* TreeCanvas;
  QScrollBar* SBX;
  QScrollBar* SBY;
  QPushButton* Button1;
  QCheckBox* CB1;
  QComboBox* CBMp34;
  QComboBox* CBM;
  QComboBox* CBYear;
  QCheckBox* CB2;
  QPushButton* Button2;
  QPushButton* Button3;
  /// The context menu of Button3: the CSV and the spreadsheet export.
  QMenu* Button3Menu;
  QCheckBox* CBNir;
  QGroupBox* RGPri;
  QButtonGroup* RGPriItems;
  /// Shown beside the gauge while a batch runs: stops it after the enterprise in hand.
  QPushButton* Stop;

  /// The client size the controls are designed for, and the smallest that cuts none.
  static constexpr QSize kDesignSize{window::form1::kDesignSize.width,
                                     window::form1::kDesignSize.height};
  static constexpr QSize kMinimumSize{window::form1::kMinimumSize.width,
                                      window::form1::kMinimumSize.height};

  // Handlers of the widgets; the rest are MainWindowLogic's.
  void FormCreate();
  void EKeyUp();
  void TreeCanvasMouseEnter();
  void TreeCanvasMouseUp(Qt::MouseButton button, int x, int y);
  void Panel1CanResize();
  void CB2Click();
  void CBNirClick();
  /// A key pressed on the tree; false when the tree does not use it.
  bool TreeCanvasKeyDown(int key);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

  indicators::WindowOptions ReadOptionControls() const override;
  void ShowCommandRunning(bool running) override;
  void ShowStatus(std::string_view text) override;
  void ShowResultPath(std::string_view path) override;
  void ShowError(std::string_view text) override;
  void CloseWindow() override { close(); }
  void ShowPreview(const std::string& rtf, const std::string& caption,
                   const std::string& note) override;
  void WordBatchEnded() override;

 private:
  void CreateControls();

  TForm2* preview_ = nullptr;
  /// Where the focus was when the running command started; it goes back there after.
  QPointer<QWidget> focus_before_command_;
  std::unique_ptr<DocumentWindow> document_window_;
  std::unique_ptr<frontend::qt::QtScrollBar> sbx_;
  std::unique_ptr<frontend::qt::QtScrollBar> sby_;
  std::unique_ptr<frontend::qt::QtCommandUi> ui_;
};

}  // namespace frontend::qt
