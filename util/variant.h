// The tagged value returned by the DBF reader and stored by the table of values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace util {

/// A date-time: days counted from 30 December 1899, the fraction being the time of day.
struct DateTime {
  double days = 0;
  friend bool operator==(const DateTime&, const DateTime&) = default;
};

enum class VarType { Null, String, WideString, Boolean, Int64, Double, DateTime };

/// Holds Null, an 8-bit (code page 1251) string, a wide string, a Boolean, a
/// 64-bit integer, a double or a date-time. Default-constructed it is Null.
class Variant {
 public:
  Variant() = default;
  Variant(std::string s) : value_(std::move(s)) {}
  Variant(const char* s) : value_(std::string(s)) {}
  Variant(std::u16string s) : value_(std::move(s)) {}
  Variant(const char16_t* s) : value_(std::u16string(s)) {}  // not the bool constructor
  Variant(bool b) : value_(b) {}
  Variant(int i) : value_(std::int64_t{i}) {}
  Variant(std::int64_t i) : value_(i) {}
  Variant(double d) : value_(d) {}
  Variant(DateTime dt) : value_(dt) {}

  VarType Type() const { return static_cast<VarType>(value_.index()); }
  bool IsNull() const { return Type() == VarType::Null; }
  bool IsText() const { return Type() == VarType::String || Type() == VarType::WideString; }
  /// Integer or floating type (a Boolean is neither).
  bool IsNumeric() const { return Type() == VarType::Int64 || Type() == VarType::Double; }

  // Accessors of the held alternative; calling one for another type is a programming error.
  const std::string& AsString() const { return std::get<std::string>(value_); }
  const std::u16string& AsWideString() const { return std::get<std::u16string>(value_); }
  bool AsBool() const { return std::get<bool>(value_); }
  std::int64_t AsInt64() const { return std::get<std::int64_t>(value_); }
  double AsDouble() const { return std::get<double>(value_); }
  DateTime AsDateTime() const { return std::get<DateTime>(value_); }

  friend bool operator==(const Variant&, const Variant&) = default;

 private:
  std::variant<std::monostate, std::string, std::u16string, bool, std::int64_t, double, DateTime>
      value_;
};

/// The text form of a Variant, as the table of values converts and compares
/// cells: an integer in plain decimal ("-12"), a double in general format with
/// up to 15 significant digits and "," ("12,5"), a date-time "dd.mm.yyyy"
/// followed by " h:nn:ss" unless it is midnight, a string unchanged, a wide
/// string converted to 1251, a Boolean "True" or "False", Null as `null_default`.
std::string VariantText(const Variant& value, std::string_view null_default);

}  // namespace util
