// Warnings about damaged tables, and tables named by files that are no tables (a FIFO,
// a directory, a device), which the reader must refuse without waiting.
#include "dbf/table_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dbf/dbf_data.h"
#include "dbf/form_table.h"
#include "dbf/memory_file.h"
#include "platform/text.h"
#include "support/dbf_builder.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using namespace platform::literals;
constexpr std::size_t kLongMemo = 3 * dbf::kMaxMemoText;
using dbftest::DbfBuilder;

// Two fields of 5 bytes (record length 11) and three records.
DbfBuilder ThreeRecords() {
  DbfBuilder b;
  b.Field("A", 'C', 5).Field("B", 'N', 5);
  for (const char* a : {"one", "two", "three"}) b.Record().Text(0, a).Right(1, "7");
  return b;
}

std::vector<std::string> WarningsOf(const std::string& dbf) {
  // The file set is declared before the scope and so outlives it. The table is named without an
  // extension, and the warnings add ".dbf" themselves.
  dbf::TMemoryFileClass files;
  files.SetFile("t.dbf", dbf);
  dbf::ScopedFileClass scoped(files);
  return dbf::TableWarnings("t");
}

TEST(TableWarnings, NameWhatIsWrongWithTheHeader) {
  const std::string good = ThreeRecords().Dbf();  // ends with the 0x1A byte
  // The 32-byte header, two 32-byte field descriptors and one end byte make 97, the number the
  // warnings below quote.
  const std::size_t header_length = 32 + 2 * 32 + 1;
  struct Case {
    const char* what;
    std::string dbf;
    std::vector<std::string> warnings;
  };
  // The expected numbers follow from 97 bytes of header and 11 per record. 70 bytes end in the
  // second descriptor; 97 + 11 + 4 leave one record and part of the next. With record length 8 the
  // 33 bytes of records hold 4 whole ones, so the stored count is set to 4 to keep a second
  // warning away. With header length 64 the 131-byte file has 67 bytes left, and 67 / 11 gives 6
  // records.
  const Case cases[] = {
      {"a sound table", good, {}},
      {"without its end byte", ThreeRecords().NoEofMarker().Dbf(), {}},
      {"no records at all", DbfBuilder().Field("A", 'C', 5).Dbf(), {}},
      {"cut right after its header",
       good.substr(0, header_length),
       {"t.dbf: в заголовке число записей 3, но файл кончается сразу после заголовка"_w}},
      {"cut inside the field descriptors",
       good.substr(0, 70),
       {"t.dbf: файл кончается внутри заголовка (70 байт из 97), поэтому поля известны не все и "
        "не читается ни одна запись (в заголовке число записей 3)"_w}},
      {"cut inside the header",
       good.substr(0, 20),
       {"t.dbf: файл короче заголовка таблицы (20 байт)"_w}},
      {"cut inside a record",
       good.substr(0, header_length + 11 + 4),
       {"t.dbf: в заголовке число записей 3, а в файле 1 и часть следующей"_w}},
      {"a count beyond the records",
       ThreeRecords().StoredRecordCount(5).Dbf(),
       {"t.dbf: в заголовке число записей 5, а в файле 3"_w}},
      {"a count short of the records",
       ThreeRecords().StoredRecordCount(1).Dbf(),
       {"t.dbf: в заголовке число записей 1, а в файле 3; остальные не читаются"_w}},
      {"record length 0",
       ThreeRecords().StoredRecordLength(0).Dbf(),
       {"t.dbf: длина записи равна 0, поэтому не читается ни одна запись (в заголовке число "
        "записей 3)"_w}},
      {"a record length the fields do not fit",
       ThreeRecords().StoredRecordLength(8).StoredRecordCount(4).Dbf(),
       {"t.dbf: поля занимают 11 байт, больше длины записи (8)"_w}},
      {"a header length inside the descriptors",
       ThreeRecords().StoredHeaderLength(64).Dbf(),
       {"t.dbf: заголовок длиной 64 кончается внутри описаний полей (описания 2 полей занимают 97 "
        "байт)"_w,
        "t.dbf: в заголовке число записей 3, а в файле 6; остальные не читаются"_w}},
  };
  for (const Case& c : cases) EXPECT_EQ(WarningsOf(c.dbf), c.warnings) << c.what;
}

