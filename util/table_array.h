// TableArray: an in-memory table of named, typed columns and rows of cells, with
// a cursor (the current row) and views that select the rows whose cell in one
// column reads as a given text.
//
// Filling: AddColumn for every column, then per row AddRow, MarkRow(mark, -1)
// and SetValue (or the typed setters) for every column, then Seal.
// Reading: auto view = table.SelectRows("kod_zav", code); view->First();
// GetValue and Next until the wanted row or Eof; the view is dropped before
// its base table.
//
// Cells are kept row by row in 8-byte slots (no Variant per cell; texts live in
// a side list), so a table of 200,000 rows x 86 numeric columns takes 8 bytes a
// cell and a loader fills it at memory speed through the typed setters.
#pragma once

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/clock.h"
#include "util/strings.h"
#include "util/variant.h"

namespace util {

/// The kind of a column (a byte: AddColumn accepts any value; kinds outside
/// 1..6 store nothing and read as Null).
enum TValueKind : std::uint8_t {
  vkInt64 = 1,       ///< signed 64-bit integer
  vkFloat = 2,       ///< double
  vkDateTime = 3,    ///< date-time: days from 30 December 1899 (platform/datetime.h)
  vkBoolean = 4,     ///< boolean
  vkString = 5,      ///< 8-bit string (code page 1251)
  vkWideString = 6,  ///< UTF-16 string
};

/// One column.
struct FieldRec {
  std::uint8_t Kind = 0;  ///< a TValueKind
  std::string Name;       ///< stored in lower case
  std::int32_t Size = 0;  ///< stored as passed
};

/// A copy of one cell: its change mark and its value as GetValue reads it.
struct TFieldData {
  std::uint8_t Changed = 0;  ///< 1 when written while the table tracked changes
  Variant Value;
};

class TableArray {
 public:
  /// An empty base table: no columns, no rows, Current -1, not Frozen, not
  /// Tracking, not Modified, LastId 0, no Parent, FilterColumn/FilterValue Null.
  TableArray();
  ~TableArray();
  TableArray(const TableArray&) = delete;
  TableArray& operator=(const TableArray&) = delete;
  /// Moving is allowed only while no view of the table is alive.
  TableArray(TableArray&& other) noexcept;
  TableArray& operator=(TableArray&& other) noexcept;

  // ---- columns ----
  /// Appends a column (name stored in lower case) and returns the new column
  /// count; when Frozen (after the first AddRow, or in a view) nothing and 0.
  int AddColumn(std::string_view name, std::uint8_t kind, std::int32_t size = 0);
  /// Number of columns (a view answers with its parent's).
  int ColumnCount() const;
  /// Kind of the column at a 0-based index; 0 when out of range.
  std::uint8_t ColumnKind(int index) const {
    const auto& columns = Columns();
    if (index < 0 || index >= static_cast<int>(columns.size())) return 0;
    return columns[static_cast<std::size_t>(index)].Kind;
  }
  /// 1-based position of the first column whose name equals `name` ignoring
  /// case; 0 when none.
  std::uint16_t ColumnIndex(std::string_view name) const;
  /// The 0-based column a column reference names: a numeric Variant n is the
  /// n-th column counted from 1, anything else is a name (its text form); the
  /// position is taken as an unsigned 16-bit number. -1 when invalid.
  int ResolveColumn(const Variant& column) const;
  /// The columns (a view answers with its parent's).
  const std::vector<FieldRec>& Columns() const { return Base().columns_; }

  // ---- rows ----
  /// Appends a row of zeroed cells and makes it current; `id` 0 takes the next
  /// automatic id. A view passes the call to its parent. Sets Frozen.
  void AddRow(std::int32_t id = 0);
  /// Sets the mark of the row at `position` (1-based; -1 = the current row).
  void MarkRow(bool mark, std::int32_t position = -1);
  /// Capacity for `rows` rows (a loader that knows its record count avoids
  /// regrowing the cells); changes nothing visible.
  void ReserveRows(std::size_t rows);
  /// Frozen := true; Tracking := true.
  void Seal();
  /// Appends the rows of `part`, a base table filled like this one (the same columns,
  /// neither sealed nor tracked), as if they had been added here one by one after this
  /// table's own rows; `part` is left without rows.
  void AppendRows(TableArray&& part);
  /// The clock whose time a date cell takes from a text that is no date (SetValue); the
  /// table's views use it too. Without one such a cell holds 0.
  void SetClock(const platform::Clock* clock) { Base().clock_ = clock; }

  /// Number of rows: base table the rows, view the entries of RowIndex.
  int RowCount() const { return static_cast<int>(row_index_.size()); }
  /// Base table: the id of each row. View: each row's 0-based position in the parent.
  const ArInt& RowIndex() const { return row_index_; }
  /// One mark per row of a base table (empty in a view).
  const std::vector<bool>& RowMarks() const { return row_marks_; }

