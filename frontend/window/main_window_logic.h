// The main window TForm1 without its widgets: the start through the installation, the
// tree's mouse, key and wheel handling, the commands of the buttons around their output::
// functions and the result texts of the status bar. Each front end (Qt, Win32) derives its
// TForm1 from this and supplies the few things only its controls can do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "commands/settings_file.h"
#include "directory/rec_pred.h"
#include "indicators/context.h"
#include "indicators/forms.h"
#include "indicators/settings_record.h"
#include "output/batch.h"
#include "output/completeness.h"
#include "platform/text.h"
#include "platform/ui/canvas.h"
#include "platform/ui/messages.h"
#include "platform/ui/scroll_bar.h"
#include "tree/tree.h"

namespace frontend::window {

using namespace platform::literals;

/// The keys the tree answers to.
enum class TreeKey { kUp, kDown, kPageUp, kPageDown, kHome, kEnd, kLeft, kRight, kSpace };
enum class MouseButton { kLeft, kRight, kMiddle };

/// The command UI of the window: message boxes, the gauge, the message loop and the
/// stay-on-top style come from the front end's own UI; the stop request and the warnings
/// of the running command are kept here, the warnings shown in the status bar.
/// Seconds between two rounds of the front end's messages while a command runs.
inline constexpr double kMessageInterval = 0.02;

class WindowCommandUi final : public platform::CommandUi {
 public:
  WindowCommandUi(platform::CommandUi& base, std::function<void(std::string_view)> show_status)
      : base_(base), show_status_(std::move(show_status)) {}
  void ShowMessage(std::string_view text) override { base_.ShowMessage(text); }
  platform::ProgressGauge& Gauge() override { return base_.Gauge(); }
  /// Also shows the progress text of a visible gauge in the status bar, the warnings after it.
  /// The front end's messages are processed at most kMessageInterval apart, however often a
  /// command asks: a batch asks after every profile.
  void ProcessMessages() override;
  void SetStayOnTop(bool on) override { base_.SetStayOnTop(on); }
  bool StopRequested() const override { return stop_requested_; }
  /// Shows what runs in the status bar (until the gauge's progress takes its place, or the
  /// stop's text) and processes the front end's messages as ProcessMessages does.
  bool KeepAlive(std::string_view doing) override;
  void RequestStop() { stop_requested_ = true; }
  /// A new command starts without the stop of the last one.
  void ClearStop() { stop_requested_ = false; }
  /// A command starts: its first request processes the messages at once.
  void StartCommand() { messages_clock_.Reset(); }
  /// Shows the warning in the status bar after the others since ClearWarnings, unless it is
  /// one of them.
  void Warn(std::string_view text) override;
  /// Starts a new list of warnings (at the start of a command).
  void ClearWarnings() { warnings_.clear(); }
  /// A command that leaves no result text ends: the status bar keeps its warnings but no
  /// longer the progress of its gauge ("Профили 1 из 1 (100 %)" after a preview).
  void EndProgress();
  const std::vector<std::string>& Warnings() const { return warnings_; }

 private:
  platform::CommandUi& base_;
  std::function<void(std::string_view)> show_status_;
  std::string StatusText() const;

  std::vector<std::string> warnings_;
  std::string progress_;  // the progress text shown, while the gauge is visible
  platform::ProgressClock clock_;
  platform::ProgressClock messages_clock_;
  bool stop_requested_ = false;
};

/// What the status bar says when the filter matches no row.
inline constexpr std::string_view kNothingFoundHint =
    "ничего не найдено: маска сравнивается с началом названия, с учётом регистра"_wv;
/// The filter's tip: how the mask is matched.
inline constexpr std::string_view kFilterHint =
    "Маска сравнивается с началом названия и различает прописные и строчные буквы: * — любые "
    "знаки до следующего, ? — один знак, # — цифра, @ — буква, \\ — следующий знак как есть"_wv;
/// What the status bar says at once when the running command is asked to stop.
inline constexpr std::string_view kStoppingStatus = "Остановка..."_wv;

class MainWindowLogic {
 public:
  /// `machine`: the clock (the period offered, the result names) and the cores the
  /// window's commands use.
  explicit MainWindowLogic(const platform::Machine& machine) : machine_(machine) {}
  MainWindowLogic(const MainWindowLogic&) = delete;
  MainWindowLogic& operator=(const MainWindowLogic&) = delete;
  virtual ~MainWindowLogic();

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
  /// The form tables the window keeps for its previews and Word batches.
  const indicators::FormTableCache& KeptFormTables() const { return form_tables_; }

