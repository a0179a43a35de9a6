// A CSV command's context on an installation and the fill context over it, for tests that
// assemble profiles in the test process (they link the output library).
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
      : command(ui, testsupport::TestMachine()), ctx(command.Command, sink.Sink()) {
    command.Window = window;
    command.BeginCommand();
    command.Command.Mode = indicators::OutputMode::Csv;
    located_ = indicators::LocateFormFiles(command, settings);
    indicators::SetCommandPeriod(command, def_month);
    loaded_ = indicators::LoadFormTables(command, scope);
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
  indicators::IndicatorContext command;
  fixtures::RecordingSink sink;
  /// The fill the profiles run in, over command.Command.
  indicators::ProfileContext ctx;

 private:
  bool located_ = false;
  bool loaded_ = false;
};

}  // namespace testsupport