  // ---- cursor ----
  void First() { current_ = row_index_.empty() ? -1 : 0; }
  /// Moves to the next row; once past the end it stays there (Eof stays true).
  void Next() {
    if (current_ < RowCount()) ++current_;
  }
  /// Makes the row at a 0-based position current; a position outside the rows moves past
  /// the end (Eof), as a walk of Next that found nothing.
  void MoveTo(int position) {
    current_ = position >= 0 && position < RowCount() ? position : RowCount();
  }
  bool Eof() const { return current_ < 0 || current_ >= RowCount(); }
  int RowNo() const { return current_ + 1; }
  int Current() const { return current_; }

  // ---- cells of the current row ----
  /// The value of a cell; Null at Eof or for an invalid column.
  Variant GetValue(const Variant& column) const;
  /// Stores a value converted through its text form (VariantText, util/variant.h):
  ///  vkInt64      the text read as a decimal integer that fits in 64 bits
  ///               (Null gives "0"); anything else, fractions included, 0;
  ///  vkFloat      the text read with ParseNumber (Null gives "0");
  ///  vkDateTime   the text read by platform::ParseDateTime (Null gives
  ///               "01.01.2000"); text that is no date stores the current time
  ///               (SetClock);
  ///  vkBoolean    true only for a Boolean true;
  ///  vkString     the text (Null gives ""), trimmed of codes 0..32;
  ///  vkWideString as vkString, converted to UTF-16.
  /// Nothing at Eof or for an invalid column. When Tracking, the cell's
  /// Changed := 1 and the base table's Modified := true.
  void SetValue(const Variant& column, const Variant& value);

  // Typed setters of the current row for loaders: `column` is 0-based. When the
  // column has the matching kind, the value is stored as given (tracking as
  // SetValue); otherwise the call is SetValue(column + 1, Variant(value)).
  // SetInt64, SetBool and SetString (trimmed as SetValue trims) always store
  // what SetValue would; SetDateTime keeps the fraction that SetValue would cut
  // to whole seconds. SetDouble on vkFloat stores what SetValue would when the
  // value is the double ParseNumber gives for a text of at most 15 significant
  // digits (so any value read from such a text); SetValue would round other
  // values to 15 digits.
  void SetInt64(int column, std::int64_t value) {
    if (std::uint64_t* slot = DirectSlot(column, vkInt64))
      *slot = static_cast<std::uint64_t>(value);
    else
      SetTyped(column, Variant(value));
  }
  void SetDouble(int column, double value) {
    if (std::uint64_t* slot = DirectSlot(column, vkFloat))
      *slot = std::bit_cast<std::uint64_t>(value);
    else
      SetTyped(column, Variant(value));
  }
  void SetDateTime(int column, double value) {
    if (std::uint64_t* slot = DirectSlot(column, vkDateTime))
      *slot = std::bit_cast<std::uint64_t>(value);
    else
      SetTyped(column, Variant(DateTime{value}));
  }
  void SetBool(int column, bool value) {
    if (std::uint64_t* slot = DirectSlot(column, vkBoolean))
      *slot = value ? 1 : 0;
    else
      SetTyped(column, Variant(value));
  }
  void SetString(int column, std::string value) {
    if (std::uint64_t* slot = DirectSlot(column, vkString))
      StoreTrimmedText(*slot, std::move(value));
    else
      SetTyped(column, Variant(std::move(value)));
  }

  /// Fast typed reads of the current row (0-based column): the cell's value when
  /// the column has that kind (vkFloat and vkDateTime for GetDouble), otherwise
  /// or at Eof 0 / "".
  std::int64_t GetInt64(int column) const {
    const std::uint64_t* slot = CurrentSlot(column);
    return slot != nullptr && ColumnKind(column) == vkInt64 ? static_cast<std::int64_t>(*slot) : 0;
  }
  double GetDouble(int column) const {
    const std::uint64_t* slot = CurrentSlot(column);
    const std::uint8_t kind = slot != nullptr ? ColumnKind(column) : 0;
    return kind == vkFloat || kind == vkDateTime ? std::bit_cast<double>(*slot) : 0;
  }
  std::string_view GetString(int column) const;

  /// (GetString's view holds until the next write to the table.)

  /// A copy of the cell of the current row with its change mark; Null value and
  /// Changed 0 at Eof or for an invalid column.
  TFieldData Cell(const Variant& column) const;

  // ---- views ----
  /// A new view of the rows whose cell in `column` reads (text form, Null as
  /// "NULL", trimmed) exactly as the text form of `value` (Null as "NULL",
  /// trimmed). nullptr when the table has no rows, the column is invalid, or
  /// this table is itself a view. The view is sealed, its Current is -1, and it
  /// must be destroyed before this table. Threads may select views of one table side by
  /// side while nobody writes to it; each view is read by one thread.
  std::unique_ptr<TableArray> SelectRows(const Variant& column, const Variant& value);

