#include "indicators/lookup.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "indicators/blocks.h"
#include "indicators/forms.h"
#include "platform/regional.h"
#include "util/strings.h"
#include "util/table_array.h"

namespace indicators {
namespace {

// A plain decimal integer with an optional sign that fits 32 bits; anything else 0.
int IntegerOfText(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i == text.size()) return 0;
  long long value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    value = value * 10 + (text[i] - '0');
    if (value > 2147483648LL) return 0;
  }
  value = negative ? -value : value;
  return value > 2147483647LL ? 0 : static_cast<int>(value);
}

// KOD_STR as an integer: integer cells as they are, text that is an integer read,
// anything else 0.
int RowCodeOf(const util::Variant& v) {
  switch (v.Type()) {
    case util::VarType::Int64:
      return static_cast<int>(v.AsInt64());
    case util::VarType::Double: {
      const double d = v.AsDouble();
      return d == std::floor(d) && std::fabs(d) < 2147483648.0 ? static_cast<int>(d) : 0;
    }
    case util::VarType::String:
      return IntegerOfText(v.AsString());
    default:
      return 0;
  }
}

int CurrentRowCode(const util::TableArray& view, int column) {
  if (column < 0) return 0;
  if (view.ColumnKind(column) == util::vkInt64) return static_cast<int>(view.GetInt64(column));
  return RowCodeOf(view.GetValue(util::Variant(column + 1)));
}

double CellAsDouble(const util::TableArray& view, int column) {
  if (column < 0) return 0;
  switch (view.ColumnKind(column)) {
    case util::vkFloat:
    case util::vkDateTime:
      return view.GetDouble(column);
    case util::vkInt64:
      return static_cast<double>(view.GetInt64(column));
    default:
      break;
  }
  const util::Variant v = view.GetValue(util::Variant(column + 1));
  switch (v.Type()) {
    case util::VarType::Int64:
      return static_cast<double>(v.AsInt64());
    case util::VarType::Double:
      return v.AsDouble();
    case util::VarType::DateTime:
      return v.AsDateTime().days;
    case util::VarType::Boolean:
      return v.AsBool() ? 1 : 0;
    case util::VarType::String:
      return static_cast<double>(util::ParseNumber(v.AsString()));
    default:
      return 0;
  }
}

// The first row of each KOD_STR value of one view, sorted by the value; built on the
// first row lookup, since a profile looks up each row of a view many times.
struct RowCodeIndex {
  bool built = false;
  std::vector<std::pair<int, int>> first_rows;  // (row code, 0-based row)
};

struct ViewLookups;

// A view reads its base table's cells: its owner keeps the table alive until the view goes.
// What the lookups learn of the view lives and dies with it.
struct ViewDeleter {
  TableRef base;
  std::shared_ptr<ViewLookups> lookups = std::make_shared<ViewLookups>();
  void operator()(util::TableArray* view) const { delete view; }
};

constexpr int kMaxGroup = 12;
constexpr int kMaxColumn = 10;
constexpr int kUnknown = -2;

int SlotOf(char letter, int group, int column) {
  return ((letter == 'K' ? 1 : 0) * (kMaxGroup + 1) + group) * (kMaxColumn + 1) + column;
}

}  // namespace

// The column positions of one base table: KOD_STR and the period cells, each looked up by
// name on first use. The map holds its table, so the table's address stays its own.
struct LookupCache {
  struct Map {
    TableRef base;
    int row_code = kUnknown;
    std::array<int, 2 * (kMaxGroup + 1) * (kMaxColumn + 1)> cells;
  };
  std::vector<std::shared_ptr<Map>> maps;

  // The map of a base table, made on first use.
  std::shared_ptr<Map> For(const TableRef& base) {
    for (const std::shared_ptr<Map>& m : maps)
      if (m->base == base) return m;
    if (maps.size() >= 16) maps.clear();  // tables replaced while the fill lives
    auto m = std::make_shared<Map>();
    m->base = base;
    m->cells.fill(kUnknown);
    maps.push_back(m);
    return m;
  }
};

ProfileContext::ProfileContext(const CommandSnapshot& command, TPlaceholderSink sink)
    : Command(command), Sink(std::move(sink)) {}

ProfileContext::~ProfileContext() = default;