  // Handlers.
  /// The filter text (code page 1251) changed: the tree shows the matching rows.
  void FilterChanged(std::string_view filter);
  void FormMouseWheel(int delta);
  void TreeCanvasMouseLeave() { MouseInTree = false; }
  void TreeCanvasDblClick();
  void TreeMouseUp(MouseButton button, int x, int y);
  /// The tree's area got a new size.
  void TreeAreaResized(int width, int height);
  /// A key pressed on the tree; false when the tree does not use it.
  bool TreeKeyDown(TreeKey key);
  /// Esc or "Стоп": the running batch stops after the enterprise in hand, a conversion at
  /// once; the status bar says so.
  void StopCommand();
  /// Runs while the office engine waits for LibreOffice: the window answers its events, and
  /// a stop of the command ends the conversion (the exception makes the engine end the
  /// converter with everything it started).
  void WaitForOffice();
  void Button1Click();
  void Button2Click();
  void Button3Click();
  /// The spreadsheet export of the ticked enterprises (Button3's context menu).
  void XlsxClick();
  /// The CSV button's menu: the totals of the ticked enterprises by the grouping the ticks
  /// are in, as a workbook in the result folder; the status bar says where.
  void TotalsClick();
  /// The window is asked to close: true when it may; while a command runs the command is
  /// stopped after the enterprise in hand and the window closes when it has.
  bool CloseRequested();

 protected:
  /// The part of FormCreate that is no widget: the command UI over the front end's, the
  /// tree on the canvas and bars (`width` x `height` pixels), the installation loaded into
  /// it. Returns the default period for the year and month lists.
  commands::TDefaultPeriod StartWindow(platform::CommandUi& base_ui, platform::Canvas& canvas,
                                       platform::ScrollBar& sbx, platform::ScrollBar& sby,
                                       int width, int height, std::function<void()> after_paint);
  WindowCommandUi& Ui() { return *ui_; }

  // What the front end's controls do.
  /// The period and option controls as they stand.
  virtual indicators::WindowOptions ReadOptionControls() const = 0;
  /// The command buttons disabled and "Стоп" shown while a command runs, and back.
  virtual void ShowCommandRunning(bool running) = 0;
  /// The status bar's text (code page 1251); empty clears it.
  virtual void ShowStatus(std::string_view text) = 0;
  /// The file (or folder) the text just shown names, in full as the OS writes it (code page
  /// 1251): the status bar shows it as its tip and opens its folder on request. A new text
  /// drops it.
  virtual void ShowResultPath(std::string_view /*path*/) {}
  /// An error that ended a command, in a message box.
  virtual void ShowError(std::string_view text) = 0;
  /// Closes the window (after a close that waited for the command).
  virtual void CloseWindow() = 0;
  /// Shows the profile in the preview window, with the note of the forms it lacks.
  virtual void ShowPreview(const std::string& rtf, const std::string& caption,
                           const std::string& note) = 0;
  /// The Word batch ended, however it ended.
  virtual void WordBatchEnded() {}

 private:
  /// Runs a command with the buttons disabled and "Стоп" shown; an error escaping it is shown.
  void RunCommand(const std::function<void()>& command);
  /// How many enterprises a batch on the selection makes (after the holding filter).
  std::size_t EnterprisesToMake(const output::Selection& selection) const;
  /// Says in the status bar which file the batch wrote and for how many enterprises, or
  /// that it was stopped and where the partial result is; in a message box as well when
  /// the window is closing.
  /// The errors of a batch that stopped go into a message box instead. The forms missing
  /// are told from `checked` when the command checked all its enterprises as it went.
  void ReportResult(std::string_view what, std::size_t total, const output::Selection& selection,
                    const indicators::CommandResult& result,
                    const std::vector<output::EnterpriseCompleteness>* checked = nullptr);
  /// The errors that ended a command, in a message box; in the status bar when the user
  /// stopped it.
  void ShowFailure(const indicators::CommandResult& result);
  /// Shows a text in the status bar and keeps it (with the result path it names) to come
  /// back to after the filter's hint.
  void SetStatus(std::string_view text, std::string_view result_path = {});

  platform::Machine machine_;
  std::unique_ptr<WindowCommandUi> ui_;
  std::unique_ptr<indicators::IndicatorContext> context_;
  // The form tables of the previews and the Word batch: kept between commands and reloaded
  // only when a table file or the period changes.
  indicators::FormTableCache form_tables_;
  int canvas_height_ = 0;
  int canvas_width_ = 0;
  std::string last_output_;
  std::string status_;
  std::string status_path_;
  bool hint_shown_ = false;
  bool command_running_ = false;
  bool close_requested_ = false;
};

}  // namespace frontend::window