  // ---- state ----
  bool Frozen() const { return frozen_; }
  bool Tracking() const { return tracking_; }
  bool Modified() const { return Base().modified_; }
  std::int32_t LastId() const { return Base().last_id_; }
  /// The base table of a view; nullptr in a base table.
  const TableArray* Parent() const { return parent_; }
  TableArray* Parent() { return parent_; }
  const Variant& FilterColumn() const { return filter_column_; }
  const Variant& FilterValue() const { return filter_value_; }

 private:
  const TableArray& Base() const { return parent_ ? *parent_ : *this; }
  TableArray& Base() { return parent_ ? *parent_ : *this; }
  /// Row of the current row in the base table's cells; -1 at Eof.
  std::ptrdiff_t CurrentBaseRow() const {
    if (Eof()) return -1;
    const auto current = static_cast<std::size_t>(current_);
    return parent_ ? row_index_[current] : static_cast<std::ptrdiff_t>(current);
  }
  /// The slot of a cell of the current row (0-based column); nullptr at Eof or for a
  /// column out of range.
  const std::uint64_t* CurrentSlot(int column) const {
    const std::ptrdiff_t row = CurrentBaseRow();
    const TableArray& base = Base();
    const std::size_t width = base.columns_.size();
    if (row < 0 || column < 0 || static_cast<std::size_t>(column) >= width) return nullptr;
    return &base.cells_[static_cast<std::size_t>(row) * width + static_cast<std::size_t>(column)];
  }
  /// The slot of the current row's cell for a plain store: an untracked base
  /// table, a current row and a column of `kind`; nullptr otherwise.
  std::uint64_t* DirectSlot(int column, std::uint8_t kind) {
    if (parent_ || tracking_ || !select_index_.empty() || current_ < 0 || current_ >= RowCount() ||
        column < 0 || static_cast<std::size_t>(column) >= columns_.size() ||
        columns_[static_cast<std::size_t>(column)].Kind != kind)
      return nullptr;
    return &cells_[static_cast<std::size_t>(current_) * columns_.size() +
                   static_cast<std::size_t>(column)];
  }
  /// The typed setters' general path: a value of the column's own kind is stored
  /// as is (a string trimmed), with tracking; any other goes through SetValue.
  void SetTyped(int column, Variant value);
  /// Marks a written cell when tracking.
  void MarkWritten(std::size_t cell);
  Variant ValueAt(std::size_t row, std::size_t column) const;
  /// The trimmed text form SelectRows compares, of the cell at (row, column).
  std::string KeyText(std::size_t row, std::size_t column) const;
  /// The rows of each key text of a column, in row order.
  void BuildSelectIndex(std::size_t column, std::unordered_map<std::string, ArInt>& index) const;
  /// Rows of the base table whose cell in `column` reads as `key`.
  ArInt MatchingRows(std::size_t column, const std::string& key);
  /// Asks the processor for the cells of these rows of a base table ahead of their reads.
  void PrefetchRows(const ArInt& rows) const;
  /// A written cell or a new row makes the select index of its column stale.
  void DropSelectIndex(int column);
  void StoreText(std::uint64_t& slot, std::string text);
  /// StoreText of the text trimmed of codes 0..32, as SetValue stores a string.
  void StoreTrimmedText(std::uint64_t& slot, std::string text);
  void StoreWide(std::uint64_t& slot, std::u16string text);
  std::string_view TextAt(std::size_t row, std::size_t column) const;

  std::vector<FieldRec> columns_;
  // Base tables only: the 1-based position of the first column of each lower-case name
  // (positions up to 0xFFFF), so that a lookup by name costs no scan of the columns.
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const {
      return std::hash<std::string_view>{}(name);
    }
  };
  std::unordered_map<std::string, std::uint16_t, NameHash, std::equal_to<>> column_positions_;
  // Base tables only. Row-major cells, ColumnCount() slots a row: vkInt64,
  // vkFloat and vkDateTime hold the value's bits, vkBoolean 0 or 1, vkString and
  // vkWideString 0 for the empty text or 1 + the index of the text in strings_
  // or wides_. changed_ parallels cells_ once a tracked write happened.
  std::vector<std::uint64_t> cells_;
  std::vector<std::uint8_t> changed_;
  std::vector<std::string> strings_;
  std::vector<std::u16string> wides_;
  ArInt row_index_;
  std::vector<bool> row_marks_;
  std::int32_t current_ = -1;
  bool frozen_ = false;
  bool tracking_ = false;
  bool modified_ = false;
  std::int32_t last_id_ = 0;
  TableArray* parent_ = nullptr;
  const platform::Clock* clock_ = nullptr;
  Variant filter_column_;
  Variant filter_value_;
  std::atomic<int> live_views_ = 0;  // views of a base table not yet destroyed
  // Built by the first SelectRows on a column of a large table: the rows of each
  // key text, in row order. Dropped for a column when one of its cells changes.
  std::unordered_map<int, std::unordered_map<std::string, ArInt>> select_index_;
  std::mutex select_mutex_;  // SelectRows of threads side by side build and read the index
};

}  // namespace util
