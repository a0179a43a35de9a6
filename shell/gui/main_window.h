// The main window `TForm1`: the report period on top, the classification tree in the
// middle, the holding and text filters below it and the command buttons at the bottom.
// The controls carry their design names as object names; the commands themselves are
// the Qt-free functions of output/, run on this window's command context.
#pragma once

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "directory/rec_pred.h"
#include "indicators/context.h"
#include "indicators/forms.h"
#include "indicators/settings_record.h"
#include "output/batch.h"
#include "platform/qt/qt_command_ui.h"
#include "platform/qt/qt_scroll_bar.h"
#include "shell/gui/anchors.h"
#include "shell/gui/tree_canvas.h"
#include "tree/tree.h"

namespace shell::gui {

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

class TForm1 : public QWidget {
 public:
  /// Creates the controls and runs FormCreate in the process's current directory.
  TForm1();
  /// The preview window that ">" fills; created after the main window.
  void SetPreview(TForm2* preview) { preview_ = preview; }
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
  static constexpr QSize kDesignSize{333, 698};
  static constexpr QSize kMinimumSize{333, 698 - 394 + 120};

  // Window fields.
  std::unique_ptr<tree::TTree> Tree;
  directory::TArRecPred Directory;
  indicators::Settings Settings;
  /// The report month of the current-date mode, from the default period of the start.
  std::uint8_t DefMonth = 0;
  bool MouseInTree = false;
  /// kDoubleClickPending from a double click on the tree until the next mouse release on
  /// it; 0 otherwise.
  int Tag = 0;
  static constexpr int kDoubleClickPending = 255;

  indicators::IndicatorContext& Context() { return *context_; }
  /// The file the last CSV or Word command wrote (empty when it stopped).
  const std::string& LastOutput() const { return last_output_; }
  bool CommandRunning() const { return command_running_; }

  // Handlers.
  void FormCreate();
  void EKeyUp();
  void FormMouseWheel(int delta);
  void TreeCanvasMouseEnter();
  void TreeCanvasMouseLeave();
  void TreeCanvasDblClick();
  void TreeCanvasMouseUp(Qt::MouseButton button, int x, int y);
  void Panel1CanResize();
  void CB2Click();
  void CBNirClick();
  /// A key pressed on the tree; false when the tree does not use it.
  bool TreeCanvasKeyDown(int key);
  /// Esc or "Стоп": the running batch stops after the enterprise in hand.
  void StopCommand();
  void Button1Click();
  void Button2Click();
  void Button3Click();
  /// The spreadsheet export of the ticked enterprises (Button3's context menu).
  void XlsxClick();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void CreateControls();
  /// Copies the period and option controls into the command context.
  void ReadOptions();
  /// Runs a command with the buttons disabled and "Стоп" shown; an error escaping it is shown.
  void RunCommand(const std::function<void()>& command);
  /// How many enterprises a batch on the selection makes (after the holding filter).
  std::size_t EnterprisesToMake(const output::Selection& selection);
  /// Says in the status bar which file the batch wrote and for how many enterprises, or
  /// that it was stopped and where the partial result is; in a message box as well when
  /// the window is closing.
  void ReportResult(std::string_view what, std::size_t total, const output::Selection& selection);

  TForm2* preview_ = nullptr;
  std::unique_ptr<DocumentWindow> document_window_;
  std::unique_ptr<platform::qt::QtScrollBar> sbx_;
  std::unique_ptr<platform::qt::QtScrollBar> sby_;
  std::unique_ptr<platform::qt::QtCommandUi> ui_;
  std::unique_ptr<indicators::IndicatorContext> context_;
  // The form tables of the previews: kept between presses of ">" and reloaded only when a
  // table file or the period changes.
  indicators::FormTableCache preview_tables_;
  int canvas_height_ = 0;
  int canvas_width_ = 0;
  std::string last_output_;
  bool command_running_ = false;
  bool close_requested_ = false;
};

}  // namespace shell::gui