TEST(TableWarnings, TheTableIsReadAsItsHeaderSaysAllTheSame) {
  // Warnings name the damage; the walk and the loader read what they did before.
  dbf::TMemoryFileClass files;
  // Three records are written but the header says 2, so one warning is due and the loader stops
  // after two rows.
  files.SetFile("t.dbf", ThreeRecords().StoredRecordCount(2).Dbf());
  dbf::ScopedFileClass scoped(files);
  EXPECT_EQ(dbf::TableWarnings("t").size(), 1u);
  auto table = dbf::LoadFormTable("t", "");
  ASSERT_TRUE(table);
  EXPECT_EQ(table->RowCount(), 2);
  EXPECT_EQ(files.OpenFiles(), 0);
}

// Every warning of a table, those of the walk included, as a form table load gives them.
std::vector<std::string> LoadWarningsOf(const std::string& dbf) {
  dbf::TMemoryFileClass files;
  files.SetFile("t.dbf", dbf);
  dbf::ScopedFileClass scoped(files);
  // The header checks come first, then the load adds what its walk finds to the same list. The
  // loaded table is dropped because only the warnings matter. A load that cleared the list would
  // lose, for example, the warning about a renamed key field.
  std::vector<std::string> warnings = dbf::TableWarnings("t", {"KOD_ZAV", "KOD_STR"});
  dbf::LoadFormTable("t", "", false, true, nullptr, &warnings);
  return warnings;
}

// A form table of three records whose keys are KOD_ZAV and KOD_STR.
DbfBuilder FormTable(std::uint8_t version = 0x03) {
  DbfBuilder b(version);
  // The record is 19 bytes long: 1 for the deletion mark, then 5, 3 and 10. The structural damage
  // test computes its offsets from this layout, so a length changed here must be changed there
  // too.
  b.Field("KOD_ZAV", 'C', 5).Field("KOD_STR", 'C', 3).Field("M01_1", 'N', 10, 1);
  for (const char* code : {"10001", "10002", "10003"})
    b.Record().Text(0, code).Text(1, "01").Right(2, "42230.6");
  return b;
}

// A field read as a number whose type letter was changed (N to C or D) is named, once per
// table however many fields changed; the key fields are texts and other fields are not looked at.
TEST(TableWarnings, NameNumberFieldsOfAnotherType) {
  // One letter sets the type of both M fields. NAME stays a text and is in none of the number
  // lists, so no expected warning names it.
  const auto warnings = [](char letter, std::uint8_t length, const char* number_fields) {
    DbfBuilder b;
    b.Field("KOD_ZAV", 'C', 5).Field("KOD_STR", 'C', 3).Field("NAME", 'C', 4);
    b.Field("M01_1", letter, length).Field("M01_2", letter, length);
    b.Record().Text(0, "10001").Text(1, "01").Text(2, "x").Right(3, "1").Right(4, "2");
    dbf::TMemoryFileClass files;
    files.SetFile("t.dbf", b.Dbf());
    dbf::ScopedFileClass scoped(files);
    return dbf::TableWarnings("t", {"KOD_ZAV", "KOD_STR"}, number_fields);
  };
  using Texts = std::vector<std::string>;
  // The list holds more than the two M fields of the table: the keys, which are passed over, a
  // name with blanks around it, which still matches, and M12_5, which the table lacks and which
  // gives no warning here.
  const char* both = "KOD_ZAV;KOD_STR;M01_1; M01_2 ;M12_5";
  EXPECT_EQ(warnings('N', 10, both), Texts{});
  EXPECT_EQ(warnings('F', 10, both), Texts{});
  EXPECT_EQ(warnings('C', 10, "KOD_ZAV;KOD_STR"), Texts{});
  EXPECT_EQ(warnings('C', 10, "KOD_ZAV;KOD_STR;M01_1"),
            Texts{"t.dbf: поле M01_1 читается как число, но его тип C не числовой"_w});
  EXPECT_EQ(warnings('D', 8, both),
            Texts{"t.dbf: у 2 полей, которые читаются как числа, тип не числовой (первое — M01_1, "
                  "тип D)"_w});
}