namespace {

// What the lookups learn of one view made by SelectEnterpriseRows: its rows by row code
// and the column map of its base table (the columns of a base table never change).
struct ViewLookups {
  RowCodeIndex rows;
  std::shared_ptr<LookupCache::Map> map;
};

ViewDeleter* DeleterOf(const TableRef& view) {
  return view ? std::get_deleter<ViewDeleter>(view) : nullptr;
}

// The column map of a view made by SelectEnterpriseRows; nullptr for any other view.
LookupCache::Map* MapOf(ProfileContext& ctx, ViewDeleter* deleter) {
  if (deleter == nullptr || !deleter->base) return nullptr;
  std::shared_ptr<LookupCache::Map>& map = deleter->lookups->map;
  if (!map) {
    if (!ctx.lookup_cache) ctx.lookup_cache = std::make_unique<LookupCache>();
    map = ctx.lookup_cache->For(deleter->base);
  }
  return map.get();
}

int RowCodeColumn(const util::TableArray& view, LookupCache::Map* map) {
  if (map != nullptr && map->row_code != kUnknown) return map->row_code;
  const int column = view.ColumnIndex("kod_str") - 1;
  if (map != nullptr) map->row_code = column;
  return column;
}

int CellColumn(const util::TableArray& view, LookupCache::Map* map, char letter, int group,
               int column) {
  const bool cacheable = map != nullptr && group >= 0 && group <= kMaxGroup && column >= 0 &&
                         column <= kMaxColumn && (letter == 'M' || letter == 'K');
  if (cacheable && map->cells[SlotOf(letter, group, column)] != kUnknown)
    return map->cells[SlotOf(letter, group, column)];
  const int index = view.ColumnIndex(PeriodCellName(letter, group, column)) - 1;
  if (cacheable) map->cells[SlotOf(letter, group, column)] = index;
  return index;
}

}  // namespace

TableRef SelectEnterpriseRows(const ProfileContext& ctx, TStatForm slot, std::string_view code) {
  const TableRef& table = ctx.Command.FormTables[slot];
  if (!table) return nullptr;
  std::unique_ptr<util::TableArray> view =
      table->SelectRows(util::Variant(std::string("kod_zav")), util::Variant(std::string(code)));
  if (!view) return nullptr;
  return TableRef(view.release(), ViewDeleter{table});
}

FormView EnterpriseView(const ProfileContext& ctx, TStatForm slot, std::string_view code,
                        std::uint8_t default_column) {
  return FormView{slot, default_column, SelectEnterpriseRows(ctx, slot, code)};
}

std::string IndexedName(std::string_view prefix, int a, std::uint8_t a_width, int b,
                        std::uint8_t b_width, std::string_view suffix) {
  // Short enough to be built in the string's own bytes, without an allocation.
  std::string name(prefix);
  util::AppendZeroPadInt(name, a_width, a);
  name += '_';
  util::AppendZeroPadInt(name, b_width, b);
  name += suffix;
  return name;
}

IndexedNameTable::IndexedNameTable(std::string_view prefix, int a_max, std::uint8_t a_width,
                                   int b_max, std::uint8_t b_width, std::string_view suffix)
    : b_count_(b_max + 1) {
  names_.reserve(static_cast<std::size_t>((a_max + 1) * b_count_));
  for (int a = 0; a <= a_max; ++a)
    for (int b = 0; b <= b_max; ++b)
      names_.push_back(IndexedName(prefix, a, a_width, b, b_width, suffix));
}

std::string_view IndexedNameTable::operator()(int a, int b) const {
  if (a < 0 || b < 0 || b >= b_count_) throw std::out_of_range("no such numbered name");
  return names_.at(static_cast<std::size_t>(a * b_count_ + b));
}

std::string PeriodCellName(char letter, int group, int column) {
  return IndexedName(std::string_view(&letter, 1), group, 2, column, 1);
}

