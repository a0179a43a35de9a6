/*
 * Keeps the table as one flat array of 8-byte slots, row after row, with texts in side lists that
 * slots refer to by 1-based number. A base table owns columns, cells and texts; a view owns a list
 * of row positions and a cursor, and reaches the rest through Base(). To read or write, the cursor
 * is turned into a base row and the column reference into an index, and the slot is then converted
 * by the column's kind. SelectRows matches cells by trimmed text, scanning small tables and
 * indexing large ones, so writes and new rows must drop stale indexes. Columns are added before
 * rows, because the row width is part of every slot's position.
 */
#include "util/table_array.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <iterator>
#include <optional>
#include <utility>

#include "platform/datetime.h"
#include "platform/files.h"
#include "platform/regional.h"
#include "platform/text.h"
#include "util/strings.h"

namespace util {
namespace {

// The cast matters where char is signed: a 1251 letter such as code 0xC0 would be -64 there and be
// trimmed as a blank.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// The tail is cut first, so erase has fewer bytes to move; a text of blanks alone is already empty
// after that cut.
void TrimInPlace(std::string& s) {
  std::size_t end = s.size();
  while (end > 0 && IsBlank(s[end - 1])) --end;
  s.resize(end);
  std::size_t begin = 0;
  while (begin < s.size() && IsBlank(s[begin])) ++begin;
  s.erase(0, begin);
}

// A decimal integer with an optional sign that fits in 64 bits; surrounding
// codes 0..32 are allowed.
std::optional<std::int64_t> ParseInteger(std::string_view text) {
  text = TrimmedView(text);
  // std::from_chars takes a leading "-" but no "+", so the plus is removed here.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // A digit must follow the plus; otherwise "+-5" would go on to be read as -5.
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  }
  std::int64_t value = 0;
  const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
  // Text left over is a failure as much as overflow is: "12.5" stops at the "." and gives nullopt,
  // not 12.
  if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

// The value ParseNumber reads, 0 when it does not fit a double.
double ParseDouble(std::string_view text) {
  const double value = static_cast<double>(ParseNumber(text));
  return std::isfinite(value) ? value : 0;
}

// Bits and Real copy the bit pattern and convert nothing, so 1.5 comes back as 1.5, and the zeroed
// slot of a new row reads as 0.0.
std::uint64_t Bits(double d) { return std::bit_cast<std::uint64_t>(d); }
double Real(std::uint64_t slot) { return std::bit_cast<double>(slot); }

}  // namespace

TableArray::TableArray() = default;

// A view writes to its parent here through a plain pointer, so the parent must still exist when
// the view goes.
TableArray::~TableArray() {
  assert(live_views_ == 0 && "a view outlived its base table");
  if (parent_) --parent_->live_views_;
}

// The view count and the mutex are not taken over: views point at the address of their base table,
// so a table that has any must stay where it is. A moved view takes its parent pointer along and
// leaves nullptr behind, so the parent's count stays right and the emptied source does not lower
// it on destruction.
TableArray::TableArray(TableArray&& other) noexcept
    : columns_(std::move(other.columns_)),
      column_positions_(std::move(other.column_positions_)),
      cells_(std::move(other.cells_)),
      changed_(std::move(other.changed_)),
      strings_(std::move(other.strings_)),
      wides_(std::move(other.wides_)),
      row_index_(std::move(other.row_index_)),
      row_marks_(std::move(other.row_marks_)),
      current_(other.current_),
      frozen_(other.frozen_),
      tracking_(other.tracking_),
      modified_(other.modified_),
      last_id_(other.last_id_),
      parent_(std::exchange(other.parent_, nullptr)),
      clock_(other.clock_),
      filter_column_(std::move(other.filter_column_)),
      filter_value_(std::move(other.filter_value_)),
      select_index_(std::move(other.select_index_)) {
  assert(other.live_views_ == 0 && "a table with views was moved");
}

TableArray& TableArray::operator=(TableArray&& other) noexcept {
  // Without this exit, assigning a view to itself would lower its parent's count although the view
  // lives on.
  if (this == &other) return *this;
  assert(live_views_ == 0 && other.live_views_ == 0 && "a table with views was moved");
  // If this object was a view, it leaves its old parent before taking the other's place; the
  // other's parent keeps its count, since one view simply replaces another.
  if (parent_) --parent_->live_views_;
  columns_ = std::move(other.columns_);
  column_positions_ = std::move(other.column_positions_);
  cells_ = std::move(other.cells_);
  changed_ = std::move(other.changed_);
  strings_ = std::move(other.strings_);
  wides_ = std::move(other.wides_);
  row_index_ = std::move(other.row_index_);
  row_marks_ = std::move(other.row_marks_);
  current_ = other.current_;
  frozen_ = other.frozen_;
  tracking_ = other.tracking_;
  modified_ = other.modified_;
  last_id_ = other.last_id_;
  parent_ = std::exchange(other.parent_, nullptr);
  clock_ = other.clock_;
  filter_column_ = std::move(other.filter_column_);
  filter_value_ = std::move(other.filter_value_);
  select_index_ = std::move(other.select_index_);
  return *this;
}

// ---- columns ----

int TableArray::AddColumn(std::string_view name, std::uint8_t kind, std::int32_t size) {
  // One more column after the first row would change the width, and the existing cells would then
  // be found at the wrong offsets.
  if (frozen_) return 0;
  columns_.push_back(FieldRec{kind, platform::LowerCase1251(name), size});
  // try_emplace keeps the first position when a name is repeated. Positions are 16-bit, so a
  // column past 65535 is stored but cannot be found by name.
  if (columns_.size() <= 0xFFFF)
    column_positions_.try_emplace(columns_.back().Name,
                                  static_cast<std::uint16_t>(columns_.size()));
  return static_cast<int>(columns_.size());
}

int TableArray::ColumnCount() const { return static_cast<int>(Columns().size()); }

std::uint16_t TableArray::ColumnIndex(std::string_view name) const {
  // A view's own map is empty; the names are those of the base table.
  const auto& positions = Base().column_positions_;
  // Field names are short: lower-case them on the stack.
  char buffer[64];
  std::string longer;
  std::string_view lower;
  if (name.size() <= sizeof buffer) {
    for (std::size_t i = 0; i < name.size(); ++i) buffer[i] = platform::LowerCase1251(name[i]);
    lower = std::string_view(buffer, name.size());
  } else {
    longer = platform::LowerCase1251(name);
    lower = longer;
  }
  // NameHash is transparent, so find takes the string_view without building a std::string.
  auto it = positions.find(lower);
  return it == positions.end() ? 0 : it->second;
}

// Each kind of reference is first brought to a number counted from 1, with 0 for an unknown name,
// and only then checked against the column count.
int TableArray::ResolveColumn(const Variant& column) const {
  std::uint64_t number = 0;
  if (column.Type() == VarType::Int64) {
    number = static_cast<std::uint64_t>(column.AsInt64());
  } else if (column.Type() == VarType::Double) {
    const double d = std::nearbyint(column.AsDouble());
    // Written as a negation so that NaN is refused too; what passes fits the integer conversion
    // below.
    if (!(std::fabs(d) < 2147483648.0)) return -1;
    number = static_cast<std::uint64_t>(static_cast<std::int64_t>(d));
  } else {
    number = column.Type() == VarType::String ? ColumnIndex(column.AsString())
                                              : ColumnIndex(VariantText(column, ""));
  }
  // An unknown name gives 0, and 0 - 1 kept to 16 bits is 65535, which lies past the last column
  // of any table with fewer than 65536 columns, hence -1. By the same cut, number 65537 names the
  // first column.
  const auto position = static_cast<std::uint16_t>(number - 1);
  return position < ColumnCount() ? position : -1;
}

// ---- rows ----

void TableArray::AddRow(std::int32_t id) {
  // The row goes to the parent only: this view's row list and cursor stay as they are.
  if (parent_) {
    parent_->AddRow(id);
    return;
  }
  if (tracking_) modified_ = true;
  // The count grows on every call, even when an id is given. From last_id_ 5, AddRow(0) gives id
  // 6, AddRow(10) raises the count to 10, and AddRow(3) stores id 3 while the count becomes 11.
  // Adding as unsigned avoids signed overflow at the top of the range.
  last_id_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(last_id_) + 1);
  if (id == 0)
    id = last_id_;
  else if (id > last_id_)
    last_id_ = id;
  // Taken before the push_back below, the old row count is the new row's 0-based position.
  current_ = static_cast<std::int32_t>(row_index_.size());
  // The new row is missing from every key list built so far, so the indexes of all columns go.
  select_index_.clear();
  cells_.resize(cells_.size() + columns_.size());
  // changed_ is either empty or as long as cells_; MarkWritten writes into it by cell number and
  // relies on that.
  if (!changed_.empty()) changed_.resize(cells_.size());
  frozen_ = true;
  row_index_.push_back(id);
  row_marks_.push_back(false);
}