// Texts written in one Russian code page and read in the other (a code page byte changed,
// set or left out) are named with the byte; a table read as written, or with too few letters
// to tell, is not.
TEST(TableWarnings, NameTextsReadInTheOtherCodePage) {
  enum class Text { kDos, kWindows, kFewLetters, kLatin };
  // Bytes 0x00 and 0x26 are read as code page 866, 0xC9 and 0x57 as 1251, and a warning is due
  // where the text was written in the other one. Latin text has the same bytes in both. "Завод" is
  // written in 866 under 0xC9 and still gives no warning, since three records of five letters are
  // too few to judge by.
  const struct {
    std::uint8_t marking;
    Text text;
    const char* warning;  // UTF-8 after "t.dbf: "; empty: none
  } cases[] = {
      {0x26, Text::kDos, ""},
      {0x00, Text::kDos, ""},
      {0xC9, Text::kWindows, ""},
      {0xC9, Text::kLatin, ""},
      {0xC9, Text::kFewLetters, ""},
      {0xC9, Text::kDos,
       "тексты записаны в кодовой странице 866, а читаются как 1251 (байт кодовой страницы "
       "0xC9): буквы искажены"},
      {0x57, Text::kDos,
       "тексты записаны в кодовой странице 866, а читаются как 1251 (байт кодовой страницы "
       "0x57): буквы искажены"},
      {0x26, Text::kWindows,
       "тексты записаны в кодовой странице 1251, а читаются как 866 (байт кодовой страницы "
       "0x26): буквы искажены"},
      {0x00, Text::kWindows,
       "тексты записаны в кодовой странице 1251, а читаются как 866 (байт кодовой страницы "
       "0x00): буквы искажены"},
  };
  for (const auto& c : cases) {
    const std::string name = "Машиностроительный завод «Сигнал» № 7";
    const std::string text = c.text == Text::kDos       ? dbftest::Cp866(name)
                             : c.text == Text::kWindows ? platform::Utf8ToCp1251(name)
                             : c.text == Text::kLatin   ? std::string("Signal plant No 7")
                                                        : dbftest::Cp866("Завод");
    DbfBuilder b;
    b.Field("KOD_ZAV", 'C', 5).Field("NAME", 'C', 60).LanguageDriver(c.marking);
    for (const char* code : {"10001", "10002", "10003"}) b.Record().Text(0, code).Text(1, text);
    // Warnings are texts in code page 1251, so the UTF-8 literal is converted before the
    // comparison. An empty literal stands for an empty list.
    const std::vector<std::string> expected =
        *c.warning ? std::vector<std::string>{"t.dbf: " + platform::Utf8ToCp1251(c.warning)}
                   : std::vector<std::string>{};
    EXPECT_EQ(WarningsOf(b.Dbf()), expected) << int{c.marking} << " " << int(c.text);
  }
}

