#include "util/table_array.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <utility>

#include "platform/datetime.h"
#include "platform/files.h"
#include "platform/regional.h"
#include "platform/text.h"

namespace util {

// The cells of one column, in the vector of its kind (the others stay empty).
struct TableArray::ColumnData {
  explicit ColumnData(std::uint8_t k) : kind(k) {}

  std::uint8_t kind;
  std::vector<std::int64_t> ints;     // vkInt64
  std::vector<double> reals;          // vkFloat, vkDateTime
  std::vector<std::uint8_t> bools;    // vkBoolean
  std::vector<std::string> texts;     // vkString
  std::vector<std::u16string> wides;  // vkWideString
  std::vector<std::uint8_t> changed;  // empty until the first tracked write

  void AppendZero() {
    switch (kind) {
      case vkInt64:
        ints.push_back(0);
        break;
      case vkFloat:
      case vkDateTime:
        reals.push_back(0);
        break;
      case vkBoolean:
        bools.push_back(0);
        break;
      case vkString:
        texts.emplace_back();
        break;
      case vkWideString:
        wides.emplace_back();
        break;
      default:
        break;
    }
    if (!changed.empty()) changed.push_back(0);
  }

  void Reserve(std::size_t rows) {
    switch (kind) {
      case vkInt64:
        ints.reserve(rows);
        break;
      case vkFloat:
      case vkDateTime:
        reals.reserve(rows);
        break;
      case vkBoolean:
        bools.reserve(rows);
        break;
      case vkString:
        texts.reserve(rows);
        break;
      case vkWideString:
        wides.reserve(rows);
        break;
      default:
        break;
    }
  }

  Variant Value(std::size_t row) const {
    switch (kind) {
      case vkInt64:
        return Variant(ints[row]);
      case vkFloat:
        return Variant(reals[row]);
      case vkDateTime:
        return Variant(DateTime{reals[row]});
      case vkBoolean:
        return Variant(bools[row] != 0);
      case vkString:
        return Variant(texts[row]);
      case vkWideString:
        return Variant(wides[row]);
      default:
        return Variant();
    }
  }
};

namespace {

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string_view TrimView(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

void TrimInPlace(std::string& s) {
  std::size_t end = s.size();
  while (end > 0 && IsBlank(s[end - 1])) --end;
  s.resize(end);
  std::size_t begin = 0;
  while (begin < s.size() && IsBlank(s[begin])) ++begin;
  s.erase(0, begin);
}

std::string LowerCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = platform::LowerCase1251(c);
  return out;
}

// A decimal integer with an optional sign that fits in 64 bits; surrounding
// codes 0..32 are allowed.
std::optional<std::int64_t> ParseInteger(std::string_view text) {
  text = TrimView(text);
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  }
  std::int64_t value = 0;
  const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
  if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

// The value ParseNumber reads, 0 when it does not fit a double.
double ParseDouble(std::string_view text) {
  const double value = static_cast<double>(ParseNumber(text));
  return std::isfinite(value) ? value : 0;
}

}  // namespace

TableArray::TableArray() = default;

TableArray::~TableArray() {
  assert(live_views_ == 0 && "a view outlived its base table");
  if (parent_) --parent_->live_views_;
}

TableArray::TableArray(TableArray&& other) noexcept
    : columns_(std::move(other.columns_)),
      data_(std::move(other.data_)),
      row_index_(std::move(other.row_index_)),
      row_marks_(std::move(other.row_marks_)),
      current_(other.current_),
      frozen_(other.frozen_),
      tracking_(other.tracking_),
      modified_(other.modified_),
      last_id_(other.last_id_),
      parent_(std::exchange(other.parent_, nullptr)),
      filter_column_(std::move(other.filter_column_)),
      filter_value_(std::move(other.filter_value_)) {
  assert(other.live_views_ == 0 && "a table with views was moved");
}

TableArray& TableArray::operator=(TableArray&& other) noexcept {
  if (this == &other) return *this;
  assert(live_views_ == 0 && other.live_views_ == 0 && "a table with views was moved");
  if (parent_) --parent_->live_views_;
  columns_ = std::move(other.columns_);
  data_ = std::move(other.data_);
  row_index_ = std::move(other.row_index_);
  row_marks_ = std::move(other.row_marks_);
  current_ = other.current_;
  frozen_ = other.frozen_;
  tracking_ = other.tracking_;
  modified_ = other.modified_;
  last_id_ = other.last_id_;
  parent_ = std::exchange(other.parent_, nullptr);
  filter_column_ = std::move(other.filter_column_);
  filter_value_ = std::move(other.filter_value_);
  return *this;
}

// ---- columns ----

int TableArray::AddColumn(std::string_view name, std::uint8_t kind, std::int32_t size) {
  if (frozen_) return 0;
  columns_.push_back(FieldRec{kind, LowerCase(name), size});
  data_.emplace_back(kind);
  return static_cast<int>(columns_.size());
}

const std::vector<FieldRec>& TableArray::Columns() const { return Base().columns_; }

int TableArray::ColumnCount() const { return static_cast<int>(Columns().size()); }

std::uint8_t TableArray::ColumnKind(int index) const {
  const auto& columns = Columns();
  if (index < 0 || index >= static_cast<int>(columns.size())) return 0;
  return columns[static_cast<std::size_t>(index)].Kind;
}

std::uint16_t TableArray::ColumnIndex(std::string_view name) const {
  const std::string lower = LowerCase(name);
  const auto& columns = Columns();
  for (std::size_t i = 0; i < columns.size() && i < 0xFFFF; ++i)
    if (columns[i].Name == lower) return static_cast<std::uint16_t>(i + 1);
  return 0;
}

int TableArray::ResolveColumn(const Variant& column) const {
  std::uint64_t number = 0;
  if (column.Type() == VarType::Int64) {
    number = static_cast<std::uint64_t>(column.AsInt64());
  } else if (column.Type() == VarType::Double) {
    const double d = std::nearbyint(column.AsDouble());
    if (!(std::fabs(d) < 2147483648.0)) return -1;
    number = static_cast<std::uint64_t>(static_cast<std::int64_t>(d));
  } else {
    number = ColumnIndex(VariantText(column, ""));
  }
  const auto position = static_cast<std::uint16_t>(number - 1);
  return position < ColumnCount() ? position : -1;
}

// ---- rows ----

void TableArray::AddRow(std::int32_t id) {
  if (parent_) {
    parent_->AddRow(id);
    return;
  }
  if (tracking_) modified_ = true;
  last_id_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(last_id_) + 1);
  if (id == 0)
    id = last_id_;
  else if (id > last_id_)
    last_id_ = id;
  current_ = static_cast<std::int32_t>(row_index_.size());
  for (auto& data : data_) data.AppendZero();
  frozen_ = true;
  row_index_.push_back(id);
  row_marks_.push_back(false);
}

