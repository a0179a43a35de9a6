/*
 * Exercises TableArray, a table of typed columns with a cursor, and the views that SelectRows
 * returns. The usual path is columns first, then rows filled through the cursor, then Seal, after
 * which writes are tracked as changes. A view lists the matching rows of its parent and has its
 * own cursor, while cell reads and writes go to the parent. Column references through a Variant
 * count from 1, but the typed setters and getters count from 0. OneRowTable and FormTable build
 * fixtures for several tests, and each test gets its own copy.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "platform/clock.h"
#include "platform/datetime.h"
#include "platform/regional.h"
#include "platform/text.h"
#include "util/strings.h"
#include "util/table_array.h"

namespace util {
namespace {

using namespace platform::literals;

Variant Int(std::int64_t v) { return Variant(v); }

// A base table with one column of each kind and one row.
struct OneRowTable {
  TableArray t;
  OneRowTable() {
    t.AddColumn("I", vkInt64, 0);
    t.AddColumn("F", vkFloat, 0);
    t.AddColumn("D", vkDateTime, 0);
    t.AddColumn("B", vkBoolean, 0);
    t.AddColumn("S", vkString, 0);
    t.AddColumn("W", vkWideString, 0);
    t.AddColumn("X", 9, 0);  // a kind outside the table of kinds
    // Comes last because the first row closes the column list. It also becomes the current row, so
    // tests can write cells at once.
    t.AddRow(0);
  }
};

TEST(TableArray, NewTableState) {
  TableArray t;
  EXPECT_EQ(t.ColumnCount(), 0);
  EXPECT_EQ(t.RowCount(), 0);
  EXPECT_EQ(t.Current(), -1);
  EXPECT_TRUE(t.Eof());
  EXPECT_FALSE(t.Frozen());
  EXPECT_FALSE(t.Tracking());
  EXPECT_FALSE(t.Modified());
  EXPECT_EQ(t.LastId(), 0);
  EXPECT_EQ(t.Parent(), nullptr);
  EXPECT_TRUE(t.FilterColumn().IsNull());
  EXPECT_TRUE(t.FilterValue().IsNull());
  t.First();
  EXPECT_EQ(t.Current(), -1);
  EXPECT_TRUE(t.GetValue(Int(1)).IsNull());
}

// AddColumn and ColumnIndex return positions from 1, leaving 0 for a refused or unknown column,
// while Columns() and ColumnKind take indexes from 0. Lowering the case covers Cyrillic letters
// too.
TEST(TableArray, ColumnsAreLowerCaseAndCloseAtFirstRow) {
  TableArray t;
  EXPECT_EQ(t.AddColumn("KOD_ZAV", vkString, 7), 1);
  EXPECT_EQ(t.AddColumn("Код_Стр"_w, vkInt64, 0), 2);
  EXPECT_EQ(t.Columns()[0].Name, "kod_zav");
  EXPECT_EQ(t.Columns()[0].Size, 7);
  EXPECT_EQ(t.Columns()[1].Name, "код_стр"_w);
  EXPECT_EQ(t.ColumnKind(1), vkInt64);
  EXPECT_EQ(t.ColumnKind(2), 0);
  EXPECT_EQ(t.ColumnIndex("Kod_Zav"), 1);
  EXPECT_EQ(t.ColumnIndex("КОД_СТР"_w), 2);
  EXPECT_EQ(t.ColumnIndex("k01_1"), 0);
  t.AddRow(0);
  EXPECT_TRUE(t.Frozen());
  EXPECT_EQ(t.AddColumn("late", vkFloat, 0), 0);
  EXPECT_EQ(t.ColumnCount(), 2);
}

// An id of 0 asks for a number, here 6 after 5, while a given id is kept even if it is lower than
// earlier ones. LastId ends at 7 although the last row's id is 3, so it cannot serve as the id of
// that row.
TEST(TableArray, RowIds) {
  TableArray t;
  t.AddColumn("a", vkInt64, 0);
  t.AddRow(5);
  t.AddRow(0);
  t.AddRow(3);
  EXPECT_EQ(t.RowIndex(), (ArInt{5, 6, 3}));
  EXPECT_EQ(t.LastId(), 7);
  EXPECT_EQ(t.Current(), 2);
  EXPECT_EQ(t.RowNo(), 3);
}

TEST(TableArray, MarkRow) {
  TableArray t;
  t.AddColumn("a", vkInt64, 0);
  for (int i = 0; i < 3; ++i) t.AddRow(0);
  t.MarkRow(true, -1);  // the current row: the third
  t.MarkRow(true, 1);
  t.MarkRow(true, 0);  // out of range: nothing
  t.MarkRow(true, 4);
  EXPECT_EQ(t.RowMarks(), (std::vector<bool>{true, false, true}));
  EXPECT_FALSE(t.Modified());
  // Marks set before Seal leave the table unmodified; the same call after it counts as a change.
  t.Seal();
  t.MarkRow(false, 1);
  EXPECT_TRUE(t.Modified());
  EXPECT_FALSE(t.RowMarks()[0]);
}

TEST(TableArray, ColumnReferences) {
  OneRowTable o;
  o.t.SetValue("s", "text");
  const struct {
    Variant column;
    bool found;
  } cases[] = {
      {"S", true},
      {"s", true},
      {Int(5), true},
      {Variant(5.0), true},
      {Variant(4.6), true},
      {Int(0), false},
      {Int(-1), false},
      {"nope", false},
      {Int(8), false},
      {Variant(), false},
      {Variant(1e300), false},
      {Int(65536 + 5), true},  // positions are 16-bit: 65541 wraps to the fifth column
  };
  for (const auto& c : cases) {
    const Variant v = o.t.GetValue(c.column);
    EXPECT_EQ(!v.IsNull(), c.found) << VariantText(c.column, "Null");
    if (c.found) {
      EXPECT_EQ(v, Variant("text"));
    }
  }
}

// An untouched cell and one that was given Null can differ: a new date cell is day 0, while Null
// written to it becomes 1 January 2000 in the next test.
TEST(TableArray, NewCellsReadAsZero) {
  OneRowTable o;
  EXPECT_EQ(o.t.GetValue("i"), Int(0));
  EXPECT_EQ(o.t.GetValue("f"), Variant(0.0));
  EXPECT_EQ(o.t.GetValue("d"), Variant(DateTime{0}));
  EXPECT_EQ(o.t.GetValue("b"), Variant(false));
  EXPECT_EQ(o.t.GetValue("s"), Variant(""));
  EXPECT_EQ(o.t.GetValue("w"), Variant(std::u16string()));
  EXPECT_TRUE(o.t.GetValue("x").IsNull());
}

struct SetCase {
  const char* column;
  Variant value;
  Variant stored;
};

// The value becomes text, which is trimmed and read as the column's kind. So the number 12.0 fits
// an integer column because its text is "12", but the string "12.0" gives 0. A float keeps 15
// significant digits on the way, which turns 0.1 + 0.2 into 0.3. A Boolean column is stricter: the
// text "True" and the number 1 both store false.
TEST(TableArray, SetValueConvertsThroughText) {
  const double d2000 = *platform::EncodeDate(2000, 1, 1);
  const double d2008 = *platform::EncodeDate(2008, 12, 15);
  // A date is a count of days with the time as its fraction, so the two parts add up.
  const double t2008 = d2008 + *platform::EncodeTime(9, 5, 7);
  const SetCase cases[] = {
      {"i", Int(123), Int(123)},
      {"i", "123", Int(123)},
      {"i", " -42 ", Int(-42)},
      {"i", "+7", Int(7)},
      {"i", Variant(12.0), Int(12)},
      // Integers beyond the 32-bit range are kept.
      {"i", "2147483648", Int(2147483648LL)},
      {"i", "9876543210", Int(9876543210LL)},
      {"i", "-9223372036854775808", Int(INT64_MIN)},
      {"i", Variant(5e9), Int(5000000000LL)},
      {"i", "9223372036854775808", Int(0)},  // does not fit in 64 bits
      {"i", "12,5", Int(0)},
      {"i", Variant(12.5), Int(0)},
      {"i", "12.0", Int(0)},
      {"i", "1E3", Int(0)},
      {"i", "abc", Int(0)},
      {"i", "", Int(0)},
      {"i", "+-5", Int(0)},
      {"i", Variant(), Int(0)},
      {"i", Variant(true), Int(0)},
      {"f", Variant(12.5), Variant(12.5)},
      {"f", "12,5", Variant(12.5)},
      {"f", "12.50", Variant(12.5)},
      {"f", Int(-3), Variant(-3.0)},
      {"f", Variant(0.1 + 0.2), Variant(0.3)},  // 15 significant digits
      {"f", "x", Variant(0.0)},
      {"f", Variant(), Variant(0.0)},
      {"f", "1E400", Variant(0.0)},
      {"d", Variant(DateTime{t2008}), Variant(DateTime{t2008})},
      {"d", "15.12.2008", Variant(DateTime{d2008})},
      {"d", "15.12.2008 9:05:07", Variant(DateTime{t2008})},
      {"d", Variant(), Variant(DateTime{d2000})},
      {"b", Variant(true), Variant(true)},
      {"b", "True", Variant(false)},
      {"b", Int(1), Variant(false)},
      {"b", Variant(), Variant(false)},
      {"s", "  Завод № 9 \t"_w, Variant("Завод № 9"_w)},
      {"s", Int(-5), Variant("-5")},
      {"s", Variant(2.5), Variant("2,5")},
      {"s", Variant(DateTime{d2008}), Variant("15.12.2008")},
      {"s", Variant(), Variant("")},
      {"s", Variant(u" юг "), Variant("юг"_w)},
      {"w", " Юг "_w, Variant(u"Юг")},
      {"w", Int(7), Variant(u"7")},
  };
  for (const auto& c : cases) {
    OneRowTable o;
    o.t.SetValue(c.column, c.value);
    EXPECT_EQ(o.t.GetValue(c.column), c.stored)
        << c.column << " <- " << VariantText(c.value, "Null") << " got "
        << VariantText(o.t.GetValue(c.column), "Null");
  }
}

TEST(TableArray, DateTimeOfNonDateTextIsNow) {
  const double now = *platform::EncodeDate(2028, 2, 29) + *platform::EncodeTime(23, 59, 59);
  const platform::FixedClock clock(now);
  OneRowTable o;
  o.t.SetValue("d", "31.02.2008");
  EXPECT_EQ(o.t.GetValue("d").AsDateTime().days, 0.0);  // no clock: the zero date
  o.t.SetClock(&clock);
  o.t.SetValue("d", "31.02.2008");
  EXPECT_EQ(o.t.GetValue("d").AsDateTime().days, now);
  // A view writes through to its table, with the table's clock.
  auto view = o.t.SelectRows(Variant("d"), o.t.GetValue("d"));
  ASSERT_NE(view, nullptr);
  view->First();
  // The clock is taken away after the view exists, so the writes below show that a view uses the
  // clock its table has at the time of the write, not the one present when it was made.
  o.t.SetClock(nullptr);
  view->SetValue("d", "no date");
  EXPECT_EQ(view->GetValue("d").AsDateTime().days, 0.0);
  o.t.SetClock(&clock);
  view->SetValue("d", "no date");
  EXPECT_EQ(view->GetValue("d").AsDateTime().days, now);
}

TEST(TableArray, WritesOutsideARowDoNothing) {
  TableArray t;
  t.AddColumn("a", vkInt64, 0);
  t.SetValue("a", Int(5));  // no row yet
  t.AddRow(0);
  t.SetValue("b", Int(5));
  t.SetValue(Int(0), Int(5));
  EXPECT_EQ(t.GetValue("a"), Int(0));
  t.Next();
  EXPECT_TRUE(t.Eof());
  t.SetValue("a", Int(5));
  // The cursor is past the last row here, so even a write to the valid column 0 must be dropped;
  // the next two columns are out of range as well.
  t.SetInt64(0, 5);
  t.SetInt64(-1, 5);
  t.SetInt64(65536, 5);
  t.First();
  EXPECT_EQ(t.GetValue("a"), Int(0));
}

// Writes before Seal leave Changed at 0, so loading data does not look like an edit. Afterwards
// the flag marks just the written cell, while Modified covers the whole table.
TEST(TableArray, TrackingAfterSeal) {
  OneRowTable o;
  o.t.SetValue("i", Int(1));
  EXPECT_EQ(o.t.Cell("i").Changed, 0);
  EXPECT_FALSE(o.t.Modified());
  o.t.Seal();
  EXPECT_TRUE(o.t.Frozen());
  EXPECT_TRUE(o.t.Tracking());
  EXPECT_FALSE(o.t.Modified());
  o.t.SetValue("f", Variant(2.5));
  EXPECT_EQ(o.t.Cell("f").Changed, 1);
  EXPECT_EQ(o.t.Cell("f").Value, Variant(2.5));
  EXPECT_EQ(o.t.Cell("i").Changed, 0);
  EXPECT_TRUE(o.t.Modified());
}

TEST(TableArray, CursorWalk) {
  TableArray t;
  t.AddColumn("n", vkInt64, 0);
  for (int i = 1; i <= 3; ++i) {
    t.AddRow(0);
    t.SetValue("n", Int(i * 10));
  }
  t.First();
  std::vector<std::int64_t> seen;
  for (; !t.Eof(); t.Next()) seen.push_back(t.GetValue("n").AsInt64());
  EXPECT_EQ(seen, (std::vector<std::int64_t>{10, 20, 30}));
  // Next stops one step past the last row, so a loop that overruns stays at Eof and First still
  // returns to row 1.
  for (int i = 0; i < 5; ++i) t.Next();  // past the end stays past the end
  EXPECT_TRUE(t.Eof());
  EXPECT_TRUE(t.GetValue("n").IsNull());
  t.First();
  EXPECT_EQ(t.RowNo(), 1);
}

// A form-like table: enterprise code (string), row code (integer), a value.
TableArray FormTable() {
  // The first row's code has a trailing blank that is trimmed when stored, so "00123" matches rows
  // 0, 2 and 4. The code "123" in row 1 stays a different text because a string column keeps
  // leading zeros.
  TableArray t;
  t.AddColumn("KOD_ZAV", vkString, 0);
  t.AddColumn("KOD_STR", vkInt64, 0);
  t.AddColumn("K01_1", vkFloat, 0);
  const struct {
    const char* zav;
    std::int64_t str;
    double value;
  } rows[] = {{"00123 ", 123, 1.5},
              {"123", 10, 2.5},
              {"00123", 20, 3.5},
              {"00777", 123, 4.5},
              {"00123", 30, 5.5}};
  for (const auto& r : rows) {
    t.AddRow(0);
    t.MarkRow(false, -1);
    t.SetValue(Int(1), r.zav);
    t.SetValue(Int(2), Int(r.str));
    t.SetValue(Int(3), Variant(r.value));
  }
  // Sealing after the fill leaves Modified false, which the tests of writes through views rely on.
  t.Seal();
  return t;
}

// The value is compared with each cell as text, so its type does not matter but its spelling does.
// The float 2.5 reads "2,5", hence "2.5" finds nothing, and the integer 123 does not match "0123".
// Blanks around the value are ignored.
TEST(TableArray, SelectRowsMatchesTextForms) {
  TableArray t = FormTable();
  const struct {
    Variant column;
    Variant value;
    ArInt rows;
  } cases[] = {
      {"kod_zav", "00123", {0, 2, 4}},
      {"kod_zav", " 00123  ", {0, 2, 4}},
      {"kod_zav", Int(123), {1}},  // texts are compared, not numbers
      {"kod_str", "123", {0, 3}},
      {"kod_str", Int(123), {0, 3}},
      {"kod_str", "0123", {}},
      {"kod_str", "123,0", {}},
      {"kod_str", Variant(123.0), {0, 3}},
      {"k01_1", "2,5", {1}},
      {"k01_1", Variant(2.5), {1}},
      {"k01_1", "2.5", {}},
      {Int(1), "00777", {3}},
      {"kod_zav", "nobody", {}},
      {"kod_zav", Variant(), {}},
  };
  for (const auto& c : cases) {
    auto view = t.SelectRows(c.column, c.value);
    ASSERT_NE(view, nullptr);
    // In a view RowIndex lists zero-based row numbers of the parent; in a base table it lists row
    // ids.
    EXPECT_EQ(view->RowIndex(), c.rows)
        << VariantText(c.column, "") << " = " << VariantText(c.value, "Null");
    EXPECT_EQ(view->Parent(), &t);
    EXPECT_EQ(view->FilterColumn(), c.column);
    EXPECT_EQ(view->FilterValue(), c.value);
    EXPECT_TRUE(view->Frozen());
    EXPECT_TRUE(view->Tracking());
  }
}

TEST(TableArray, SelectRowsNullMatchesNullCells) {
  TableArray t;
  t.AddColumn("odd", 0, 0);  // an unknown kind reads as Null, whose text is "NULL"
  t.AddColumn("s", vkString, 0);
  t.AddRow(0);
  t.SetValue("s", "NULL");
  t.AddRow(0);
  auto by_null = t.SelectRows("odd", Variant());
  ASSERT_NE(by_null, nullptr);
  // Neither row had its odd cell written; the column's kind alone makes both read as Null, so both
  // match.
  EXPECT_EQ(by_null->RowIndex(), (ArInt{0, 1}));
  auto by_text = t.SelectRows("s", Variant());
  ASSERT_NE(by_text, nullptr);
  EXPECT_EQ(by_text->RowIndex(), (ArInt{0}));
}

// A null result stands for a request that cannot be answered: a table without rows, an unknown
// column or a select on a view. A search that matches nothing gives an empty view instead, so
// callers must handle both.
TEST(TableArray, SelectRowsGivesNil) {
  TableArray empty;
  empty.AddColumn("a", vkInt64, 0);
  EXPECT_EQ(empty.SelectRows("a", Int(1)), nullptr);  // no rows
  TableArray t = FormTable();
  EXPECT_EQ(t.SelectRows("nope", "00123"), nullptr);
  EXPECT_EQ(t.SelectRows(Int(0), "00123"), nullptr);
  auto view = t.SelectRows("kod_zav", "00123");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->SelectRows("kod_str", Int(20)), nullptr);  // no views of views
}

// Large tables answer SelectRows from an index of the column; it must give
// what a scan gives and follow later writes.
TEST(TableArray, SelectRowsOnALargeTableFollowsWrites) {
  TableArray t;
  t.AddColumn("zav", vkString, 0);
  t.AddColumn("str", vkInt64, 0);
  t.AddColumn("v", vkFloat, 0);
  for (int r = 0; r < 1000; ++r) {
    t.AddRow(0);
    // The leading blank on every seventh row checks that lookups use the trimmed text: row 7 is
    // written as " 7" and must be found as "7".
    t.SetString(0, (r % 7 == 0 ? " " : "") + std::to_string(r % 50));
    t.SetInt64(1, r % 40);
    t.SetDouble(2, (r % 4) * 0.5);
  }
  t.Seal();
  // Scans the rows with pred for the expected list and compares it with the view's. A failed
  // ASSERT_NE returns from the lambda alone, so later checks still run.
  auto expect_rows = [&t](const Variant& column, const Variant& value, auto pred) {
    ArInt want;
    for (int r = 0; r < t.RowCount(); ++r)
      if (pred(r)) want.push_back(r);
    auto view = t.SelectRows(column, value);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->RowIndex(), want) << VariantText(column, "") << " = " << VariantText(value, "");
  };
  expect_rows("zav", "7", [](int r) { return r % 50 == 7; });
  expect_rows("zav", Int(7), [](int r) { return r % 50 == 7; });
  expect_rows("str", Int(7), [](int r) { return r % 40 == 7; });
  expect_rows("str", " 07", [](int) { return false; });
  expect_rows("v", "1,5", [](int r) { return r % 4 == 3; });

  {  // a write through a view changes what the next select finds
    auto view = t.SelectRows("zav", "7");
    ASSERT_NE(view, nullptr);
    view->First();
    // After this write the row no longer fits the filter, yet the view does not drop it: the next
    // write still lands on base row 7, the first match for "7".
    view->SetValue("zav", "moved");
    view->SetValue("str", Int(-1));
  }
  expect_rows("zav", "7", [](int r) { return r % 50 == 7 && r != 7; });
  expect_rows("zav", "moved", [](int r) { return r == 7; });
  expect_rows("str", Int(-1), [](int r) { return r == 7; });
  t.AddRow(0);
  t.SetValue("str", Int(-1));
  expect_rows("str", Int(-1), [](int r) { return r == 7 || r == 1000; });
  // Row 1000 is the match because its zav cell was not written after AddRow and reads as an empty
  // string.
  expect_rows("zav", "", [](int r) { return r == 1000; });
}

// Rows of one key mostly follow each other in the forms; keys also come back later.
TEST(TableArray, SelectRowsOnALargeTableOfKeyRuns) {
  TableArray t;
  t.AddColumn("zav", vkString, 0);
  t.AddColumn("str", vkInt64, 0);
  // Keys come in runs of 7 rows and repeat after 77: rows 0 to 6 have key 0, rows 7 to 13 have key
  // 1, and key 0 is back at row 77.
  auto key = [](int r) { return (r / 7) % 11; };
  for (int r = 0; r < 600; ++r) {
    t.AddRow(0);
    t.SetString(0, std::to_string(key(r)) + (r % 3 == 0 ? " " : ""));
    t.SetInt64(1, key(r));
  }
  t.Seal();
  // Key 11 does not occur, since keys end at 10, and must give an empty view, not null.
  for (int k = 0; k < 12; ++k) {
    ArInt want;
    for (int r = 0; r < t.RowCount(); ++r)
      if (key(r) == k) want.push_back(r);
    for (const char* column : {"zav", "str"}) {
      auto view = t.SelectRows(column, std::to_string(k));
      ASSERT_NE(view, nullptr);
      EXPECT_EQ(view->RowIndex(), want) << column << " = " << k;
    }
  }
}

TEST(TableArray, ViewWalkReadsAndWritesParentCells) {
  TableArray t = FormTable();
  auto view = t.SelectRows("kod_zav", "00123");
  ASSERT_NE(view, nullptr);
  // A new view stands before its first row, so First is needed before cells can be read.
  EXPECT_EQ(view->Current(), -1);
  EXPECT_TRUE(view->GetValue("k01_1").IsNull());  // before First
  EXPECT_EQ(view->ColumnCount(), 3);
  EXPECT_EQ(view->ColumnIndex("K01_1"), 3);
  EXPECT_EQ(view->ColumnKind(1), vkInt64);
  EXPECT_EQ(view->Columns().size(), 3u);
  EXPECT_EQ(view->AddColumn("more", vkInt64, 0), 0);

  view->First();
  std::vector<double> seen;
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(view->Eof());
    seen.push_back(view->GetValue("k01_1").AsDouble());
    view->Next();
  }
  EXPECT_TRUE(view->Eof());
  EXPECT_EQ(seen, (std::vector<double>{1.5, 3.5, 5.5}));

  // The second row of the view is the base table's third.
  view->First();
  view->Next();
  EXPECT_FALSE(t.Modified());
  view->SetValue("k01_1", Variant(9.25));
  EXPECT_TRUE(t.Modified());
  EXPECT_EQ(view->Cell("k01_1").Changed, 1);
  // With -1 the view marks its own current row, which is row 2 of the parent counted from 0.
  view->MarkRow(true, -1);
  EXPECT_EQ(t.RowMarks(), (std::vector<bool>{false, false, true, false, false}));
  t.First();
  t.Next();
  t.Next();
  EXPECT_EQ(t.GetValue("k01_1"), Variant(9.25));
}

TEST(TableArray, EmptyViewIsAtEof) {
  TableArray t = FormTable();
  auto view = t.SelectRows("kod_zav", "none");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->RowCount(), 0);
  view->First();
  EXPECT_EQ(view->Current(), -1);
  EXPECT_TRUE(view->Eof());
}

TEST(TableArray, DestroyingAViewLeavesTheParent) {
  TableArray t = FormTable();
  const int current = t.Current();
  {
    auto view = t.SelectRows("kod_zav", "00123");
    ASSERT_NE(view, nullptr);
    view->First();
  }
  EXPECT_EQ(t.RowCount(), 5);
  // Walking a view must not move the parent's cursor, which FormTable left on the last row.
  EXPECT_EQ(t.Current(), current);
  t.First();
  EXPECT_EQ(t.GetValue("kod_zav"), Variant("00123"));
  EXPECT_EQ(t.GetValue("k01_1"), Variant(1.5));
  EXPECT_EQ(t.RowIndex(), (ArInt{1, 2, 3, 4, 5}));
}

TEST(TableArray, AddRowThroughAViewGoesToTheParent) {
  TableArray t = FormTable();
  auto view = t.SelectRows("kod_zav", "00777");
  ASSERT_NE(view, nullptr);
  // The new row joins the parent and counts as a change there, while the view keeps its one row.
  // The new row's code is empty, so it would not match the filter anyway.
  view->AddRow(0);
  EXPECT_EQ(t.RowCount(), 6);
  EXPECT_EQ(view->RowCount(), 1);
  EXPECT_TRUE(t.Modified());
}

// The typed setters store what SetValue of the same value stores, for the
// values a loader reads from text of up to 15 significant digits.
TEST(TableArray, TypedSettersMatchSetValue) {
  // The fixed seed makes a failing number come up again on the next run with the same standard
  // library; the distributions may draw differently in another one.
  std::mt19937_64 rng(20081215);
  TableArray typed, text;
  for (TableArray* t : {&typed, &text}) {
    t->AddColumn("i", vkInt64, 0);
    t->AddColumn("f", vkFloat, 0);
    t->AddColumn("s", vkString, 0);
    t->AddColumn("d", vkDateTime, 0);
  }
  std::uniform_int_distribution<int> digits(1, 15), scale(0, 6), coin(0, 1);
  for (int n = 0; n < 20000; ++n) {
    std::string number = coin(rng) ? "-" : "";
    const int len = digits(rng);
    for (int i = 0; i < len; ++i) number += static_cast<char>('0' + rng() % 10);
    // Leaves at least one digit before the point: a one-digit number gets no decimals, and five
    // digits with scale 2 turn 12345 into 123.45.
    const int dec = std::min(scale(rng), len - 1);
    if (dec > 0) number.insert(number.size() - static_cast<std::size_t>(dec), ".");
    const double value = static_cast<double>(ParseNumber(number));
    const auto integer = static_cast<std::int64_t>(rng());
    const std::string str = (coin(rng) ? " " : "") + number + (coin(rng) ? "  " : "");
    // Days stop at 28 so that the date exists in every month, because the result is dereferenced
    // without a check.
    const double date = *platform::EncodeDate(1990 + n % 30, 1 + n % 12, 1 + n % 28);

    typed.AddRow(0);
    typed.SetInt64(0, integer);
    typed.SetDouble(1, value);
    typed.SetString(2, str);
    typed.SetDateTime(3, date);
    text.AddRow(0);
    text.SetValue(Int(1), Int(integer));
    text.SetValue(Int(2), Variant(value));
    text.SetValue(Int(3), Variant(str));
    text.SetValue(Int(4), Variant(DateTime{date}));
    for (int c = 1; c <= 4; ++c)
      ASSERT_EQ(typed.GetValue(Int(c)), text.GetValue(Int(c))) << number << " column " << c;
  }
}

// Setters convert when the column is of another kind, so 12.0 becomes 12 in the integer column.
// Getters do not: GetDouble on that same column gives 0, not 12.
TEST(TableArray, TypedSetterOnAnotherKindGoesThroughText) {
  OneRowTable o;
  o.t.SetDouble(0, 12.0);  // into vkInt64
  o.t.SetInt64(4, -5);     // into vkString
  o.t.SetString(1, " 2,5 ");
  o.t.SetBool(3, true);
  EXPECT_EQ(o.t.GetValue("i"), Int(12));
  EXPECT_EQ(o.t.GetValue("s"), Variant("-5"));
  EXPECT_EQ(o.t.GetValue("f"), Variant(2.5));
  EXPECT_EQ(o.t.GetValue("b"), Variant(true));
  EXPECT_EQ(o.t.GetInt64(0), 12);
  EXPECT_EQ(o.t.GetDouble(1), 2.5);
  EXPECT_EQ(o.t.GetString(4), "-5");
  EXPECT_EQ(o.t.GetDouble(0), 0);  // a kind mismatch reads 0
}

TEST(TableArray, MoveKeepsContent) {
  TableArray t = FormTable();
  TableArray moved(std::move(t));
  moved.First();
  EXPECT_EQ(moved.GetValue("kod_str"), Int(123));
  TableArray assigned;
  assigned = std::move(moved);
  EXPECT_EQ(assigned.RowCount(), 5);
  auto view = assigned.SelectRows("kod_str", Int(123));
  ASSERT_NE(view, nullptr);
  // The view must point at the table that now holds the rows, not at one the content was moved
  // from.
  EXPECT_EQ(view->Parent(), &assigned);
}

// Column lookup by name through the table's name index: the first of equal names,
// case, long names, a moved table and views.
TEST(TableArrayNames, LookupAnswersTheFirstColumnOfEachNameIgnoringCase) {
  TableArray t;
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
    // ResolveColumn counts from 0, so it is one less than ColumnIndex and gives -1 for an unknown
    // name.
    EXPECT_EQ(t.ResolveColumn(Variant(c.name)), c.position - 1) << c.name;
  }
}

TEST(TableArrayNames, AMovedTableAndItsViewsFindTheNames) {
  TableArray source;
  source.AddColumn("KOD_ZAV", util::vkString);
  source.AddColumn("M01_1", util::vkFloat);
  TableArray t(std::move(source));
  t.AddRow();
  // The column was added before the move, so finding it here needs the name lookup to have moved
  // along with the columns.
  t.SetValue(Variant(std::string("kod_zav")), Variant(std::string("10001")));
  t.Seal();
  auto view = t.SelectRows(Variant(std::string("KOD_ZAV")), Variant(std::string("10001")));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->ColumnIndex("m01_1"), 2);
  EXPECT_EQ(view->ResolveColumn(Variant(std::string("M01_1"))), 1);
  // The view refers to its parent, so it is released before the content of t moves away.
  view.reset();
  TableArray assigned;
  assigned = std::move(t);
  EXPECT_EQ(assigned.ColumnIndex("M01_1"), 2);
}

}  // namespace
}  // namespace util
