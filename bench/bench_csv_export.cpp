// The whole-branch commands on a demo installation (2,000 enterprises unless
// OBZ_BENCH_ENTERPRISES says otherwise; seed OBZ_BENCH_SEED): loading the six form
// tables, the CSV export of every enterprise and the Word batch saved as RTF; the PDF and the
// .docx of the first profiles in parts against one conversion of their RTF; the CSV against
// a loop that parses only the cells it reads, the workbook against the CSV.
//
// Times come from Google Benchmark. Peak memory is measured apart: each command runs
// once in a child process, whose ru_maxrss (wait4) is set against the bytes of the six
// DBF files. The summary at the end prints the seconds of the best run, MB/s of DBF
// input and the peaks; the Word batch also per 100 profiles, for its scaling.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "indicators/context.h"
#include "indicators/forms.h"
#include "output/clip_words.h"
#include "output/completeness.h"
#include "output/csv_export.h"
#include "output/word_commands.h"
#ifdef OBZ_HAVE_XLSX
#include "output/xlsx_export.h"
#endif
#include "bench_support.h"
#include "commands/demo.h"
#include "commands/installation.h"
#include "commands/report_options.h"
#include "commands/settings_file.h"
#include "document/office/libreoffice.h"
#include "document/office/office_engine.h"
#include "mapped_table.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/text.h"
#include "platform/ui/messages.h"

namespace {

namespace fs = std::filesystem;
using namespace platform::literals;

using bench::EnvInt;

// The demo installation, written once into a temporary folder that becomes the current
// directory (the commands read settings.ini from there), and the whole branch ticked.
class Branch {
 public:
  static Branch& Get() {
    static Branch branch;
    return branch;
  }

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  int enterprises() const { return enterprises_; }
  std::int64_t dbf_bytes() const { return dbf_bytes_; }
  const commands::Installation& installation() const { return loaded_.inst; }
  const output::Selection& selection() const { return loaded_.selection; }

  const commands::ReportOptions& options() const { return loaded_.options; }
  std::uint8_t def_month() const { return loaded_.inst.period.DefMonth; }
  const fs::path& dir() const { return dir_; }
  /// Where the commands write their results.
  const fs::path& out_dir() const { return out_dir_; }
  /// The located form files (without ".dbf") and the cells the command reads of each.
  const indicators::StatFormArray<std::string>& form_files() const { return form_files_; }
  const indicators::StatFormArray<std::vector<std::string>>& read_cells() const {
    return read_cells_;
  }

  ~Branch() {
    std::error_code ignored;
    fs::current_path(fs::temp_directory_path(), ignored);
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
  }

 private:
  Branch() {
    enterprises_ = EnvInt("OBZ_BENCH_ENTERPRISES", 2000);
    if (const char* given = std::getenv("OBZ_BENCH_DIR"); given && *given) {
      // An installation laid out before (obzornik demo DIR --enterprises N): kept afterwards.
      fs::current_path(given);
    } else {
      std::string pattern = (fs::temp_directory_path() / "obz_bench_XXXXXX").string();
      if (!mkdtemp(pattern.data())) {
        error_ = "cannot create a temporary folder";
        return;
      }
      dir_ = pattern;
      if (!WriteDemoInChild()) return;
      fs::current_path(dir_);
    }
    if (auto e = bench::LoadBranch({}, /*tick_branch=*/true, loaded_)) {
      error_ = *e;
      return;
    }
    enterprises_ = static_cast<int>(loaded_.inst.directory.size());
    out_dir_ = dir_.empty() ? fs::temp_directory_path() : dir_ / "out";
    CountDbfBytes();
  }

