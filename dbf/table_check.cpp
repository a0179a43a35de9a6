/*
 * Compares what a DBF header, its field descriptors, deletion marks and memo file claim with what
 * is there, and turns each mismatch found into a Russian sentence for the user. The checks append
 * to a vector and return early when one fault makes the following tests meaningless. TableWarnings
 * opens a table and chains the header, field, number-type and code-page checks. RecordWarnings
 * instead reports tallies the table object gathered while records were read, so it belongs after
 * the reading. The code-page check walks records with a table object of its own, leaving the
 * caller's position alone.
 */
#include "dbf/table_check.h"

#include <algorithm>
#include <cstdint>

#include "dbf/form_table.h"
#include "platform/files.h"
#include "platform/text.h"
#include "util/strings.h"

namespace dbf {

namespace {

using namespace platform::literals;

// A DBF file starts with a 32-byte header, then has one 32-byte descriptor per field and a 0x0D
// byte. CheckLengths derives the shortest possible header from these sizes.
constexpr std::int64_t kHeaderSize = 32;
constexpr std::int64_t kDescriptorSize = 32;

std::string Num(std::uint64_t n) { return std::to_string(n); }

std::string Records(std::uint64_t n) {
  return util::CountOf(n, "запись"_wv, "записи"_wv, "записей"_wv);
}

std::string Bytes(std::uint64_t n) { return util::CountOf(n, "байт"_wv, "байта"_wv, "байт"_wv); }

// The table's file as the OS writes it, for the messages ("data\\sprpr" is "data/sprpr.dbf").
std::string TableFile(const std::string& file_name) {
  return platform::DisplayPath(file_name + ".dbf");
}

std::string Hex(std::uint8_t byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // The high four bits pick the first digit and the low four the second, so 3 still gives two
  // digits, "0x03".
  return std::string("0x") + kDigits[byte >> 4] + kDigits[byte & 15];
}

/// Bytes a record takes when its fields are laid out as text: the mark and every Len.
std::uint64_t TextLayoutBytes(const TDBF_Data& table) {
  // Starts at 1 for the deletion mark, so fields of Len 10 and 5 give 16. Offsets play no part
  // here.
  std::uint64_t bytes = 1;
  for (const TDBF_FieldDef& f : table.Fields().Fields) bytes += f.Len;
  return bytes;
}

/// Bytes a record needs: the deletion mark and every field at its computed place.
std::uint64_t RecordBytesNeeded(const TDBF_Data& table) {
  // Takes the furthest field end rather than a sum, so it holds for whatever offsets the table
  // computed: a field of 5 bytes at Offset 11 needs 16. Without fields the mark alone leaves 1.
  std::uint64_t needed = 1;
  for (const TDBF_FieldDef& f : table.Fields().Fields)
    needed = std::max<std::uint64_t>(
        needed, std::uint64_t{f.Offset} + (table.TypedLayout() ? f.Size : f.Len));
  return needed;
}

void CheckLengths(const TDBF_Data& table, const std::string& name, std::vector<std::string>& out) {
  const TDBF_Header header = table.ReadHeader();
  if (!table.HeaderComplete()) {
    // A negative DataFileSize would become a huge number in the unsigned cast, so it is raised to
    // 0 first.
    out.push_back(
        name + ": файл короче заголовка таблицы ("_w +
        Bytes(static_cast<std::uint64_t>(std::max<std::int64_t>(table.DataFileSize(), 0))) + ")");
    return;
  }
  // With a zero record length no comparison with the fields makes sense. It is reported only when
  // the header promises records.
  if (header.RecordLength == 0) {
    if (header.RecordCount > 0)
      out.push_back(name + ": длина записи равна 0, поэтому не читается ни одна запись ("_w +
                    "в заголовке число записей "_w + Num(header.RecordCount) + ")");
    return;
  }
  // Three fields give 32 + 96 + 1 = 129. A smaller HeaderLength would put the first record inside
  // the descriptors; a larger one passes, as Visual FoxPro keeps further bytes after the 0x0D.
  // This fault does not end the checks.
  const std::int64_t descriptors_end =
      kHeaderSize + kDescriptorSize * table.FieldCount() + 1;  // with the 0x0D after them
  if (header.HeaderLength < descriptors_end)
    out.push_back(name + ": заголовок длиной "_w + Num(header.HeaderLength) +
                  " кончается внутри описаний полей (описания "_w +
                  util::CountOf(table.FieldCount(), "поля"_wv, "полей"_wv, "полей"_wv) +
                  " занимают "_w + Bytes(static_cast<std::uint64_t>(descriptors_end)) + ")");
  const std::uint64_t needed = RecordBytesNeeded(table);
  // Once the fields overrun the record, the remaining checks have nothing to find: both look for a
  // record longer than its fields.
  if (needed > header.RecordLength) {
    out.push_back(name + ": поля занимают "_w + Bytes(needed) + ", больше длины записи ("_w +
                  Num(header.RecordLength) + ")");
    return;
  }
  // Only descriptors that end with their 0x0D byte are taken as the whole field set.
  if (!table.DescriptorsEnded()) return;
  if (!table.TypedLayout() && needed < header.RecordLength)
    out.push_back(name + ": поля занимают "_w + Bytes(needed) + ", меньше длины записи ("_w +
                  Num(header.RecordLength) + "), поэтому значения читаются не с тех мест"_w);
  // Spare bytes alone are tolerated in the typed layout; the text widths must also add up to the
  // record exactly. One field at Offset 1 with Size 8 and Len 10 needs 9 bytes typed but 11 as
  // text, so a RecordLength of 11 gives the text layout away.
  if (table.TypedLayout() && needed < header.RecordLength &&
      TextLayoutBytes(table) == header.RecordLength)
    out.push_back(name + ": байт версии "_w + Hex(header.Version) +
                  " означает поля в двоичном виде, но поля записаны текстом"_w);
}

void CheckVersion(const TDBF_Data& table, const std::string& name, std::vector<std::string>& out) {
  // An incomplete header is left to CheckLengths, which reports it.
  if (!table.HeaderComplete() || KnownVersion(table.ReadHeader().Version)) return;
  out.push_back(name + ": неизвестный байт версии "_w + Hex(table.ReadHeader().Version) +
                " (такого не пишет ни одна программа работы с таблицами)"_w);
}

void CheckRecordCount(const TDBF_Data& table, const std::string& name,
                      std::vector<std::string>& out) {
  const TDBF_Header header = table.ReadHeader();
  const std::int64_t size = table.DataFileSize();
  // A zero RecordLength would divide by zero below, and a negative size leaves nothing to compare.
  if (!table.HeaderComplete() || header.RecordLength == 0 || size < 0) return;
  const std::int64_t body = size - header.HeaderLength;
  if (body < 0) {
    // Cut inside the field descriptors: the fields read are only those before the cut.
    out.push_back(name + ": файл кончается внутри заголовка ("_w + Bytes(size) + " из "_w +
                  Num(header.HeaderLength) + "), поэтому поля известны не все и "_w +
                  "не читается ни одна запись (в заголовке число записей "_w +
                  Num(header.RecordCount) + ")");
    return;
  }
  if (body == 0) {
    if (header.RecordCount > 0)
      out.push_back(name + ": в заголовке число записей "_w + Num(header.RecordCount) +
                    ", но файл кончается сразу после заголовка"_w);
    return;
  }
  // With a body of 31 bytes and a RecordLength of 10, whole is 3 and rest is 1, so a RecordCount
  // of 3 is accepted. The body is positive here, so the casts keep its value.
  const std::uint64_t whole = static_cast<std::uint64_t>(body) / header.RecordLength;
  const std::uint64_t rest = static_cast<std::uint64_t>(body) % header.RecordLength;
  // The end-of-file byte after the last record is no part of a record.
  const bool end_byte_only = rest == 1;
  if (whole == header.RecordCount && (rest == 0 || end_byte_only)) return;
  if (whole > header.RecordCount) {
    out.push_back(name + ": в заголовке число записей "_w + Num(header.RecordCount) +
                  ", а в файле "_w + Num(whole) + "; остальные не читаются"_w);
    return;
  }
  // A single spare byte may be the end mark, so only a longer remainder is announced as part of a
  // next record. A body of 38 bytes with RecordLength 10 and RecordCount 5 gives 3 records and
  // such a part.
  if (whole < header.RecordCount)
    out.push_back(name + ": в заголовке число записей "_w + Num(header.RecordCount) +
                  ", а в файле "_w + Num(whole) + (rest > 1 ? " и часть следующей"_w : ""));
}

// The first two cases return because they leave no memo text to qualify; the three after them can
// be reported together.
void MemoWarnings(const TDBF_Data& table, const std::string& file_name,
                  std::vector<std::string>& out) {
  using File = TMemoDamage::File;
  const TMemoDamage& damage = table.MemoDamage();
  const std::string memo = platform::DisplayPath(file_name + ".dbt");
  if (damage.block_numbers_shown) {
    const std::string why = damage.file == File::kNotRegularFile ? " не является обычным файлом"_w
                            : damage.file == File::kCannotOpen ? " не открывается"_w
                                                               : " не найден"_w;
    out.push_back(memo + why + ": вместо текстов мемо-полей показаны номера блоков"_w);
    return;
  }
  // An empty memo file matters only if some memo value pointed into it, which past_end shows.
  if (damage.no_header && damage.past_end > 0) {
    out.push_back(memo +
                  " пуст или обрезан внутри заголовка: тексты мемо-полей показаны пустыми"_w);
    return;
  }
  if (damage.zeroed_header)
    out.push_back(memo +
                  ": номер следующего свободного блока в заголовке равен 0, заголовок испорчен: "
                  "тексты мемо-полей читаются до конца файла"_w);
  // One bad link names its block; several give their number and the first block. The unended texts
  // below follow the same pattern.
  if (damage.past_end > 0)
    out.push_back(memo + ": " +
                  (damage.past_end == 1
                       ? "ссылка на блок "_w + Num(damage.first_past_end) + " ведёт"_w
                       : util::CountOf(damage.past_end, "ссылка"_wv, "ссылки"_wv, "ссылок"_wv) +
                             " (первая на блок "_w + Num(damage.first_past_end) + ") ведут"_w) +
                  " за конец файла мемо-полей"_w);
  if (damage.unended > 0)
    out.push_back(memo + ": " +
                  (damage.unended == 1
                       ? "текст в блоке "_w + Num(damage.first_unended) + " без метки конца: он"_w
                       : util::CountOf(damage.unended, "текст"_wv, "текста"_wv, "текстов"_wv) +
                             " (первый в блоке "_w + Num(damage.first_unended) +
                             ") без метки конца: каждый"_w) +
                  " читается до конца файла мемо-полей, но не больше "_w + Bytes(kMaxMemoText));
}

// Bytes of text fields that only one of the two Russian code pages uses for letters:
// 0x80..0xAF are А-Я and а-п in 866 and rare signs in 1251; 0xC0..0xDF and 0xF0..0xFF are
// А-Я and р-я in 1251 and box drawing or rare signs in 866. 0xE0..0xEF are р-п in both.
struct LetterCounts {
  std::uint64_t dos = 0;
  std::uint64_t windows = 0;
};

constexpr std::uint32_t kSampledRecords = 256;
// The leading letter count must reach this before CheckCodePage gives a verdict, so a few stray
// signs do not raise a warning.
constexpr std::uint64_t kEnoughLetters = 20;

// Moves the table's cursor, hence the non-const reference. The counts need the bytes as stored,
// before any code page conversion.
LetterCounts CountLetters(TDBF_Data& table) {
  LetterCounts counts;
  std::uint32_t sampled = 0;
  for (table.First(true); !table.Eof() && sampled < kSampledRecords; table.Next(true), ++sampled)
    for (std::uint8_t i = 0; i < table.FieldCount(); ++i) {
      if (table.Fields().Fields[i].FieldType != 'C') continue;
      for (const char c : table.RawField(i)) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes 0xB0 to 0xBF and 0xE0 to 0xEF match neither branch and carry no weight. Without
        // the cast to unsigned char, a signed 0xC0 would be negative and match no range.
        if (byte >= 0x80 && byte <= 0xAF)
          ++counts.dos;
        else if ((byte >= 0xC0 && byte <= 0xDF) || byte >= 0xF0)
          ++counts.windows;
      }
    }
  return counts;
}

/// The texts of a table read in the other Russian code page than they were written in (a
/// changed or missing code page byte): every letter is shown as another one.
void CheckCodePage(const std::string& file_name, std::vector<std::string>& out) {
  TDBF_Data table(file_name, "r", 0, true, true);
  // A failed open stays silent here; TableWarnings reports it from its own open.
  if (!table.IsOpen() || !table.HeaderComplete()) return;
  const LetterCounts letters = CountLetters(table);
  const bool read_as_dos = table.CodePageMode() == kCodePageDosToWin;
  const bool read_as_is = table.CodePageMode() == kCodePageNone;
  // The leader must exceed four times the other count: 50 against 12 passes (50 > 48), 50 against
  // 13 does not (50 < 52). So both flags can never be true at once.
  const bool dos_text = letters.dos >= kEnoughLetters && letters.dos > 4 * letters.windows;
  const bool windows_text = letters.windows >= kEnoughLetters && letters.windows > 4 * letters.dos;
  // Stays null unless the stored and the assumed code page disagree, and so doubles as the flag
  // tested below. Modes other than the two compared here give no warning.
  const char* written = nullptr;
  const char* read = nullptr;
  if (read_as_dos && windows_text) {
    written = "1251";
    read = "866";
  } else if (read_as_is && dos_text) {
    written = "866";
    read = "1251";
  }
  // Read before Close because the message built afterwards needs it.
  const std::uint8_t marking = table.ReadHeader().LanguageDriver();
  table.Close();
  if (!written) return;
  out.push_back(TableFile(file_name) + ": тексты записаны в кодовой странице "_w + written +
                ", а читаются как "_w + read + " (байт кодовой страницы "_w + Hex(marking) +
                "): буквы искажены"_w);
}

}  // namespace

