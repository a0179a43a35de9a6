/*
 * Switches on the held type, so each branch calls the one accessor that cannot throw, and returns
 * the text as a new string.
 */
#include "util/variant.h"

#include "platform/regional.h"
#include "platform/text.h"

namespace util {

std::string VariantText(const Variant& value, std::string_view null_default) {
  switch (value.Type()) {
    case VarType::Null:
      return std::string(null_default);
    case VarType::String:
      return value.AsString();
    case VarType::WideString:
      return platform::Utf16ToCp1251(value.AsWideString());
    case VarType::Boolean:
      return value.AsBool() ? "True" : "False";
    case VarType::Int64:
      return std::to_string(value.AsInt64());
    case VarType::Double:
      return platform::FormatGeneralNumber(value.AsDouble());
    case VarType::DateTime:
      return platform::FormatDateTime(value.AsDateTime().days);
  }
  // Reached when no case matches, as for a variant left valueless by an exception: its index is
  // npos.
  return std::string(null_default);
}

}  // namespace util