// Damage that shifts every value of a record names the table and what is wrong, once.
TEST(TableWarnings, NameStructuralDamageOnce) {
  const std::string good = FormTable().Dbf();
  const std::size_t header_length = 32 + 3 * 32 + 1;
  const std::size_t record_length = 1 + 5 + 3 + 10;
  std::string one_byte_longer_header = good;
  // Byte 8 is the low byte of the header length. 129 + 1 = 130 still fits in it, so the high byte
  // can stay as it is. Each record is then read one byte late, and its mark is taken from the
  // first character of the key.
  one_byte_longer_header[8] = static_cast<char>(header_length + 1);
  std::string byte_inserted = good;
  // The byte goes into record 2, at 129 + 19 + 7 = 155. The mark of that record, at 148, stays in
  // place. Record 3 is the first to be read one byte off: at 167, where its mark is expected, now
  // stands the last digit of record 2.
  byte_inserted.insert(header_length + record_length + 7, "7");
  std::string byte_lost = good;
  // Record 1 loses a byte after its mark, so records 2 and 3 move one byte towards the start and
  // just those two are counted. The end byte of the file makes up the missing length, so no
  // warning about the record count joins in.
  byte_lost.erase(header_length + 3, 1);
  std::string field_length_zero = good;
  // Byte 16 of a field descriptor is the field length, here that of the third field. The sum falls
  // from 19 to 1 + 5 + 3 = 9, while the stored record length stays 19.
  field_length_zero[32 + 2 * 32 + 16] = 0;
  std::string version_7f = good;
  version_7f[0] = 0x7F;
  std::string version_01 = good;
  version_01[0] = 0x01;
  DbfBuilder renamed;
  renamed.Field("KOD_ZAW", 'C', 5).Field("KOD_STR", 'C', 3);
  renamed.Record().Text(0, "10001").Text(1, "01");
  DbfBuilder twice;
  twice.Field("KOD_ZAV", 'C', 5).Field("KOD_STR", 'C', 3).Field("KOD_ZAV", 'C', 5);
  twice.Record().Text(0, "10001").Text(1, "01").Text(2, "10002");
  const std::string kShifted =
      " метка удаления не пробел и не «*», поэтому записи лежат не там, где их указывает "
      "заголовок"_w;
  struct Case {
    const char* what;
    std::string dbf;
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {"a sound form table", good, {}},
      {"a deleted record", FormTable().Record(true).Text(0, "10004").Dbf(), {}},
      {"a header one byte too long",
       one_byte_longer_header,
       {"t.dbf: у 3 записей (первая — запись 1)"_w + kShifted}},
      {"a byte inserted into a record", byte_inserted, {"t.dbf: у записи 3"_w + kShifted}},
      {"a byte lost inside a record",
       byte_lost,
       {"t.dbf: у 2 записей (первая — запись 2)"_w + kShifted}},
      {"a field length of 0",
       field_length_zero,
       {"t.dbf: поля занимают 9 байт, меньше длины записи (19), поэтому значения читаются не с "
        "тех мест"_w}},
      {"the typed layout's version byte on a text table",
       version_7f,
       {"t.dbf: байт версии 0x7F означает поля в двоичном виде, но поля записаны текстом"_w}},
      {"an unknown version byte",
       version_01,
       {"t.dbf: неизвестный байт версии 0x01 (такого не пишет ни одна программа работы с "
        "таблицами)"_w}},
      {"the key field renamed", renamed.Dbf(), {"t.dbf: нет поля KOD_ZAV"_w}},
      {"the key field twice",
       twice.Dbf(),
       {"t.dbf: поле KOD_ZAV встречается 2 раза; читается первое"_w}},
  };
  for (const Case& c : cases) EXPECT_EQ(LoadWarningsOf(c.dbf), c.warnings) << c.what;
}

// A directory table whose head is a memo, the memo file as `dbt` makes it from the sound
// one (nullopt: no memo file); the values read and the warnings after the walk.
struct MemoRead {
  std::vector<std::string> values;
  std::vector<std::string> warnings;
};

MemoRead ReadMemos(const DbfBuilder& table, const std::optional<std::string>& dbt) {
  dbf::TMemoryFileClass files;
  files.SetFile("t.dbf", table.Dbf());
  // With nullopt the memo file is not created at all, which the reader has to tell apart from an
  // empty one.
  if (dbt) files.SetFile("t.dbt", *dbt);
  dbf::ScopedFileClass scoped(files);
  MemoRead read;
  dbf::TDBF_Data reader("t");
  for (reader.First(true); !reader.Eof(); reader.Next(true))
    read.values.push_back(reader.FieldByIndex(0).AsString());
  // This is asked after the walk and with the same reader, once the memo of each record has been
  // read.
  read.warnings = dbf::RecordWarnings(reader, "t");
  return read;
}

