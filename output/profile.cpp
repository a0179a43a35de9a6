#include "output/profile.h"

#include <string>

#include "indicators/blocks.h"
#include "indicators/lookup.h"
#include "output/emf_chart.h"
#include "platform/text.h"

namespace output {

using namespace platform::literals;
using indicators::Emit;
using indicators::ProfileContext;

void EmitProfileCard(ProfileContext& ctx, const directory::TRecPred& rec) {
  Emit(ctx, "наименование_предприятия"_wv, rec.ShortName, true);
  Emit(ctx, "адрес_предприятия"_wv, rec.Address, true);
  Emit(ctx, "должность_руководителя"_wv, rec.HeadPost, true);
  Emit(ctx, "ФИО_руководителя"_wv, rec.HeadName, true);
  Emit(ctx, "предприятие образовано"_wv, rec.Founded, true);
  Emit(ctx, "форма_собственности"_wv, rec.OwnershipText, true);
  Emit(ctx, "организационно_правовая_форма"_wv, rec.LegalFormText, true);
  if (rec.ProdArea != 0) {
    Emit(ctx, "производственные площади"_wv, indicators::FormatNumber(rec.ProdArea, 10, 3));
  } else {
    // Without an area the unit goes too: the template holds it before the end of the cell.
    Emit(ctx, "производственные площади"_wv, "");
    Emit(ctx, "тыс.кв.м\\cell"_wv, "\\cell");
  }
  Emit(ctx, "учётная_стоимость_основных_фондов"_wv, std::to_string(rec.FixedAssets));
  Emit(ctx, "спецпродукция"_wv, rec.SpecProd, true);
  Emit(ctx, "гражданская_продукция"_wv, rec.CivilProd, true);
  Emit(ctx, "мобилизационные задания"_wv, rec.Mob == '1' ? "есть"_wv : "нет"_wv, true);
}

namespace {

// The research block on the enterprise's НИОКР rows of both years.
void RunResearchBlock(ProfileContext& ctx, const indicators::FormView& niokr,
                      const indicators::FormView& prev_niokr) {
  int group = indicators::NiokrGroup(ctx.Command.ReportQuarter);
  std::string months = std::to_string(3 * group) + " " + (group > 1 ? "месяцев"_w : "месяца"_w);
  Emit(ctx, "кварт кв."_wv, months, true);
  Emit(ctx, "год01"_wv, ctx.Command.Options.CBYear);
  // Zeros and empty growth texts are then no figures the enterprise reported.
  indicators::EmitMade(
      ctx, indicators::kNiokrNoDataPlaceholder,
      [&] { return indicators::NiokrNoDataNote(ctx, niokr, prev_niokr); }, true);
  if (ctx.Command.Options.CB1)
    indicators::EmitNiokrDetail(ctx, niokr);
  else
    indicators::EmitNiokrShort(ctx, niokr);
  indicators::EmitNiokrSummary(ctx, niokr, prev_niokr);
}

// The chart of the monthly output up to the block's month, this year against last year;
// an empty value (no picture, no placeholder text) when the month holds no П-1 data. Made
// only when the template holds its place.
void EmitOutputChart(ProfileContext& ctx, const indicators::FormView& p1, std::uint8_t month) {
  indicators::EmitMade(ctx, kChartPlaceholder, [&]() -> std::string {
    if (!indicators::MonthHasData(ctx, p1, month, indicators::kP1MonthCheck)) return {};
    const int year = indicators::YearNumber(ctx.Command.Options.CBYear);
    ChartSeries this_year{std::to_string(year), {}}, last_year{std::to_string(year - 1), {}};
    for (int m = 1; m <= month; ++m) {
      this_year.values.push_back(indicators::P1MonthValue(ctx, p1, m, 1));
      last_year.values.push_back(indicators::FormValue(ctx, p1, m, 1, 3));
    }
    constexpr int kWidth = 1700, kHeight = 620;
    return RtfEmfPicture(MonthlyBarChartEmf(this_year, last_year, "тыс. руб."_wv, kWidth, kHeight),
                         kWidth, kHeight);
  });
}

// The primary block (production or research) and the staff block, which reads the
// primary block's rows and period; returns the staff block's month.
std::uint8_t RunPrimaryAndStaffBlocks(ProfileContext& ctx, const directory::TRecPred& rec) {
  using indicators::EnterpriseView;
  const bool industrial = rec.Activity == 1;
  indicators::FormView primary, prev_niokr;
  std::uint8_t period_mark;
  if (industrial) {
    primary = EnterpriseView(ctx, indicators::sfP1, rec.Code);
    period_mark = indicators::EmitP1Indicators(ctx, primary);
    EmitOutputChart(ctx, primary, period_mark);
  } else {
    primary = EnterpriseView(ctx, indicators::sfNiokr, rec.Code, indicators::kResearchColumn);
    prev_niokr =
        EnterpriseView(ctx, indicators::sfNiokrPrev, rec.Code, indicators::kResearchColumn);
    RunResearchBlock(ctx, primary, prev_niokr);
    period_mark = ctx.Command.ReportQuarter;
  }
  return indicators::EmitP4Indicators(ctx, EnterpriseView(ctx, indicators::sfP4, rec.Code), primary,
                                      prev_niokr, period_mark, industrial);
}

}  // namespace

void AssembleProfile(ProfileContext& ctx, const directory::TRecPred& rec,
                     const TemplateHooks* hooks) {
  bool word_mode = hooks != nullptr;  // the Word commands pass the store; the CSV passes none
  if (word_mode && hooks->prepare) hooks->prepare(ctx, TemplateSlotOf(rec));

  EmitProfileCard(ctx, rec);
  const std::uint8_t staff_month = RunPrimaryAndStaffBlocks(ctx, rec);
  indicators::Emit3FIndicators(ctx, indicators::EnterpriseView(ctx, indicators::sf3F, rec.Code),
                               staff_month);
  indicators::EmitP3Indicators(ctx, indicators::EnterpriseView(ctx, indicators::sfP3, rec.Code),
                               ctx.Command.Options.CB1);
  // The template serves both profiles: the detailed names a short profile does not fill
  // go empty rather than stay in the document as names.
  if (word_mode && !ctx.Command.Options.CB1) {
    if (rec.Activity != 1) indicators::EmitNiokrDetailBlanks(ctx);
    indicators::EmitP3DetailBlanks(ctx);
  }

  if (word_mode && hooks->publish) hooks->publish(ctx);
}

}  // namespace output