void TableArray::MarkRow(bool mark, std::int32_t position) {
  const std::int64_t p = position == -1 ? current_ : std::int64_t{position} - 1;
  if (p < 0 || p >= static_cast<std::int64_t>(row_index_.size())) return;
  if (parent_) {
    parent_->MarkRow(mark, row_index_[static_cast<std::size_t>(p)] + 1);
    return;
  }
  row_marks_[static_cast<std::size_t>(p)] = mark;
  if (tracking_) modified_ = true;
}

void TableArray::ReserveRows(std::size_t rows) {
  if (parent_) return;
  for (auto& data : data_) data.Reserve(rows);
  row_index_.reserve(rows);
  row_marks_.reserve(rows);
}

void TableArray::Seal() {
  frozen_ = true;
  tracking_ = true;
}

// ---- cells ----

std::ptrdiff_t TableArray::CurrentBaseRow() const {
  if (Eof()) return -1;
  const auto current = static_cast<std::size_t>(current_);
  return parent_ ? row_index_[current] : static_cast<std::ptrdiff_t>(current);
}

TableArray::ColumnData* TableArray::WritableCell(int column, std::ptrdiff_t& row) {
  row = CurrentBaseRow();
  if (row < 0 || column < 0 || column >= ColumnCount()) return nullptr;
  return &Base().data_[static_cast<std::size_t>(column)];
}

void TableArray::MarkWritten(ColumnData& data, std::ptrdiff_t row) {
  if (!tracking_) return;
  TableArray& base = Base();
  if (data.changed.empty()) data.changed.resize(base.row_index_.size());
  data.changed[static_cast<std::size_t>(row)] = 1;
  base.modified_ = true;
}

Variant TableArray::GetValue(const Variant& column) const {
  const std::ptrdiff_t row = CurrentBaseRow();
  if (row < 0) return Variant();
  const int col = ResolveColumn(column);
  if (col < 0) return Variant();
  return Base().data_[static_cast<std::size_t>(col)].Value(static_cast<std::size_t>(row));
}

TFieldData TableArray::Cell(const Variant& column) const {
  TFieldData cell;
  const std::ptrdiff_t row = CurrentBaseRow();
  const int col = ResolveColumn(column);
  if (row < 0 || col < 0) return cell;
  const ColumnData& data = Base().data_[static_cast<std::size_t>(col)];
  const auto r = static_cast<std::size_t>(row);
  cell.Changed = r < data.changed.size() ? data.changed[r] : 0;
  cell.Value = data.Value(r);
  return cell;
}

void TableArray::SetValue(const Variant& column, const Variant& value) {
  std::ptrdiff_t row = 0;
  ColumnData* data = WritableCell(ResolveColumn(column), row);
  if (!data) return;
  MarkWritten(*data, row);
  const auto r = static_cast<std::size_t>(row);
  switch (data->kind) {
    case vkInt64:
      data->ints[r] = value.Type() == VarType::Int64
                          ? value.AsInt64()  // its text reads back as the same integer
                          : ParseInteger(VariantText(value, "0")).value_or(0);
      break;
    case vkFloat:
      data->reals[r] = ParseDouble(VariantText(value, "0"));
      break;
    case vkDateTime:
      data->reals[r] = platform::ParseDateTime(VariantText(value, "01.01.2000"))
                           .value_or(platform::NowDateTime());
      break;
    case vkBoolean:
      data->bools[r] = value.Type() == VarType::Boolean && value.AsBool();
      break;
    case vkString: {
      std::string text = VariantText(value, "");
      TrimInPlace(text);
      data->texts[r] = std::move(text);
      break;
    }
    case vkWideString:
      data->wides[r] = platform::Cp1251ToUtf16(TrimView(VariantText(value, "")));
      break;
    default:
      break;
  }
}