void TableArray::MarkRow(bool mark, std::int32_t position) {
  // Position 0 becomes -1 and is refused below, as is a cursor that stands before the first row or
  // past the last.
  const std::int64_t p = position == -1 ? current_ : std::int64_t{position} - 1;
  if (p < 0 || p >= static_cast<std::int64_t>(row_index_.size())) return;
  if (parent_) {
    // A view's row_index_ holds 0-based parent positions while MarkRow counts from 1: parent row 7
    // is passed as 8. The sum is at least 1, so it is never mistaken for the -1 that means the
    // current row.
    parent_->MarkRow(mark, row_index_[static_cast<std::size_t>(p)] + 1);
    return;
  }
  row_marks_[static_cast<std::size_t>(p)] = mark;
  if (tracking_) modified_ = true;
}

void TableArray::ReserveRows(std::size_t rows) {
  if (parent_) return;
  cells_.reserve(rows * columns_.size());
  row_index_.reserve(rows);
  row_marks_.reserve(rows);
  // One entry for each string cell is the upper bound, since an empty text in a fresh cell takes
  // none.
  const auto texts = static_cast<std::size_t>(std::count_if(
      columns_.begin(), columns_.end(), [](const FieldRec& c) { return c.Kind == vkString; }));
  strings_.reserve(rows * texts);
}

