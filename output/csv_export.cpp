#include "output/csv_export.h"

#include <algorithm>
#include <bitset>
#include <exception>
#include <stdexcept>

#include "indicators/forms.h"
#include "output/profile.h"
#include "platform/datetime.h"
#include "platform/files.h"
#include "platform/text.h"
#include "util/strings.h"

namespace output {

using namespace platform::literals;
using indicators::IndicatorContext;

const std::array<std::string_view, 93> CsvNames = {
    "okpo"_wv,
    "vd"_wv,
    "наименование_предприятия"_wv,
    "адрес_предприятия"_wv,
    "должность_руководителя"_wv,
    "фио_руководителя"_wv,
    "предприятие образовано"_wv,
    "форма_собственности"_wv,
    "организационно_правовая_форма"_wv,
    "производственные площади"_wv,
    "учётная_стоимость_основных_фондов"_wv,
    "спецпродукция"_wv,
    "гражданская_продукция"_wv,
    "мобилизационные задания"_wv,
    "кварт кв."_wv,
    "мес01"_wv,
    "год01"_wv,
    "_ниокр_001_3"_wv,
    "ниокр_001_3_"_wv,
    "ниокр_101_"_wv,
    "ниокр_101_%"_wv,
    "ниокр_101_3_"_wv,
    "ниокр_201_"_wv,
    "ниокр_201_%"_wv,
    "_ниокр_201_3"_wv,
    "ниокр_201_3_"_wv,
    "_ниокр_002_3"_wv,
    "ниокр_002_3_"_wv,
    "_ниокр_005_3"_wv,
    "ниокр_005_3_"_wv,
    "_ниокр_006_3"_wv,
    "ниокр_006_3_"_wv,
    "ниокр_008+010_"_wv,
    "(ниокр_008+010_%)"_wv,
    "_ниокр_008+010_3"_wv,
    "ниокр_008+010_3_"_wv,
    "ниокр_126+224_"_wv,
    "(ниокр_126+224_%)"_wv,
    "_ниокр_126+224_3"_wv,
    "ниокр_126+224_3_"_wv,
    "_п1_01_04"_wv,
    "п1_31_"_wv,
    "п1_02_04_"_wv,
    "п1_02_04_%"_wv,
    "п1_32_"_wv,
    "п1_03_04_"_wv,
    "п1_03_04_%"_wv,
    "_п1_03_04"_wv,
    "п1_33_"_wv,
    "п1_эксп"_wv,
    "(п1_эксп%)"_wv,
    "п1_05+07"_wv,
    "п1_35+37"_wv,
    "мес02"_wv,
    "год02"_wv,
    "мес02\\~мес.  год02\\~года"_wv,
    "_п4_ср_числ"_wv,
    "п4_ср_числ_"_wv,
    "_п4_ср_зп"_wv,
    "п4_ср_зп_"_wv,
    "_3ф_01_01"_wv,
    "3ф_01_01м"_wv,
    "_1ниокр/п4"_wv,
    "1ниокр/п4_"_wv,
    "_п1/п4"_wv,
    "п1/п4_"_wv,
    "мес03"_wv,
    "мес04"_wv,
    "год03"_wv,
    "год04"_wv,
    "п3_001_01"_wv,
    "п3_002_01"_wv,
    "по_сост"_wv,
    "п3_003_01"_wv,
    "п3_003_02"_wv,
    "п3_005_01"_wv,
    "п3_005_02"_wv,
    "п3_013_01"_wv,
    "п3_013_02"_wv,
    "п3_015_01"_wv,
    "п3_015_02"_wv,
    "п3_016_01"_wv,
    "п3_016_02"_wv,
    "п3_018_01"_wv,
    "п3_018_02"_wv,
    "п3_019_01"_wv,
    "п3_019_02"_wv,
    "п3_177_01"_wv,
    "п3_177_02"_wv,
    "п3_026_01"_wv,
    "п3_026_02"_wv,
    "п3_027_01"_wv,
    "п3_027_02"_wv,
};

namespace {

// The CSV names hashed into an open-addressing table. The sink asks for every value of
// every profile, most of them dropped: one pass over the name, lowering its letters as it
// hashes them, and one comparison at the slot mostly decide.
class CsvNameSet {
 public:
  CsvNameSet() {
    for (int b = 0; b < 256; ++b) lower_[b] = platform::LowerCase1251(static_cast<char>(b));
    for (const std::string_view& name : CsvNames) {
      tails_.set(TailKey(name));
      std::size_t slot = Hash(name) & kMask;
      while (slots_[slot] != nullptr) slot = (slot + 1) & kMask;
      slots_[slot] = &name;
    }
  }

