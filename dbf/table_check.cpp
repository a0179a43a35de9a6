#include "dbf/table_check.h"

#include <algorithm>
#include <cstdint>

#include "dbf/form_table.h"
#include "platform/files.h"
#include "util/strings.h"

namespace dbf {

namespace {

constexpr std::int64_t kHeaderSize = 32;
constexpr std::int64_t kDescriptorSize = 32;

std::string Num(std::uint64_t n) { return std::to_string(n); }

std::string Records(std::uint64_t n) { return Num(n) + (n == 1 ? " record" : " records"); }

// The table's file as the OS writes it, for the messages ("data\\sprpr" is "data/sprpr.dbf").
std::string TableFile(const std::string& file_name) {
  return platform::DisplayPath(file_name + ".dbf");
}

std::string Hex(std::uint8_t byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return std::string("0x") + kDigits[byte >> 4] + kDigits[byte & 15];
}

/// Bytes a record takes when its fields are laid out as text: the mark and every Len.
std::uint64_t TextLayoutBytes(const TDBF_Data& table) {
  std::uint64_t bytes = 1;
  for (const TDBF_FieldDef& f : table.Fields().Fields) bytes += f.Len;
  return bytes;
}

/// Bytes a record needs: the deletion mark and every field at its computed place.
std::uint64_t RecordBytesNeeded(const TDBF_Data& table) {
  std::uint64_t needed = 1;
  for (const TDBF_FieldDef& f : table.Fields().Fields)
    needed = std::max<std::uint64_t>(
        needed, std::uint64_t{f.Offset} + (table.TypedLayout() ? f.Size : f.Len));
  return needed;
}

void CheckLengths(const TDBF_Data& table, const std::string& name, std::vector<std::string>& out) {
  const TDBF_Header header = table.ReadHeader();
  if (!table.HeaderComplete()) {
    out.push_back(name + ": the file is shorter than a table header (" +
                  Num(static_cast<std::uint64_t>(std::max<std::int64_t>(table.DataFileSize(), 0))) +
                  " bytes)");
    return;
  }
  if (header.RecordLength == 0) {
    if (header.RecordCount > 0)
      out.push_back(name + ": the record length is 0, so none of its " +
                    Records(header.RecordCount) + " can be read");
    return;
  }
  const std::int64_t descriptors_end =
      kHeaderSize + kDescriptorSize * table.FieldCount() + 1;  // with the 0x0D after them
  if (header.HeaderLength < descriptors_end)
    out.push_back(name + ": the header length " + Num(header.HeaderLength) +
                  " ends inside the field descriptors (" + Num(table.FieldCount()) +
                  " fields take " + Num(static_cast<std::uint64_t>(descriptors_end)) + " bytes)");
  const std::uint64_t needed = RecordBytesNeeded(table);
  if (needed > header.RecordLength) {
    out.push_back(name + ": the fields take " + Num(needed) +
                  " bytes, more than the record length " + Num(header.RecordLength));
    return;
  }
  // Only descriptors that end with their 0x0D byte are taken as the whole field set.
  if (!table.DescriptorsEnded()) return;
  if (!table.TypedLayout() && needed < header.RecordLength)
    out.push_back(name + ": the fields take " + Num(needed) +
                  " bytes, fewer than the record length " + Num(header.RecordLength) +
                  ", so the values are read from the wrong places");
  if (table.TypedLayout() && needed < header.RecordLength &&
      TextLayoutBytes(table) == header.RecordLength)
    out.push_back(name + ": the version byte " + Hex(header.Version) +
                  " marks the typed layout, but the fields are laid out as text");
}

void CheckVersion(const TDBF_Data& table, const std::string& name, std::vector<std::string>& out) {
  if (!table.HeaderComplete() || KnownVersion(table.ReadHeader().Version)) return;
  out.push_back(name + ": the version byte " + Hex(table.ReadHeader().Version) +
                " is none a table program writes");
}

void CheckRecordCount(const TDBF_Data& table, const std::string& name,
                      std::vector<std::string>& out) {
  const TDBF_Header header = table.ReadHeader();
  const std::int64_t size = table.DataFileSize();
  if (!table.HeaderComplete() || header.RecordLength == 0 || size < 0) return;
  const std::int64_t body = size - header.HeaderLength;
  if (body <= 0) {
    if (header.RecordCount > 0)
      out.push_back(name + ": the header promises " + Records(header.RecordCount) +
                    ", but the file ends after its header");
    return;
  }
  const std::uint64_t whole = static_cast<std::uint64_t>(body) / header.RecordLength;
  const std::uint64_t rest = static_cast<std::uint64_t>(body) % header.RecordLength;
  // The end-of-file byte after the last record is no part of a record.
  const bool end_byte_only = rest == 1;
  if (whole == header.RecordCount && (rest == 0 || end_byte_only)) return;
  if (whole > header.RecordCount) {
    out.push_back(name + ": the header counts " + Records(header.RecordCount) +
                  ", the file holds " + Num(whole) + "; the others are not read");
    return;
  }
  if (whole < header.RecordCount)
    out.push_back(name + ": the header counts " + Records(header.RecordCount) +
                  ", the file holds " + Num(whole) + (rest > 1 ? " and part of another" : ""));
}

void MemoWarnings(const TDBF_Data& table, const std::string& file_name,
                  std::vector<std::string>& out) {
  using File = TMemoDamage::File;
  const TMemoDamage& damage = table.MemoDamage();
  const std::string memo = platform::DisplayPath(file_name + ".dbt");
  if (damage.block_numbers_shown) {
    const char* why = damage.file == File::kNotRegularFile ? " is not a regular file"
                      : damage.file == File::kCannotOpen   ? " cannot be opened"
                                                           : " is missing";
    out.push_back(memo + why + ": memo texts are shown as block numbers");
    return;
  }
  if (damage.no_header && damage.past_end > 0) {
    out.push_back(memo + " is empty or cut inside its header: memo texts are shown empty");
    return;
  }
  auto memos = [](std::uint32_t count, std::uint32_t first, const char* one, const char* many) {
    return count == 1 ? "memo " + Num(first) + one
                      : Num(count) + " memos (the first is memo " + Num(first) + ")" + many;
  };
  if (damage.past_end > 0)
    out.push_back(memo + ": " + memos(damage.past_end, damage.first_past_end, " points", " point") +
                  " past the end of the memo file");
  if (damage.unended > 0)
    out.push_back(memo + ": " + memos(damage.unended, damage.first_unended, " has", " have") +
                  " no end mark; each is read up to the end of the memo file or " +
                  Num(kMaxMemoText) + " bytes");
}

}  // namespace

std::vector<std::string> HeaderWarnings(const TDBF_Data& table, const std::string& file_name) {
  std::vector<std::string> out;
  if (!table.IsOpen()) return out;
  const std::string name = TableFile(file_name);
  CheckVersion(table, name, out);
  CheckLengths(table, name, out);
  CheckRecordCount(table, name, out);
  return out;
}

bool KnownVersion(std::uint8_t version) {
  static constexpr std::uint8_t kVersions[] = {0x02, 0x03, 0x04, 0x05, 0x07, 0x30, 0x31, 0x32,
                                               0x43, 0x63, 0x7B, 0x7F, 0x83, 0x87, 0x8B, 0x8C,
                                               0x8E, 0xB3, 0xCB, 0xE5, 0xF5, 0xFB, 0xFF};
  return std::find(std::begin(kVersions), std::end(kVersions), version) != std::end(kVersions);
}

std::vector<std::string> RecordWarnings(const TDBF_Data& table, const std::string& file_name) {
  std::vector<std::string> out;
  if (const std::uint32_t odd = table.OddMarkRecords(); odd > 0)
    out.push_back(TableFile(file_name) + ": " +
                  (odd == 1 ? "record " + Num(table.FirstOddMarkRecord()) + " has"
                            : Records(odd) + " (the first is record " +
                                  Num(table.FirstOddMarkRecord()) + ") have") +
                  " a deletion mark that is neither a blank nor \"*\", so the records are not "
                  "where the header puts them");
  MemoWarnings(table, file_name, out);
  return out;
}

std::vector<std::string> FieldWarnings(const TDBF_Data& table, const std::string& file_name,
                                       std::initializer_list<std::string_view> required) {
  std::vector<std::string> out;
  for (std::string_view field : required) {
    const std::string what = TableFile(file_name) + ": the field " + std::string(field);
    const std::uint8_t first = table.FieldIndex(field);
    if (first == 255) {
      out.push_back(what + " is missing");
      continue;
    }
    std::uint64_t count = 0;
    for (const TDBF_FieldDef& f : table.Fields().Fields)
      if (table.FieldIndex(f.Name) == first) ++count;
    if (count > 1)
      out.push_back(what + " is there " + Num(count) + " times; only the first is read");
  }
  return out;
}

std::vector<std::string> NumberTypeWarnings(const TDBF_Data& table, const std::string& file_name,
                                            std::string_view number_fields,
                                            std::initializer_list<std::string_view> others) {
  std::uint64_t count = 0;
  const TDBF_FieldDef* first = nullptr;
  for (std::string_view rest = number_fields; !rest.empty();) {
    const std::size_t semicolon = rest.find(';');
    const std::string_view name = util::TrimmedView(rest.substr(0, semicolon));
    rest = semicolon == std::string_view::npos ? std::string_view{} : rest.substr(semicolon + 1);
    if (name.empty() || std::find(others.begin(), others.end(), name) != others.end()) continue;
    const std::uint8_t index = table.FieldIndex(name);
    if (index == 255) continue;
    const TDBF_FieldDef& field = table.Fields().Fields[index];
    const util::TValueKind kind = FieldTypeToKind(field.FieldType, field.Dec > 0, util::vkString);
    if (kind == util::vkFloat || kind == util::vkInt64) continue;
    if (++count == 1) first = &field;
  }
  if (!first) return {};
  const std::string letter = first->FieldType >= 0x21 && first->FieldType < 0x7F
                                 ? std::string(1, first->FieldType)
                                 : Hex(static_cast<std::uint8_t>(first->FieldType));
  const std::string name(util::TrimmedView(first->Name));
  return {TableFile(file_name) + ": " +
          (count == 1 ? "the field " + name + " read as a number has the type letter " + letter +
                            ", of no number type"
                      : Num(count) +
                            " fields read as numbers have type letters of no number type"
                            " (the first is " +
                            name + ", " + letter + ")")};
}

std::vector<std::string> TableWarnings(const std::string& file_name,
                                       std::initializer_list<std::string_view> required,
                                       std::string_view number_fields) {
  TDBF_Data table(file_name, "r", 0, false, true);
  std::vector<std::string> out;
  if (std::string failure = OpenFailureText(file_name, table.OpenFailure()); !failure.empty()) {
    out.push_back(std::move(failure));
  } else if (table.IsOpen()) {
    out = HeaderWarnings(table, file_name);
    if (table.HeaderComplete())
      for (std::string& warning : FieldWarnings(table, file_name, required))
        out.push_back(std::move(warning));
    if (table.HeaderComplete())
      for (std::string& warning : NumberTypeWarnings(table, file_name, number_fields, required))
        out.push_back(std::move(warning));
  }
  table.Close();
  return out;
}

std::string OpenFailureText(const std::string& file_name, TOpenFailure failure) {
  switch (failure) {
    case TOpenFailure::kNotRegularFile:
      return TableFile(file_name) + " is not a regular file";
    case TOpenFailure::kCannotOpen:
      return TableFile(file_name) + " cannot be opened";
    case TOpenFailure::kNone:
    case TOpenFailure::kNoFile:
      break;
  }
  return {};
}

TableMemoryError::TableMemoryError(const std::string& file_name, std::uint64_t records,
                                   std::uint64_t record_length)
    : std::runtime_error("not enough memory to load " + TableFile(file_name) + " (" + Num(records) +
                         " records of " + Num(record_length) + " bytes)") {}

}  // namespace dbf
