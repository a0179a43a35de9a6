#include "frontend/window/main_window_logic.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "commands/installation.h"
#include "output/completeness.h"
#include "output/csv_export.h"
#include "output/totals.h"
#include "output/word_commands.h"
#include "output/word_split.h"
#include "platform/files.h"
#include "platform/text.h"
#include "tree/checkable.h"
#ifdef OBZ_HAVE_XLSX
#include "output/xlsx_export.h"
#endif

namespace frontend::window {

using namespace platform::literals;

namespace {

// The last part of a path as the OS writes it (a folder's name without its separator).
std::string NameOf(std::string_view path) {
  while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.remove_suffix(1);
  const std::size_t cut = path.find_last_of("/\\");
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

}  // namespace

std::string WindowCommandUi::StatusText() const {
  std::string joined = progress_;
  for (const std::string& w : warnings_) joined += (joined.empty() ? "" : "; ") + w;
  return joined;
}

void WindowCommandUi::Warn(std::string_view text) {
  // The kept tables give their warnings again each time a step of the command takes them.
  if (std::find(warnings_.begin(), warnings_.end(), text) != warnings_.end()) return;
  warnings_.emplace_back(text);
  if (show_status_) show_status_(StatusText());
}

void WindowCommandUi::EndProgress() {
  if (progress_.empty()) return;
  progress_.clear();
  clock_.Reset();
  if (show_status_) show_status_(StatusText());
}

void WindowCommandUi::ProcessMessages() {
  platform::ProgressGauge& gauge = base_.Gauge();
  if (!gauge.Visible()) {
    if (!progress_.empty()) clock_.Reset();
    progress_.clear();
  } else if (show_status_) {
    const std::string text = platform::GaugeProgressText(gauge, clock_);
    const auto done = static_cast<std::size_t>(gauge.Position() - gauge.Min() + 1);
    if (clock_.Due(done, static_cast<std::size_t>(gauge.Max() - gauge.Min() + 1))) {
      progress_ = text;
      show_status_(StatusText());
    }
  }
  if (messages_clock_.Due(0, 1, kMessageInterval)) base_.ProcessMessages();
}

bool WindowCommandUi::KeepAlive(std::string_view doing) {
  if (!stop_requested_ && doing != progress_ && show_status_) {
    progress_ = doing;
    clock_.Reset();  // the gauge's progress shows at the next round after the step
    show_status_(StatusText());
  }
  if (messages_clock_.Due(0, 1, kMessageInterval)) base_.ProcessMessages();
  return true;
}

MainWindowLogic::~MainWindowLogic() = default;

commands::TDefaultPeriod MainWindowLogic::StartWindow(
    platform::CommandUi& base_ui, platform::Canvas& canvas, platform::ScrollBar& sbx,
    platform::ScrollBar& sby, int width, int height, std::function<void()> after_paint) {
  ui_ = std::make_unique<WindowCommandUi>(base_ui,
                                          [this](std::string_view text) { SetStatus(text); });
  context_ = std::make_unique<indicators::IndicatorContext>(*ui_, machine_);
  canvas_width_ = width;
  canvas_height_ = height;
  auto view = std::make_unique<tree::TTree>(&canvas, &sbx, &sby, "%Time% - %Date%",
                                            tree::LabelMode::kExpand, &machine_.clock);
  view->HeightRef = &canvas_height_;
  view->WidthRef = &canvas_width_;
  view->OnAfterPaint = [paint = std::move(after_paint)](tree::TTree&) {
    if (paint) paint();
  };

  commands::Installation inst = commands::LoadInstallation(machine_, std::move(view));
  // A damaged directory is shown all the same; one too large for the memory leaves the
  // fixed categories. The status bar says which.
  for (const std::string& warning : inst.settings_warnings) ui_->Warn(warning);
  for (const std::string& warning : inst.directory_warnings) ui_->Warn(warning);
  if (!inst.directory_error.empty()) ui_->Warn(inst.directory_error);
  // Started in a folder that is no installation, or whose settings name a directory table
  // that is not there: the empty categories say why.
  if (std::string none = commands::NoInstallationMessage(inst, commands::StartedFrom::kWindow);
      !none.empty())
    ui_->Warn(none);
  else if (std::string missing = commands::MissingDirectoryMessage(inst); !missing.empty())
    ui_->Warn(missing);
  Tree = std::move(inst.tree);
  Directory = std::move(inst.directory);
  Settings = std::move(inst.settings);
  DefMonth = inst.period.DefMonth;
  return inst.period;
}

void MainWindowLogic::FilterChanged(std::string_view filter) {
  Tree->Filter(std::string(filter));
  Tree->FollowChosen();
  // The root is visible when any row matches (or the mask is empty).
  const bool nothing = !Tree->Visible;
  if (nothing && !hint_shown_) {
    ShowStatus(kNothingFoundHint);
  } else if (!nothing && hint_shown_) {
    ShowStatus(status_);
    if (!status_path_.empty()) ShowResultPath(status_path_);
  }
  hint_shown_ = nothing;
}

void MainWindowLogic::SetStatus(std::string_view text, std::string_view result_path) {
  status_ = text;
  status_path_ = result_path;
  hint_shown_ = false;
  ShowStatus(status_);
  if (!status_path_.empty()) ShowResultPath(status_path_);
}

void MainWindowLogic::FormMouseWheel(int delta) {
  if (MouseInTree) Tree->WheelScroll(delta);
}

void MainWindowLogic::TreeCanvasDblClick() {
  Tree->ToggleHighlighted();
  Tag = kDoubleClickPending;
}

void MainWindowLogic::TreeMouseUp(MouseButton button, int x, int y) {
  if (button == MouseButton::kLeft && Tag == kDoubleClickPending) {
    Tree->SelectAt(x, y);
    if (auto* folder = dynamic_cast<tree::TTreeDirSys*>(Tree->Highlighted))
      tree::SetChildrenState(folder, 1);
    Tree->Repaint();
  } else if (button == MouseButton::kLeft) {
    Tree->ClickAt(x, y);
  } else if (button == MouseButton::kRight) {
    const tree::ScopedNoPropagation own_mark_only;
    Tree->ClickAt(x, y);
  } else if (button == MouseButton::kMiddle) {
    Tree->SelectAt(x, y);
    if (auto* folder = dynamic_cast<tree::TTreeDirSys*>(Tree->Highlighted))
      tree::SetChildrenState(folder, 0);
    Tree->Repaint();
  }
  Tag = 0;
}

void MainWindowLogic::TreeAreaResized(int width, int height) {
  canvas_width_ = width;
  canvas_height_ = height;
  if (Tree) Tree->Repaint();
}

bool MainWindowLogic::TreeKeyDown(TreeKey key) {
  tree::TTree& t = *Tree;
  const std::int64_t row = t.CurrentRow();
  const int page = std::max(1, t.RowsInView() - 1);
  switch (key) {
    case TreeKey::kUp:
      t.SelectRow(row - 1);
      return true;
    case TreeKey::kDown:
      t.SelectRow(row + 1);
      return true;
    case TreeKey::kPageUp:
      t.SelectRow(row - page);
      return true;
    case TreeKey::kPageDown:
      t.SelectRow(row + page);
      return true;
    case TreeKey::kHome:
      t.SelectRow(0);
      return true;
    case TreeKey::kEnd:
      t.SelectRow(std::int64_t{t.RowCount} - 1);
      return true;
    case TreeKey::kLeft:
    case TreeKey::kRight:
      t.ExpandHighlighted(key == TreeKey::kRight);
      return true;
    case TreeKey::kSpace:
      t.ClickHighlighted();
      return true;
  }
  return false;
}

void MainWindowLogic::StopCommand() {
  if (!command_running_ || ui_->StopRequested()) return;
  ui_->RequestStop();
  SetStatus(kStoppingStatus);
}

void MainWindowLogic::WaitForOffice() {
  ui_->ProcessMessages();
  if (command_running_ && ui_->StopRequested())
    throw std::runtime_error("преобразование остановлено"_w);
}

bool MainWindowLogic::CloseRequested() {
  if (!command_running_) return true;
  close_requested_ = true;
  StopCommand();
  return false;
}

void MainWindowLogic::RunCommand(const std::function<void()>& command) {
  if (command_running_) return;
  command_running_ = true;
  ShowCommandRunning(true);
  Context().Window = ReadOptionControls();
  last_output_.clear();
  if (!close_requested_) ui_->ClearStop();
  ui_->StartCommand();
  SetStatus({});
  ui_->ClearWarnings();
  try {
    command();
  } catch (const std::exception& error) {
    ShowError(error.what());
  }
  ShowCommandRunning(false);
  command_running_ = false;
  if (close_requested_) CloseWindow();
}

std::size_t MainWindowLogic::EnterprisesToMake(const output::Selection& selection) const {
  output::Selection narrowed = selection;
  output::NarrowByHolding(narrowed, context_->Window.RGPri);
  return narrowed.size();
}

void MainWindowLogic::ShowFailure(const indicators::CommandResult& result) {
  if (!ui_->StopRequested()) {
    ui_->ShowMessage(result.Message());
    return;
  }
  // Stopped by the user (a conversion ended half-way): said in the status bar, no box waits.
  std::string text = result.Message();
  for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, "; ");
  SetStatus("Остановлено: "_w + text);
}

void MainWindowLogic::ReportResult(std::string_view what, std::size_t total,
                                   const output::Selection& selection,
                                   const indicators::CommandResult& result,
                                   const std::vector<output::EnterpriseCompleteness>* checked) {
  if (!result) {
    ShowFailure(result);
    return;
  }
  if (last_output_.empty()) return;
  const std::size_t made = std::min(total, result.made().enterprises);
  const std::string saved = platform::DisplayPath(last_output_);  // as the OS writes it
  // The status bar names the file and the count first; its tip holds the whole path.
  const std::string name = NameOf(saved);
  const bool stopped = ui_->StopRequested() && made < total;
  auto head = [&](const std::string& file) {
    return stopped ? "Остановлено: "_w + std::to_string(made) + " из "_w + std::to_string(total) +
                         " предприятий, частичный "_w + std::string(what) + " сохранён: "_w + file
                   : std::string(what) + " сохранён: "_w + file + " (предприятий: "_w +
                         std::to_string(made) + ")";
  };
  // The warnings of the command (damaged tables, a format not written) come next, then whose
  // forms of the period are missing for the same selection.
  std::string shown = head(name);
  for (const std::string& warning : result.made().warnings) shown += "; " + warning;
  if (!close_requested_ && !ui_->StopRequested()) {
    if (checked && checked->size() == total) {
      shown += "; "_w + output::CompletenessSummary(*checked);
    } else {
      // The tables the window keeps serve the check when there are any.
      auto check = output::RunCompletenessCheck(Context(), Settings, selection, DefMonth,
                                                form_tables_.valid ? &form_tables_ : nullptr);
      if (check) shown += "; "_w + output::CompletenessSummary(*check);
    }
  }
  SetStatus(shown, saved);
  // The window is about to close: the status bar would not be seen.
  if (close_requested_) {
    std::string text = head(saved);
    for (const std::string& warning : result.made().warnings) text += "\r\n" + warning;
    ui_->ShowMessage(text);
  }
}

void MainWindowLogic::Button1Click() {
  RunCommand([this] {
    indicators::KeptWarnings kept(Context());  // the result carries what it warns
    // The engine quits at the end of the batch, however it ends; so does its window.
    struct BatchEnd {
      MainWindowLogic& window;
      ~BatchEnd() { window.WordBatchEnded(); }
    } batch_end{*this};
    output::Selection selection = output::SelectionOf(Tree->CollectData());
    const std::size_t total = EnterprisesToMake(selection);
    if (!Settings.SplitDir.empty()) {
      // One document per enterprise into the folder of the settings.
      const std::string format = Settings.SplitFormat.empty() ? "doc" : Settings.SplitFormat;
      const indicators::CommandResult written = kept.Into(output::RunWordSplit(
          Context(), Settings, selection, DefMonth, Settings.SplitDir, "." + format));
      if (written && !written.made().files.empty())
        last_output_ = platform::DisplayPath(Settings.SplitDir);
      ReportResult("комплект документов"_w, total, selection, written);
      return;
    }
    // The tables the window keeps serve the batch too: one copy, loaded again only when a
    // table file or the period changed. The forms missing are checked where the profiles
    // are made, rather than in a second walk over the enterprises after them.
    std::vector<output::EnterpriseCompleteness> checked;
    const indicators::CommandResult saved = kept.Into(output::RunWordBatch(
        Context(), Settings, selection, DefMonth, {}, std::nullopt, &form_tables_, &checked));
    if (saved) last_output_ = saved.made().files.back();
    ReportResult("документ"_w, total, selection, saved, &checked);
  });
}

void MainWindowLogic::Button2Click() {
  RunCommand([this] {
    const auto* rec = Tree->Highlighted
                          ? static_cast<const directory::TRecPred*>(Tree->Highlighted->Data)
                          : nullptr;
    const indicators::CommandResult preview =
        output::RunPreview(Context(), Settings, rec, DefMonth, &form_tables_);
    if (!preview) {
      ShowFailure(preview);
      return;
    }
    // Which forms the profile lacks, by the same lookups on the same kept tables.
    auto check = output::RunCompletenessCheck(Context(), Settings, {rec}, DefMonth, &form_tables_);
    ShowPreview(preview.made().text, "(" + rec->Code + ")" + rec->ShortName,
                check && !check->empty() ? output::MissingFormsNote(check->front()) : "");
    ui_->EndProgress();
  });
}

void MainWindowLogic::Button3Click() {
  RunCommand([this] {
    indicators::KeptWarnings kept(Context());  // the result carries what it warns
    output::Selection selection = output::SelectionOf(Tree->CollectData());
    const std::size_t total = EnterprisesToMake(selection);
    const indicators::CommandResult written =
        kept.Into(output::RunCsvExport(Context(), Settings, selection, DefMonth));
    if (written) last_output_ = written.made().files.back();
    ReportResult("файл CSV"_w, total, selection, written);
  });
}

void MainWindowLogic::XlsxClick() {
#ifdef OBZ_HAVE_XLSX
  RunCommand([this] {
    indicators::KeptWarnings kept(Context());  // the result carries what it warns
    output::Selection selection = output::SelectionOf(Tree->CollectData());
    const std::size_t total = EnterprisesToMake(selection);
    const indicators::CommandResult written =
        kept.Into(output::RunXlsxExport(Context(), Settings, selection, DefMonth, {},
                                        "отмечены в дереве"_w, output::DefaultGrouping(*Tree)));
    if (written) last_output_ = written.made().files.back();
    ReportResult("файл XLSX"_w, total, selection, written);
  });
#else
  RunCommand([] { throw std::runtime_error("В этой сборке нет экспорта в XLSX"_w); });
#endif
}

void MainWindowLogic::TotalsClick() {
#ifdef OBZ_HAVE_XLSX
  RunCommand([this] {
    indicators::KeptWarnings kept(Context());  // the result carries what it warns
    output::Selection selection = output::SelectionOf(Tree->CollectData());
    const std::size_t total = EnterprisesToMake(selection);
    auto totals =
        output::RunTotals(Context(), Settings, selection, DefMonth, output::DefaultGrouping(*Tree));
    indicators::CommandResult saved =
        kept.Into(totals ? output::SaveTotalsResult(Settings, *totals, Context().Clock().Now())
                         : indicators::CommandResult(Context().TakeErrors()));
    if (saved) {
      last_output_ = saved.made().files.back();
      saved.made().enterprises = total;
    }
    ReportResult("файл итогов"_w, total, selection, saved);
  });
#else
  RunCommand([] { throw std::runtime_error("В этой сборке нет экспорта в XLSX"_w); });
#endif
}

}  // namespace frontend::window
