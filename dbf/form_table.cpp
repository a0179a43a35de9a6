#include "dbf/form_table.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <future>
#include <new>
#include <system_error>
#include <vector>

#include "dbf/table_check.h"
#include "util/strings.h"

namespace dbf {

namespace {

/// A list item read as a field position: an optional sign and digits; -1 when
/// it is no integer or lies outside 0..254.
int ItemPosition(std::string_view item) {
  std::size_t i = 0;
  bool negative = false;
  if (i < item.size() && (item[i] == '+' || item[i] == '-')) negative = item[i++] == '-';
  if (i == item.size()) return -1;
  long value = 0;
  for (; i < item.size(); ++i) {
    if (item[i] < '0' || item[i] > '9') return -1;
    value = value * 10 + (item[i] - '0');
    if (value > 254) return -1;
  }
  if (negative && value != 0) return -1;
  return static_cast<int>(value);
}

std::vector<std::uint8_t> FieldPositions(const TDBF_Data& reader, std::string_view list) {
  std::vector<std::uint8_t> positions;
  if (list.empty()) {
    for (int i = 0; i < reader.FieldCount(); ++i) positions.push_back(static_cast<std::uint8_t>(i));
    return positions;
  }
  util::ArInt found;
  for (const std::string& piece : util::SplitString(list, ";")) {
    std::string_view item = util::TrimmedView(piece);
    int p = reader.FieldIndex(item);
    if (p == 255) p = ItemPosition(item);
    if (p >= 0 && p < reader.FieldCount()) util::AppendInt(found, p);
  }
  for (std::int32_t p : found) positions.push_back(static_cast<std::uint8_t>(p));
  return positions;
}

// How the value of one column reaches its cell. The direct paths store exactly
// what SetValue stores from the reader's value, without the text round trip.
enum class CellPath {
  kNumberToFloat,  // text-layout N or F into vkFloat: ParseNumber, then SetDouble
  kNumberToInt,    // text-layout N into vkInt64: integral values below 10^15
  kText,           // text-layout C into vkString
  kDate,           // text-layout D into vkDateTime: always a midnight of years 1..9999
  kBool,           // L into vkBoolean
  kThroughText,    // every other field: SetValue of the reader's value
};

struct ColumnPlan {
  std::uint8_t position = 0;
  CellPath path = CellPath::kThroughText;
};

CellPath PathOf(const TDBF_FieldDef& def, std::uint8_t kind, bool typed_layout) {
  if (typed_layout) return def.FieldType == 'L' ? CellPath::kBool : CellPath::kThroughText;
  switch (def.FieldType) {
    case 'N':
      return kind == util::vkFloat ? CellPath::kNumberToFloat : CellPath::kNumberToInt;
    case 'F':
      return CellPath::kNumberToFloat;
    case 'C':
      return CellPath::kText;
    case 'D':
      return CellPath::kDate;
    case 'L':
      return CellPath::kBool;
    default:
      return CellPath::kThroughText;
  }
}

/// True when a number text has at most 15 significant digits and no exponent,
/// so SetDouble of its ParseNumber value stores what SetValue would.
bool HasFewDigits(std::string_view text) {
  int significant = 0;
  bool leading = true;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      if (c != '0') leading = false;
      if (!leading && ++significant > 15) return false;
    } else if (c != ' ' && c != '+' && c != '-' && c != '.' && c != ',') {
      return false;
    }
  }
  return true;
}

std::string_view UpToNul(std::string_view s) {
  std::size_t nul = s.find('\0');
  return nul == std::string_view::npos ? s : s.substr(0, nul);
}

// 10^k, exact in long double for k <= 27.
constexpr std::array<long double, 20> MakePow10() {
  std::array<long double, 20> p{};
  p[0] = 1;
  for (std::size_t k = 1; k < p.size(); ++k) p[k] = p[k - 1] * 10;
  return p;
}
constexpr auto kPow10 = MakePow10();

// Up to 3 decimals a division in double gives what rounding the long double quotient to
// double gives. For a mantissa below 10^15, x = m / 10^d in [2^E, 2^(E+1)) is either a value
// halfway between two doubles or at least 2^(E-53) / 10^d away from every such value, which
// for 10^d < 2^11 is more than the 2^(E-64) within which the long double could round onto
// one: so rounding twice never differs from rounding once.
constexpr double kPow10Double[] = {1, 10, 100, 1000};
constexpr int kDoubleDecimals = 3;

