// Loading a large statistical-form table: 200,000 records of 86 N(15,1)
// fields (about 260 MB) written to a temporary folder, then LoadFormTable.
// Reports MB/s of the data file and the process's peak resident memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "dbf/form_table.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRecords = 200000;
constexpr int kFields = 86;
constexpr int kLen = 15;

// Stores the low byte first, as DBF numbers are kept: 1291 (0x050B) in two bytes becomes 0B 05.
// The string must already reach past at + bytes, since nothing is appended.
void PutLe(std::string& out, std::size_t at, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<char>(v >> (8 * i));
}

/// Writes the table; returns the size of its data file.
std::int64_t WriteFormTable(const std::string& base, bool direct_digits_only) {
  // The extra byte is the deletion flag ahead of the cells: 1 + 86 * 15 = 1291 bytes a record.
  const int record_length = 1 + kFields * kLen;
  std::string header(32, '\0');
  header[0] = 0x03;
  PutLe(header, 4, kRecords, 4);
  // The header length counts the closing 0x0D too: 32 + 32 * 86 + 1 = 2785, which is where the
  // first record starts.
  PutLe(header, 8, 32 + 32 * kFields + 1, 2);
  PutLe(header, 10, record_length, 2);
  for (int f = 0; f < kFields; ++f) {
    std::string d(32, '\0');
    // Two digits keep the names distinct and equally long, K00_1 to K85_1; the zeros left in the
    // descriptor end the name.
    std::string name = "K" + std::to_string(f / 10) + std::to_string(f % 10) + "_1";
    name.copy(d.data(), name.size());
    d[11] = 'N';
    d[16] = kLen;
    d[17] = 1;
    header += d;
  }
  header += '\x0D';
  std::FILE* out = std::fopen((base + ".dbf").c_str(), "wb");
  if (!out) return -1;
  std::fwrite(header.data(), 1, header.size(), out);
  // The fixed seed gives the same cells on every run, so timings stay comparable.
  std::mt19937_64 rng(1);
  // Byte 0 stays blank throughout, marking each record as live; the loop below overwrites only the
  // cells.
  std::string record(static_cast<std::size_t>(record_length), ' ');
  char cell[32];
  for (int r = 0; r < kRecords; ++r) {
    for (int f = 0; f < kFields; ++f) {
      // One draw serves twice: its low three bits blank about one cell in eight, and the bits from
      // 8 up give the value.
      std::uint64_t pick = rng();
      char* at = record.data() + 1 + f * kLen;
      if (!direct_digits_only && pick % 8 == 0) {
        std::fill(at, at + kLen, ' ');  // blank cells are common in the forms
        continue;
      }
      // From 0.0 to 9999999.9, at most 9 characters, so the padded text is exactly kLen long.
      double value = static_cast<double>((pick >> 8) % 100000000) / 10.0;
      std::snprintf(cell, sizeof cell, "%15.1f", value);
      std::copy(cell, cell + kLen, at);
    }
    std::fwrite(record.data(), 1, record.size(), out);
  }
  std::fputc(0x1A, out);
  std::fclose(out);
  // Measured after fclose, once the buffered bytes have reached the file.
  return static_cast<std::int64_t>(fs::file_size(base + ".dbf"));
}

long PeakRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

class FormTableFile {
 public:
  FormTableFile() {
    dir_ = fs::temp_directory_path() / ("obz_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    base_ = (dir_ / "p1").string();
    size_ = WriteFormTable(base_, false);
  }
  ~FormTableFile() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  const std::string& base() const { return base_; }
  std::int64_t size() const { return size_; }

 private:
  fs::path dir_;
  std::string base_;
  std::int64_t size_ = 0;
};

void BM_LoadFormTable(benchmark::State& state) {
  // Written once on first use and shared by both arguments; the folder is removed at process exit.
  static FormTableFile file;
  if (file.size() <= 0) {
    state.SkipWithError("cannot write the table");
    return;
  }
  const bool direct = state.range(0) != 0;
  // The peak never falls within a process, so the later argument starts from the mark the earlier
  // one left.
  long rss_before = PeakRssKb();
  std::size_t rows = 0;
  for (auto _ : state) {
    auto table = dbf::LoadFormTable(file.base(), "", false, direct);
    rows = table ? static_cast<std::size_t>(table->RowCount()) : 0;
    benchmark::DoNotOptimize(table.get());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * file.size());
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["file_MB"] = static_cast<double>(file.size()) / 1e6;
  state.counters["peak_rss_MB"] = static_cast<double>(PeakRssKb()) / 1024.0;
  state.counters["peak_rss_before_MB"] = static_cast<double>(rss_before) / 1024.0;
  state.counters["peak_over_file"] =
      static_cast<double>(PeakRssKb()) * 1024.0 / static_cast<double>(file.size());
}

// 1: the direct cell path; 0: every cell through its text form.
BENCHMARK(BM_LoadFormTable)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