std::vector<std::string> CodePageWarnings(const std::string& file_name) {
  std::vector<std::string> out;
  CheckCodePage(file_name, out);
  return out;
}

std::vector<std::string> HeaderWarnings(const TDBF_Data& table, const std::string& file_name) {
  std::vector<std::string> out;
  if (!table.IsOpen()) return out;
  const std::string name = TableFile(file_name);
  // For an incomplete header only CheckLengths adds a warning; the checks around it stay quiet.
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
  // The tally covers only records already read. After «у» Russian needs the genitive, hence the
  // same word form for few and many.
  if (const std::uint32_t odd = table.OddMarkRecords(); odd > 0)
    out.push_back(TableFile(file_name) + ": " +
                  (odd == 1 ? "у записи "_w + Num(table.FirstOddMarkRecord())
                            : "у "_w + util::CountOf(odd, "записи"_wv, "записей"_wv, "записей"_wv) +
                                  " (первая — запись "_w + Num(table.FirstOddMarkRecord()) + ")") +
                  " метка удаления не пробел и не «*», поэтому записи лежат не там, где их "
                  "указывает заголовок"_w);
  MemoWarnings(table, file_name, out);
  return out;
}

std::vector<std::string> FieldWarnings(const TDBF_Data& table, const std::string& file_name,
                                       std::initializer_list<std::string_view> required) {
  std::vector<std::string> out;
  for (std::string_view field : required) {
    const std::uint8_t first = table.FieldIndex(field);
    // FieldIndex gives 255 for a name it does not find, so the value must not be used as an index.
    if (first == 255) {
      out.push_back(TableFile(file_name) + ": нет поля "_w + std::string(field));
      continue;
    }
    std::uint64_t count = 0;
    // Asks FieldIndex about each field's own name, so duplicates are judged by the same comparison
    // as lookups. For fields A, B, A and a required A, first is 0 and both A's resolve to it,
    // giving 2.
    for (const TDBF_FieldDef& f : table.Fields().Fields)
      if (table.FieldIndex(f.Name) == first) ++count;
    if (count > 1)
      out.push_back(TableFile(file_name) + ": поле "_w + std::string(field) + " встречается "_w +
                    util::CountOf(count, "раз"_wv, "раза"_wv, "раз"_wv) + "; читается первое"_w);
  }
  return out;
}

