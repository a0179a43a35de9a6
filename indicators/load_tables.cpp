// Loading the six located form tables.
#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "dbf/form_table.h"
#include "dbf/table_check.h"
#include "indicators/forms.h"
#include "platform/files.h"
#include "platform/progress.h"
#include "platform/text.h"
#include "util/table_array.h"

namespace indicators {

using namespace platform::literals;

namespace {

std::string FieldsOf(const IndicatorContext& ctx, const FormLoadScope& scope, TStatForm slot) {
  const TFormLayout& layout = FormLayout[slot];
  return scope.all_cells ? BuildFieldList(layout.Groups, layout.Columns, layout.Letter)
                         : ReadFieldList(ctx, slot, scope.series);
}

FormTableCache::Source SourceOf(const IndicatorContext& ctx, const FormLoadScope& scope,
                                TStatForm slot) {
  FormTableCache::Source source;
  source.file = ctx.Command.FormFiles[slot];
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

// What the load of one slot gives; made on a thread of its own, so it touches no UI.
struct SlotLoad {
  std::vector<std::string> warnings;
  std::unique_ptr<util::TableArray> table;
  bool p4_short_layout = false;
  std::exception_ptr error;  // thrown by the load (a table too big for memory among them)
};

SlotLoad LoadSlot(const std::string& file, const std::string& fields, bool read_layout,
                  const dbf::RecordFilter* only, const platform::Clock& clock) {
  SlotLoad load;
  try {
    if (read_layout) {
      dbf::TDBF_Fields defs;
      dbf::ReadFieldDefs(file, defs);
      load.p4_short_layout = defs.Count < 128;
    }
    // The key fields are texts; every other field of the list is a figure.
    load.warnings = dbf::TableWarnings(file, {"KOD_ZAV", "KOD_STR"}, fields);
    load.table = dbf::LoadFormTable(file, fields, false, true, only, &load.warnings, &clock);
  } catch (...) {
    load.error = std::current_exception();
  }
  return load;
}

// For each slot the first slot whose table is the same file. A table is opened without
// sharing on Windows, so the loads of one file must follow each other.
StatFormArray<TStatForm> FirstSlotsOfFiles(const StatFormArray<std::string>& files) {
  auto os_path = [](const std::string& file) {
    return platform::FsPath(platform::OsPath(file + ".dbf"));
  };
  StatFormArray<TStatForm> first;
  for (const TStatForm slot : kAllStatForms) {
    first[slot] = slot;
    for (const TStatForm earlier : kAllStatForms) {
      if (earlier == slot) break;
      std::error_code error;
      if (files[earlier] == files[slot] ||
          std::filesystem::equivalent(os_path(files[earlier]), os_path(files[slot]), error)) {
        first[slot] = first[earlier];
        break;
      }
    }
  }
  return first;
}

// What the window says while the tables load: how many are in.
std::string LoadingText(std::size_t loaded) {
  return platform::ProgressText("Таблицы форм"_w, loaded, static_cast<std::size_t>(kStatFormCount));
}

// Waits until every slot's load is done. Meanwhile a window that asks for it is kept alive
// (`keep_alive`): it says how many tables are in and answers its events, a pause between
// two rounds, and an empty text at the end takes the count away.
void WaitForLoads(IndicatorContext& ctx, const StatFormArray<std::shared_future<void>>& done,
                  bool keep_alive) {
  auto is_done = [](const std::shared_future<void>& load) {
    // A load deferred to this thread (no thread to spare) runs at its wait below.
    return load.wait_for(std::chrono::seconds(0)) != std::future_status::timeout;
  };
  constexpr int kPauseMs = 10;
  while (keep_alive) {
    const auto loaded = static_cast<std::size_t>(std::count_if(done.begin(), done.end(), is_done));
    if (loaded == done.size()) break;
    ctx.Ui().KeepAlive(LoadingText(loaded));
    ctx.Clock().Pause(kPauseMs);
  }
  for (const std::shared_future<void>& load : done) load.wait();
  if (keep_alive) ctx.Ui().KeepAlive({});
}

}  // namespace

bool LoadFormTables(IndicatorContext& ctx, const FormLoadScope& scope, FormTableCache* cache) {
  FreeFormTables(ctx);
  StatFormArray<FormTableCache::Source> sources;
  if (cache) {
    for (const TStatForm slot : kAllStatForms) sources[slot] = SourceOf(ctx, scope, slot);
    if (Fits(*cache, sources, scope)) {
      for (const std::string& warning : cache->warnings) ctx.Ui().Warn(warning);
      ctx.Command.FormTables = cache->tables;
      ctx.Command.P4ShortLayout = cache->p4_short_layout;
      return true;
    }
    *cache = FormTableCache{};
  }
  const dbf::RecordFilter enterprises{"KOD_ZAV", {scope.codes.begin(), scope.codes.end()}};
  const dbf::RecordFilter* only = scope.codes.empty() ? nullptr : &enterprises;
  StatFormArray<std::string> fields;
  for (const TStatForm slot : kAllStatForms) fields[slot] = FieldsOf(ctx, scope, slot);
  // The tables are read side by side, one thread per file; what they give is taken in slot
  // order below.
  // The window says what runs, and is painted, before the long step starts.
  const bool keep_alive = ctx.Ui().KeepAlive(LoadingText(0));
  const StatFormArray<TStatForm> first_of_file = FirstSlotsOfFiles(ctx.Command.FormFiles);
  StatFormArray<SlotLoad> loads;
  StatFormArray<std::shared_future<void>> done;
  for (const TStatForm first : kAllStatForms) {
    if (first_of_file[first] != first) {
      done[first] = done[first_of_file[first]];
      continue;
    }
    auto load_file = [&ctx, &fields, &loads, &first_of_file, only, first] {
      for (const TStatForm slot : kAllStatForms)
        if (first_of_file[slot] == first)
          loads[slot] =
              LoadSlot(ctx.Command.FormFiles[slot], fields[slot], slot == sfP4, only, ctx.Clock());
    };
    try {
      done[first] = std::async(std::launch::async, load_file).share();
    } catch (const std::system_error&) {
      done[first] = std::async(std::launch::deferred, load_file).share();  // on this thread
    }
  }
  WaitForLoads(ctx, done, keep_alive);
  std::vector<std::string> warnings;
  for (const TStatForm slot : kAllStatForms) {
    SlotLoad load = std::move(loads[slot]);
    if (slot == sfP4) ctx.Command.P4ShortLayout = load.p4_short_layout;
    // A damaged table is read all the same; the user learns what is wrong with it, once
    // however many slots read it.
    for (std::string& warning : load.warnings) {
      if (std::find(warnings.begin(), warnings.end(), warning) != warnings.end()) continue;
      ctx.Ui().Warn(warning);
      warnings.push_back(std::move(warning));
    }
    if (load.error) {
      FreeFormTables(ctx);
      std::rethrow_exception(load.error);
    }
    if (!load.table) {
      // A table that cannot be read would make every value of its form read 0 and the
      // output look complete: stop the command instead.
      FreeFormTables(ctx);
      const std::string path = ctx.Command.FormFiles[slot] + ".dbf";
      ctx.Fail({CommandErrorKind::kFormTableUnreadable, slot, path,
                "Неудалось открыть "_w + platform::DisplayPath(path)});
      return false;
    }
    ctx.Command.FormTables[slot] = std::move(load.table);
  }
  if (cache) {
    cache->sources = std::move(sources);
    cache->codes = scope.codes;
    std::sort(cache->codes.begin(), cache->codes.end());
    cache->tables = ctx.Command.FormTables;
    cache->p4_short_layout = ctx.Command.P4ShortLayout;
    cache->warnings = std::move(warnings);
    cache->valid = true;
  }
  return true;
}

}  // namespace indicators
