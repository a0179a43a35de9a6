/*
 * Checks how settings.ini becomes a Settings value and how the proposed report period follows from
 * a date. The settings tests share a fixture that owns a scratch folder: a test first writes its
 * ini file, or none, and then calls Read, which uses that folder both to find the file and as the
 * base of the default paths. The period tests touch no files; one pins the year and month rules
 * with fixed numbers, and the other holds the clock overload to the same answers.
 */
#include "commands/settings_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/clock.h"
#include "platform/datetime.h"
#include "platform/files.h"
#include "platform/text.h"
#include "support/file_bytes.h"
#include "support/scratch_dir.h"

using namespace platform::literals;

namespace commands {
namespace {

namespace fs = std::filesystem;
using util::Ars;

// A fresh working folder, in which the test may write "settings.ini".
class SettingsTest : public ::testing::Test {
 protected:
  // Binary mode keeps the bytes as given on every system. The temporary stream closes at the end
  // of the statement, so a Read that follows sees the complete file.
  void WriteIni(const std::string& bytes) {
    std::ofstream(dir_ / "settings.ini", std::ios::binary) << bytes;
  }
  indicators::Settings Read() { return ReadSettings(SettingsFileName(cwd_), cwd_); }

  const testsupport::ScratchDir scratch_{"settings"};
  // Members are initialised in declaration order: dir_ refers into scratch_ and cwd_ is computed
  // from dir_, so the three must stay in this order.
  const fs::path& dir_ = scratch_.Path();
  const std::string cwd_ = platform::Utf8ToCp1251(platform::Utf8Path(dir_));
};

TEST_F(SettingsTest, NoFileGivesTheDefaults) {
  indicators::Settings s = Read();
  EXPECT_EQ(s.DirectoryTable, "SPRPR");
  EXPECT_EQ(s.IndustryTemplate, cwd_ + "\\data\\Бланк обзорника (промышленность).doc"_w);
  EXPECT_EQ(s.ScienceTemplate, cwd_ + "\\data\\Бланк обзорника (наука).doc"_w);
  EXPECT_EQ(s.ResultDir, cwd_ + "\\out\\");
  // Both arrays are indexed by the form itself, so their order follows the enum values. The second
  // and third entries are the main and previous-year research forms: they share a name, but only
  // the main one has NIR_P as its alternative.
  const char* names[] = {"P1_tlg", "NIOKR", "NIOKR", "P4N", "f3f", "P3"};
  const char* alt_names[] = {"P1_tlg", "NIR_P", "NIOKR", "P4", "f3f", "P3"};
  for (indicators::TStatForm f : indicators::kAllStatForms) {
    EXPECT_EQ(s.FormName[f], names[f]) << f;
    EXPECT_EQ(s.AltFormName[f], alt_names[f]) << f;
    EXPECT_TRUE(s.FormPath[f].empty()) << f;
  }
  EXPECT_TRUE(s.AltPaths.empty());
}

// Settings hold paths in code page 1251 with backslashes, while the file on disk is created under
// its native name. The platform calls have to bridge the two for the template to be found.
TEST_F(SettingsTest, DefaultPathsReachTheOsUnderTheWorkingDirectory) {
  fs::create_directories(dir_ / "data");
  std::ofstream(dir_ / "data" / platform::FsPath("Бланк обзорника (наука).doc")) << "t";
  indicators::Settings s = Read();
  EXPECT_TRUE(platform::FileExists(s.ScienceTemplate));
  EXPECT_EQ(platform::OsPath(s.ResultDir), platform::Utf8Path(dir_) + testsupport::Native("/out/"));
}

TEST_F(SettingsTest, KeysOfTheFile) {
  WriteIni(
      "[Other]\nSPRPR=D:\\base\\sprpr\nDoc1=C:\\t1.doc\nDoc2=C:\\t2.doc\nresult=D:\\reports\n"
      "[Name]\nP1=p1n\nNIOKR=nirn\nP4=p4n\n3F=f3n\nP3=p3n\n"
      "[AltName]\nP1=p1a\nNIOKR=nira\nP4=p4a\n3F=f3a\nP3=p3a\n");
  indicators::Settings s = Read();
  EXPECT_EQ(s.DirectoryTable, "D:\\base\\sprpr");
  EXPECT_EQ(s.IndustryTemplate, "C:\\t1.doc");
  EXPECT_EQ(s.ScienceTemplate, "C:\\t2.doc");
  EXPECT_EQ(s.ResultDir, "D:\\reports");  // no separator added
  const char* names[] = {"p1n", "nirn", "nirn", "p4n", "f3n", "p3n"};
  // The previous-year research form takes the main research name as its alternative.
  const char* alt_names[] = {"p1a", "nira", "nirn", "p4a", "f3a", "p3a"};
  for (indicators::TStatForm f : indicators::kAllStatForms) {
    EXPECT_EQ(s.FormName[f], names[f]) << f;
    EXPECT_EQ(s.AltFormName[f], alt_names[f]) << f;
  }
}

TEST_F(SettingsTest, SearchListsInFileOrder) {
  // Entries keep the order of their lines, not of their keys, so b=N1 comes before a=N2. An empty
  // value such as y= still takes a place in the list, and the $YYYY$ and $YY$ marks come back
  // unexpanded.
  WriteIni(
      "[PathP1]\nx=D:\\stat\\$YYYY$\\\ny=\n1=D:\\archive\\P1_$YY$\\\n"
      "[PathNiokr]\nb=N1\na=N2\n"
      "[PathP4]\n1=P4\n[Path3F]\n1=F3\n[PathP3]\n1=P3a\n2=P3b\n"
      "[AltPath]\na=D:\\stat\\common\\\n");
  indicators::Settings s = Read();
  EXPECT_EQ(s.FormPath[indicators::sfP1],
            (Ars{"D:\\stat\\$YYYY$\\", "", "D:\\archive\\P1_$YY$\\"}));
  EXPECT_EQ(s.FormPath[indicators::sfNiokr], (Ars{"N1", "N2"}));
  EXPECT_EQ(s.FormPath[indicators::sfNiokrPrev], (Ars{"N1", "N2"}));
  EXPECT_EQ(s.FormPath[indicators::sfP4], Ars{"P4"});
  EXPECT_EQ(s.FormPath[indicators::sf3F], Ars{"F3"});
  EXPECT_EQ(s.FormPath[indicators::sfP3], (Ars{"P3a", "P3b"}));
  EXPECT_EQ(s.AltPaths, Ars{"D:\\stat\\common\\"});

  // The two research lists are separate copies.
  s.FormPath[indicators::sfNiokr].push_back("changed");
  EXPECT_EQ(s.FormPath[indicators::sfNiokrPrev].size(), 2u);

  // The section is [PathP1] in the file, so its name is matched regardless of case. A section that
  // is absent gives an empty list, not an error.
  EXPECT_EQ(ReadSectionList(SettingsFileName(cwd_), "pathp1").size(), 3u);
  EXPECT_TRUE(ReadSectionList(SettingsFileName(cwd_), "Missing").empty());
}

// Both indexes count from 0, and year_index is -1 when no year is preselected.
struct PeriodCase {
  int year, month;
  Ars years;
  int year_index, month_index;
};

TEST(DefaultPeriod, YearListAndPreselection) {
  // The proposal is the month before the given one. From February on, that is index month - 2 in
  // the same year, so May gives 3. January gives 11 and steps the year back: in 2009 the list ends
  // with 2009, but index 1 selects 2008.
  const PeriodCase cases[] = {
      {2008, 3, {"2007", "2008"}, 1, 1},           // March: this year, February
      {2008, 2, {"2007", "2008"}, 1, 0},           // February: January
      {2008, 12, {"2007", "2008"}, 1, 10},         // December: November
      {2009, 1, {"2007", "2008", "2009"}, 1, 11},  // January: December of the year before
      {2007, 1, {"2007"}, -1, 11},                 // no year before: nothing preselected
      {2007, 5, {"2007"}, 0, 3},
      {2006, 1, {}, -1, 11},  // a clock before the first year: nothing, never below -1
      {2006, 6, {}, -1, 4},
  };
  for (const auto& c : cases) {
    TDefaultPeriod p = DefaultPeriod(c.year, c.month, 15);
    EXPECT_EQ(p.Years, c.years) << c.year << "-" << c.month;
    EXPECT_EQ(p.YearIndex, c.year_index) << c.year << "-" << c.month;
    EXPECT_EQ(p.MonthIndex, c.month_index) << c.year << "-" << c.month;
    EXPECT_EQ(p.DefMonth, c.month_index) << c.year << "-" << c.month;
  }
}

TEST(DefaultPeriod, TodayOffersTheCurrentYearLast) {
  // The days that break date code: the first and the last of a year, a leap day, a year
  // past 2030, and the last moment of a day.
  const struct {
    int year, month, day;
    double time;
  } days[] = {{2027, 1, 1, 0.0},
              {2026, 12, 31, 0.5},
              {2028, 2, 29, 0.25},
              {2031, 6, 15, 0.0},
              {2026, 3, 16, 86'399'999.0 / 86'400'000}};
  for (const auto& d : days) {
    // A moment is a day number plus a fraction of a day, so 0.25 is six in the morning; the time
    // of day must not shift the period.
    const platform::FixedClock clock(*platform::EncodeDate(d.year, d.month, d.day) + d.time);
    const TDefaultPeriod p = DefaultPeriod(clock);
    // The list runs from 2007 through the clock's year, so 2027 gives 21 entries.
    ASSERT_EQ(p.Years.size(), static_cast<std::size_t>(d.year - 2007 + 1)) << d.year;
    EXPECT_EQ(p.Years.front(), "2007");
    EXPECT_EQ(p.Years.back(), std::to_string(d.year));
    const TDefaultPeriod by_date = DefaultPeriod(d.year, d.month, d.day);
    EXPECT_EQ(p.YearIndex, by_date.YearIndex) << d.year << "-" << d.month;
    EXPECT_EQ(p.MonthIndex, by_date.MonthIndex) << d.year << "-" << d.month;
    EXPECT_EQ(p.DefMonth, p.MonthIndex);
  }
}

}  // namespace
}  // namespace commands