TEST(RecordWarnings, NameWhatIsWrongWithTheMemoFile) {
  DbfBuilder table(0x83);
  table.Field("HEAD", 'M', 10);
  const std::uint32_t first = table.TextMemo("Ivanov");
  const std::uint32_t second = table.TextMemo("Petrov");
  table.Record().Right(0, std::to_string(first)).Record().Right(0, std::to_string(second));
  const std::string dbt = table.Dbt();
  std::string unended = dbt;
  // Memo blocks are 512 bytes. Six bytes from the start of the second memo keep "Petrov" whole and
  // drop the end mark after it, so the value is still right and only the warning tells of the
  // damage.
  unended.resize(second * 512 + 6);  // cut inside the last memo, before its end mark
  struct Case {
    const char* what;
    std::optional<std::string> dbt;
    std::vector<std::string> values;
    std::vector<std::string> warnings;
  };
  // What is read depends on the damage: block numbers when there is no memo file, empty texts when
  // its header is cut, and an empty text for just the link that leads past the end. A zeroed
  // next-free-block number does not stop the reading, since the end of the file then sets the
  // limit. Where the header is both zeroed and the file cut, substr starts at 4, so its length is
  // second * 512 - 4.
  const Case cases[] = {
      {"a sound memo file", dbt, {"Ivanov", "Petrov"}, {}},
      {"no memo file",
       std::nullopt,
       {std::to_string(first), std::to_string(second)},
       {"t.dbt не найден: вместо текстов мемо-полей показаны номера блоков"_w}},
      {"an empty memo file",
       std::string(),
       {"", ""},
       {"t.dbt пуст или обрезан внутри заголовка: тексты мемо-полей показаны пустыми"_w}},
      {"cut inside its header",
       dbt.substr(0, 2),
       {"", ""},
       {"t.dbt пуст или обрезан внутри заголовка: тексты мемо-полей показаны пустыми"_w}},
      {"cut before the second memo",
       dbt.substr(0, second * 512),
       {"Ivanov", ""},
       {"t.dbt: ссылка на блок "_w + std::to_string(second) +
        " ведёт за конец файла мемо-полей"_w}},
      {"its header zeroed",
       std::string(4, '\0') + dbt.substr(4),
       {"Ivanov", "Petrov"},
       {"t.dbt: номер следующего свободного блока в заголовке равен 0, заголовок испорчен: "
        "тексты мемо-полей читаются до конца файла"_w}},
      {"its header zeroed and cut before the second memo",
       std::string(4, '\0') + dbt.substr(4, second * 512 - 4),
       {"Ivanov", ""},
       {"t.dbt: номер следующего свободного блока в заголовке равен 0, заголовок испорчен: "
        "тексты мемо-полей читаются до конца файла"_w,
        "t.dbt: ссылка на блок "_w + std::to_string(second) +
            " ведёт за конец файла мемо-полей"_w}},
      {"the last memo without its end mark",
       unended,
       {"Ivanov", "Petrov"},
       {"t.dbt: текст в блоке "_w + std::to_string(second) +
        " без метки конца: он читается до конца файла мемо-полей, но не больше 65536 байт"_w}},
  };
  for (const Case& c : cases) {
    MemoRead read = ReadMemos(table, c.dbt);
    EXPECT_EQ(read.values, c.values) << c.what;
    EXPECT_EQ(read.warnings, c.warnings) << c.what;
  }
  // A memo only one block number too far: past what the memo file's header counts.
  DbfBuilder past(0x83);
  past.Field("HEAD", 'M', 10);
  past.TextMemo("Ivanov");
  past.Record().Right(0, "99");
  EXPECT_EQ(ReadMemos(past, past.Dbt()).warnings,
            std::vector<std::string>{"t.dbt: ссылка на блок 99 ведёт за конец файла мемо-полей"_w});
  // A table without memo values needs no memo file.
  DbfBuilder blank(0x83);
  // The memo field is left blank, so there is no block to look up and the absent memo file gives
  // no warning.
  blank.Field("HEAD", 'M', 10).Record();
  EXPECT_TRUE(ReadMemos(blank, std::nullopt).warnings.empty());
}

TEST(RecordWarnings, AMemoWithoutEndMarkStopsAtTheLongestText) {
  DbfBuilder table(0x83);
  table.Field("HEAD", 'M', 10);
  // The false leaves out the end mark. The text is three times the longest one allowed, so the
  // read has to stop at exactly kMaxMemoText bytes and not run on to the end of the file.
  const std::uint32_t block = table.TextMemo(std::string(kLongMemo, 'x'), false);
  table.Record().Right(0, std::to_string(block));
  MemoRead read = ReadMemos(table, table.Dbt());
  ASSERT_EQ(read.values.size(), 1u);
  EXPECT_EQ(read.values[0].size(), dbf::kMaxMemoText);
  EXPECT_EQ(read.warnings.size(), 1u);
}

