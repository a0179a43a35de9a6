// The floor of the CSV export: a plain loop that maps the six form tables and parses
// only the cells the export reads of every live record, nothing kept.
//
//   bench_csv_floor plan [csv options]   run in an installation's folder: prints one line
//                                        per table, its file and the fields read
//   bench_csv_floor FILE.dbf FIELD,FIELD... [FILE.dbf FIELDS ...]   the loop itself
//
// bench/csv_vs_floor.sh times the whole csv command against the loop.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "commands/installation.h"
#include "commands/report_options.h"
#include "indicators/context.h"
#include "indicators/forms.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/ui/messages.h"
#include "util/strings.h"

namespace {

// Prints the located tables and the cells ReadFieldList gives for the options' period.
int PrintPlan(const std::vector<std::string>& options) {
  commands::Installation inst = commands::LoadInstallation(platform::SystemMachine());
  commands::ReportOptions report;
  if (auto e = commands::ParseReportOptions(options, inst.period, report)) {
    std::fprintf(stderr, "%s\n", e->c_str());
    return 2;
  }
  std::ostringstream messages;
  platform::ConsoleUi ui{&messages, false};
  indicators::IndicatorContext ctx{ui, platform::SystemMachine()};
  ctx.Window = report.window;
  ctx.BeginCommand();
  if (!indicators::LocateFormFiles(ctx, inst.settings)) {
    std::fprintf(stderr, "the form tables are not found: %s\n", messages.str().c_str());
    return 1;
  }
  indicators::SetCommandPeriod(ctx, inst.period.DefMonth);
  // A table read by two slots is read twice, as the export does.
  for (indicators::TStatForm slot : indicators::kAllStatForms) {
    std::string fields = indicators::ReadFieldList(ctx, slot);
    for (char& c : fields)
      if (c == ';') c = ',';
    std::printf("%s %s\n", platform::OsPath(ctx.Command.FormFiles[slot] + ".dbf").c_str(),
                fields.c_str());
  }
  return 0;
}

// One DBF file mapped whole, with the offsets of its fields.
class MappedTable {
 public:
  explicit MappedTable(const char* path) {
    const int fd = open(path, O_RDONLY);
    if (fd < 0) return;
    struct stat st {};
    if (fstat(fd, &st) == 0 && st.st_size > 32) {
      size_ = static_cast<std::size_t>(st.st_size);
      void* p = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
      if (p != MAP_FAILED) data_ = static_cast<const char*>(p);
    }
    close(fd);
    if (!data_) return;
    auto u16 = [&](std::size_t at) {
      return static_cast<std::size_t>(static_cast<unsigned char>(data_[at]) |
                                      static_cast<unsigned char>(data_[at + 1]) << 8);
    };
    header_ = u16(8);
    record_ = u16(10);
    std::size_t offset = 1;
    for (std::size_t at = 32; at + 32 <= header_ && data_[at] != 0x0D; at += 32) {
      std::string name(data_ + at, strnlen(data_ + at, 11));
      const auto len = static_cast<unsigned char>(data_[at + 16]);
      fields_[name] = {offset, len};
      offset += len;
    }
  }
  ~MappedTable() {
    if (data_) munmap(const_cast<char*>(data_), size_);
  }
  MappedTable(const MappedTable&) = delete;
  MappedTable& operator=(const MappedTable&) = delete;

  struct Field {
    std::size_t offset = 0, len = 0;
  };
  std::optional<Field> field(const std::string& name) const {
    auto it = fields_.find(name);
    return it == fields_.end() ? std::nullopt : std::optional<Field>(it->second);
  }
  std::size_t records() const {
    return data_ && record_ ? (size_ - std::min(size_, header_)) / record_ : 0;
  }
  const char* record(std::size_t i) const { return data_ + header_ + i * record_; }

 private:
  const char* data_ = nullptr;
  std::size_t size_ = 0, header_ = 0, record_ = 0;
  std::map<std::string, Field> fields_;
};

// A number cell: blanks, a sign, digits, a point and digits; what a plain reader does.
double ParseCell(const char* p, std::size_t n) {
  std::size_t i = 0;
  while (i < n && p[i] == ' ') ++i;
  bool negative = i < n && p[i] == '-';
  if (negative) ++i;
  std::uint64_t mantissa = 0;
  int decimals = -1;
  for (; i < n; ++i) {
    if (p[i] >= '0' && p[i] <= '9') {
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(p[i] - '0');
      if (decimals >= 0) ++decimals;
    } else if (p[i] == '.') {
      decimals = 0;
    } else {
      break;
    }
  }
  static constexpr double kScale[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
  double v = static_cast<double>(mantissa) / kScale[std::clamp(decimals, 0, 10)];
  return negative ? -v : v;
}

// Parses the listed cells of every live record; the code KOD_ZAV is looked at, not parsed.
double ParseTable(const char* path, const std::string& list) {
  MappedTable t(path);
  std::vector<MappedTable::Field> fields;
  std::optional<MappedTable::Field> code;
  for (const std::string& name : util::SplitString(list, ",")) {
    if (name == "KOD_ZAV")
      code = t.field(name);
    else if (auto f = t.field(name))
      fields.push_back(*f);
  }
  double sum = 0;
  for (std::size_t r = 0; r < t.records(); ++r) {
    const char* rec = t.record(r);
    if (rec[0] == '*') continue;
    if (code) sum += static_cast<unsigned char>(rec[code->offset]);
    for (const auto& f : fields) sum += ParseCell(rec + f.offset, f.len);
  }
  return sum;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "plan") == 0)
    return PrintPlan(std::vector<std::string>(argv + 2, argv + argc));
  if (argc < 3 || argc % 2 == 0) {
    std::fprintf(stderr, "usage: %s plan [csv options] | FILE.dbf FIELDS [FILE.dbf FIELDS ...]\n",
                 argv[0]);
    return 2;
  }
  double sum = 0;
  for (int i = 1; i + 1 < argc; i += 2) sum += ParseTable(argv[i], argv[i + 1]);
  std::printf("%.0f\n", sum);
  return 0;
}
