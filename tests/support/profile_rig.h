// A CSV command's context on an installation, for tests that assemble profiles in the
// test process (they link the output library).
#pragma once

#include <cstdint>
#include <vector>

#include "directory/rec_pred.h"
#include "indicators/context.h"
#include "indicators/forms.h"
#include "output/profile.h"
#include "platform/ui/messages.h"
#include "support/indicator_fixtures.h"
#include "support/test_machine.h"

namespace testsupport {

/// Starts a command as the CSV command does: the options of `window`, the form files
/// `settings` locate, the period of `def_month` (DefMonth) and the cells and rows of
/// `scope`; Ready() says whether the files were found and loaded.
class ProfileRig {
 public:
  ProfileRig(const indicators::WindowOptions& window, const indicators::Settings& settings,
             std::uint8_t def_month, const indicators::FormLoadScope& scope = {})
      : ctx(ui, testsupport::TestMachine()) {
    ctx.Window = window;
    ctx.BeginCommand();
    ctx.Mode = indicators::OutputMode::Csv;
    ctx.Sink = sink.Sink();
    located_ = indicators::LocateFormFiles(ctx, settings);
    indicators::SetCommandPeriod(ctx, def_month);
    loaded_ = indicators::LoadFormTables(ctx, scope);
  }
  ProfileRig(const ProfileRig&) = delete;
  ProfileRig& operator=(const ProfileRig&) = delete;

  bool Ready() const { return located_ && loaded_; }
  /// The sink calls of the enterprise's profile, in order.
  const std::vector<fixtures::Emitted>& Profile(const directory::TRecPred& rec) {
    sink.calls.clear();
    output::AssembleProfile(ctx, rec);
    return sink.calls;
  }

  platform::ConsoleUi ui;
  indicators::IndicatorContext ctx;
  fixtures::RecordingSink sink;

 private:
  bool located_ = false;
  bool loaded_ = false;
};

}  // namespace testsupport