/// The index of the first byte of p[0..n) that is not a blank; n when there is none.
std::size_t SkipBlanks(const char* p, std::size_t n) {
  if (std::endian::native == std::endian::little && n >= 8) {
    // Eight bytes at a time, the last eight overlapping: a blank field of up to 16 bytes,
    // the commonest cell, costs two comparisons.
    constexpr std::uint64_t kBlanks = 0x2020202020202020ULL;
    auto first_non_blank = [](std::uint64_t word) {
      return static_cast<std::size_t>(std::countr_zero(word) / 8);
    };
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      std::uint64_t word;
      std::memcpy(&word, p + i, 8);
      if ((word ^= kBlanks) != 0) return i + first_non_blank(word);
    }
    if (i == n) return n;
    std::uint64_t last;
    std::memcpy(&last, p + n - 8, 8);
    return (last ^= kBlanks) != 0 ? n - 8 + first_non_blank(last) : n;
  }
  std::size_t i = 0;
  while (i < n && p[i] == ' ') ++i;
  return i;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

/// A stored number of the plain form: blanks, an optional sign, digits,
/// optionally "." and digits, blanks, then the end of the field or a NUL; at
/// most 19 digits of which at most 15 significant. Blanks alone read as 0.
struct PlainNumber {
  bool ok = false;
  double value = 0;          // what ParseNumber gives for the text, as a double
  bool integral = false;     // no decimals: value is -mantissa or mantissa
  std::int64_t integer = 0;  // the value when integral
};

PlainNumber ParsePlainNumber(std::string_view field) {
  const char* p = field.data();
  const std::size_t n = field.size();
  std::size_t i = SkipBlanks(p, n);
  if (i == n || p[i] == '\0') return {true, 0.0, true, 0};  // a blank field: ParseNumber's 0
  bool negative = false;
  if (p[i] == '-' || p[i] == '+') negative = p[i++] == '-';
  // Digits past the 19th may wrap the mantissa: such a text is refused below.
  std::uint64_t mantissa = 0;
  const std::size_t integer_begin = i;
  while (i < n && IsDigit(p[i]))
    mantissa = mantissa * 10 + static_cast<std::uint64_t>(p[i++] - '0');
  const std::size_t integer_digits = i - integer_begin;
  if (integer_digits == 0) return {};
  std::size_t decimals = 0;
  if (i < n && p[i] == '.') {
    const std::size_t decimals_begin = ++i;
    while (i < n && IsDigit(p[i]))
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(p[i++] - '0');
    decimals = i - decimals_begin;
    if (decimals == 0) return {};
  }
  i += SkipBlanks(p + i, n - i);
  if (i < n && p[i] != '\0') return {};
  if (integer_digits + decimals > 19) return {};
  // The mantissa is exact (at most 19 digits); at most 15 significant: below 10^15.
  constexpr std::uint64_t kFifteenDigits = 1'000'000'000'000'000;
  if (mantissa >= kFifteenDigits) return {};
  if (mantissa == 0) return {true, 0.0, true, 0};  // never a negative zero
  const auto signed_mantissa =
      negative ? -static_cast<std::int64_t>(mantissa) : static_cast<std::int64_t>(mantissa);
  if (decimals == 0) return {true, static_cast<double>(signed_mantissa), true, signed_mantissa};
  if (decimals <= kDoubleDecimals)
    return {true, static_cast<double>(signed_mantissa) / kPow10Double[decimals]};
  // The same exact arithmetic as ParseNumber: m, then one correctly rounded division.
  long double value = static_cast<long double>(mantissa) / kPow10[decimals];
  return {true, static_cast<double>(negative ? -value : value)};
}

void StoreNumberAsFloat(util::TableArray& table, int column, std::string_view field) {
  PlainNumber plain = ParsePlainNumber(field);
  if (plain.ok) return table.SetDouble(column, plain.value);
  std::string_view text = UpToNul(field);
  double value = static_cast<double>(util::ParseNumber(text));
  if (HasFewDigits(text))
    table.SetDouble(column, value);
  else
    table.SetValue(util::Variant(std::int64_t{column} + 1), util::Variant(value));
}

void StoreNumberAsInt(util::TableArray& table, int column, std::string_view field) {
  PlainNumber plain = ParsePlainNumber(field);
  // Below 10^15, so its general text is the plain integer.
  if (plain.integral) return table.SetInt64(column, plain.integer);
  double value = plain.ok ? plain.value : static_cast<double>(util::ParseNumber(UpToNul(field)));
  // An integral double below 10^15 has the plain integer as its general text.
  if (std::fabs(value) < 1e15 && value == std::trunc(value))
    table.SetInt64(column, static_cast<std::int64_t>(value));
  else
    table.SetValue(util::Variant(std::int64_t{column} + 1), util::Variant(value));
}

/// The text a text-layout C field's cell holds: up to a NUL, trimmed, code page converted.
std::string CellText(const TDBF_Data& reader, std::uint8_t position) {
  std::string text(util::TrimmedView(UpToNul(reader.RawField(position))));
  // The conversions map no byte to or from codes 0..32: trimming first is the same.
  if (reader.CodePageMode() == kCodePageDosToWin)
    util::DosToWinInPlace(text.data(), text.size());
  else if (reader.CodePageMode() == kCodePageWinToDos)
    util::WinToDosInPlace(text.data(), text.size());
  return text;
}