void TableArray::AppendRows(TableArray&& part) {
  const std::size_t width = columns_.size();
  const std::size_t first_cell = cells_.size();
  // Both text counts must be read before the lists grow below, as they are the amounts by which
  // the part's slots move.
  const std::uint64_t strings_before = strings_.size();
  const std::uint64_t wides_before = wides_.size();
  cells_.insert(cells_.end(), part.cells_.begin(), part.cells_.end());
  // The part's texts follow this table's: their slots move by as many.
  for (std::size_t column = 0; column < width; ++column) {
    const std::uint8_t kind = columns_[column].Kind;
    if (kind != vkString && kind != vkWideString) continue;
    // With 10 texts already here, the part's slot 1 becomes 11, which is strings_[10], the first
    // text appended. Slot 0 means the empty text and must stay 0.
    const std::uint64_t shift = kind == vkString ? strings_before : wides_before;
    if (shift == 0) continue;
    for (std::size_t cell = first_cell + column; cell < cells_.size(); cell += width)
      if (cells_[cell] != 0) cells_[cell] += shift;
  }
  strings_.insert(strings_.end(), std::make_move_iterator(part.strings_.begin()),
                  std::make_move_iterator(part.strings_.end()));
  wides_.insert(wides_.end(), std::make_move_iterator(part.wides_.begin()),
                std::make_move_iterator(part.wides_.end()));
  // Rows keep the ids they had in the part; only the count moves on. From last_id_ 5, a part with
  // ids 1 and 2 leaves it at 7.
  for (const std::int32_t id : part.row_index_) {
    // AddRow's count of ids, row by row.
    last_id_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(last_id_) + 1);
    if (id > last_id_) last_id_ = id;
  }
  row_index_.insert(row_index_.end(), part.row_index_.begin(), part.row_index_.end());
  row_marks_.insert(row_marks_.end(), part.row_marks_.begin(), part.row_marks_.end());
  if (!row_index_.empty()) {
    current_ = static_cast<std::int32_t>(row_index_.size()) - 1;
    frozen_ = true;
  }
  select_index_.clear();
  // The texts were moved from and the cells now belong here, so the part drops its rows and lists
  // together and no slot of it refers to an emptied text.
  part.cells_.clear();
  part.strings_.clear();
  part.wides_.clear();
  part.row_index_.clear();
  part.row_marks_.clear();
  part.current_ = -1;
}

// Once tracking_ is set, DirectSlot returns nullptr, so the typed setters go through SetTyped,
// which records the change.
void TableArray::Seal() {
  frozen_ = true;
  tracking_ = true;
}

// ---- cells ----

void TableArray::MarkWritten(std::size_t cell) {
  // The flag is that of the object written through, not of the base: a view is sealed, so writes
  // through it are recorded even when its base table is not tracking.
  if (!tracking_) return;
  TableArray& base = Base();
  // The marks are allocated at the first tracked write, so a table that is only read does not pay
  // a byte per cell.
  if (base.changed_.empty()) base.changed_.resize(base.cells_.size());
  base.changed_[cell] = 1;
  base.modified_ = true;
}