namespace {

const RowCodeIndex& RowsOf(util::TableArray& view, RowCodeIndex& index, int column) {
  if (index.built) return index;
  index.built = true;
  for (view.First(); !view.Eof(); view.Next())
    index.first_rows.emplace_back(CurrentRowCode(view, column), view.Current());
  // Stable: of equal codes the first row stays first, as the walk from the first row finds it.
  auto by_code = [](const auto& a, const auto& b) { return a.first < b.first; };
  if (!std::is_sorted(index.first_rows.begin(), index.first_rows.end(), by_code))
    std::stable_sort(index.first_rows.begin(), index.first_rows.end(), by_code);
  view.MoveTo(-1);
  return index;
}

void SelectRow(util::TableArray& view, ViewDeleter* deleter, LookupCache::Map* map, int row_code) {
  const int column = RowCodeColumn(view, map);
  if (!view.Eof() && CurrentRowCode(view, column) == row_code) return;
  if (deleter == nullptr) {  // a view made elsewhere: the walk from the first row
    view.First();
    while (!view.Eof() && CurrentRowCode(view, column) != row_code) view.Next();
    return;
  }
  const auto& rows = RowsOf(view, deleter->lookups->rows, column).first_rows;
  auto it = std::lower_bound(rows.begin(), rows.end(), row_code,
                             [](const auto& entry, int code) { return entry.first < code; });
  view.MoveTo(it != rows.end() && it->first == row_code ? it->second : -1);
}

}  // namespace

void SelectFormRow(ProfileContext& ctx, const TableRef& view, int row_code) {
  if (!view) return;
  ViewDeleter* deleter = DeleterOf(view);
  SelectRow(*view, deleter, MapOf(ctx, deleter), row_code);
}

double ReadFormCell(ProfileContext& ctx, const TableRef& view, TStatForm slot, int row_code,
                    int group, int column) {
  if (!view) return 0;
  ViewDeleter* deleter = DeleterOf(view);
  LookupCache::Map* map = MapOf(ctx, deleter);
  SelectRow(*view, deleter, map, row_code);
  if (view->Eof()) return 0;
  return CellAsDouble(*view, CellColumn(*view, map, FormLayout[slot].Letter, group, column));
}

double FormValue(ProfileContext& ctx, const FormView& view, int group, int row_code, int column) {
  if (column == 0) column = view.DefaultColumn;
  return ReadFormCell(ctx, view.Rows, view.CurForm, row_code, group, column);
}

double PrevNiokrValue(ProfileContext& ctx, const FormView& PrevNiokrView, int group, int row_code,
                      int column) {
  if (column == 0) column = PrevNiokrView.DefaultColumn;
  return ReadFormCell(ctx, PrevNiokrView.Rows, sfNiokrPrev, row_code, group, column);
}

std::uint8_t BlockStartMonth(const CommandSnapshot& command) {
  return static_cast<std::uint8_t>(command.Options.CB2 ? 12 : command.Options.CBM + 1);
}

std::uint8_t StepBackMonth(ProfileContext& ctx, const FormView& view, std::uint8_t month, int row_a,
                           int row_b) {
  while (month > 1 &&
         FormValue(ctx, view, month, row_a, 1) + FormValue(ctx, view, month, row_b, 1) == 0)
    --month;
  return month;
}

std::uint8_t BlockMonth(ProfileContext& ctx, const FormView& view, MonthCheck check) {
  return StepBackMonth(ctx, view, BlockStartMonth(ctx.Command), check.row_a, check.row_b);
}

bool MonthHasData(ProfileContext& ctx, const FormView& view, std::uint8_t month, MonthCheck check) {
  return FormValue(ctx, view, month, check.row_a, 1) +
             FormValue(ctx, view, month, check.row_b, 1) !=
         0;
}

std::string FormatNumber(double value, int precision, int digits) {
  // An overflowing sum or ratio is no figure to show: its place stays empty, as for nothing.
  if (!std::isfinite(value)) return {};
  return platform::FormatFixedNumber(value, precision, digits);
}

double Percent(double num, double den) { return den != 0 ? num / den * 100 : 0; }

std::string PercentText(double num, double den) {
  if (den == 0) return {};
  return FormatNumber(num / den * 100, 6, 1);
}

int YearNumber(std::string_view year_text) { return IntegerOfText(year_text); }

std::string MonthAfter(int month, std::string_view year_text) {
  std::string d;
  if (month == 12) {
    d = "01.";
    d += std::to_string(YearNumber(year_text) + 1);
  } else {
    d += util::ZeroPadInt(2, month + 1);
    d += '.';
    d += year_text;
  }
  return d;
}

}  // namespace indicators