/// The field position whose text decides a record under `only`; -1 when every record is kept.
int FilterPosition(const TDBF_Data& reader, const std::vector<ColumnPlan>& plans,
                   const RecordFilter* only) {
  if (only == nullptr) return -1;
  const std::uint8_t key = reader.FieldIndex(only->key_field);
  for (const ColumnPlan& plan : plans)
    if (plan.position == key && plan.path == CellPath::kText) return key;
  return -1;
}

void StoreDirect(TDBF_Data& reader, util::TableArray& table, int column, const ColumnPlan& plan) {
  switch (plan.path) {
    case CellPath::kNumberToFloat:
      return StoreNumberAsFloat(table, column, reader.RawField(plan.position));
    case CellPath::kNumberToInt:
      return StoreNumberAsInt(table, column, reader.RawField(plan.position));
    case CellPath::kText:
      return table.SetString(column, CellText(reader, plan.position));
    case CellPath::kDate: {
      util::Variant v = reader.FieldByIndex(plan.position);
      return table.SetDateTime(column, v.AsDateTime().days);
    }
    case CellPath::kBool:
      return table.SetBool(column, reader.FieldByIndex(plan.position).AsBool());
    case CellPath::kThroughText:
      break;
  }
  table.SetValue(util::Variant(std::int64_t{column} + 1), reader.FieldByIndex(plan.position));
}

/// The reference path: the reader's value through SetValue's text form.
void StoreThroughText(TDBF_Data& reader, util::TableArray& table, int column,
                      const ColumnPlan& plan) {
  util::Variant v = reader.FieldValue(util::Variant(std::int64_t{plan.position}));
  if (!reader.TypedLayout() && reader.GetFieldDef(plan.position).FieldType == 'F' &&
      v.Type() == util::VarType::String)
    v = util::Variant(static_cast<double>(util::ParseNumber(v.AsString())));
  table.SetValue(util::Variant(std::int64_t{column} + 1), v);
}

/// Records first..last (1-based) of a walk.
struct RecordRange {
  std::uint32_t first = 1;
  std::uint32_t last = 0;
};

/// How a load takes the records of a range into its table.
struct RecordWalk {
  const std::vector<ColumnPlan>& plans;
  bool include_deleted = false;
  bool direct_values = true;
  const RecordFilter* only = nullptr;
  int filter_position = -1;
};

void LoadRecords(TDBF_Data& reader, util::TableArray& table, const RecordWalk& walk,
                 RecordRange range) {
  const int columns = static_cast<int>(walk.plans.size());
  for (reader.GoTo(range.first); !reader.Eof() && reader.RecNo() <= range.last; reader.Next(true)) {
    bool deleted = reader.IsDeleted();
    if (deleted && !walk.include_deleted) continue;
    if (walk.filter_position >= 0 && !walk.only->keys.contains(CellText(
                                         reader, static_cast<std::uint8_t>(walk.filter_position))))
      continue;
    table.AddRow(static_cast<std::int32_t>(reader.RecNo()));
    table.MarkRow(deleted, -1);
    for (int k = 0; k < columns; ++k) {
      if (walk.direct_values)
        StoreDirect(reader, table, k, walk.plans[k]);
      else
        StoreThroughText(reader, table, k, walk.plans[k]);
    }
  }
}

// A large table is read in up to kMaxParts ranges of at least kPartRecords records side by
// side: the walk over its records, not the disk, is what takes the time.
constexpr std::uint32_t kPartRecords = 40'000;
constexpr std::uint32_t kMaxParts = 4;

std::vector<RecordRange> RangesOf(std::uint32_t records) {
  const std::uint32_t parts = std::clamp<std::uint32_t>(records / kPartRecords, 1, kMaxParts);
  std::vector<RecordRange> ranges;
  std::uint32_t first = 1;
  for (std::uint32_t i = 0; i < parts; ++i) {
    const std::uint32_t count = records / parts + (i < records % parts ? 1 : 0);
    ranges.push_back({first, first + count - 1});
    first += count;
  }
  return ranges;
}

/// Only the direct paths read nothing beyond the record (no memo), so only they may be
/// split: the memo damage a walk meets would not add up across readers.
bool AllDirect(const std::vector<ColumnPlan>& plans) {
  return std::all_of(plans.begin(), plans.end(),
                     [](const ColumnPlan& plan) { return plan.path != CellPath::kThroughText; });
}