std::vector<std::string> NumberTypeWarnings(const TDBF_Data& table, const std::string& file_name,
                                            std::string_view number_fields,
                                            std::initializer_list<std::string_view> others) {
  std::uint64_t count = 0;
  const TDBF_FieldDef* first = nullptr;
  // Cuts one name off the front per round: "A; B;;C" gives A, B, an empty piece that is skipped,
  // and C. Without a semicolon, substr takes all that is left and rest becomes empty, which ends
  // the loop.
  for (std::string_view rest = number_fields; !rest.empty();) {
    const std::size_t semicolon = rest.find(';');
    const std::string_view name = util::TrimmedView(rest.substr(0, semicolon));
    rest = semicolon == std::string_view::npos ? std::string_view{} : rest.substr(semicolon + 1);
    // TableWarnings passes its required list as others, so the types of those fields are not
    // judged here.
    if (name.empty() || std::find(others.begin(), others.end(), name) != others.end()) continue;
    const std::uint8_t index = table.FieldIndex(name);
    if (index == 255) continue;
    const TDBF_FieldDef& field = table.Fields().Fields[index];
    const util::TValueKind kind = FieldTypeToKind(field.FieldType, field.Dec > 0, util::vkString);
    if (kind == util::vkFloat || kind == util::vkInt64) continue;
    // Keeps the first offender in the order of number_fields, not in the table's field order.
    if (++count == 1) first = &field;
  }
  if (!first) return {};
  // Only visible ASCII is shown as a letter. Bytes from 0x80 up fail this test whether char is
  // signed or not, and go to Hex.
  const std::string letter = first->FieldType >= 0x21 && first->FieldType < 0x7F
                                 ? std::string(1, first->FieldType)
                                 : Hex(static_cast<std::uint8_t>(first->FieldType));
  const std::string name(util::TrimmedView(first->Name));
  return {TableFile(file_name) + ": " +
          (count == 1
               ? "поле "_w + name + " читается как число, но его тип "_w + letter + " не числовой"_w
               : "у "_w + util::CountOf(count, "поля"_wv, "полей"_wv, "полей"_wv) +
                     ", которые читаются как числа, тип не числовой (первое — "_w + name +
                     ", тип "_w + letter + ")")};
}

