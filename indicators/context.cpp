/*
 * Hands values to the sink and turns the chosen month index into the command's research quarter.
 */
#include "indicators/context.h"

namespace indicators {

void Emit(const ProfileContext& ctx, std::string_view name, std::string_view value, bool isText) {
  if (ctx.Sink) ctx.Sink(name, value, isText);
}

std::uint8_t ReportQuarterOf(int base_month) {
  // Base month 7 gives 8 / 3 - 1 = 1; months 0 and 1 give -1, which becomes 3.
  const int q = (base_month + 1) / 3 - 1;
  return static_cast<std::uint8_t>(q < 0 || q > 3 ? 3 : q);
}

int CommandBaseMonth(const WindowOptions& options, std::uint8_t def_month) {
  const bool current_date_mode = options.CB2 && !options.CBNir;
  return current_date_mode ? def_month : options.CBM;
}

void SetCommandPeriod(IndicatorContext& ctx, std::uint8_t def_month) {
  ctx.Command.ReportQuarter = ReportQuarterOf(CommandBaseMonth(ctx.Command.Options, def_month));
}

}  // namespace indicators
