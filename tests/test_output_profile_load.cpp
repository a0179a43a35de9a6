// The profiles computed from the narrow load of the form tables (the cells the blocks can
// read, the rows of a few enterprises) against those of the full load, on random demo
// installations and every period the window offers: every value must be the same.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "indicators/forms.h"
#include "output/profile.h"
#include "platform/ui/messages.h"
#include "shell/core/demo.h"
#include "shell/core/installation.h"

namespace {

namespace fs = std::filesystem;

// One profile as the sink sees it: name, value, isText per call.
using Calls = std::vector<std::string>;

struct Command {
  platform::ConsoleUi ui;
  indicators::IndicatorContext ctx{ui};
  Calls calls;

  Command(const indicators::WindowOptions& window, const indicators::Settings& settings,
          std::uint8_t def_month, const indicators::FormLoadScope& scope) {
    ctx.Window = window;
    ctx.BeginCommand();
    ctx.Mode = indicators::OutputMode::Csv;
    ctx.Sink = [this](std::string_view name, std::string_view value, bool is_text) {
      calls.push_back(std::string(name) + "=" + std::string(value) + (is_text ? "/t" : ""));
    };
    EXPECT_TRUE(indicators::LocateFormFiles(ctx, settings));
    indicators::SetCommandPeriod(ctx, def_month);
    EXPECT_TRUE(indicators::LoadFormTables(ctx, scope));
  }
  Calls Profile(const directory::TRecPred& rec) {
    calls.clear();
    output::AssembleProfile(ctx, rec);
    return calls;
  }
};

class ProfileLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("obz_profile_load_" + std::to_string(getpid()));
    previous_ = fs::current_path();
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(dir_);
  }
  fs::path dir_;
  fs::path previous_;
};

TEST_F(ProfileLoadTest, NarrowLoadGivesTheProfilesOfTheFullLoad) {
  std::mt19937 rng(20261221);
  for (int installation = 0; installation < 3; ++installation) {
    shell::DemoOptions demo;
    demo.enterprises = 16;
    demo.seed = rng();
    demo.year = 2024;
    demo.last_month = 1 + static_cast<int>(rng() % 12);  // later months empty: step-backs
    std::string error;
    fs::current_path(previous_);  // Windows removes no folder that is the current one
    fs::remove_all(dir_);
    ASSERT_TRUE(shell::WriteDemoInstallation(dir_, demo, nullptr, &error)) << error;
    fs::current_path(dir_);
    shell::Installation inst = shell::LoadInstallation();
    ASSERT_FALSE(inst.directory.empty());

    for (int month = 0; month < 12; ++month) {
      for (int flags = 0; flags < 8; ++flags) {
        indicators::WindowOptions window;
        window.CBYear = "2024";
        window.CBM = month;
        window.CB1 = (flags & 1) != 0;
        window.CB2 = (flags & 2) != 0;
        window.CBNir = (flags & 4) != 0;
        const std::uint8_t def_month = static_cast<std::uint8_t>(demo.last_month - 1);
        indicators::FormLoadScope full;
        full.all_cells = true;
        Command reference(window, inst.settings, def_month, full);
        Command narrow(window, inst.settings, def_month, {});
        // The rows of one enterprise alone, for one of them in each period.
        const directory::TRecPred& picked = inst.directory[rng() % inst.directory.size()];
        Command one(window, inst.settings, def_month, indicators::ScopeForSelection({picked.Code}));
        for (const directory::TRecPred& rec : inst.directory) {
          SCOPED_TRACE("installation " + std::to_string(installation) + " month " +
                       std::to_string(month + 1) + " flags " + std::to_string(flags) +
                       " enterprise " + rec.Code);
          const Calls expected = reference.Profile(rec);
          ASSERT_EQ(narrow.Profile(rec), expected);
          if (&rec == &picked) {
            ASSERT_EQ(one.Profile(rec), expected);
          }
        }
      }
    }
  }
}

}  // namespace
