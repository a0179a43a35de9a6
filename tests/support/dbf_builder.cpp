/*
 * Collects descriptors, records and memo blocks in memory and lays them out as file bytes only in
 * Dbf and Dbt, which Install and WriteFiles call. Fields must be added before the first record,
 * because a record takes its length when it starts. The memo calls return a block number, which
 * the caller then puts into a record field, for example with Right or UInt. Header numbers come
 * from the real content unless a Stored call replaced them; such a call changes the number alone,
 * not the layout.
 */
#include "support/dbf_builder.h"

#include <algorithm>
#include <fstream>

#include "dbf/dbf_data.h"
#include "platform/text.h"
#include "util/strings.h"

namespace dbftest {

namespace {

// Overwrites bytes in place, lowest first, so the string must already reach at + bytes. The value
// 300 in two bytes becomes 0x2C, 0x01.
void PutLe(std::string& out, std::size_t at, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<char>(value >> (8 * i));
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

// The mask drops the top bit, so 0x7F and 0xFF are both typed, while 0x83 becomes 0x03 and is not.
DbfBuilder::DbfBuilder(std::uint8_t version)
    : version_(version), typed_((version & 0x7F) == 0x7F) {}

DbfBuilder& DbfBuilder::Field(std::string name, char type, std::uint8_t len, std::uint8_t dec) {
  std::string d(32, '\0');
  // The name takes bytes 0 to 10 and is cut there; a shorter one is followed by zeros, a name of
  // 11 bytes by none.
  std::copy_n(name.begin(), std::min<std::size_t>(name.size(), 11), d.begin());
  d[11] = type;
  d[16] = static_cast<char>(len);
  d[17] = static_cast<char>(dec);
  return RawDescriptor(std::move(d), typed_ ? dbf::TypedFieldSize(type, len, dec) : len);
}

DbfBuilder& DbfBuilder::RawDescriptor(std::string bytes32, std::uint16_t size) {
  bytes32.resize(32, '\0');
  // The field starts where the record ended so far. The length starts at 1 for the deletion byte,
  // so fields of 10 and 4 bytes get offsets 1 and 11 and make a record of 15.
  fields_.push_back({std::move(bytes32), record_length_, size});
  record_length_ = static_cast<std::uint16_t>(record_length_ + size);
  return *this;
}

DbfBuilder& DbfBuilder::Record(bool deleted) {
  records_.emplace_back(record_length_, typed_ ? '\0' : ' ');
  records_.back()[0] = deleted ? '*' : ' ';
  return *this;
}

std::string& DbfBuilder::Current() {
  if (records_.empty()) Record();
  return records_.back();
}

DbfBuilder& DbfBuilder::Text(std::size_t field, std::string_view text) {
  const FieldInfo& f = fields_.at(field);
  std::string& r = Current();
  // Blanks go in first, so a shorter text leaves nothing of an earlier value; a longer one is cut
  // at its end.
  std::fill_n(r.begin() + f.offset, f.size, ' ');
  std::copy_n(text.begin(), std::min<std::size_t>(text.size(), f.size), r.begin() + f.offset);
  return *this;
}

DbfBuilder& DbfBuilder::Right(std::size_t field, std::string_view text) {
  const FieldInfo& f = fields_.at(field);
  std::string& r = Current();
  std::fill_n(r.begin() + f.offset, f.size, ' ');
  std::size_t n = std::min<std::size_t>(text.size(), f.size);
  // A text too long for the field keeps its end: "12345" in three bytes is stored as "345", and
  // "7" as two blanks and the 7.
  std::copy_n(text.end() - static_cast<std::ptrdiff_t>(n), n, r.begin() + f.offset + f.size - n);
  return *this;
}

DbfBuilder& DbfBuilder::Bytes(std::size_t field, std::string_view bytes) {
  const FieldInfo& f = fields_.at(field);
  std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), f.size),
              Current().begin() + f.offset);
  return *this;
}

DbfBuilder& DbfBuilder::UInt(std::size_t field, std::uint64_t value) {
  const FieldInfo& f = fields_.at(field);
  // Limited to the 8 bytes the value has, as shifting it by 64 bits or more would be undefined.
  PutLe(Current(), f.offset, value, std::min<int>(f.size, 8));
  return *this;
}

DbfBuilder& DbfBuilder::RawRecord(std::string bytes) {
  records_.push_back(std::move(bytes));
  return *this;
}

