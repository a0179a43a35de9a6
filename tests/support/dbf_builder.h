// Test-only builder of DBF tables and their ".dbt" memo files, as bytes: both
// layouts, memo texts and block chains, deleted marks, code page 866 text and
// headers that lie (record count, lengths, missing descriptor terminator).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "dbf/memory_file.h"

namespace dbftest {

class DbfBuilder {
 public:
  /// 0x03 (or 0x83 with memos) is the text layout; 0x7F or 0xFF the typed one.
  explicit DbfBuilder(std::uint8_t version = 0x03);

  /// Adds a field; in the typed layout its record bytes follow the size table.
  DbfBuilder& Field(std::string name, char type, std::uint8_t len, std::uint8_t dec = 0);
  /// A raw 32-byte descriptor as stored (odd names, junk bytes); takes `size`
  /// record bytes.
  DbfBuilder& RawDescriptor(std::string bytes32, std::uint16_t size);

  /// Starts a record: blanks in the text layout, zero bytes in the typed one.
  DbfBuilder& Record(bool deleted = false);
  /// Field bytes of the current record, left-aligned and padded with blanks.
  DbfBuilder& Text(std::size_t field, std::string_view text);
  /// Field bytes right-aligned in blanks (numbers, memo block numbers).
  DbfBuilder& Right(std::size_t field, std::string_view text);
  /// Raw field bytes at the field's start (typed values); shorter than the field is allowed.
  DbfBuilder& Bytes(std::size_t field, std::string_view bytes);
  /// A little-endian unsigned number filling the field's bytes.
  DbfBuilder& UInt(std::size_t field, std::uint64_t value);
  /// The whole current record (deletion byte included) as stored.
  DbfBuilder& RawRecord(std::string bytes);

  /// Text-layout memo: the text and a 0x1A from the next free block on; the
  /// first block number. `terminate` false leaves the 0x1A out.
  std::uint32_t TextMemo(std::string_view text, bool terminate = true);
  /// Typed-layout memo: 508-byte parts chained by their links; the first block.
  std::uint32_t TypedMemo(std::string_view text);
  /// One raw 512-byte memo block (shorter is padded with zeros).
  DbfBuilder& MemoBlock(std::uint32_t block, std::string bytes);
  /// The next free block stored at offset 0 of the memo file (default: the
  /// block after the last one written).
  DbfBuilder& NextFree(std::uint32_t block);

  // Odd headers: stored numbers that differ from the real layout.
  DbfBuilder& StoredRecordCount(std::uint32_t count);
  DbfBuilder& StoredHeaderLength(std::uint16_t length);
  DbfBuilder& StoredRecordLength(std::uint16_t length);
  DbfBuilder& NoTerminator();
  /// Leaves out the final 0x1A end-of-file byte.
  DbfBuilder& NoEofMarker();
  /// The language-driver byte at offset 29 (0 unless set).
  DbfBuilder& LanguageDriver(std::uint8_t marking);

  std::uint16_t RecordLength() const { return record_length_; }
  std::string Dbf() const;
  /// The memo file; empty when no memo was added.
  std::string Dbt() const;
  bool HasMemo() const { return !memo_blocks_.empty() || next_free_set_; }

  /// Puts base + ".dbf" (and ".dbt" when there are memos) into a memory file class.
  void Install(dbf::TMemoryFileClass& files, const std::string& base) const;
  /// Writes base + ".dbf" (and ".dbt") to disk; false when a file cannot be written.
  bool WriteFiles(const std::string& base) const;

 private:
  struct FieldInfo {
    std::string descriptor;  // 32 bytes
    std::uint16_t offset = 0;
    std::uint16_t size = 0;
  };
  std::string& Current();

  std::uint8_t version_;
  bool typed_;
  std::vector<FieldInfo> fields_;
  std::uint16_t record_length_ = 1;
  std::vector<std::string> records_;
  std::map<std::uint32_t, std::string> memo_blocks_;
  std::uint32_t next_block_ = 1;
  std::uint32_t next_free_ = 0;
  bool next_free_set_ = false;
  bool has_count_ = false, has_header_length_ = false, has_record_length_ = false;
  std::uint32_t stored_count_ = 0;
  std::uint16_t stored_header_length_ = 0, stored_record_length_ = 0;
  bool terminator_ = true;
  bool eof_marker_ = true;
  std::uint8_t language_driver_ = 0;
};

/// UTF-8 text as code page 866 bytes (for fixtures of Cyrillic text).
std::string Cp866(std::string_view utf8);

}  // namespace dbftest