// Call it on a base table with indexes already checked: cells_ of a view is empty and nothing is
// tested here.
Variant TableArray::ValueAt(std::size_t row, std::size_t column) const {
  const std::uint64_t slot = cells_[row * columns_.size() + column];
  switch (columns_[column].Kind) {
    case vkInt64:
      return Variant(static_cast<std::int64_t>(slot));
    case vkFloat:
      return Variant(Real(slot));
    case vkDateTime:
      return Variant(DateTime{Real(slot)});
    case vkBoolean:
      return Variant(slot != 0);
    case vkString:
      return Variant(slot ? strings_[slot - 1] : std::string());
    case vkWideString:
      return Variant(slot ? wides_[slot - 1] : std::u16string());
    default:
      return Variant();
  }
}

// Only for vkString columns: the slot of another kind is a plain value and would be taken for a
// text number.
std::string_view TableArray::TextAt(std::size_t row, std::size_t column) const {
  const std::uint64_t slot = cells_[row * columns_.size() + column];
  return slot ? std::string_view(strings_[slot - 1]) : std::string_view();
}

// A cell that already has an entry keeps it, even for an empty text, so rewriting a cell does not
// make strings_ grow. A new entry is numbered by the size after the push, so the first text gets
// slot 1 and 0 stays free for the empty text.
void TableArray::StoreText(std::uint64_t& slot, std::string text) {
  if (slot) {
    strings_[slot - 1] = std::move(text);
  } else if (!text.empty()) {
    strings_.push_back(std::move(text));
    slot = strings_.size();
  }
}

void TableArray::StoreTrimmedText(std::uint64_t& slot, std::string text) {
  TrimInPlace(text);
  StoreText(slot, std::move(text));
}

void TableArray::StoreWide(std::uint64_t& slot, std::u16string text) {
  if (slot) {
    wides_[slot - 1] = std::move(text);
  } else if (!text.empty()) {
    wides_.push_back(std::move(text));
    slot = wides_.size();
  }
}

Variant TableArray::GetValue(const Variant& column) const {
  const std::ptrdiff_t row = CurrentBaseRow();
  if (row < 0) return Variant();
  const int col = ResolveColumn(column);
  if (col < 0) return Variant();
  return Base().ValueAt(static_cast<std::size_t>(row), static_cast<std::size_t>(col));
}

TFieldData TableArray::Cell(const Variant& column) const {
  TFieldData cell;
  const std::ptrdiff_t row = CurrentBaseRow();
  const int col = ResolveColumn(column);
  if (row < 0 || col < 0) return cell;
  const TableArray& base = Base();
  const std::size_t index =
      static_cast<std::size_t>(row) * base.columns_.size() + static_cast<std::size_t>(col);
  // changed_ is empty until the first tracked write, and every cell then counts as unchanged.
  cell.Changed = index < base.changed_.size() ? base.changed_[index] : 0;
  cell.Value = base.ValueAt(static_cast<std::size_t>(row), static_cast<std::size_t>(col));
  return cell;
}

void TableArray::SetValue(const Variant& column, const Variant& value) {
  const std::ptrdiff_t row = CurrentBaseRow();
  const int col = ResolveColumn(column);
  if (row < 0 || col < 0) return;
  TableArray& base = Base();
  const std::size_t index =
      static_cast<std::size_t>(row) * base.columns_.size() + static_cast<std::size_t>(col);
  MarkWritten(index);
  // The index is dropped so that the next SelectRows sees the new value. Views made earlier keep
  // their row lists, even when the written cell no longer matches their filter.
  base.DropSelectIndex(col);
  std::uint64_t& slot = base.cells_[index];
  switch (base.columns_[static_cast<std::size_t>(col)].Kind) {
    case vkInt64:
      // ParseInteger takes the whole text or nothing, so "12abc" stores 0, not 12.
      slot = static_cast<std::uint64_t>(
          value.Type() == VarType::Int64
              ? value.AsInt64()  // its text reads back as the same integer
              : ParseInteger(VariantText(value, "0")).value_or(0));
      break;
    case vkFloat:
      slot = Bits(ParseDouble(VariantText(value, "0")));
      break;
    case vkDateTime:
      // The argument of value_or is evaluated in any case, so the clock is asked even when the
      // text is a valid date.
      slot = Bits(platform::ParseDateTime(VariantText(value, "01.01.2000"))
                      .value_or(base.clock_ ? base.clock_->Now() : 0.0));
      break;
    case vkBoolean:
      slot = value.Type() == VarType::Boolean && value.AsBool() ? 1 : 0;
      break;
    case vkString: {
      std::string text = VariantText(value, "");
      TrimInPlace(text);
      base.StoreText(slot, std::move(text));
      break;
    }
    case vkWideString:
      // TrimmedView only points into the text VariantText returned, so the conversion has to
      // finish within this expression.
      base.StoreWide(slot, platform::Cp1251ToUtf16(TrimmedView(VariantText(value, ""))));
      break;
    // Nothing is stored for other kinds, yet a tracked cell has already been marked as written
    // above.
    default:
      break;
  }
}

