/*
 * Writes a dBASE table front to back: the constructor opens the files and puts down the header and
 * field descriptors, then records are appended one at a time from a single reused buffer. For each
 * record the caller runs BeginRecord, the Set methods and EndRecord, in that order, because the
 * setters rely on the blanks BeginRecord leaves. Memo texts go straight to the second file, and
 * the record keeps only their block number. Finish then patches in what is known only at the end:
 * the date, the record count and the next free memo block.
 */
#include "dbf/dbf_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/datetime.h"
#include "platform/files.h"
#include "platform/regional.h"

namespace dbf {
namespace {

constexpr std::size_t kMemoBlock = 512;

void PutLe16(unsigned char* p, std::uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}

void PutLe32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

bool HasMemo(const std::vector<WriterField>& fields) {
  return std::any_of(fields.begin(), fields.end(), [](const auto& f) { return f.type == 'M'; });
}

std::filesystem::path WithExtension(std::filesystem::path base, const char* ext, bool upper) {
  std::string e = ext;
  if (upper)
    std::transform(e.begin(), e.end(), e.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
  // Appends to the name as it stands, so a base such as "a.b" becomes "a.b.dbf" rather than losing
  // its last part.
  base += e;
  return base;
}

}  // namespace

DbfWriter::DbfWriter(const std::filesystem::path& base, std::vector<WriterField> fields,
                     bool upper_ext)
    : fields_(std::move(fields)) {
  for (const auto& f : fields_) {
    offsets_.push_back(record_length_);
    record_length_ += f.len;
  }
  record_.assign(record_length_, ' ');
  data_ = platform::OpenFile(WithExtension(base, ".dbf", upper_ext), "wb");
  if (data_ && HasMemo(fields_)) {
    memo_ = platform::OpenFile(WithExtension(base, ".dbt", upper_ext), "wb");
    // A table with memo fields is not written without its memo file: with data_ null, EndRecord
    // does nothing and Finish returns false.
    if (!memo_) {
      std::fclose(data_);
      data_ = nullptr;
      return;
    }
    // Block 0 is reserved for the next free block number, which Finish writes.
    std::string block0(kMemoBlock, '\0');
    std::fwrite(block0.data(), 1, block0.size(), memo_);
  }
  if (!data_) return;
  // Header and descriptors now; the record count is patched by Finish.
  std::size_t header_length = 32 + 32 * fields_.size() + 1;
  // Two fields give 32 + 64 + 1 = 97 bytes, which is also the offset of the first record. The zero
  // fill ends short names and leaves the record count at 0 until Finish.
  std::string head(header_length, '\0');
  auto* h = reinterpret_cast<unsigned char*>(head.data());
  h[0] = memo_ ? 0x83 : 0x03;
  PutLe16(h + 8, static_cast<std::uint16_t>(header_length));
  PutLe16(h + 10, static_cast<std::uint16_t>(record_length_));
  h[29] = 0x26;  // language driver: code page 866
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    unsigned char* d = h + 32 + 32 * i;
    std::memcpy(d, fields_[i].name.data(), std::min<std::size_t>(fields_[i].name.size(), 10));
    d[11] = static_cast<unsigned char>(fields_[i].type);
    d[16] = fields_[i].len;
    d[17] = fields_[i].dec;
  }
  h[header_length - 1] = 0x0D;
  std::fwrite(head.data(), 1, head.size(), data_);
}

DbfWriter::~DbfWriter() {
  if (data_) std::fclose(data_);
  if (memo_) std::fclose(memo_);
}

std::size_t DbfWriter::FieldIndex(std::string_view name) const {
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i].name == name) return i;
  // The setters ignore this value, since it is never below the field count.
  return std::string::npos;
}

void DbfWriter::BeginRecord(bool deleted) {
  std::fill(record_.begin(), record_.end(), ' ');
  record_[0] = deleted ? '*' : ' ';
}

void DbfWriter::SetText(std::size_t field, std::string_view text) {
  if (field >= fields_.size()) return;
  // Longer text is cut to the field; shorter text keeps the blanks after it.
  std::size_t n = std::min<std::size_t>(text.size(), fields_[field].len);
  std::memcpy(record_.data() + offsets_[field], text.data(), n);
}

void DbfWriter::SetNumber(std::size_t field, double value) {
  if (field >= fields_.size()) return;
  const auto& f = fields_[field];
  const std::string text = platform::FormatPointFixed(value, f.dec);
  if (text.empty() || text.size() > f.len) return;  // does not fit: leave the field blank
  // Right-aligned in the blanks BeginRecord left.
  std::memcpy(record_.data() + offsets_[field] + (f.len - text.size()), text.data(), text.size());
}

void DbfWriter::SetDate(std::size_t field, int year, int month, int day) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", year % 10000, month % 100, day % 100);
  SetText(field, buf);
}

void DbfWriter::SetLogical(std::size_t field, bool value) { SetText(field, value ? "T" : "F"); }

void DbfWriter::SetMemo(std::size_t field, std::string_view text) {
  if (!memo_ || field >= fields_.size() || text.empty()) return;
  std::string block(text);
  block += "\x1A\x1A";
  // Rounds up to whole blocks, end mark included: 510 characters take 512 bytes, 511 take 1024.
  block.resize((block.size() + kMemoBlock - 1) / kMemoBlock * kMemoBlock, '\0');
  std::fseek(memo_, static_cast<long>(next_memo_block_ * kMemoBlock), SEEK_SET);
  std::fwrite(block.data(), 1, block.size(), memo_);
  char buf[16];
  // The number is padded to ten characters, so the field must be 10 bytes long to hold it whole.
  std::snprintf(buf, sizeof buf, "%10u", next_memo_block_);
  SetText(field, buf);
  next_memo_block_ += static_cast<std::uint32_t>(block.size() / kMemoBlock);
}

void DbfWriter::EndRecord() {
  if (!data_) return;
  std::fwrite(record_.data(), 1, record_.size(), data_);
  ++records_;
}

bool DbfWriter::Finish(double updated) {
  if (!data_) return false;
  bool ok = std::fputc(0x1A, data_) != EOF;
  const platform::DateParts date = platform::DecodeDate(updated);
  unsigned char h[8];
  h[0] = memo_ ? 0x83 : 0x03;
  h[1] = static_cast<unsigned char>(date.year % 100);
  h[2] = static_cast<unsigned char>(date.month);
  h[3] = static_cast<unsigned char>(date.day);
  PutLe32(h + 4, records_);
  // Only the first 8 bytes are replaced; the lengths and descriptors after them stay as the
  // constructor wrote them.
  ok = ok && std::fseek(data_, 0, SEEK_SET) == 0 && std::fwrite(h, 1, 8, data_) == 8;
  // Closing comes first in the expression so that the file is closed even after an earlier
  // failure.
  ok = std::fclose(data_) == 0 && ok;
  data_ = nullptr;
  if (memo_) {
    unsigned char next[4];
    PutLe32(next, next_memo_block_);
    ok = ok && std::fseek(memo_, 0, SEEK_SET) == 0 && std::fwrite(next, 1, 4, memo_) == 4;
    ok = std::fclose(memo_) == 0 && ok;
    memo_ = nullptr;
  }
  return ok;
}

}  // namespace dbf