  /// True when `name` is one of CsvNames: compared ignoring case, or exactly.
  bool Contains(std::string_view name, bool ignore_case = true) const {
    if (name.size() > kLongestName || name.empty() || !tails_.test(TailKey(name))) return false;
    for (std::size_t slot = Hash(name) & kMask;; slot = (slot + 1) & kMask) {
      const std::string_view* entry = slots_[slot];
      if (entry == nullptr) return false;
      if (ignore_case ? SameLower(name, *entry) : name == *entry) return true;
    }
  }

 private:
  static constexpr std::size_t kSlots = 512;  // more than 4 slots a name: short probes
  static constexpr std::size_t kMask = kSlots - 1;
  static constexpr std::size_t kLongestName = 64;

  static constexpr std::size_t kTailKeys = 1 << 14;

  char Lower(char c) const { return lower_[static_cast<unsigned char>(c)]; }

  // The length with the last byte and the third from the end: the numbered names a
  // profile drops differ from the kept ones there, so most are refused before hashing.
  std::size_t TailKey(std::string_view name) const {
    const auto last = static_cast<unsigned char>(Lower(name.back()));
    const auto third =
        name.size() >= 3 ? static_cast<unsigned char>(Lower(name[name.size() - 3])) : 0u;
    return (name.size() * 0x9E37u ^ last * 0x45u ^ third * 0x2F1u) & (kTailKeys - 1);
  }

  std::size_t Hash(std::string_view name) const {
    std::uint64_t h = 0xcbf29ce484222325ULL;  // FNV-1a over the lower-case bytes
    for (char c : name) h = (h ^ static_cast<unsigned char>(Lower(c))) * 0x100000001b3ULL;
    return static_cast<std::size_t>(h ^ (h >> 32));
  }

  bool SameLower(std::string_view name, std::string_view lower) const {
    if (name.size() != lower.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i)
      if (Lower(name[i]) != lower[i]) return false;
    return true;
  }

  std::array<char, 256> lower_{};
  std::bitset<kTailKeys> tails_;  // the tail keys of the names
  std::array<const std::string_view*, kSlots> slots_{};
};

const CsvNameSet& CsvNameTable() {
  static const CsvNameSet names;
  return names;
}

// Appends `text` without its bytes `a` and `b`.
void AppendWithout(std::string& out, std::string_view text, char a, char b) {
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != a && text[i] != b) continue;
    out.append(text, run, i - run);
    run = i + 1;
  }
  out.append(text, run);
}

}  // namespace

bool IsCsvName(std::string_view lower_name) { return CsvNameTable().Contains(lower_name, false); }

bool CsvKeepsName(std::string_view name) { return CsvNameTable().Contains(name); }

void CsvSink(std::string& work_text, std::string_view name, std::string_view value, bool isText) {
  if (!CsvKeepsName(name)) return;
  // The field is cleaned where it is appended.
  const std::size_t start = work_text.size();
  if (isText) {
    AppendWithout(work_text, value, '\r', '\n');
  } else {
    AppendWithout(work_text, value, '\xA0', '\xA0');  // the thousands separator of numbers
    const std::string_view field = std::string_view(work_text).substr(start);
    if (field == "0,0")
      work_text.resize(start + 1);
    else if (field.size() >= 2 && field.ends_with(",0"))
      work_text.resize(work_text.size() - 2);
  }
  const std::string_view field = util::TrimmedView(std::string_view(work_text).substr(start));
  const std::size_t leading = static_cast<std::size_t>(field.data() - work_text.data()) - start;
  work_text.resize(start + leading + field.size());
  work_text.erase(start, leading);
  work_text += '&';
}