  // The writer's own memory use stays out of this process's peak.
  bool WriteDemoInChild() {
    const pid_t child = fork();
    if (child == 0) {
      commands::DemoOptions demo;
      demo.enterprises = enterprises_;
      demo.today = platform::SystemClock().Now();
      demo.seed = static_cast<std::uint64_t>(EnvInt("OBZ_BENCH_SEED", 1));
      std::string error;
      _exit(commands::WriteDemoInstallation(dir_, demo, nullptr, &error) ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
      error_ = "cannot write the demo installation";
      return false;
    }
    return true;
  }

  void CountDbfBytes() {
    bench::Command command(loaded_.options);
    command.ctx.BeginCommand();
    if (!indicators::LocateFormFiles(command.ctx, loaded_.inst.settings)) {
      error_ = "the form tables are not found: " + platform::Cp1251ToUtf8(command.messages.str());
      return;
    }
    indicators::SetCommandPeriod(command.ctx, def_month());
    for (indicators::TStatForm slot : indicators::kAllStatForms) {
      form_files_[slot] = command.ctx.Command.FormFiles[slot];
      dbf_bytes_ += platform::FileSizeOf(form_files_[slot] + ".dbf");
      for (const std::string& name :
           util::SplitString(indicators::ReadFieldList(command.ctx, slot), ";"))
        if (name != "KOD_ZAV" && name != "KOD_STR") read_cells_[slot].push_back(name);
    }
  }

  fs::path dir_;
  fs::path out_dir_;
  indicators::StatFormArray<std::string> form_files_;
  indicators::StatFormArray<std::vector<std::string>> read_cells_;
  std::string error_;
  int enterprises_ = 0;
  std::int64_t dbf_bytes_ = 0;
  bench::Branch loaded_;
};

// ---- the three commands, each run once on a fresh context ----

std::optional<std::string> LoadTables(const Branch& b) {
  bench::Command command(b.options());
  auto& ctx = command.ctx;
  ctx.BeginCommand();
  bool ok = indicators::LocateFormFiles(ctx, b.installation().settings) &&
            indicators::LoadFormTables(ctx);
  indicators::FreeFormTables(ctx);
  if (!ok) return std::nullopt;
  return std::string();
}

// What a command made, as the runs below compare it: its last file, else its text.
std::optional<std::string> Made(const indicators::CommandResult& result) {
  if (!result) return std::nullopt;
  const indicators::CommandMade& made = result.made();
  return made.files.empty() ? made.text : made.files.back();
}

std::optional<std::string> RunCsv(const Branch& b, const output::Selection& selection) {
  bench::Command command(b.options());
  return Made(output::RunCsvExport(command.ctx, b.installation().settings, selection, b.def_month(),
                                   (b.out_dir() / "bench.csv").string()));
}

#ifdef OBZ_HAVE_XLSX
std::optional<std::string> RunXlsx(const Branch& b, const output::Selection& selection) {
  bench::Command command(b.options());
  return Made(output::RunXlsxExport(command.ctx, b.installation().settings, selection,
                                    b.def_month(), (b.out_dir() / "bench.xlsx").string(), "bench"));
}
#endif

std::optional<std::string> RunWord(const Branch& b, const output::Selection& selection) {
  bench::Command command(b.options());
  return Made(output::RunWordBatch(command.ctx, b.installation().settings, selection, b.def_month(),
                                   (b.out_dir() / "bench.rtf").string()));
}

output::Selection FirstOf(const output::Selection& selection, std::int64_t count) {
  auto n = static_cast<std::size_t>(std::min<std::int64_t>(count, std::ssize(selection)));
  return output::Selection(selection.begin(), selection.begin() + static_cast<std::ptrdiff_t>(n));
}

// The figures for the summary, by benchmark name: seconds of one run.
std::map<std::string, double>& Seconds() {
  static std::map<std::string, double> seconds;
  return seconds;
}

template <typename Run>
void Time(benchmark::State& state, const std::string& name, std::int64_t input_bytes, Run run) {
  const Branch& b = Branch::Get();
  if (!b.ok()) {
    state.SkipWithError(b.error().c_str());
    return;
  }
  double total = 0;
  for (auto _ : state) {
    // A run writes its result over the one before; deleting a file of the size of a whole
    // branch's document is not the command's work, and is done before the clock starts.
    for (const char* result : {"bench.csv", "bench.xlsx", "bench.rtf", "bench.pdf", "bench.docx"})
      std::filesystem::remove(b.out_dir() / result);
    auto start = std::chrono::steady_clock::now();
    std::optional<std::string> result = run(b);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!result) {
      state.SkipWithError("the command stopped with a message");
      return;
    }
  }
  // The best of the repetitions: other processes only ever add time.
  const double seconds = total / static_cast<double>(state.iterations());
  auto [it, first] = Seconds().try_emplace(name, seconds);
  if (!first) it->second = std::min(it->second, seconds);
  if (input_bytes > 0)
    state.counters["DBF_MB/s"] = benchmark::Counter(static_cast<double>(input_bytes) / 1e6,
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

void BM_LoadSixTables(benchmark::State& state) {
  Time(state, "load", Branch::Get().dbf_bytes(), [](const Branch& b) { return LoadTables(b); });
}

void BM_CsvWholeBranch(benchmark::State& state) {
  Time(state, "csv", Branch::Get().dbf_bytes(),
       [](const Branch& b) { return RunCsv(b, b.selection()); });
}

#ifdef OBZ_HAVE_XLSX
void BM_XlsxWholeBranch(benchmark::State& state) {
  Time(state, "xlsx", Branch::Get().dbf_bytes(),
       [](const Branch& b) { return RunXlsx(b, b.selection()); });
}
#endif

// The batch on the first N enterprises: the time per profile must not grow with N.
void BM_WordBatchRtf(benchmark::State& state) {
  const std::int64_t n =
      std::min<std::int64_t>(state.range(0), std::ssize(Branch::Get().selection()));
  char name[32];
  std::snprintf(name, sizeof name, "word %5lld", static_cast<long long>(n));
  Time(state, name, 0, [n](const Branch& b) { return RunWord(b, FirstOf(b.selection(), n)); });
  state.counters["profiles"] = static_cast<double>(n);
  state.counters["ms_per_100"] = benchmark::Counter(
      static_cast<double>(n) / 1e5,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_LoadSixTables)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_CsvWholeBranch)->Unit(benchmark::kMillisecond)->MinTime(2);
#ifdef OBZ_HAVE_XLSX
BENCHMARK(BM_XlsxWholeBranch)->Unit(benchmark::kMillisecond)->MinTime(2);
#endif
// Three runs of each, the best kept: one run of a long batch is easily disturbed.
BENCHMARK(BM_WordBatchRtf)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(1 << 30);  // the whole branch

// ---- PDF of the first profiles (OBZ_BENCH_PDF_PROFILES, 1,000 unless set; 0: none): the
// batch converted in parts side by side, against one LibreOffice process converting the
// RTF of the same batch whole ----

std::size_t PdfProfiles() {
  return static_cast<std::size_t>(std::max(0, EnvInt("OBZ_BENCH_PDF_PROFILES", 1000)));
}

std::optional<std::string> RunWordTo(const Branch& b, const output::Selection& selection,
                                     const std::string& file) {
  bench::Command command(b.options());
  return Made(output::RunWordBatch(command.ctx, b.installation().settings, selection, b.def_month(),
                                   (b.out_dir() / file).string()));
}

void BM_PdfInParts(benchmark::State& state) {
  if (PdfProfiles() == 0 || !document::office::OfficeConverterAvailable()) {
    state.SkipWithError("no LibreOffice, or OBZ_BENCH_PDF_PROFILES=0");
    return;
  }
  Time(state, "pdf parts", 0, [](const Branch& b) {
    return RunWordTo(b, FirstOf(b.selection(), static_cast<std::int64_t>(PdfProfiles())),
                     "bench.pdf");
  });
}

void BM_FloorPdfWhole(benchmark::State& state) {
  const std::optional<std::string> soffice =
      platform::FindSoffice(document::office::OfficeProgram());
  if (PdfProfiles() == 0 || !soffice) {
    state.SkipWithError("no LibreOffice, or OBZ_BENCH_PDF_PROFILES=0");
    return;
  }
  const Branch& branch = Branch::Get();
  if (!branch.ok() ||
      !RunWordTo(branch, FirstOf(branch.selection(), static_cast<std::int64_t>(PdfProfiles())),
                 "bench.rtf")) {
    state.SkipWithError("the Word batch stopped with a message");
    return;
  }
  const std::optional<std::string> rtf =
      platform::ReadOsFile((branch.out_dir() / "bench.rtf").string());
  Time(state, "floor pdf", 0, [&](const Branch&) -> std::optional<std::string> {
    document::office::LibreOffice office(*soffice,
                                         document::office::ConversionLimit(std::chrono::hours(4)));
    benchmark::DoNotOptimize(office.Convert(rtf.value_or(""), ".rtf", "pdf"));
    return std::string();
  });
}

BENCHMARK(BM_PdfInParts)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FloorPdfWhole)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- .docx of the first profiles (OBZ_BENCH_DOCX_PROFILES, 400 unless set; 0: none): in parts
// side by side and joined, against one LibreOffice process converting the RTF whole ----

std::size_t DocxProfiles() {
  return static_cast<std::size_t>(std::max(0, EnvInt("OBZ_BENCH_DOCX_PROFILES", 400)));
}

void BM_DocxInParts(benchmark::State& state) {
  if (DocxProfiles() == 0 || !document::office::OfficeConverterAvailable()) {
    state.SkipWithError("no LibreOffice, or OBZ_BENCH_DOCX_PROFILES=0");
    return;
  }
  Time(state, "docx parts", 0, [](const Branch& b) {
    return RunWordTo(b, FirstOf(b.selection(), static_cast<std::int64_t>(DocxProfiles())),
                     "bench.docx");
  });
}

void BM_FloorDocxWhole(benchmark::State& state) {
  const std::optional<std::string> soffice =
      platform::FindSoffice(document::office::OfficeProgram());
  if (DocxProfiles() == 0 || !soffice) {
    state.SkipWithError("no LibreOffice, or OBZ_BENCH_DOCX_PROFILES=0");
    return;
  }
  const Branch& branch = Branch::Get();
  if (!branch.ok() ||
      !RunWordTo(branch, FirstOf(branch.selection(), static_cast<std::int64_t>(DocxProfiles())),
                 "bench.rtf")) {
    state.SkipWithError("the Word batch stopped with a message");
    return;
  }
  const std::optional<std::string> rtf =
      platform::ReadOsFile((branch.out_dir() / "bench.rtf").string());
  Time(state, "floor docx", 0, [&](const Branch&) -> std::optional<std::string> {
    document::office::LibreOffice office(*soffice,
                                         document::office::ConversionLimit(std::chrono::hours(4)));
    benchmark::DoNotOptimize(office.Convert(rtf.value_or(""), ".rtf", "docx"));
    return std::string();
  });
}

BENCHMARK(BM_DocxInParts)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FloorDocxWhole)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- floors: plain loops over the same files ----

std::vector<bench::MappedTable::Field> CellFields(const bench::MappedTable& t,
                                                  const std::vector<std::string>& names) {
  std::vector<bench::MappedTable::Field> fields;
  for (const std::string& name : names)
    if (auto f = t.field(name)) fields.push_back(*f);
  if (auto f = t.field("KOD_STR")) fields.push_back(*f);
  return fields;
}

// Parses the cells the command reads of every live record of the six tables.
double FloorParseReadCells(const Branch& b) {
  double sum = 0;
  for (indicators::TStatForm slot : indicators::kAllStatForms) {
    bench::MappedTable t(platform::OsPath(b.form_files()[slot] + ".dbf").c_str());
    const auto fields = CellFields(t, b.read_cells()[slot]);
    for (std::size_t r = 0; r < t.records(); ++r) {
      const char* rec = t.record(r);
      if (rec[0] == '*') continue;
      for (const auto& f : fields) sum += bench::ParseCell(rec + f.offset, f.len);
    }
  }
  return sum;
}

// Scans the code column of the six tables for one enterprise and parses its rows' cells.
double FloorScanCodeColumn(const Branch& b, const std::string& code) {
  double sum = 0;
  for (indicators::TStatForm slot : indicators::kAllStatForms) {
    bench::MappedTable t(platform::OsPath(b.form_files()[slot] + ".dbf").c_str());
    const auto key = t.field("KOD_ZAV");
    if (!key) continue;
    const auto fields = CellFields(t, b.read_cells()[slot]);
    for (std::size_t r = 0; r < t.records(); ++r) {
      const char* rec = t.record(r);
      std::string_view text = util::TrimmedView(std::string_view(rec + key->offset, key->len));
      if (text != code || rec[0] == '*') continue;
      for (const auto& f : fields) sum += bench::ParseCell(rec + f.offset, f.len);
    }
  }
  return sum;
}

// The enterprise of the previews: the one in the middle of the branch.
const directory::TRecPred& PreviewEnterprise(const Branch& b) {
  return *b.selection()[b.selection().size() / 2];
}

std::optional<std::string> RunCliPreview(const Branch& b) {
  bench::Command command(b.options());
  return Made(output::RunPreview(command.ctx, b.installation().settings, &PreviewEnterprise(b),
                                 b.def_month()));
}

// The window's ">": the profile, then the note of the forms it lacks, both on the tables
// kept in a cache between presses; the first press loads them outside the timing, so what
// is timed is every press after it.
std::optional<std::string> RunWindowPreview(const Branch& b) {
  static indicators::FormTableCache cache;
  bench::Command command(b.options());
  const directory::TRecPred* rec = &PreviewEnterprise(b);
  auto rtf =
      Made(output::RunPreview(command.ctx, b.installation().settings, rec, b.def_month(), &cache));
  if (!rtf) return std::nullopt;
  auto check = output::RunCompletenessCheck(command.ctx, b.installation().settings, {rec},
                                            b.def_month(), &cache);
  if (!check) return std::nullopt;
  if (!check->empty()) *rtf += output::MissingFormsNote(check->front());
  return rtf;
}

void BM_PreviewWindowAgain(benchmark::State& state) {
  if (Branch::Get().ok() && !RunWindowPreview(Branch::Get())) {
    state.SkipWithError("the preview stopped with a message");
    return;
  }
  Time(state, "preview again", 0, [](const Branch& b) { return RunWindowPreview(b); });
}

void BM_FloorParseReadCells(benchmark::State& state) {
  Time(state, "floor csv", Branch::Get().dbf_bytes(), [](const Branch& b) {
    benchmark::DoNotOptimize(FloorParseReadCells(b));
    return std::optional<std::string>("");
  });
}

void BM_FloorScanCodeColumn(benchmark::State& state) {
  Time(state, "floor prev", Branch::Get().dbf_bytes(), [](const Branch& b) {
    benchmark::DoNotOptimize(FloorScanCodeColumn(b, PreviewEnterprise(b).Code));
    return std::optional<std::string>("");
  });
}

void BM_PreviewCommandLine(benchmark::State& state) {
  Time(state, "preview", Branch::Get().dbf_bytes(),
       [](const Branch& b) { return RunCliPreview(b); });
}

BENCHMARK(BM_FloorParseReadCells)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_FloorScanCodeColumn)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_PreviewCommandLine)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_PreviewWindowAgain)->Unit(benchmark::kMillisecond)->MinTime(2);

