// Writes dBASE III tables in the text layout, with an optional ".dbt" memo file.
// Used to lay out demo installations; the program itself never writes tables.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace dbf {

struct WriterField {
  std::string name;  // at most 10 characters
  char type = 'C';   // C, N, D, L or M
  std::uint8_t len = 10;
  std::uint8_t dec = 0;
};

/// Streams records to a ".dbf" file (and its ".dbt" when a field is a memo).
/// Texts are written as given: convert them to the table's code page first.
class DbfWriter {
 public:
  /// `base` is the path without extension; the extension case is given by `upper_ext`.
  DbfWriter(const std::filesystem::path& base, std::vector<WriterField> fields,
            bool upper_ext = false);
  ~DbfWriter();
  DbfWriter(const DbfWriter&) = delete;
  DbfWriter& operator=(const DbfWriter&) = delete;

  bool ok() const { return data_ != nullptr; }
  std::size_t FieldIndex(std::string_view name) const;  // npos when absent

  /// Starts a record with every field blank.
  void BeginRecord(bool deleted = false);
  void SetText(std::size_t field, std::string_view text);
  void SetNumber(std::size_t field, double value);
  void SetDate(std::size_t field, int year, int month, int day);
  void SetLogical(std::size_t field, bool value);
  /// Stores the text in the memo file and its block number in the field.
  void SetMemo(std::size_t field, std::string_view text);
  void EndRecord();

  /// Writes the header with the final record count and `updated` (a date-time) as the date
  /// of the last update, and closes the files.
  bool Finish(double updated);

 private:
  std::vector<WriterField> fields_;
  std::vector<std::size_t> offsets_;
  std::size_t record_length_ = 1;
  std::string record_;
  std::uint32_t records_ = 0;
  std::FILE* data_ = nullptr;
  std::FILE* memo_ = nullptr;
  std::uint32_t next_memo_block_ = 1;
};

}  // namespace dbf