void TableArray::SetTyped(int column, Variant value) {
  const std::ptrdiff_t row = CurrentBaseRow();
  if (row < 0 || column < 0 || column >= ColumnCount()) return;
  TableArray& base = Base();
  const std::uint8_t kind = base.columns_[static_cast<std::size_t>(column)].Kind;
  const VarType type = value.Type();
  // vkWideString is absent on purpose of the conversion: a string meant for such a column needs
  // SetValue to turn it into UTF-16.
  const bool own_kind = (kind == vkInt64 && type == VarType::Int64) ||
                        (kind == vkFloat && type == VarType::Double) ||
                        (kind == vkDateTime && type == VarType::DateTime) ||
                        (kind == vkBoolean && type == VarType::Boolean) ||
                        (kind == vkString && type == VarType::String);
  // SetValue counts columns from 1, so index 0 is passed as 1.
  if (!own_kind) return SetValue(Variant(std::int64_t{column} + 1), value);
  const std::size_t index =
      static_cast<std::size_t>(row) * base.columns_.size() + static_cast<std::size_t>(column);
  MarkWritten(index);
  base.DropSelectIndex(column);
  std::uint64_t& slot = base.cells_[index];
  switch (type) {
    case VarType::Int64:
      slot = static_cast<std::uint64_t>(value.AsInt64());
      break;
    case VarType::Double:
      slot = Bits(value.AsDouble());
      break;
    case VarType::DateTime:
      slot = Bits(value.AsDateTime().days);
      break;
    case VarType::Boolean:
      slot = value.AsBool() ? 1 : 0;
      break;
    // Only a String gets here, since own_kind has ruled out the other types.
    default: {
      std::string text = value.AsString();
      TrimInPlace(text);
      base.StoreText(slot, std::move(text));
      break;
    }
  }
}

std::string_view TableArray::GetString(int column) const {
  const std::ptrdiff_t row = CurrentBaseRow();
  // ColumnKind gives 0 for an index out of range, so this one test covers a bad index as well as a
  // wrong kind.
  if (row < 0 || ColumnKind(column) != vkString) return {};
  return Base().TextAt(static_cast<std::size_t>(row), static_cast<std::size_t>(column));
}

// ---- views ----

void TableArray::DropSelectIndex(int column) {
  // No lock is taken, so a write must not run beside SelectRows on the same table.
  if (!select_index_.empty()) select_index_.erase(column);
}

// These texts are compared with a key made by VariantText, so the integer shortcut has to yield
// the same decimal form. An empty string cell gives an empty key, not "NULL"; a column of unknown
// kind reads as Null and gives "NULL" for each row.
std::string TableArray::KeyText(std::size_t row, std::size_t column) const {
  switch (columns_[column].Kind) {
    case vkInt64:
      return std::to_string(static_cast<std::int64_t>(cells_[row * columns_.size() + column]));
    case vkString:
      return std::string(TrimmedView(TextAt(row, column)));
    default:
      return std::string(TrimmedView(VariantText(ValueAt(row, column), "NULL")));
  }
}

void TableArray::BuildSelectIndex(std::size_t column,
                                  std::unordered_map<std::string, ArInt>& index) const {
  // The rows of one key mostly follow each other: a row with the key of the row before it
  // joins that row's list without a lookup.
  const bool text = columns_[column].Kind == vkString;
  std::string key;
  // The pointer stays valid while other keys are inserted, because std::unordered_map does not
  // move its elements when it rehashes.
  ArInt* rows_of_key = nullptr;
  for (std::size_t r = 0; r < row_index_.size(); ++r) {
    if (text) {
      const std::string_view cell = TrimmedView(TextAt(r, column));
      // The null test is needed for a first row with an empty text: it equals the initial empty
      // key, but no list has been chosen yet.
      if (rows_of_key == nullptr || cell != key) {
        key.assign(cell);
        rows_of_key = &index[key];
      }
    } else {
      std::string cell = KeyText(r, column);
      if (rows_of_key == nullptr || cell != key) {
        key = std::move(cell);
        rows_of_key = &index[key];
      }
    }
    rows_of_key->push_back(static_cast<std::int32_t>(r));
  }
}