// ---- peak memory: each command once in a child process ----

long ChildPeakKb(const std::function<bool()>& run) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) _exit(run() ? 0 : 1);
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    return -1;
  return usage.ru_maxrss;
}

// The resident memory of this process now (what a child inherits), in KB.
long CurrentRssKb() {
  long pages = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void PrintSummary(const std::map<std::string, long>& peak_kb, long inherited_kb) {
  const Branch& b = Branch::Get();
  const double mb = static_cast<double>(b.dbf_bytes()) / 1e6;
  auto peak_mb = [&](const std::string& key) {
    auto peak = peak_kb.find(key);
    return peak == peak_kb.end() || peak->second < 0 ? -1.0 : peak->second * 1024 / 1e6;
  };
  std::printf("\nWhole branch: %d enterprises, six DBF files %.1f MB\n", b.enterprises(), mb);
  std::printf("%-11s %9s %9s %9s %9s\n", "command", "seconds", "DBF MB/s", "peak MB", "peak/DBF");
  for (const auto& [name, seconds] : Seconds()) {
    if (name.starts_with("word")) continue;
    std::printf("%-11s %9.3f %9.0f %9.1f %9.2f\n", name.c_str(), seconds, mb / seconds,
                peak_mb(name), peak_mb(name) / mb);
  }
  std::printf("%-11s %9s %9s\n", "word batch", "seconds", "ms/100");
  for (const auto& [name, seconds] : Seconds()) {
    if (!name.starts_with("word")) continue;
    double profiles = 0;
    std::from_chars(name.data() + 5, name.data() + name.size(), profiles);
    std::printf("%-11s %9.3f %9.2f\n", name.substr(5).c_str(), seconds, seconds * 1e5 / profiles);
  }
  auto ratio = [&](const char* what, const char* of) {
    auto a = Seconds().find(what), c = Seconds().find(of);
    if (a != Seconds().end() && c != Seconds().end() && c->second > 0)
      std::printf("%-9s / %-11s %6.2f\n", what, of, a->second / c->second);
  };
  ratio("csv", "floor csv");
  ratio("xlsx", "csv");
  if (peak_mb("csv") > 0)
    std::printf("xlsx peak / csv peak %6.2f\n", peak_mb("xlsx") / peak_mb("csv"));
  ratio("preview", "floor prev");
  char whole[32];
  std::snprintf(whole, sizeof whole, "word %5zu", b.selection().size());
  ratio(whole, "csv");
  ratio("pdf parts", "floor pdf");
  ratio("docx parts", "floor docx");
  const std::size_t all = b.selection().size();
  std::printf("word batch peak: %zu profiles %.1f MB (%.2f x DBF), %zu profiles %.1f MB\n", all,
              peak_mb("word"), peak_mb("word") / mb, all / 2, peak_mb("word half"));
  std::printf(
      "(peak: ru_maxrss of a child that runs the command once, counting the %.1f MB of the\n"
      " installation and tree it inherits)\n",
      static_cast<double>(inherited_kb) * 1024 / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!output::RegisterRtfFormat()) return 1;  // the Word batch pastes through the clipboard
  const Branch& b = Branch::Get();
  if (!b.ok()) {
    std::fprintf(stderr, "bench_csv_export: %s\n", b.error().c_str());
    return 1;
  }
  // Before the timing runs, so that no child inherits their freed heap.
  std::map<std::string, long> peak_kb;
  const long inherited_kb = CurrentRssKb();
  peak_kb["load"] = ChildPeakKb([&] { return LoadTables(b).has_value(); });
  peak_kb["csv"] = ChildPeakKb([&] { return RunCsv(b, b.selection()).has_value(); });
#ifdef OBZ_HAVE_XLSX
  peak_kb["xlsx"] = ChildPeakKb([&] { return RunXlsx(b, b.selection()).has_value(); });
#endif
  peak_kb["preview"] = ChildPeakKb([&] { return RunCliPreview(b).has_value(); });
  peak_kb["word"] = ChildPeakKb([&] { return RunWord(b, b.selection()).has_value(); });
  peak_kb["word half"] = ChildPeakKb([&] {
    return RunWord(b, FirstOf(b.selection(), std::ssize(b.selection()) / 2)).has_value();
  });
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintSummary(peak_kb, inherited_kb);
  return 0;
}