std::vector<std::string> TableWarnings(const std::string& file_name,
                                       std::initializer_list<std::string_view> required,
                                       std::string_view number_fields) {
  TDBF_Data table(file_name, "r", 0, false, true);
  std::vector<std::string> out;
  // A missing file has an empty failure text and is not open, so it takes neither branch and
  // yields an empty list.
  if (std::string failure = OpenFailureText(file_name, table.OpenFailure()); !failure.empty()) {
    out.push_back(std::move(failure));
  } else if (table.IsOpen()) {
    out = HeaderWarnings(table, file_name);
    // With an incomplete header, required fields could look missing merely because their
    // descriptors were cut off.
    if (table.HeaderComplete())
      for (std::string& warning : FieldWarnings(table, file_name, required))
        out.push_back(std::move(warning));
    if (table.HeaderComplete())
      for (std::string& warning : NumberTypeWarnings(table, file_name, number_fields, required))
        out.push_back(std::move(warning));
    CheckCodePage(file_name, out);
  }
  table.Close();
  return out;
}

std::string OpenFailureText(const std::string& file_name, TOpenFailure failure) {
  // kNone and kNoFile leave the switch for the shared empty result, which TableWarnings takes as
  // nothing to report.
  switch (failure) {
    case TOpenFailure::kNotRegularFile:
      return TableFile(file_name) + " не является обычным файлом"_w;
    case TOpenFailure::kCannotOpen:
      return TableFile(file_name) + " не открывается"_w;
    case TOpenFailure::kNone:
    case TOpenFailure::kNoFile:
      break;
  }
  return {};
}

// The text is built in the initializer because std::runtime_error takes its message only at
// construction.
TableMemoryError::TableMemoryError(const std::string& file_name, std::uint64_t records,
                                   std::uint64_t record_length)
    : std::runtime_error("Не хватает памяти, чтобы загрузить "_w + TableFile(file_name) + " (" +
                         Records(records) + " по "_w + Bytes(record_length) + ")") {}

}  // namespace dbf
