// The floor of the CSV export: a plain loop that maps the six form tables and parses
// only the cells the export reads of every live record, nothing kept.
//
//   bench_csv_floor plan [csv options]   run in an installation's folder: prints one line
//                                        per table, its file and the fields read
//   bench_csv_floor FILE.dbf FIELD,FIELD... [FILE.dbf FIELDS ...]   the loop itself
//
// bench/csv_vs_floor.sh times the whole csv command against the loop.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "indicators/context.h"
#include "indicators/forms.h"
#include "mapped_table.h"
#include "platform/files.h"
#include "util/strings.h"

namespace {

// Prints the located tables and the cells ReadFieldList gives for the options' period.
int PrintPlan(const std::vector<std::string>& options) {
  bench::Branch branch;
  if (auto e = bench::LoadBranch(options, /*tick_branch=*/false, branch)) {
    std::fprintf(stderr, "%s\n", e->c_str());
    return 2;
  }
  bench::Command command(branch.options);
  indicators::IndicatorContext& ctx = command.ctx;
  ctx.BeginCommand();
  if (!indicators::LocateFormFiles(ctx, branch.inst.settings)) {
    std::fprintf(stderr, "the form tables are not found: %s\n", command.messages.str().c_str());
    return 1;
  }
  indicators::SetCommandPeriod(ctx, branch.inst.period.DefMonth);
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

// Parses the listed cells of every live record; the code KOD_ZAV is looked at, not parsed.
double ParseTable(const char* path, const std::string& list) {
  bench::MappedTable t(path);
  std::vector<bench::MappedTable::Field> fields;
  std::optional<bench::MappedTable::Field> code;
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
    for (const auto& f : fields) sum += bench::ParseCell(rec + f.offset, f.len);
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
