#include "output/csv_export.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <unordered_set>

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

bool IsCsvName(std::string_view lower_name) {
  // The sink asks for every value of every profile: a set, not a scan of the 93 names.
  static const std::unordered_set<std::string_view> names(CsvNames.begin(), CsvNames.end());
  return names.contains(lower_name);
}

namespace {

void RemoveAll(std::string& text, std::string_view bytes) {
  std::erase_if(text, [&](char c) { return bytes.find(c) != std::string_view::npos; });
}

}  // namespace

bool CsvKeepsName(std::string_view name) {
  // Lower-cased on the stack: every accepted name is far shorter than the buffer.
  char buffer[64];
  if (name.size() > sizeof buffer) return false;
  for (std::size_t i = 0; i < name.size(); ++i) buffer[i] = platform::LowerCase1251(name[i]);
  return IsCsvName(std::string_view(buffer, name.size()));
}

void CsvSink(std::string& work_text, std::string_view name, std::string_view value, bool isText) {
  if (!CsvKeepsName(name)) return;
  std::string field(value);
  if (isText) {
    RemoveAll(field, "\r\n");
  } else {
    RemoveAll(field, "\xA0");  // the thousands separator of the number texts
    if (field == "0,0")
      field = "0";
    else if (field.size() >= 2 && field.ends_with(",0"))
      field.resize(field.size() - 2);
  }
  work_text += util::TrimmedView(field);
  work_text += '&';
}

indicators::TPlaceholderSink MakeCsvSink(IndicatorContext& ctx) {
  return indicators::TPlaceholderSink(
      [&ctx](std::string_view name, std::string_view value, bool isText) {
        CsvSink(ctx.WorkText, name, value, isText);
      },
      CsvKeepsName);
}

namespace {

// Writes the lines gathered: a date-time name never replaces a file, nor do the lines of
// a command that failed (they go under a new name, which the message gives); `--out`
// replaces its file atomically, so the old one stays whole when the write fails.
std::optional<std::string> SaveCsv(IndicatorContext& ctx, const indicators::Settings& settings,
                                   std::string_view out_file, const std::exception_ptr& failure) {
  const std::string text = ctx.WorkText + "\r\n";
  const std::string name = out_file.empty()
                               ? ResultFileName(settings, platform::NowDateTime(), ".csv")
                               : std::string(out_file);
  const platform::WriteOutcome written = out_file.empty() || failure
                                             ? platform::WriteNewFile(name, text)
                                             : platform::ReplaceFile(name, text);
  if (!written) {
    ctx.Ui().ShowMessage(SaveFailedMessage(name, written.error));
    if (failure) std::rethrow_exception(failure);
    return std::nullopt;
  }
  if (failure) {
    ctx.Ui().ShowMessage("Строки, собранные до ошибки, записаны в "_w +
                         platform::DisplayPath(written.path));
    std::rethrow_exception(failure);
  }
  return written.path;
}

}  // namespace

void EmitCsvLineValues(IndicatorContext& ctx, const directory::TRecPred& rec) {
  indicators::Emit(ctx, "okpo", rec.Okpo.substr(0, 8));
  indicators::Emit(ctx, "vd", std::string(1, static_cast<char>(48 + rec.Activity)));
  AssembleProfile(ctx, rec);
}

std::optional<std::string> RunCsvExport(IndicatorContext& ctx, const indicators::Settings& settings,
                                        Selection selection, std::uint8_t def_month,
                                        std::string_view out_file) {
  BatchGuard batch(ctx);
  if (!BeginBatch(ctx, selection)) return std::nullopt;
  if (!CheckResultFolder(ctx, settings, out_file)) return std::nullopt;
  if (!indicators::LocateFormFiles(ctx, settings)) return std::nullopt;
  batch.ShowGauge(selection.size());

  indicators::SetCommandPeriod(ctx, def_month);
  ctx.Sink = MakeCsvSink(ctx);
  ctx.WorkText.clear();
  batch.SetMode(indicators::OutputMode::Csv);

  std::exception_ptr failure;
  try {
    // The tables could not be opened: the message is shown and nothing is written.
    if (!batch.LoadTables(selection)) return std::nullopt;
    for (std::size_t k = 0; k < selection.size(); ++k) {
      const directory::TRecPred& rec = *selection[k];
      EmitCsvLineValues(ctx, rec);
      ctx.WorkText += "\r\n";
      ctx.Ui().Gauge().SetPosition(static_cast<int>(k));
      ctx.Ui().ProcessMessages();
      if (ctx.Ui().StopRequested()) break;
    }
  } catch (...) {
    failure = std::current_exception();
  }
  batch.Finish();
  return SaveCsv(ctx, settings, out_file, failure);
}

}  // namespace output
