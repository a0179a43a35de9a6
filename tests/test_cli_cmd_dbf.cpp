// `obzornik dbf TABLE` on corpus tables: the exact text of one table, and
// every table of the corpus printed without fault.
#ifdef _WIN32
#include <gtest/gtest.h>

// Runs the built program's dbf command in a child process and checks its exit status, stdout and
// stderr. Outside Windows each run goes through RunDbf, which puts "dbf" before the operands.
// Tables come from the corpus directory or from DbfBuilder, which writes them into a scratch
// directory under a base name without an extension. Cases that share a base name overwrite each
// other's table, so each table must be written just before the run that reads it. On Windows a
// single skipped test takes the place of the rest.
TEST(ObzornikDbfOnWindows, RunsThroughFork) {
  GTEST_SKIP() << "runs obzornik through fork and exec; on Windows scripts/test-windows.sh "
                  "compares obzornik.exe with the Linux program";
}
#else
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/corpus.h"
#include "support/dbf_builder.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"

namespace {

// Just a path prefix: ErrorsAndUsage joins a name with no table behind it, so that test needs no
// corpus fixture.
const std::string kCorpus = testsupport::CorpusDbfDir();
using ObzornikDbfOnCorpus = testsupport::CorpusTest;

using testsupport::ProgramRun;

// An empty list runs the bare command, which ErrorsAndUsage relies on. Relative operands resolve
// against the test's current directory.
ProgramRun RunDbf(const std::vector<std::string>& operands) {
  std::vector<std::string> args = {"dbf"};
  args.insert(args.end(), operands.begin(), operands.end());
  return testsupport::RunObzornik(std::filesystem::current_path(), args);
}

// The first line of a text.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

TEST_F(ObzornikDbfOnCorpus, PrintsATableWithOrWithoutItsExtension) {
  // A field line gives index, name, type, length, decimals and offset in the record. Offsets start
  // at 1 because the deletion mark takes byte 0: 1 + 15 = 16 for YEAR, 16 + 4 = 20 for SEDAN, and
  // so on to 29 + 7 = 36 for DESCR. Record lines are number, mark and fields split by tabs; the
  // deleted record 2 is expected with its "*", not left out. Line breaks inside the memo are
  // printed as backslash escapes, which keeps each record on one line.
  const std::string expected =
      "records=4 typed=0 fields=6 marking=0x00 codepage=866\n"
      "field 0 NAME C 15 0 1\n"
      "field 1 YEAR N 4 0 16\n"
      "field 2 SEDAN L 1 0 20\n"
      "field 3 PROD_DATE D 8 0 21\n"
      "field 4 CC N 7 3 29\n"
      "field 5 DESCR M 10 0 36\n"
      "1\t \tPASSAT         \t0\tF\t01.01.1977\t0\tTHIS IS A DESCRIPTION OF PASSAT, YEAR MODEL "
      "1997\\r\\n" +
      std::string(62, 'A') + "\\r\\n" + std::string(62, 'B') + "\\r\\n" + std::string(62, 'C') +
      "\n"
      "2\t*\tPOLO           \t2000\tF\t03.12.1901\t333,444\t          \n"
      "3\t \tJETTA          \t1990\tT\t12.02.1990\t999,999\tDESCRIPTION OF VOLKSAWGEN JETTA, YEAR "
      "MODEL 1990\n"
      "4\t \t               \t0\tF\t01.01.1900\t0\t          \n";
  // The output must be identical with the extension left off, in lower case and in upper case.
  for (const char* name : {"cars_del", "cars_del.dbf", "cars_del.DBF"}) {
    ProgramRun run = RunDbf({kCorpus + "/" + name});
    EXPECT_EQ(run.status, 0) << name;
    EXPECT_EQ(run.out, expected) << name;
  }
}

TEST_F(ObzornikDbfOnCorpus, Cp866TextComesOutAsUtf8) {
  ProgramRun run = RunDbf({kCorpus + "/cbrf_122019n1"});
  ASSERT_EQ(run.status, 0);
  // rfind with position 0 can match only at the start, so this is a prefix test that does not scan
  // the long output.
  EXPECT_EQ(run.out.rfind("records=442 typed=0 fields=4 marking=0x00 codepage=866\n", 0), 0u);
  EXPECT_NE(run.out.find("2\t \t1000\t\xD0\x91\xD0\xB0\xD0\xBD\xD0\xBA \xD0\x92\xD0\xA2\xD0\x91 "
                         "(\xD0\x9F\xD0\x90\xD0\x9E)"),
            std::string::npos);  // "Банк ВТБ (ПАО)"
}

TEST_F(ObzornikDbfOnCorpus, TableMarkedAs1251IsReadAsItIsStored) {
  ProgramRun run = RunDbf({kCorpus + "/cp1251.dbf"});
  ASSERT_EQ(run.status, 0);
  // The marking 0xC9 selects 1251 here, while 0x00 in the tests above gives 866. The bytes
  // searched for below are the first seven letters of the word in UTF-8.
  EXPECT_EQ(run.out.rfind("records=4 typed=0 fields=2 marking=0xC9 codepage=1251\n", 0), 0u)
      << run.out;
  // "амбулаторно-поликлиническое" as its Windows tool wrote it.
  EXPECT_NE(run.out.find("\xD0\xB0\xD0\xBC\xD0\xB1\xD1\x83\xD0\xBB\xD0\xB0\xD1\x82"),
            std::string::npos)
      << run.out;
}

TEST(ObzornikDbf, PrintsTheMarkingAndTheCodePageItChose) {
  const testsupport::ScratchDir dir("dbf_marking");
  struct Case {
    std::uint8_t marking;
    const char* header;
  };
  const Case cases[] = {
      {0x00, "marking=0x00 codepage=866"},  {0x26, "marking=0x26 codepage=866"},
      {0x65, "marking=0x65 codepage=866"},  {0xC9, "marking=0xC9 codepage=1251"},
      {0x57, "marking=0x57 codepage=1251"}, {0x7A, "marking=0x7A codepage=1251"},
  };
  for (const Case& c : cases) {
    // The base is the same for each case, so the table of one case replaces that of the case
    // before.
    const std::string base = (dir.Path() / "t").string();
    // "Я" stored as 866 (9F) and as 1251 (DF): the chosen code page reads one of them as "Я".
    ASSERT_TRUE(dbftest::DbfBuilder()
                    .LanguageDriver(c.marking)
                    .Field("A", 'C', 1)
                    .Field("B", 'C', 1)
                    .Record()
                    .Text(0, "\x9F")
                    .Text(1, "\xDF")
                    .WriteFiles(base));
    ProgramRun run = RunDbf({base});
    ASSERT_EQ(run.status, 0);
    // The marking and code page end the header line, so the whole line can be compared.
    EXPECT_EQ(FirstLine(run.out), std::string("records=1 typed=0 fields=2 ") + c.header);
    // True for the 866 cases. There 9F is "Я", so it is looked for in field A, right after the
    // deletion mark and followed by a tab. Under 1251 DF is "Я", so it is looked for in field B,
    // the last one, followed by the line end.
    const bool converted = std::string(c.header).find("866") != std::string::npos;
    EXPECT_NE(run.out.find(converted ? "1\t \t\xD0\xAF\t" : "\t\xD0\xAF\n"), std::string::npos)
        << run.out;
  }
}

// The version bytes of both layouts are DBF tables.
// An unknown version byte on a table laid out as one is printed with its warning; random
// bytes are refused (CommandLine.DbfSaysWhatIsNotATable).
TEST(ObzornikDbf, PrintsEveryVersionAndNamesAnUnknownOne) {
  const testsupport::ScratchDir dir("dbf_versions");
  struct Case {
    std::uint8_t version;
    const char* header;
    const char* warning;  // empty: none
  };
  const Case cases[] = {
      {0x03, "records=1 typed=0 fields=1", ""},
      {0x83, "records=1 typed=0 fields=1", ""},
      {0x7F, "records=1 typed=1 fields=1", ""},
      {0xFF, "records=1 typed=1 fields=1", ""},
      {0x01, "records=1 typed=0 fields=1",
       ".dbf: неизвестный байт версии 0x01 (такого не пишет ни одна программа работы с таблицами)"},
      {0x7E, "records=1 typed=0 fields=1",
       ".dbf: неизвестный байт версии 0x7E (такого не пишет ни одна программа работы с таблицами)"},
  };
  for (const Case& c : cases) {
    const std::string base = (dir.Path() / "t").string();
    dbftest::DbfBuilder table(c.version);
    // Ignores the top bit: 0x7F and 0xFF both give 0x7F and are typed, while 0x83 gives 0x03 and
    // 0x7E stays 0x7E, so neither is.
    const bool typed = (c.version & 0x7F) == 0x7F;
    table.Field("N", typed ? 'I' : 'N', 4).Record();
    // The typed layout gets a binary integer and the other one digits, yet both must print as 42,
    // so one check on the output serves all cases.
    if (typed)
      table.UInt(0, 42);
    else
      table.Right(0, "42");
    ASSERT_TRUE(table.WriteFiles(base));
    ProgramRun run = RunDbf({base});
    // An empty warning requires stderr to be wholly empty; otherwise the warning must be its only
    // line. The warning texts start with ".dbf" because base has no extension.
    EXPECT_EQ(run.err, *c.warning ? "obzornik dbf: " + base + c.warning + "\n" : "");
    EXPECT_EQ(run.status, 0) << int{c.version} << run.err;
    EXPECT_EQ(FirstLine(run.out).rfind(c.header, 0), 0u) << int{c.version} << run.out;
    EXPECT_NE(run.out.find("1\t \t42\n"), std::string::npos) << int{c.version} << run.out;
  }
}

TEST_F(ObzornikDbfOnCorpus, PrintsEveryCorpusTable) {
  int tables = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kCorpus)) {
    // The comparison is case-sensitive, so a table ending in ".DBF" would be neither run nor
    // counted.
    if (entry.path().extension() != ".dbf") continue;
    ProgramRun run = RunDbf({entry.path().string()});
    EXPECT_EQ(run.status, 0) << entry.path();
    EXPECT_EQ(run.out.rfind("records=", 0), 0u) << entry.path();
    ++tables;
  }
  // Keeps the loop from passing on an empty directory. The number has to change whenever a table
  // is added to or removed from the corpus.
  EXPECT_EQ(tables, 24);
}

