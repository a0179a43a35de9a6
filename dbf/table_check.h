// What a command tells the user about a table it reads without refusing it: a
// header that disagrees with the file, a file that is no table at all, and a
// table too large for the memory at hand.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "dbf/dbf_data.h"

namespace dbf {

/// A version byte some dBASE, FoxPro or Visual FoxPro program writes, or the typed layout's
/// 0x7F and 0xFF.
bool KnownVersion(std::uint8_t version);

/// The warnings about an open table (code page 1251 texts, each naming the ".dbf" file):
/// a header or record length that cannot be right, a record count other than the
/// records the file holds (a table cut right after its header says so), an unknown
/// version byte, fields that leave bytes of the record unread (so every value is read
/// from the wrong place), a typed-layout version byte on fields laid out as text. A table
/// is still read as its header says; these only name the damage.
std::vector<std::string> HeaderWarnings(const TDBF_Data& table, const std::string& file_name);

/// What the records read so far tell: deletion marks that are neither a blank nor "*" (the
/// records are shifted against the header); a memo file that is missing, no regular file,
/// cannot be opened or is empty while memo values were read (naming the ".dbt" file), memos
/// that point past its end or lack their end mark. Ask after the walk.
std::vector<std::string> RecordWarnings(const TDBF_Data& table, const std::string& file_name);

/// A field of `required` the table lacks or has more than once.
std::vector<std::string> FieldWarnings(const TDBF_Data& table, const std::string& file_name,
                                       std::initializer_list<std::string_view> required);

/// One warning when fields that are read as numbers (the names of the ";" list
/// `number_fields`, as LoadFormTable takes it, other than those of `others`) have a type
/// letter the loader reads as no number (a C, D or L where an N was): it names the first
/// such field and its letter, and how many there are.
std::vector<std::string> NumberTypeWarnings(const TDBF_Data& table, const std::string& file_name,
                                            std::string_view number_fields,
                                            std::initializer_list<std::string_view> others);

/// Opens the table (path without extension) and tells when the texts of its first records
/// are in the other Russian code page (866 or 1251) than the one they are read in, as its
/// code page byte (or the lack of one) decides: every letter is then shown as another.
std::vector<std::string> CodePageWarnings(const std::string& file_name);

/// Opens the table (path without extension) for its header alone and gives its
/// warnings, those of FieldWarnings for `required` and of NumberTypeWarnings for
/// `number_fields` and those of CodePageWarnings among them; when it cannot be opened because it is
/// no regular file (a FIFO, a directory, a device) or the system refuses it, that one warning. A
/// missing table gives none: its callers report it their own way.
std::vector<std::string> TableWarnings(const std::string& file_name,
                                       std::initializer_list<std::string_view> required = {},
                                       std::string_view number_fields = {});

/// The text of a table that could not be opened ("… is not a regular file"); empty
/// for kNone and kNoFile.
std::string OpenFailureText(const std::string& file_name, TOpenFailure failure);

/// A table whose records do not fit into the memory: "not enough memory to load
/// TABLE.dbf (N records of M bytes)".
class TableMemoryError : public std::runtime_error {
 public:
  TableMemoryError(const std::string& file_name, std::uint64_t records,
                   std::uint64_t record_length);
  /// The same error once more, from its text.
  explicit TableMemoryError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace dbf
