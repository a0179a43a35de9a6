// The command context's keeping of the warnings a command gives.
#include <gtest/gtest.h>

#include "indicators/context.h"
#include "support/test_machine.h"

namespace {

using indicators::CommandError;
using indicators::CommandMade;
using indicators::CommandResult;
using indicators::IndicatorContext;
using indicators::KeptWarnings;

// KeptWarnings records warnings while still passing them on to the real ui, and messages pass
// through unrecorded. The inner scope ends its life before "after" is given, so that warning
// reaches the ui but not the result.
TEST(KeptWarnings, KeepsWhatIsWarnedShowsItOnceAndGivesTheUiBack) {
  platform::ConsoleUi ui;
  IndicatorContext ctx(ui, testsupport::TestMachine());
  ctx.Ui().Warn("before");
  CommandResult result = [&] {
    KeptWarnings kept(ctx);
    ctx.Ui().Warn("first");
    ctx.Ui().Warn("second");
    ctx.Ui().ShowMessage("a message");
    CommandMade made;
    made.warnings.push_back("of the command");
    // The command's own warnings stay in front and the recorded ones follow in the order given.
    return kept.Into(made);
  }();
  ctx.Ui().Warn("after");
  ASSERT_TRUE(result);
  EXPECT_EQ(result.made().warnings,
            (std::vector<std::string>{"of the command", "first", "second"}));
  EXPECT_EQ(ui.Warnings(), (std::vector<std::string>{"before", "first", "second", "after"}));
  EXPECT_EQ(ui.Messages(), std::vector<std::string>{"a message"});
  // Compares addresses: the context must hand out the original ui object again.
  EXPECT_EQ(&ctx.Ui(), &ui);
}

// A failed result carries just its error; the recorded warning stays readable through the keeper.
TEST(KeptWarnings, LeavesAFailedResultItsErrors) {
  platform::ConsoleUi ui;
  IndicatorContext ctx(ui, testsupport::TestMachine());
  KeptWarnings kept(ctx);
  ctx.Ui().Warn("damaged");
  CommandError error{};
  error.text = "stopped";
  const CommandResult result = kept.Into(error);
  ASSERT_FALSE(result);
  ASSERT_EQ(result.errors().size(), 1u);
  EXPECT_EQ(result.errors().front().text, "stopped");
  EXPECT_EQ(kept.Warnings(), std::vector<std::string>{"damaged"});
}

}  // namespace
