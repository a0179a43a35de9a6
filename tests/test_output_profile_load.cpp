// The profiles computed from the narrow load of the form tables (the cells the blocks can
// read, the rows of a few enterprises) against those of the full load, on random demo
// installations and every period the window offers: every value must be the same.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "commands/demo.h"
#include "commands/installation.h"
#include "indicators/forms.h"
#include "support/demo_installation.h"
#include "support/profile_rig.h"
#include "support/scratch_dir.h"
#include "support/test_machine.h"

namespace {

using Calls = std::vector<fixtures::Emitted>;
using testsupport::ProfileRig;

TEST(ProfileLoadTest, NarrowLoadGivesTheProfilesOfTheFullLoad) {
  std::mt19937 rng(20261221);
  for (int installation = 0; installation < 3; ++installation) {
    commands::DemoOptions demo;
    demo.enterprises = 16;
    demo.seed = rng();
    demo.year = 2024;
    demo.last_month = 1 + static_cast<int>(rng() % 12);  // later months empty: step-backs
    const testsupport::ScratchDir dir("profile_load");
    ASSERT_TRUE(testsupport::WriteDemo(dir.Path(), demo));
    const testsupport::CurrentDir in_dir(dir.Path());
    commands::Installation inst = commands::LoadInstallation(testsupport::TestMachine());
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
        ProfileRig reference(window, inst.settings, def_month, full);
        ProfileRig narrow(window, inst.settings, def_month, {});
        // The rows of one enterprise alone, for one of them in each period.
        const directory::TRecPred& picked = inst.directory[rng() % inst.directory.size()];
        ProfileRig one(window, inst.settings, def_month,
                       indicators::ScopeForSelection({picked.Code}));
        ASSERT_TRUE(reference.Ready() && narrow.Ready() && one.Ready());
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
