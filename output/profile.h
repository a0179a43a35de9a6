// One enterprise's profile: the card from the directory record, then the indicator
// blocks, every value through ctx.Sink.
#pragma once

#include <functional>

#include "directory/rec_pred.h"
#include "indicators/context.h"

namespace output {

/// The slots of the two templates of a Word command (TemplateStore): the industrial and the
/// research one.
inline constexpr int kIndustrySlot = 0;
inline constexpr int kScienceSlot = 1;

/// The template store's part in Word mode (the Word commands). `prepare` begins the fill of
/// the profile in the template of the slot; `publish` ends it, the filled text ready for
/// whoever made the hooks (WorkText, or a block of a thread that makes profiles ahead).
struct TemplateHooks {
  std::function<void(indicators::ProfileContext&, int template_slot)> prepare;
  std::function<void(indicators::ProfileContext&)> publish;
};

/// The template slot of an enterprise: industrial for Activity 1, research otherwise.
inline int TemplateSlotOf(const directory::TRecPred& rec) {
  return rec.Activity == 1 ? kIndustrySlot : kScienceSlot;
}

/// Emits the whole profile. Preconditions: Sink and Mode set, the form tables loaded,
/// ReportQuarter set. In Word mode the hooks drive the template store; in CSV mode
/// the store is not touched and hooks may be null.
void AssembleProfile(indicators::ProfileContext& ctx, const directory::TRecPred& rec,
                     const TemplateHooks* hooks = nullptr);

/// The card of the profile alone (names 1 to 12 of the card table).
void EmitProfileCard(indicators::ProfileContext& ctx, const directory::TRecPred& rec);

}  // namespace output
