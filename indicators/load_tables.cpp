// Loading the six located form tables.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dbf/form_table.h"
#include "dbf/table_check.h"
#include "indicators/forms.h"
#include "platform/files.h"
#include "platform/text.h"
#include "util/table_array.h"

namespace indicators {

using namespace platform::literals;

namespace {

std::string FieldsOf(const IndicatorContext& ctx, const FormLoadScope& scope, TStatForm slot) {
  const TFormLayout& layout = FormLayout[slot];
  return scope.all_cells ? BuildFieldList(layout.Groups, layout.Columns, layout.Letter)
                         : ReadFieldList(ctx, slot);
}

FormTableCache::Source SourceOf(const IndicatorContext& ctx, const FormLoadScope& scope,
                                TStatForm slot) {
  FormTableCache::Source source;
  source.file = ctx.FormFiles[slot];
  std::error_code error;
  const std::filesystem::path path = platform::OsPath(source.file + ".dbf");
  const auto size = std::filesystem::file_size(path, error);
  if (!error) source.size = static_cast<std::int64_t>(size);
  const auto modified = std::filesystem::last_write_time(path, error);
  if (!error)
    source.modified =
        std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch()).count();
  source.fields = FieldsOf(ctx, scope, slot);
  return source;
}

// The cache holds these tables: the same files unchanged, the same cells, the rows asked for.
bool Fits(const FormTableCache& cache, const StatFormArray<FormTableCache::Source>& sources,
          const FormLoadScope& scope) {
  if (!cache.valid || cache.sources != sources) return false;
  if (cache.codes.empty()) return true;
  std::vector<std::string> wanted = scope.codes;
  std::sort(wanted.begin(), wanted.end());
  return !wanted.empty() &&
         std::includes(cache.codes.begin(), cache.codes.end(), wanted.begin(), wanted.end());
}

}  // namespace

bool LoadFormTables(IndicatorContext& ctx, const FormLoadScope& scope, FormTableCache* cache) {
  FreeFormTables(ctx);
  StatFormArray<FormTableCache::Source> sources;
  if (cache) {
    for (const TStatForm slot : kAllStatForms) sources[slot] = SourceOf(ctx, scope, slot);
    if (Fits(*cache, sources, scope)) {
      ctx.FormTables = cache->tables;
      ctx.P4ShortLayout = cache->p4_short_layout;
      return true;
    }
    *cache = FormTableCache{};
  }
  dbf::RecordFilter enterprises{"KOD_ZAV", {scope.codes.begin(), scope.codes.end()}};
  const dbf::RecordFilter* only = scope.codes.empty() ? nullptr : &enterprises;
  for (const TStatForm slot : kAllStatForms) {
    const std::string& file = ctx.FormFiles[slot];
    if (slot == sfP4) {
      dbf::TDBF_Fields fields;
      dbf::ReadFieldDefs(file, fields);
      ctx.P4ShortLayout = fields.Count < 128;
    }
    // A damaged table is read all the same; the user learns what is wrong with it.
    for (const std::string& warning : dbf::TableWarnings(file)) ctx.Ui().Warn(warning);
    const std::string fields = FieldsOf(ctx, scope, slot);
    std::unique_ptr<util::TableArray> table = dbf::LoadFormTable(file, fields, false, true, only);
    if (!table) {
      // A table that cannot be read would make every value of its form read 0 and the
      // output look complete: stop the command instead.
      FreeFormTables(ctx);
      ctx.Ui().ShowMessage("Неудалось открыть "_w + platform::DisplayPath(file + ".dbf"));
      return false;
    }
    ctx.FormTables[slot] = std::move(table);
  }
  if (cache) {
    cache->sources = std::move(sources);
    cache->codes = scope.codes;
    std::sort(cache->codes.begin(), cache->codes.end());
    cache->tables = ctx.FormTables;
    cache->p4_short_layout = ctx.P4ShortLayout;
    cache->valid = true;
  }
  return true;
}

}  // namespace indicators