void TableArray::SetInt64(int column, std::int64_t value) {
  std::ptrdiff_t row = 0;
  ColumnData* data = WritableCell(column, row);
  if (!data) return;
  if (data->kind != vkInt64) return SetValue(Variant(std::int64_t{column} + 1), Variant(value));
  MarkWritten(*data, row);
  data->ints[static_cast<std::size_t>(row)] = value;
}

void TableArray::SetDouble(int column, double value) {
  std::ptrdiff_t row = 0;
  ColumnData* data = WritableCell(column, row);
  if (!data) return;
  if (data->kind != vkFloat) return SetValue(Variant(std::int64_t{column} + 1), Variant(value));
  MarkWritten(*data, row);
  data->reals[static_cast<std::size_t>(row)] = value;
}

void TableArray::SetDateTime(int column, double value) {
  std::ptrdiff_t row = 0;
  ColumnData* data = WritableCell(column, row);
  if (!data) return;
  if (data->kind != vkDateTime)
    return SetValue(Variant(std::int64_t{column} + 1), Variant(DateTime{value}));
  MarkWritten(*data, row);
  data->reals[static_cast<std::size_t>(row)] = value;
}

void TableArray::SetBool(int column, bool value) {
  std::ptrdiff_t row = 0;
  ColumnData* data = WritableCell(column, row);
  if (!data) return;
  if (data->kind != vkBoolean) return SetValue(Variant(std::int64_t{column} + 1), Variant(value));
  MarkWritten(*data, row);
  data->bools[static_cast<std::size_t>(row)] = value;
}

void TableArray::SetString(int column, std::string value) {
  std::ptrdiff_t row = 0;
  ColumnData* data = WritableCell(column, row);
  if (!data) return;
  if (data->kind != vkString)
    return SetValue(Variant(std::int64_t{column} + 1), Variant(std::move(value)));
  MarkWritten(*data, row);
  TrimInPlace(value);
  data->texts[static_cast<std::size_t>(row)] = std::move(value);
}

std::int64_t TableArray::GetInt64(int column) const {
  const std::ptrdiff_t row = CurrentBaseRow();
  if (row < 0 || ColumnKind(column) != vkInt64) return 0;
  return Base().data_[static_cast<std::size_t>(column)].ints[static_cast<std::size_t>(row)];
}

double TableArray::GetDouble(int column) const {
  const std::ptrdiff_t row = CurrentBaseRow();
  const std::uint8_t kind = ColumnKind(column);
  if (row < 0 || (kind != vkFloat && kind != vkDateTime)) return 0;
  return Base().data_[static_cast<std::size_t>(column)].reals[static_cast<std::size_t>(row)];
}

std::string_view TableArray::GetString(int column) const {
  const std::ptrdiff_t row = CurrentBaseRow();
  if (row < 0 || ColumnKind(column) != vkString) return {};
  return Base().data_[static_cast<std::size_t>(column)].texts[static_cast<std::size_t>(row)];
}

// ---- views ----

std::unique_ptr<TableArray> TableArray::SelectRows(const Variant& column, const Variant& value) {
  if (parent_ || row_index_.empty()) return nullptr;
  const int col = ResolveColumn(column);
  if (col < 0) return nullptr;

  auto view = std::make_unique<TableArray>();
  view->parent_ = this;
  ++live_views_;
  view->filter_column_ = column;
  view->filter_value_ = value;

  const std::string key(TrimView(VariantText(value, "NULL")));
  const ColumnData& data = data_[static_cast<std::size_t>(col)];
  const std::size_t rows = row_index_.size();
  ArInt& matches = view->row_index_;
  auto add = [&matches](std::size_t r) { matches.push_back(static_cast<std::int32_t>(r)); };

  switch (data.kind) {
    case vkInt64: {
      // An integer's text is its canonical decimal form: only that key can match.
      std::int64_t wanted = 0;
      const auto res = std::from_chars(key.data(), key.data() + key.size(), wanted);
      if (res.ec != std::errc() || res.ptr != key.data() + key.size() ||
          std::to_string(wanted) != key)
        break;
      for (std::size_t r = 0; r < rows; ++r)
        if (data.ints[r] == wanted) add(r);
      break;
    }
    case vkString:
      for (std::size_t r = 0; r < rows; ++r)
        if (TrimView(data.texts[r]) == key) add(r);
      break;
    default:
      for (std::size_t r = 0; r < rows; ++r)
        if (TrimView(VariantText(data.Value(r), "NULL")) == key) add(r);
      break;
  }
  view->Seal();
  return view;
}

}  // namespace util