TEST(ObzornikDbf, NamesWhatIsWrongWithATableAndPrintsItAllTheSame) {
  const testsupport::ScratchDir scratch("dbf_damage");
  const std::filesystem::path& dir = scratch.Path();
  const std::string base = (dir / "t").string();
  // The header claims 3 records while one is written. The record that is there must still be
  // printed with status 0, and the mismatch goes to stderr.
  ASSERT_TRUE(dbftest::DbfBuilder()
                  .Field("A", 'C', 2)
                  .Record()
                  .Text(0, "ok")
                  .StoredRecordCount(3)
                  .WriteFiles(base));
  ProgramRun run = RunDbf({base});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("1\t \tok\n"), std::string::npos) << run.out;
  EXPECT_EQ(FirstLine(run.err),
            "obzornik dbf: " + base + ".dbf: в заголовке число записей 3, а в файле 1");

  // A version byte no table program writes, on a table laid out as one: read, and said.
  ASSERT_TRUE(dbftest::DbfBuilder(0x01).Field("A", 'C', 2).Record().Text(0, "ok").WriteFiles(base));
  run = RunDbf({base});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("1\t \tok\n"), std::string::npos) << run.out;
  EXPECT_EQ(FirstLine(run.err),
            "obzornik dbf: " + base +
                ".dbf: неизвестный байт версии 0x01 (такого не пишет ни одна программа работы с "
                "таблицами)");

  // Records shifted against the header: said after the records are printed.
  ASSERT_TRUE(dbftest::DbfBuilder()
                  .Field("A", 'C', 2)
                  .Record()
                  .Text(0, "ok")
                  .RawRecord("xok")
                  .WriteFiles(base));
  run = RunDbf({base});
  EXPECT_EQ(run.status, 0);
  // The raw record is 3 bytes, the mark plus the 2 of field A, so its "x" falls where the deletion
  // mark belongs. The complaint names record 2, the first whose mark is neither a space nor "*".
  EXPECT_EQ(FirstLine(run.err), "obzornik dbf: " + base +
                                    ".dbf: у записи 2 метка удаления не пробел и не «*», поэтому "
                                    "записи лежат не там, где их указывает заголовок");

  // A FIFO: named, and no wait for a writer.
  ASSERT_EQ(::mkfifo((dir / "fifo.dbf").c_str(), 0600), 0);
  // Opening a FIFO for reading normally blocks until a writer appears, so the file type has to be
  // checked before the open. Unlike a damaged table, this ends with status 1.
  run = RunDbf({(dir / "fifo").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(FirstLine(run.err),
            "obzornik dbf: " + (dir / "fifo").string() + ".dbf не является обычным файлом");
}

TEST(ObzornikDbf, ErrorsAndUsage) {
  // Status 1 is for a table that cannot be read, status 2 for a command line without exactly one
  // operand.
  EXPECT_EQ(RunDbf({kCorpus + "/no_such_table"}).status, 1);
  EXPECT_EQ(RunDbf({}).status, 2);
  EXPECT_EQ(RunDbf({"a", "b"}).status, 2);
}

}  // namespace
#endif