indicators::TPlaceholderSink MakeCsvSink(std::string& lines) {
  return indicators::TPlaceholderSink(
      [&lines](std::string_view name, std::string_view value, bool isText) {
        CsvSink(lines, name, value, isText);
      },
      CsvKeepsName);
}

namespace {

// Writes the lines gathered: a date-time name never replaces a file, nor do the lines of
// a command that failed (they go under a new name, which the message gives); `--out`
// replaces its file atomically, so the old one stays whole when the write fails.
// A failure escaping the batch (thrown again here) comes with the message where its lines are.
indicators::CommandResult SaveCsv(IndicatorContext& ctx, const indicators::Settings& settings,
                                  const std::string& lines, std::string_view out_file,
                                  const std::exception_ptr& failure, std::size_t made) {
  const std::string text = lines + "\r\n";
  const std::string name = out_file.empty() ? ResultFileName(settings, ctx.Clock().Now(), ".csv")
                                            : std::string(out_file);
  const platform::WriteOutcome written = out_file.empty() || failure
                                             ? platform::WriteNewFile(name, text)
                                             : platform::ReplaceFile(name, text);
  if (!written) {
    if (failure) {
      ctx.Ui().ShowMessage(SaveFailedMessage(name, written.error));
      std::rethrow_exception(failure);
    }
    return SaveFailed(name, written.error);
  }
  if (failure) {
    ctx.Ui().ShowMessage("Строки, собранные до ошибки, записаны в "_w +
                         platform::DisplayPath(written.path));
    std::rethrow_exception(failure);
  }
  indicators::CommandMade result;
  result.files.push_back(written.path);
  result.enterprises = made;
  return result;
}

}  // namespace

void EmitCsvLineValues(indicators::ProfileContext& ctx, const directory::TRecPred& rec) {
  indicators::Emit(ctx, "okpo", rec.Okpo.substr(0, 8));
  indicators::Emit(ctx, "vd", std::string(1, static_cast<char>(48 + rec.Activity)));
  AssembleProfile(ctx, rec);
}

indicators::CommandResult RunCsvExport(IndicatorContext& ctx, const indicators::Settings& settings,
                                       Selection selection, std::uint8_t def_month,
                                       std::string_view out_file) {
  std::string lines;  // the lines of the file, filled by the sink
  BatchGuard batch(ctx);
  BatchGuard::Plan plan;
  plan.check = [&] { return CheckResultFolder(ctx, settings, out_file); };
  plan.mode = indicators::OutputMode::Csv;
  plan.load_tables = false;  // below: the lines of a load that throws are saved too
  if (!batch.Start(selection, settings, def_month, plan)) return ctx.TakeErrors();

  std::exception_ptr failure;
  std::size_t made = 0;
  try {
    // The tables could not be opened: nothing is written.
    if (!batch.LoadTables(selection)) return ctx.TakeErrors();
    indicators::ProfileContext fill(ctx.Command, MakeCsvSink(lines));
    for (std::size_t k = 0; k < selection.size(); ++k) {
      const directory::TRecPred& rec = *selection[k];
      EmitCsvLineValues(fill, rec);
      lines += "\r\n";
      made = k + 1;
      ctx.Ui().Gauge().SetPosition(static_cast<int>(k));
      ctx.Ui().ProcessMessages();
      if (ctx.Ui().StopRequested()) break;
    }
  } catch (...) {
    failure = std::current_exception();
  }
  batch.Finish();
  indicators::CommandResult result = SaveCsv(ctx, settings, lines, out_file, failure, made);
  if (result) result.made().stopped = made < selection.size();
  return result;
}

}  // namespace output