ArInt TableArray::MatchingRows(std::size_t column, const std::string& key) {
  const std::size_t rows = row_index_.size();
  // Small tables are scanned; a large one gets an index of the column the first
  // time, since the rows of every enterprise are selected from it in turn.
  constexpr std::size_t kIndexFrom = 256;
  if (rows >= kIndexFrom) {
    // Held through both build and lookup, so a second thread waits for the finished index. The
    // list is returned as a copy, which stays usable after the index is dropped.
    const std::lock_guard lock(select_mutex_);
    auto [it, built] = select_index_.try_emplace(static_cast<int>(column));
    if (built) BuildSelectIndex(column, it->second);
    const auto found = it->second.find(key);
    return found == it->second.end() ? ArInt{} : found->second;
  }

  ArInt matches;
  const std::size_t width = columns_.size();
  switch (columns_[column].Kind) {
    case vkInt64: {
      // An integer's text is its canonical decimal form: only that key can match.
      std::int64_t wanted = 0;
      // Key "007" parses to 7 but is written back as "7", so it matches no row, just as a lookup
      // in the index would find none.
      const auto res = std::from_chars(key.data(), key.data() + key.size(), wanted);
      if (res.ec != std::errc() || res.ptr != key.data() + key.size() ||
          std::to_string(wanted) != key)
        break;
      for (std::size_t r = 0; r < rows; ++r)
        if (static_cast<std::int64_t>(cells_[r * width + column]) == wanted)
          matches.push_back(static_cast<std::int32_t>(r));
      break;
    }
    case vkString:
      for (std::size_t r = 0; r < rows; ++r)
        if (TrimmedView(TextAt(r, column)) == key) matches.push_back(static_cast<std::int32_t>(r));
      break;
    default:
      for (std::size_t r = 0; r < rows; ++r)
        if (KeyText(r, column) == key) matches.push_back(static_cast<std::int32_t>(r));
      break;
  }
  return matches;
}

void TableArray::PrefetchRows(const ArInt& rows) const {
  // The cells of a few rows are asked for at once, so that the first reads of a view do not
  // wait for the memory one row after another.
  constexpr std::size_t kMostBytes = 64 * 1024;
  constexpr std::size_t kLine = 64;
  const std::size_t row_bytes = columns_.size() * sizeof(std::uint64_t);
  // With 86 columns a row takes 688 bytes, so up to 95 rows are prefetched, 11 requests each; a
  // larger selection is left alone. Prefetching is only a hint and does not affect results.
  if (row_bytes == 0 || rows.size() * row_bytes > kMostBytes) return;
  const char* cells = reinterpret_cast<const char*>(cells_.data());
  for (const std::int32_t row : rows) {
    const char* begin = cells + static_cast<std::size_t>(row) * row_bytes;
    for (std::size_t at = 0; at < row_bytes; at += kLine) __builtin_prefetch(begin + at);
  }
}

std::unique_ptr<TableArray> TableArray::SelectRows(const Variant& column, const Variant& value) {
  // A view of a view is refused because row positions in a view refer directly to the base table's
  // cells.
  if (parent_ || row_index_.empty()) return nullptr;
  const int col = ResolveColumn(column);
  if (col < 0) return nullptr;

  auto view = std::make_unique<TableArray>();
  view->parent_ = this;
  // Raised as soon as parent_ is set: if a later step throws, the view's destructor lowers the
  // count again and it stays balanced.
  ++live_views_;
  view->filter_column_ = column;
  view->filter_value_ = value;

  // The rows are fixed at this moment; rows added later do not join the view. When nothing
  // matches, the caller gets a view without rows, not nullptr.
  view->row_index_ = MatchingRows(static_cast<std::size_t>(col),
                                  std::string(TrimmedView(VariantText(value, "NULL"))));
  view->Seal();
  PrefetchRows(view->row_index_);
  return view;
}

}  // namespace util