std::uint32_t DbfBuilder::TextMemo(std::string_view text, bool terminate) {
  std::uint32_t first = next_block_;
  std::string bytes(text);
  if (terminate) bytes += '\x1A';
  // The test for 0 gives even an empty text without its end mark one block. A text of 512 bytes
  // with the mark has 513 and takes two.
  for (std::size_t at = 0; at < bytes.size() || at == 0; at += 512)
    MemoBlock(next_block_++, bytes.substr(at, 512));
  return first;
}

std::uint32_t DbfBuilder::TypedMemo(std::string_view text) {
  std::uint32_t first = next_block_;
  // Rounds up: 508 bytes make one part and 509 two, while an empty text still gets one.
  std::size_t parts = std::max<std::size_t>(1, (text.size() + 507) / 508);
  for (std::size_t i = 0; i < parts; ++i) {
    std::string block(512, '\0');
    std::string_view part = text.substr(std::min(text.size(), i * 508), 508);
    std::copy(part.begin(), part.end(), block.begin());
    std::uint32_t block_no = next_block_++;
    // The last four bytes link to the next block, and 0 ends the chain.
    PutLe(block, 508, i + 1 < parts ? block_no + 1 : 0, 4);
    MemoBlock(block_no, std::move(block));
  }
  return first;
}

DbfBuilder& DbfBuilder::MemoBlock(std::uint32_t block, std::string bytes) {
  bytes.resize(512, '\0');
  memo_blocks_[block] = std::move(bytes);
  // Moves past a block placed by hand, so later memos don't overwrite it; a lower number never
  // moves it back.
  next_block_ = std::max(next_block_, block + 1);
  return *this;
}

DbfBuilder& DbfBuilder::NextFree(std::uint32_t block) {
  next_free_ = block;
  next_free_set_ = true;
  return *this;
}

DbfBuilder& DbfBuilder::StoredRecordCount(std::uint32_t count) {
  stored_count_ = count;
  has_count_ = true;
  return *this;
}

DbfBuilder& DbfBuilder::StoredHeaderLength(std::uint16_t length) {
  stored_header_length_ = length;
  has_header_length_ = true;
  return *this;
}

DbfBuilder& DbfBuilder::StoredRecordLength(std::uint16_t length) {
  stored_record_length_ = length;
  has_record_length_ = true;
  return *this;
}

DbfBuilder& DbfBuilder::NoTerminator() {
  terminator_ = false;
  return *this;
}

DbfBuilder& DbfBuilder::LanguageDriver(std::uint8_t marking) {
  language_driver_ = marking;
  return *this;
}

DbfBuilder& DbfBuilder::NoEofMarker() {
  eof_marker_ = false;
  return *this;
}

std::string DbfBuilder::Dbf() const {
  std::string out(32, '\0');
  for (const FieldInfo& f : fields_) out += f.descriptor;
  if (terminator_) out += '\x0D';
  // Measured before the records are added: two fields with the terminator give 32 + 64 + 1 = 97.
  std::size_t header_length = out.size();
  out[0] = static_cast<char>(version_);
  out[1] = 124;  // 2024-05-17
  out[2] = 5;
  out[3] = 17;
  PutLe(out, 4, has_count_ ? stored_count_ : records_.size(), 4);
  PutLe(out, 8, has_header_length_ ? stored_header_length_ : header_length, 2);
  PutLe(out, 10, has_record_length_ ? stored_record_length_ : record_length_, 2);
  out[29] = static_cast<char>(language_driver_);
  for (const std::string& r : records_) out += r;
  if (eof_marker_) out += '\x1A';
  return out;
}

std::string DbfBuilder::Dbt() const {
  if (!HasMemo()) return {};
  // Block 0 holds the file's header, and unused numbers stay as zeros: blocks 1 and 5 alone give
  // six blocks, or 3072 bytes.
  std::uint32_t blocks = memo_blocks_.empty() ? 1 : memo_blocks_.rbegin()->first + 1;
  std::string out(std::size_t{blocks} * 512, '\0');
  PutLe(out, 0, next_free_set_ ? next_free_ : blocks, 4);
  for (const auto& [block, bytes] : memo_blocks_)
    std::copy(bytes.begin(), bytes.end(), out.begin() + std::size_t{block} * 512);
  return out;
}

void DbfBuilder::Install(dbf::TMemoryFileClass& files, const std::string& base) const {
  files.SetFile(base + ".dbf", Dbf());
  if (HasMemo()) files.SetFile(base + ".dbt", Dbt());
}

bool DbfBuilder::WriteFiles(const std::string& base) const {
  if (!WriteFile(base + ".dbf", Dbf())) return false;
  return !HasMemo() || WriteFile(base + ".dbt", Dbt());
}

std::string Cp866(std::string_view utf8) { return util::WinToDos(platform::Utf8ToCp1251(utf8)); }

}  // namespace dbftest