/// `count` more readers of the table; none when one of them cannot be opened.
std::vector<std::unique_ptr<TDBF_Data>> OpenParts(const std::string& file_name, std::size_t count,
                                                  const platform::Clock* clock) {
  std::vector<std::unique_ptr<TDBF_Data>> readers;
  for (std::size_t i = 0; i < count; ++i) {
    readers.push_back(std::make_unique<TDBF_Data>(file_name, "r", 0, true, true, clock));
    if (!readers.back()->IsOpen()) return {};
  }
  return readers;
}

/// The error of a table whose records did not fit, with the counts of its header.
TableMemoryError MemoryErrorOf(const std::string& file_name) {
  TDBF_Data header(file_name, "r", 0, false, false);
  return TableMemoryError(file_name, header.RecordCount(), header.ReadHeader().RecordLength);
}

}  // namespace

util::TValueKind FieldTypeToKind(char type_letter, bool has_decimals, std::uint8_t default_kind) {
  switch (type_letter) {
    case 'B':
    case 'C':
    case 'M':
    case 'P':
      return util::vkString;
    case 'D':
    case 'T':
    case 'd':
      return util::vkDateTime;
    case 'F':
      return util::vkFloat;
    case 'L':
      return util::vkBoolean;
    case 'N':
      return has_decimals ? util::vkFloat : util::vkInt64;
    case 'I':
      return util::vkInt64;
    default:
      if (default_kind >= util::vkInt64 && default_kind <= util::vkWideString)
        return static_cast<util::TValueKind>(default_kind);
      return util::vkString;
  }
}

std::unique_ptr<util::TableArray> LoadFormTable(const std::string& file_name,
                                                const std::string& field_list, bool include_deleted,
                                                bool direct_values, const RecordFilter* only,
                                                std::vector<std::string>* warnings,
                                                const platform::Clock* clock) try {
  std::string_view list = util::TrimmedView(field_list);
  TDBF_Data reader(file_name, "r", 1, true, true, clock);
  if (!reader.IsOpen()) return nullptr;

  std::vector<std::uint8_t> positions = FieldPositions(reader, list);
  if (positions.empty()) {
    reader.Close();
    return nullptr;
  }

  auto table = std::make_unique<util::TableArray>();
  table->SetClock(clock);
  std::vector<ColumnPlan> plans;
  for (std::uint8_t p : positions) {
    TDBF_FieldDef def = reader.GetFieldDef(p);
    util::TValueKind kind = FieldTypeToKind(def.FieldType, def.Dec > 0, util::vkString);
    table->AddColumn(util::TrimmedView(def.Name), kind, 0);
    plans.push_back({p, PathOf(def, kind, reader.TypedLayout())});
  }

  const int filter_position = FilterPosition(reader, plans, only);
  const RecordWalk walk{plans, include_deleted, direct_values, only, filter_position};
  std::vector<RecordRange> ranges = RangesOf(reader.RecordCount());
  std::vector<std::unique_ptr<TDBF_Data>> part_readers;
  if (ranges.size() > 1 && direct_values && AllDirect(plans))
    part_readers = OpenParts(file_name, ranges.size() - 1, clock);
  if (part_readers.empty()) ranges = {{1, reader.RecordCount()}};
  if (filter_position < 0) table->ReserveRows(reader.RecordCount());
  if (ranges.size() == 1) {
    LoadRecords(reader, *table, walk, ranges.front());
  } else {
    // The ranges after the first are read side by side into tables of their own, then
    // appended in order, their readers' odd deletion marks added to the first's.
    std::vector<util::TableArray> parts(part_readers.size());
    std::vector<std::future<void>> loads;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      for (const util::FieldRec& column : table->Columns())
        parts[i].AddColumn(column.Name, column.Kind, column.Size);
      auto load = [&walk, &ranges, &parts, &part_readers, i] {
        LoadRecords(*part_readers[i], parts[i], walk, ranges[i + 1]);
      };
      try {
        loads.push_back(std::async(std::launch::async, load));
      } catch (const std::system_error&) {
        loads.push_back(std::async(std::launch::deferred, load));  // on this thread
      }
    }
    LoadRecords(reader, *table, walk, ranges.front());
    for (std::future<void>& load : loads) load.wait();
    for (std::future<void>& load : loads) load.get();
    for (std::size_t i = 0; i < parts.size(); ++i) {
      table->AppendRows(std::move(parts[i]));
      reader.TakeOddMarksOf(*part_readers[i]);
      part_readers[i]->Close();
    }
  }
  table->Seal();
  if (warnings)
    for (std::string& warning : RecordWarnings(reader, file_name))
      warnings->push_back(std::move(warning));
  reader.Close();
  return table;
} catch (const std::bad_alloc&) {
  throw MemoryErrorOf(file_name);  // the reader and the rows read so far are gone by now
}

void ReadFieldDefs(const std::string& file_name, TDBF_Fields& fields) {
  TDBF_Data reader(file_name, "r", 0, true, true);
  fields = reader.Fields();
  reader.Close();
}

}  // namespace dbf
