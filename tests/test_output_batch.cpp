// The steps the report commands share: the selection of the tree's data, its narrowing by
// holding, and the guard that gives back what a command took however the command ends.
#include "output/batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "output/csv_export.h"
#include "output/word_commands.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/ui/messages.h"
#include "support/recording_automation.h"
#include "support/scratch_dir.h"
#include "support/test_machine.h"

namespace {

using namespace platform::literals;
using indicators::OutputMode;

TEST(SelectionOf, KeepsTheRecordsInTheirOrderAndDropsNilEntries) {
  directory::TRecPred a, b;
  const tree::VPArray data = {&a, nullptr, &b, &a, nullptr};
  EXPECT_EQ(output::SelectionOf(data), (output::Selection{&a, &b, &a}));
  EXPECT_TRUE(output::SelectionOf({}).empty());
}

TEST(NarrowByHolding, KeepsTheMembersInTheOrderOfTheFill) {
  struct Case {
    int rg_pri;
    std::string members;  // enterprises A..E: 'v' Вегаком, 'l' Ладорс, 'b' both, '-' none
    std::string kept;
  };
  const Case cases[] = {
      {1, "-v-vv", "EBD"},  // A and C outside: E takes A's place, D takes C's
      {2, "-l-ll", "EBD"},  //
      {0, "-----", "ABCDE"}, {-1, "-----", "ABCDE"}, {1, "vvvvv", "ABCDE"}, {1, "-----", ""},
      {1, "llll-", ""},      {2, "bvbvl", "AEC"},  // D, found last, is dropped in place
      {1, "----v", "E"},     {1, "v----", "A"},      {1, "v-v-v", "AEC"},
  };
  for (const Case& c : cases) {
    std::vector<directory::TRecPred> records(c.members.size());
    output::Selection selection;
    for (std::size_t i = 0; i < records.size(); ++i) {
      records[i].Code = std::string(1, static_cast<char>('A' + i));
      records[i].InVegakom = c.members[i] == 'v' || c.members[i] == 'b';
      records[i].InLadors = c.members[i] == 'l' || c.members[i] == 'b';
      selection.push_back(&records[i]);
    }
    output::NarrowByHolding(selection, c.rg_pri);
    std::string kept;
    for (const auto* rec : selection) kept += rec->Code;
    EXPECT_EQ(kept, c.kept) << c.rg_pri << " " << c.members;
  }
}

class BatchGuardTest : public ::testing::Test {
 protected:
  long Quits() const { return std::count(log_->calls.begin(), log_->calls.end(), "Quit(false)"); }

