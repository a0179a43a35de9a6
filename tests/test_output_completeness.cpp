// The completeness check against the profiles themselves: on demo installations whose
// data end in different months (so that blocks step back and some enterprises lack forms),
// the check names the month each profile shows and says "no data" exactly where the
// profile shows none. Also the texts of its table and summary.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "commands/demo.h"
#include "commands/installation.h"
#include "indicators/forms.h"
#include "output/clip_words.h"
#include "output/completeness.h"
#include "output/word_commands.h"
#include "platform/text.h"
#include "platform/ui/messages.h"
#include "support/demo_installation.h"
#include "support/profile_rig.h"
#include "support/scratch_dir.h"
#include "support/test_machine.h"

namespace {

using namespace platform::literals;
using State = output::FormCompleteness::State;

// The values of one profile by name (the last value of a name wins).
struct Profile {
  explicit Profile(const std::vector<fixtures::Emitted>& calls) {
    for (const fixtures::Emitted& call : calls) values[call.name] = call.value;
  }
  std::map<std::string, std::string> values;
  bool Has(std::string_view name) const { return values.contains(std::string(name)); }
  // A name the profile did not emit yields a shared empty string, so a lookup adds nothing to the
  // map and an absent value reads like an emitted empty one. Passing such a result to std::stoi
  // throws, which fails the test.
  const std::string& operator[](std::string_view name) const {
    static const std::string none;
    auto it = values.find(std::string(name));
    return it == values.end() ? none : it->second;
  }
};

// The month a profile's П-4 heading names: "мес02", or the month before "на 01.MM.YYYY".
int StaffMonthOf(const Profile& p) {
  if (p.Has("мес02"_wv)) return std::stoi(p["мес02"_wv]);
  // The prefix is measured on the same encoded literal, so substr lands on the month digits and
  // std::stoi stops at the next dot: "на 01.10.2025" gives 10, hence month 9. If neither heading
  // was emitted, substr throws on the empty string.
  int next = std::stoi(p["мес02\\~мес.  год02\\~года"_wv].substr(std::string("на 01."_w).size()));
  // The date is the first day after the month, so January wraps round: "на 01.01.2025" means
  // December, 12.
  return next == 1 ? 12 : next - 1;
}

TEST(CompletenessTest, NamesTheMonthsAndGapsTheProfilesShow) {
  int stepped_back = 0, missing = 0, present = 0;
  for (int last_month : {3, 9}) {
    const testsupport::ScratchDir dir("completeness");
    const commands::DemoOptions demo{.enterprises = 30,
                                     .seed = static_cast<std::uint64_t>(11 + last_month),
                                     .year = 2024,
                                     .last_month = last_month};
    ASSERT_TRUE(testsupport::WriteDemo(dir.Path(), demo));
    const testsupport::CurrentDir in_dir(dir.Path());
    commands::Installation inst = commands::LoadInstallation(testsupport::TestMachine());
    ASSERT_FALSE(inst.directory.empty());

    for (int month : {0, 5, 11}) {
      SCOPED_TRACE("data to " + std::to_string(last_month) + ", month " +
                   std::to_string(month + 1));
      indicators::WindowOptions window;
      window.CBYear = "2024";
      window.CBM = month;
      testsupport::ProfileRig rig(window, inst.settings, inst.period.DefMonth);
      ASSERT_TRUE(rig.Ready());

      for (const directory::TRecPred& rec : inst.directory) {
        SCOPED_TRACE(rec.Code);
        const Profile profile(rig.Profile(rec));
        const output::EnterpriseCompleteness check = output::CheckEnterprise(rig.ctx, rec);
        const auto& f = check.forms;
        for (const auto& form : f) {
          present += form.state == State::kPresent;
          stepped_back += form.state == State::kSteppedBack;
          missing += form.state == State::kMissing;
          if (form.state != State::kNotUsed && !form.quarterly) {
            EXPECT_EQ(form.asked, month + 1);
          }
        }
        if (rec.Activity == 1) {
          EXPECT_EQ(f[indicators::sfNiokr].state, State::kNotUsed);
          EXPECT_EQ(f[indicators::sfP1].period, std::stoi(profile["мес01"_wv]));
          // No data at all: the month went down to 1 and the volume there is nothing.
          if (f[indicators::sfP1].state == State::kMissing) {
            EXPECT_EQ(profile["_п1_01_04"_wv], "0,0");
          }
        } else {
          EXPECT_EQ(f[indicators::sfP1].state, State::kNotUsed);
          const bool no_research =
              profile["_ниокр_001_1"_wv] == "0,0" && profile["_ниокр_001_2"_wv] == "0,0" &&
              profile["_ниокр_001_3"_wv] == "0,0" && profile["_ниокр_001_4"_wv] == "0,0" &&
              profile["_ниокр_001_5"_wv] == "0,0";
          EXPECT_EQ(f[indicators::sfNiokr].state == State::kMissing, no_research);
        }
        EXPECT_EQ(f[indicators::sfP4].period, StaffMonthOf(profile));
        EXPECT_EQ(f[indicators::sf3F].state == State::kMissing, profile["_3ф_01_01"_wv].empty());
        EXPECT_EQ(f[indicators::sfP3].period, std::stoi(profile["мес03"_wv]));
      }
    }
  }
  // The installations give every kind of answer.
  EXPECT_GT(present, 0);
  EXPECT_GT(stepped_back, 0);
  EXPECT_GT(missing, 0);
}

// The Word batch that checks the forms as it makes the profiles finds what the check of its
// own finds, in the same order: with the profiles made on threads and on the batch's thread.
TEST(CompletenessTest, TheWordBatchChecksWhatTheCheckFinds) {
  const testsupport::ScratchDir dir("completeness_batch");
  ASSERT_TRUE(testsupport::WriteDemo(
      dir.Path(), {.enterprises = 30, .seed = 20, .year = 2024, .last_month = 9}));
  const testsupport::CurrentDir in_dir(dir.Path());
  commands::Installation inst = commands::LoadInstallation(testsupport::TestMachine());
  ASSERT_FALSE(inst.directory.empty());
  ASSERT_TRUE(output::RegisterRtfFormat());
  output::Selection all;
  for (const directory::TRecPred& rec : inst.directory) all.push_back(&rec);
  struct Case {
    std::size_t enterprises;  // 16 and more are made on threads
    int month;
  };
  int incomplete = 0;
  for (const Case c : {Case{all.size(), 11}, Case{all.size(), 5}, Case{5, 11}}) {
    SCOPED_TRACE(std::to_string(c.enterprises) + " enterprises, month " +
                 std::to_string(c.month + 1));
    const output::Selection selection(all.begin(), all.begin() + c.enterprises);
    platform::ConsoleUi ui;
    indicators::IndicatorContext ctx(ui, testsupport::TestMachine());
    ctx.Window.CBYear = "2024";
    ctx.Window.CBM = c.month;
    std::vector<output::EnterpriseCompleteness> checked;
    const std::string out = (dir.Path() / ("batch" + std::to_string(c.month) + ".rtf")).string();
    ASSERT_TRUE(output::RunWordBatch(ctx, inst.settings, selection, inst.period.DefMonth, out,
                                     std::nullopt, nullptr, &checked));
    const auto own =
        output::RunCompletenessCheck(ctx, inst.settings, selection, inst.period.DefMonth);
    ASSERT_TRUE(own);
    ASSERT_EQ(checked.size(), selection.size());
    EXPECT_EQ(output::CompletenessTable(checked, ';'), output::CompletenessTable(*own, ';'));
    for (const output::EnterpriseCompleteness& row : checked) incomplete += !row.complete();
  }
  EXPECT_GT(incomplete, 0);  // the data end in September: some forms step back
}

TEST(CompletenessTexts, CellsTableAndSummary) {
  using F = output::FormCompleteness;
  EXPECT_EQ(output::CompletenessText({State::kPresent, 11, 11, false}), "есть"_w);
  EXPECT_EQ(output::CompletenessText({State::kSteppedBack, 11, 10, false}), "10 мес. вместо 11"_w);
  EXPECT_EQ(output::CompletenessText({State::kMissing, 11, 1, false}), "нет данных"_w);
  EXPECT_EQ(output::CompletenessText({State::kMissing, 3, 3, true}), "нет данных за 3 кв."_w);
  EXPECT_EQ(output::CompletenessText(F{}), "-");

  directory::TRecPred a, b;
  a.Code = "00001";
  a.ShortName = "А"_w;
  b.Code = "00002";
  b.ShortName = "Б"_w;
  b.OwnKind = 3;
  b.RegionCode = 1110;
  output::EnterpriseCompleteness ca, cb;
  ca.rec = &a;
  cb.rec = &b;
  for (auto form : {indicators::sfP1, indicators::sfP4, indicators::sf3F, indicators::sfP3}) {
    ca.forms[form] = {State::kPresent, 11, 11, false};
    cb.forms[form] = {State::kPresent, 11, 11, false};
  }
  cb.forms[indicators::sfP4] = {State::kSteppedBack, 11, 10, false};
  EXPECT_TRUE(ca.complete());
  EXPECT_FALSE(cb.complete());
  EXPECT_EQ(output::CompletenessSummary({ca, cb}), "П-4: нет данных у 1 из 2"_w);
  EXPECT_EQ(output::CompletenessSummary({ca}), "все формы на месте"_w);
  EXPECT_EQ(output::MissingFormsNote(cb), "Нет данных за период: П-4 10 мес. вместо 11"_w);
  EXPECT_EQ(output::MissingFormsNote(ca), "");

  const std::string table = output::CompletenessTable({ca, cb}, '\t');
  EXPECT_EQ(
      table.substr(0, table.find("\r\n")),
      "Код\tПредприятие\tФорма собственности\tИнтегрированная структура\tВид "
      "деятельности\tФедеральный округ\tРегион\tП-1\tНИОКР\tНИОКР пред. года\tП-4\t3Ф\tП-3"_w);
  EXPECT_NE(table.find("00002\tБ\tОАО\t\t\tЦентральный ФО\tг.Москва\tесть\t-\t-\t10 мес. "
                       "вместо 11\tесть\tесть\r\n"_w),
            std::string::npos);
  EXPECT_NE(table.find("\r\n\r\nФорма\tполных\tнеполных\tиз\r\n"_w), std::string::npos);
  EXPECT_NE(table.find("П-4\t1\t1\t2\r\n"_w), std::string::npos);
  EXPECT_NE(table.find("НИОКР\t0\t0\t0\r\n"_w), std::string::npos);
  EXPECT_NE(table.find("Все формы\t1\t1\t2\r\n"_w), std::string::npos);

  // Only the enterprises lacking the form get a line; the counts count all.
  const std::string lacking = output::CompletenessTable({ca, cb}, '\t', indicators::sfP4);
  EXPECT_EQ(lacking.find("00001\t"), std::string::npos);
  EXPECT_NE(lacking.find("00002\t"), std::string::npos);
  EXPECT_NE(lacking.find("Все формы\t1\t1\t2\r\n"_w), std::string::npos);
  EXPECT_EQ(output::CompletenessTable({ca, cb}, '\t', indicators::sfP1).find("0000"),
            std::string::npos);
}

}  // namespace
