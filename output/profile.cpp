#include "output/profile.h"

#include <string>

#include "indicators/blocks.h"
#include "indicators/lookup.h"
#include "platform/text.h"

namespace output {

using namespace platform::literals;
using indicators::Emit;
using indicators::IndicatorContext;

void EmitProfileCard(IndicatorContext& ctx, const directory::TRecPred& rec) {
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

void RunIndustrialBlock(IndicatorContext& ctx, const directory::TRecPred& rec) {
  ctx.CurForm = util::sfP1;
  ctx.CurView = indicators::SelectEnterpriseRows(ctx, util::sfP1, rec.Code);
  ctx.PrimaryView = ctx.CurView;
  indicators::EmitP1Indicators(ctx);
  ctx.PeriodMark = ctx.ReportMonth;
}

void RunResearchBlock(IndicatorContext& ctx, const directory::TRecPred& rec) {
  ctx.CurForm = util::sfNiokr;
  ctx.DefaultColumn = 3;
  int group = indicators::NiokrGroup(ctx.ReportQuarter);
  std::string months = std::to_string(3 * group) + " " + (group > 1 ? "месяцев"_w : "месяца"_w);
  Emit(ctx, "кварт кв."_wv, months, true);
  Emit(ctx, "год01"_wv, ctx.Options.CBYear);
  ctx.CurView = indicators::SelectEnterpriseRows(ctx, util::sfNiokr, rec.Code);
  ctx.PrimaryView = ctx.CurView;
  ctx.PrevNiokrView = indicators::SelectEnterpriseRows(ctx, util::sfNiokrPrev, rec.Code);
  if (ctx.Options.CB1)
    indicators::EmitNiokrDetail(ctx);
  else
    indicators::EmitNiokrShort(ctx);
  indicators::EmitNiokrSummary(ctx);
  ctx.PeriodMark = ctx.ReportQuarter;
}

// Runs one monthly block on a fresh view of the slot and frees the view afterwards.
template <typename Block>
void RunOnView(IndicatorContext& ctx, const directory::TRecPred& rec, util::TStatForm slot,
               Block block) {
  ctx.CurForm = slot;
  ctx.DefaultColumn = 1;
  ctx.CurView = indicators::SelectEnterpriseRows(ctx, slot, rec.Code);
  block();
  ctx.CurView.reset();
}

}  // namespace

void AssembleProfile(IndicatorContext& ctx, const directory::TRecPred& rec,
                     const TemplateHooks* hooks) {
  bool word_mode = hooks != nullptr;  // the Word commands pass the store; the CSV passes none
  if (word_mode && hooks->prepare) hooks->prepare(ctx, TemplateSlotOf(rec));

  EmitProfileCard(ctx, rec);
  bool industrial = rec.Activity == 1;
  if (industrial)
    RunIndustrialBlock(ctx, rec);
  else
    RunResearchBlock(ctx, rec);

  // The staff block drops its own view, makes the primary view current again and, for a
  // research enterprise, drops the previous year's view; the primary view goes after it.
  ctx.CurView = indicators::SelectEnterpriseRows(ctx, util::sfP4, rec.Code);
  indicators::EmitP4Indicators(ctx, industrial);
  ctx.CurView.reset();
  ctx.PrimaryView.reset();
  ctx.PrevNiokrView.reset();

  RunOnView(ctx, rec, util::sf3F, [&] { indicators::Emit3FIndicators(ctx); });
  RunOnView(ctx, rec, util::sfP3, [&] { indicators::EmitP3Indicators(ctx, ctx.Options.CB1); });

  if (word_mode && hooks->publish) hooks->publish(ctx);
}

}  // namespace output