  std::shared_ptr<testsupport::AutomationLog> log_ = std::make_shared<testsupport::AutomationLog>();
  document::office::ScopedAutomationClass fake_{"Word.Application",
                                                testsupport::RecordingAutomationFactory(log_)};
  platform::ConsoleUi ui_;
  indicators::IndicatorContext ctx_{ui_, testsupport::TestMachine()};
};

TEST_F(BatchGuardTest, GivesBackEverythingItTookWhenTheCommandThrows) {
  try {
    output::BatchGuard batch(ctx_);
    ASSERT_TRUE(batch.ConnectWord());
    batch.ShowGauge(5);
    batch.StayOnTop();
    batch.SetMode(OutputMode::Csv);
    EXPECT_TRUE(ui_.GaugeState().Visible());
    EXPECT_EQ(ui_.GaugeState().Max(), 4);
    EXPECT_TRUE(ui_.StayOnTop());
    throw std::runtime_error("in the middle of the batch");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(ui_.GaugeState().Visible());
  EXPECT_FALSE(ui_.StayOnTop());
  EXPECT_EQ(ctx_.Command.Mode, OutputMode::Word);
  EXPECT_EQ(Quits(), 1);
}

TEST_F(BatchGuardTest, FinishKeepsTheOfficeEngineForTheSaveAndQuitsItOnce) {
  {
    output::BatchGuard batch(ctx_);
    ASSERT_TRUE(batch.ConnectWord());
    batch.ShowGauge(1);
    batch.StayOnTop();
    batch.Finish();
    EXPECT_FALSE(ui_.GaugeState().Visible());
    EXPECT_FALSE(ui_.StayOnTop());
    EXPECT_EQ(Quits(), 0);
    batch.Finish();  // nothing left to give back twice
  }
  EXPECT_EQ(Quits(), 1);
}

TEST_F(BatchGuardTest, GivesBackOnlyWhatItTook) {
  ui_.Gauge().SetVisible(true);  // somebody else's gauge
  { output::BatchGuard batch(ctx_); }
  EXPECT_TRUE(ui_.GaugeState().Visible());
  EXPECT_EQ(Quits(), 0);
  EXPECT_EQ(log_->instances, 0);
}

// A command that stops half-way leaves the window as it found it: the Word batch whose
// templates do not open, the CSV export whose tables do not load.
TEST_F(BatchGuardTest, CommandsThatStopEarlyLeaveNothingBehind) {
  namespace fs = std::filesystem;
  const testsupport::ScratchDir scratch("batch");
  const fs::path& dir = scratch.Path();
  indicators::Settings settings;
  settings.IndustryTemplate = (dir / "missing.doc").string();
  settings.ScienceTemplate = settings.IndustryTemplate;
  settings.ResultDir = (dir / "out").string();
  for (indicators::TStatForm slot : indicators::kAllStatForms) {
    settings.FormName[slot] = settings.AltFormName[slot] = "form" + std::to_string(slot);
    settings.FormPath[slot] = {dir.string() + "\\"};  // as the settings of Windows write it
    std::ofstream(dir / (settings.FormName[slot] + ".dbf")) << "not a table";
  }
  directory::TRecPred rec;
  rec.Code = "1";
  ctx_.Window.CBYear = "2008";

  EXPECT_FALSE(output::RunWordBatch(ctx_, settings, {&rec}, 0));
  EXPECT_EQ(Quits(), 1);
  EXPECT_FALSE(ui_.StayOnTop());

  const indicators::CommandResult csv = output::RunCsvExport(ctx_, settings, {&rec}, 0);
  ASSERT_FALSE(csv);
  ASSERT_EQ(csv.errors().size(), 1u);
  EXPECT_EQ(csv.errors()[0].kind, indicators::CommandErrorKind::kFormTableUnreadable);
  // The table is named as the OS writes its path.
  const std::string message = csv.Message();
  EXPECT_TRUE(
      message.starts_with("Неудалось открыть "_w + platform::DisplayPath(dir.string() + "\\form")))
      << platform::Cp1251ToUtf8(message);
#ifndef _WIN32
  EXPECT_EQ(message.find('\\'), std::string::npos) << platform::Cp1251ToUtf8(message);
#endif
  EXPECT_FALSE(ui_.GaugeState().Visible());
  EXPECT_EQ(ctx_.Command.Mode, OutputMode::Word);
  EXPECT_FALSE(ctx_.Command.FormTables[indicators::sfP1]);
  // The result folder is made before the work, and nothing is put into it.
  EXPECT_TRUE(!fs::exists(dir / "out") || fs::is_empty(dir / "out"));
}

}  // namespace

namespace {

// The result key names a folder with or without its separator; the separator added is of the
// kind the value uses.
TEST(ResultFolderPrefix, NamesTheFolderWithOrWithoutItsSeparator) {
  const struct {
    const char* result_dir;
    const char* prefix;
  } cases[] = {
      {"", ""},
      {"D:\\reports\\", "D:\\reports\\"},
      {"D:\\reports", "D:\\reports\\"},
      {"/srv/x/res/", "/srv/x/res/"},
      {"/srv/x/res", "/srv/x/res/"},
      {"/dev/null", "/dev/null/"},
      {"out", "out\\"},
      {"C:\\base/out", "C:\\base/out\\"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(output::ResultFolderPrefix(c.result_dir), c.prefix) << c.result_dir;
  indicators::Settings settings;
  settings.ResultDir = "/srv/x/res";
  EXPECT_EQ(platform::FolderOf(output::ResultFileName(settings, 0, ".csv")), "/srv/x/res");
}

}  // namespace