class SpecialFiles : public ::testing::Test {
 protected:
  // Gives a path without an extension, to which the reader adds ".dbf" or ".dbt". These tests set
  // up no memory files and work on the real file system.
  std::string Base(const char* name) const { return (dir_ / name).string(); }
  // dir_ is bound to a path taken from scratch_, so scratch_ has to be declared, and thus
  // constructed, first.
  const testsupport::ScratchDir scratch_{"special"};
  const fs::path& dir_ = scratch_.Path();
};

TEST_F(SpecialFiles, AreNeverOpenedAsTables) {
#ifdef _WIN32
  GTEST_SKIP() << "no FIFOs, /dev/zero or unprivileged symbolic links on Windows";
#else
  ASSERT_EQ(::mkfifo((dir_ / "fifo.dbf").c_str(), 0600), 0);
  fs::create_directories(dir_ / "folder.dbf");
  fs::create_symlink("/dev/zero", dir_ / "device.dbf");
  for (const char* name : {"fifo", "folder", "device"}) {
    // A FIFO without a writer would block the open; /dev/zero would never end.
    dbf::TDBF_Data table(Base(name), "r", 1);
    EXPECT_FALSE(table.IsOpen()) << name;
    // A reader that refused its file can still be asked: it has no records and First leaves it at
    // the end, so a loop over it runs zero times.
    EXPECT_EQ(table.RecordCount(), 0u) << name;
    table.First(true);
    EXPECT_TRUE(table.Eof()) << name;
    EXPECT_EQ(dbf::LoadFormTable(Base(name), ""), nullptr) << name;
    EXPECT_EQ(table.OpenFailure(), dbf::TOpenFailure::kNotRegularFile) << name;
    EXPECT_EQ(dbf::TableWarnings(Base(name)),
              std::vector<std::string>{Base(name) + ".dbf не является обычным файлом"_w});
  }
  // A table that does not exist is not damage: the list stays empty, while a special file under
  // the same kind of name gets a warning.
  EXPECT_TRUE(dbf::TableWarnings(Base("missing")).empty());
  // The file layer itself refuses them too, should one be swapped in after a check.
  dbf::TFile file;
  EXPECT_FALSE(file.Open((dir_ / "fifo.dbf").string(), dbf::kAccessRead));
  EXPECT_FALSE(file.Open("/dev/zero", dbf::kAccessRead));
#endif
}

TEST_F(SpecialFiles, AMemoFileThatIsAFifoOrAFolderIsLeftClosedAndNamed) {
#ifdef _WIN32
  GTEST_SKIP() << "no FIFOs on Windows";
#else
  DbfBuilder b(0x83);
  b.Field("M", 'M', 10).Record().Right(0, "1");
  ASSERT_TRUE(b.WriteFiles(Base("t")));
  ASSERT_TRUE(b.WriteFiles(Base("f")));
  // The name has to be free first, because mkfifo fails on a path that exists, and WriteFiles may
  // have put a memo file next to the table.
  fs::remove(dir_ / "t.dbt");
  fs::remove(dir_ / "f.dbt");
  ASSERT_EQ(::mkfifo((dir_ / "t.dbt").c_str(), 0600), 0);
  fs::create_directories(dir_ / "f.dbt");
  for (const char* name : {"t", "f"}) {
    dbf::TDBF_Data table(Base(name));
    ASSERT_TRUE(table.IsOpen());
    // The cell is read without a call to First, as the reader already stands on the first record
    // once it is open.
    EXPECT_EQ(table.FieldByName("M").AsString(), "1");  // as without a memo file
    EXPECT_EQ(dbf::RecordWarnings(table, Base(name)),
              std::vector<std::string>{Base(name) + ".dbt не является обычным файлом: вместо "
                                                    "текстов мемо-полей показаны номера блоков"_w});
  }
#endif
}

}  // namespace
