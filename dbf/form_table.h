// The form table loader: copies the live records of a statistical-form DBF
// table into a TableArray, one row per record in file order, with the columns
// a ";" field list names.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "dbf/dbf_data.h"
#include "util/table_array.h"

namespace dbf {

/// The records a load keeps of a key field's values: those whose text-layout C field
/// `key_field` reads (as its cell would hold it: code page converted, trimmed) as one of
/// `keys`. A key field that is not a loaded C column of the text layout keeps every record.
struct RecordFilter {
  std::string key_field;
  std::unordered_set<std::string> keys;
};

/// Loads a table (path without extension). `field_list` holds field names
/// (ignoring the case of A-Z) or 0-based positions 0..254 separated by ";",
/// each trimmed; items naming no field of the table are skipped; an empty list
/// loads every field. Row ids are the record numbers, row marks the deletion
/// marks. Waits (WaitMode 1, paused by `clock`) for a data file that cannot be opened at
/// once; the table gets the clock too (TableArray::SetClock). Without a clock it tries once.
/// nullptr when the table cannot be opened or no item names a field. Throws
/// TableMemoryError when its records do not fit into memory.
///
/// Cells hold what SetValue stores from the reader's value; text-layout F
/// fields are read with ParseNumber first. `direct_values` false sends every
/// cell through SetValue (the reference the direct path is checked against).
/// `only`, when set, leaves out the records it does not keep; the rows kept are those
/// of the whole load, ids and cells alike. `warnings`, when set, gets what the walk
/// found wrong with the records (RecordWarnings).
std::unique_ptr<util::TableArray> LoadFormTable(
    const std::string& file_name, const std::string& field_list, bool include_deleted = false,
    bool direct_values = true, const RecordFilter* only = nullptr,
    std::vector<std::string>* warnings = nullptr, const platform::Clock* clock = nullptr);

/// A copy of the table's field set; Count 0 when it cannot be opened.
void ReadFieldDefs(const std::string& file_name, TDBF_Fields& fields);

/// The column kind of a DBF type letter: B C M P vkString; D T d vkDateTime;
/// F vkFloat; L vkBoolean; N vkFloat with decimals, else vkInt64; I vkInt64;
/// any other letter `default_kind` when it is a kind (1..6), else vkString.
util::TValueKind FieldTypeToKind(char type_letter, bool has_decimals, std::uint8_t default_kind);

}  // namespace dbf
