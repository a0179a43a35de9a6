// The totals by group against the workbook export of the same branch (32,000 enterprises
// unless OBZ_BENCH_ENTERPRISES says otherwise), and the Word batch of the first
// OBZ_BENCH_WORD enterprises (300) with the chart of the profile against the same batch
// whose industrial template lacks the chart's placeholder. The goals: the totals within
// 1.2 times the export, the document with pictures within 1.5 times the one without.
// Run: build/<dir>/bench/bench_totals
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "commands/demo.h"
#include "commands/installation.h"
#include "commands/report_options.h"
#include "output/clip_words.h"
#include "output/emf_chart.h"
#include "output/totals.h"
#include "output/word_commands.h"
#ifdef OBZ_HAVE_XLSX
#include "output/xlsx_export.h"
#endif
#include "bench_support.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/text.h"
#include "platform/ui/messages.h"

namespace {

namespace fs = std::filesystem;
using namespace platform::literals;

using bench::EnvInt;

// The demo branch in a temporary folder that is the current directory, the whole branch
// ticked, and a copy of the industrial template without the chart's placeholder.
struct Branch : bench::Branch {
  // The one branch all benchmarks share, built at the first call and removed when the program
  // ends. Time calls this before its loop, so writing the demo data is not measured.
  static Branch& Get() {
    static Branch branch;
    return branch;
  }
  // A step that fails leaves its reason in `error` and returns instead of throwing. The object
  // then still counts as constructed, so the destructor runs and clears away whatever was written.
  Branch() {
    std::string pattern = (fs::temp_directory_path() / "obz_bench_totals_XXXXXX").string();
    // mkdtemp replaces the X's in place, hence the writable string. `dir` is set only after it
    // succeeds, and an empty `dir` tells the destructor there is nothing to remove.
    if (!mkdtemp(pattern.data())) {
      error = "cannot create a temporary folder";
      return;
    }
    dir = pattern;
    commands::DemoOptions demo;
    demo.enterprises = EnvInt("OBZ_BENCH_ENTERPRISES", 32000);
    demo.today = platform::SystemClock().Now();
    if (!commands::WriteDemoInstallation(dir, demo, nullptr, &error)) return;
    // LoadBranch reads the installation of the current folder, so the folder has to be changed
    // before it.
    fs::current_path(dir);
    if (auto e = bench::LoadBranch({}, /*tick_branch=*/true, *this)) {
      error = *e;
      return;
    }
    // The two settings differ in the industrial template alone, so the two Word batches can be
    // compared.
    without_chart = inst.settings;
    std::ifstream in(platform::OsPath(inst.settings.IndustryTemplate), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::string rtf = bytes.str();
    // RTF holds the placeholder in its escaped form, so that form is what must be searched for.
    const std::string placeholder = output::RtfEscape(output::kChartPlaceholder);
    const auto at = rtf.find(placeholder);
    if (at == std::string::npos) {
      error = "the industrial template holds no chart";
      return;
    }
    rtf.erase(at, placeholder.size());
    // The unnamed stream closes at the end of this statement, so the file is complete before a
    // batch opens it.
    std::ofstream(dir / "no_chart.rtf", std::ios::binary) << rtf;
    without_chart.IndustryTemplate = platform::PathFromOs((dir / "no_chart.rtf").string());
  }
  // Leaves the folder before deleting it, as a current directory cannot be removed on every
  // system.
  ~Branch() {
    std::error_code ignored;
    fs::current_path(fs::temp_directory_path(), ignored);
    if (!dir.empty()) fs::remove_all(dir, ignored);
  }

  fs::path dir;
  std::string error;
  indicators::Settings without_chart;
};

struct Command : bench::Command {
  explicit Command(const Branch& b) : bench::Command(b.options) {}
};

// The shortest time in seconds under each benchmark's name; Time fills it and main reads it after
// the runs.
std::map<std::string, double>& Best() {
  static std::map<std::string, double> best;
  return best;
}

// Runs one command per iteration; `run` returns false when the command fails, which ends the
// benchmark without recording that time.
template <typename Run>
void Time(benchmark::State& state, const std::string& name, Run run) {
  Branch& b = Branch::Get();
  if (!b.error.empty()) {
    state.SkipWithError(b.error.c_str());
    return;
  }
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!run(b)) {
      state.SkipWithError("the command stopped");
      return;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The first time is stored as it is, later ones only lower it: 2.0, 1.8 and 1.9 s leave 1.8.
    auto [it, added] = Best().try_emplace(name, seconds);
    if (!added) it->second = std::min(it->second, seconds);
  }
  state.counters["enterprises"] = static_cast<double>(b.selection.size());
}

void BM_Totals(benchmark::State& state) {
  Time(state, "totals", [](Branch& b) {
    // A new context for each run, so messages do not pile up from one iteration to the next.
    Command c(b);
    return output::RunTotals(c.ctx, b.inst.settings, b.selection, b.inst.period.DefMonth,
                             directory::TopCategory::kDistrict)
        .has_value();
  });
}

#ifdef OBZ_HAVE_XLSX
void BM_XlsxExport(benchmark::State& state) {
  Time(state, "xlsx", [](Branch& b) {
    Command c(b);
    return output::RunXlsxExport(c.ctx, b.inst.settings, b.selection, b.inst.period.DefMonth,
                                 (b.dir / "bench.xlsx").string(), "bench")
        .ok();
  });
}
#endif

// The first `n` entries, or all when there are fewer: 300 of 32,000 gives 300, 300 of 120 gives
// 120.
output::Selection FirstOf(const output::Selection& all, int n) {
  return output::Selection(all.begin(), all.begin() + std::min<std::size_t>(all.size(), n));
}

void WordBatch(benchmark::State& state, bool chart) {
  Time(state, chart ? "word with charts" : "word without charts", [chart](Branch& b) {
    Command c(b);
    if (!output::RegisterRtfFormat()) return false;
    const output::Selection some = FirstOf(b.selection, EnvInt("OBZ_BENCH_WORD", 300));
    const std::string out = (b.dir / (chart ? "charts.rtf" : "plain.rtf")).string();
    if (!output::RunWordBatch(c.ctx, chart ? b.inst.settings : b.without_chart, some,
                              b.inst.period.DefMonth, out))
      return false;
    // The pictures are there exactly when the template asks for them.
    std::ifstream in(out, std::ios::binary);
    // Reading the document back falls inside the measured time of both batches.
    std::stringstream bytes;
    bytes << in.rdbuf();
    return (bytes.str().find("\\emfblip") != std::string::npos) == chart;
  });
}
void BM_WordWithCharts(benchmark::State& state) { WordBatch(state, true); }
void BM_WordWithoutCharts(benchmark::State& state) { WordBatch(state, false); }

}  // namespace

BENCHMARK(BM_Totals)->Unit(benchmark::kMillisecond)->Iterations(3);
#ifdef OBZ_HAVE_XLSX
BENCHMARK(BM_XlsxExport)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif
BENCHMARK(BM_WordWithoutCharts)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WordWithCharts)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const auto& best = Best();
  // Prints nothing when either time is absent, as after a failed benchmark, a filter on the
  // command line or a build without XLSX. The goal is printed, not enforced: 0.9 s against 0.6 s
  // shows 1.50 and the exit status stays 0.
  auto ratio = [&](const char* a, const char* b, double goal) {
    if (!best.contains(a) || !best.contains(b)) return;
    std::printf("%s / %s = %.2f (goal at most %.1f)\n", a, b, best.at(a) / best.at(b), goal);
  };
  for (const auto& [name, seconds] : best) std::printf("%-22s %.3f s\n", name.c_str(), seconds);
  ratio("totals", "xlsx", 1.2);
  ratio("word with charts", "word without charts", 1.5);
  return 0;
}
