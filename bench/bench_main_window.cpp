// The whole-branch Word batch in the main window against the command line, on a demo
// installation of 3,000 enterprises (OBZ_BENCH_ENTERPRISES to change it): the same
// selection (the branch ticked), the same period and the same output format. The command
// line is `obzornik word` run as a child process; the window runs in a child process too,
// on the offscreen platform, with its document window following the growing document, once
// on a fresh window and once after a preview (">") has loaded the tables the window keeps.
// Each child's wall time and peak memory (ru_maxrss from wait4) are reported; the summary
// at the end sets the window's figures against the command line's. LibreOffice is kept off
// the PATH for both, so each saves the same RTF content.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/demo.h"
#include "commands/installation.h"
#include "frontend/qt/main_window.h"
#include "output/clip_words.h"
#include "platform/machine.h"
#include "platform/regional.h"
#include "platform/text.h"

namespace {

namespace fs = std::filesystem;
using namespace platform::literals;

struct ChildRun {
  bool ok = false;
  double seconds = 0;
  double peak_mb = 0;
};

// Runs the function in a child process; its exit status 0 means it did its work.
template <typename Work>
ChildRun InChild(Work work) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) _exit(work());
  int status = 0;
  rusage usage{};
  ChildRun run;
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  run.peak_mb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
  return run;
}

const fs::path& Installation() {
  static const fs::path dir = [] {
    const char* env = std::getenv("OBZ_BENCH_ENTERPRISES");
    commands::DemoOptions demo;
    demo.enterprises = env && *env ? std::atoi(env) : 3000;
    demo.today = platform::SystemClock().Now();
    fs::path d = fs::temp_directory_path() / ("obz_bench_window_" + std::to_string(getpid()));
    std::string error;
    ChildRun made =
        InChild([&] { return commands::WriteDemoInstallation(d, demo, nullptr, &error) ? 0 : 1; });
    if (!made.ok) std::fprintf(stderr, "cannot write the demo installation in %s\n", d.c_str());
    return d;
  }();
  return dir;
}

struct Figures {
  ChildRun command_line;
  ChildRun window;
  ChildRun window_after_preview;
  ChildRun idle_window;
};
Figures& Results() {
  static Figures figures;
  return figures;
}

// No LibreOffice: both save the document as RTF under the name they choose.
void HideOffice() { setenv("PATH", "/nonexistent", 1); }

int CommandLineBatch() {
  HideOffice();
  const std::string dir = Installation().string();
  const std::string out = (Installation() / "out" / "command_line.doc").string();
  const std::string tick = platform::Cp1251ToUtf8("Отрасль"_w);
  execl(OBZ_EXECUTABLE, OBZ_EXECUTABLE, "-C", dir.c_str(), "word", "--tick", tick.c_str(), "--out",
        out.c_str(), static_cast<char*>(nullptr));
  return 3;
}

// The window opened on the installation and closed again: what Qt and the tree cost alone.
int IdleWindow() {
  HideOffice();
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  fs::current_path(Installation());
  int argc = 1;
  char name[] = "bench_main_window";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  frontend::qt::TForm1 form(platform::SystemMachine());
  form.show();
  QApplication::processEvents();
  return form.Tree ? 0 : 5;
}

int WindowBatch(bool preview_first) {
  HideOffice();
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  fs::current_path(Installation());
  if (!output::RegisterRtfFormat()) return 4;
  int argc = 1;
  char name[] = "bench_main_window";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  platform::UseCNumberLocale();
  frontend::qt::SetApplicationTitle();
  frontend::qt::TForm1 form(platform::SystemMachine());
  form.show();
  QApplication::processEvents();
  tree::TreeClass* branch = form.Tree->FindByPath("Отрасль"_w);
  if (!branch) return 5;
  if (preview_first) {
    // The first enterprise of the branch highlighted, its profile previewed.
    auto* folder = static_cast<tree::TreeDir*>(branch);
    folder->SetExpanded(true);
    form.Tree->Repaint();
    form.Tree->SelectRow(branch->Row + 1);
    form.Button2Click();
  }
  commands::ClickCheckGlyph(*branch);
  form.Tree->Repaint();
  form.Button1Click();
  return form.LastOutput().empty() ? 6 : 0;
}

void Report(benchmark::State& state, const ChildRun& run) {
  if (!run.ok) {
    state.SkipWithError("the batch did not finish");
    return;
  }
  state.SetIterationTime(run.seconds);
  state.counters["peak_MB"] = run.peak_mb;
}

void BM_WordBatchCommandLine(benchmark::State& state) {
  for (auto _ : state) {
    Results().command_line = InChild(CommandLineBatch);
    Report(state, Results().command_line);
  }
}

void BM_WordBatchWindow(benchmark::State& state) {
  for (auto _ : state) {
    Results().window = InChild([] { return WindowBatch(false); });
    Report(state, Results().window);
  }
}

void BM_WordBatchWindowAfterPreview(benchmark::State& state) {
  for (auto _ : state) {
    Results().window_after_preview = InChild([] { return WindowBatch(true); });
    Report(state, Results().window_after_preview);
  }
}

void BM_IdleWindow(benchmark::State& state) {
  for (auto _ : state) {
    Results().idle_window = InChild(IdleWindow);
    Report(state, Results().idle_window);
  }
}

BENCHMARK(BM_IdleWindow)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_WordBatchCommandLine)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_WordBatchWindow)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_WordBatchWindowAfterPreview)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Installation();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const Figures& f = Results();
  const auto line = [&](const char* what, const ChildRun& window) {
    if (f.command_line.ok && window.ok)
      std::printf(
          "whole branch, Word batch: command line %.3f s %.0f MB; window%s %.3f s %.0f MB; "
          "window/command line: time %.2f, memory %.2f\n",
          f.command_line.seconds, f.command_line.peak_mb, what, window.seconds, window.peak_mb,
          window.seconds / f.command_line.seconds, window.peak_mb / f.command_line.peak_mb);
  };
  line("", f.window);
  line(" after a preview", f.window_after_preview);
  if (f.idle_window.ok)
    std::printf("the window opened and closed without a command: %.3f s %.0f MB\n",
                f.idle_window.seconds, f.idle_window.peak_mb);
  std::error_code ignored;
  fs::remove_all(Installation(), ignored);
  return 0;
}
