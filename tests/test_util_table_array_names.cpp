// Column lookup by name through the table's name index: the first of equal names,
// case, long names, a moved table and views.
#include <gtest/gtest.h>

#include <string>

#include "platform/text.h"
#include "util/table_array.h"

namespace {

using namespace platform::literals;
using util::TableArray;
using util::Variant;

TEST(TableArrayNames, LookupAnswersTheFirstColumnOfEachNameIgnoringCase) {
  TableArray t;
  // The table below asks for it in lower case, and also for 99 characters, which has to miss: the
  // whole name counts, not a prefix.
  const std::string long_name(100, 'X');
  t.AddColumn("KOD_ZAV", util::vkString);
  t.AddColumn("kod_zav", util::vkInt64);  // a repeat: never found by name
  t.AddColumn("Код_Стр"_w, util::vkInt64);
  t.AddColumn(long_name, util::vkFloat);
  struct Case {
    std::string name;
    int position;
  };
  const Case cases[] = {
      {"kod_zav", 1}, {"Kod_Zav", 1}, {"КОД_СТР"_w, 3},          {std::string(100, 'x'), 4},
      {"kod_za", 0},  {"", 0},        {std::string(99, 'x'), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(t.ColumnIndex(c.name), c.position) << c.name;
    // ColumnIndex counts from 1 and gives 0 for a miss, ResolveColumn is one lower, so "kod_za" is
    // expected as 0 and -1.
    EXPECT_EQ(t.ResolveColumn(Variant(c.name)), c.position - 1) << c.name;
  }
}

TEST(TableArrayNames, AMovedTableAndItsViewsFindTheNames) {
  TableArray source;
  source.AddColumn("KOD_ZAV", util::vkString);
  source.AddColumn("M01_1", util::vkFloat);
  TableArray t(std::move(source));
  t.AddRow();
  t.SetValue(Variant(std::string("kod_zav")), Variant(std::string("10001")));
  t.Seal();
  auto view = t.SelectRows(Variant(std::string("KOD_ZAV")), Variant(std::string("10001")));
  // ASSERT rather than EXPECT, as the next lines dereference the view.
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->ColumnIndex("m01_1"), 2);
  EXPECT_EQ(view->ResolveColumn(Variant(std::string("M01_1"))), 1);
  // The view is released first, so none is alive while t is moved from.
  view.reset();
  TableArray assigned;
  // Move assignment is checked here, the move constructor at the top of the test.
  assigned = std::move(t);
  EXPECT_EQ(assigned.ColumnIndex("M01_1"), 2);
}

}  // namespace
