/*
 * Parses INI texts held in memory and asks for their values by section and key, then does the same
 * once through a file on disk. Values and names are compared in code page 1251, which the _w
 * suffix produces, because the reader answers in it whether the input was UTF-8, 1251 or UTF-16.
 * Each test builds its own input and its own IniFile, so the tests share no state and can run in
 * any order.
 */
#include "platform/ini.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/text.h"
#include "support/scratch_dir.h"

using namespace platform::literals;

namespace platform {
namespace {

using Keys = std::vector<std::string>;

// The file member holds the whole text of an INI file, not a path.
struct ReadCase {
  const char* file;
  const char* section;
  const char* key;
  const char* expected;  // nullptr: the default comes back
};

TEST(IniFile, ReadString) {
  const ReadCase cases[] = {
      {"[Other]\nSPRPR=D:\\base\\sprpr\n", "Other", "SPRPR", "D:\\base\\sprpr"},
      {"[Other]\nSPRPR=a\n", "other", "sprpr", "a"},  // names ignore case
      {"[other]\r\nSprPr=a\r\n", "OTHER", "SPRPR", "a"},
      {"  [ Other ]  \n  SPRPR  =  a b  \n", "Other", "SPRPR", "a b"},
      {"[Other]\nk=\"  quoted  \"\n", "Other", "k", "  quoted  "},
      {"[Other]\nk='single'\n", "Other", "k", "single"},
      {"[Other]\nk=\"unbalanced\n", "Other", "k", "\"unbalanced"},
      {"[Other]\nk=\"a\"b\"\n", "Other", "k", "a\"b"},
      {"[Other]\nk=\"\n", "Other", "k", "\""},
      {"[Other]\nk=a=b\n", "Other", "k", "a=b"},
      {"[Other]\nk=\n", "Other", "k", ""},
      {"[Other]\nk\n", "Other", "k", ""},  // a key without "=" has an empty value
      {"[Other]\nk=1\nk=2\n", "Other", "k", "1"},
      {"[Other]\nk=1\n[Other]\nk=2\nj=3\n", "Other", "j", nullptr},  // first section wins
      {"[Other]\n;k=1\n", "Other", "k", nullptr},
      {"[Other]\n  ; k=1\n", "Other", "; k", nullptr},
      {"[Other]\nk=a ;not a comment\n", "Other", "k", "a ;not a comment"},
      {"k=before any section\n[Other]\n", "Other", "k", nullptr},
      {"[Other] trailing\nk=1\n", "Other", "k", "1"},
      {"[Other\nk=1\n", "Other", "k", nullptr},
      {"[Other]\nk=1", "Other", "k", "1"},  // no final line break
      {"[Other]\rk=1\r", "Other", "k", "1"},
      {"[Other]\nk=1\n", "Name", "k", nullptr},
      {"[Other]\nk=1\n", "Other", "j", nullptr},
      {"", "Other", "k", nullptr},
      {"[Other]\n\tk\t=\tv\t\n", "Other", "k", "v"},
  };
  for (const auto& c : cases) {
    IniFile ini = IniFile::Parse(c.file);
    // The default is a text that no case stores, so an empty value ("k=" gives "") can be told
    // from a key that was not found.
    EXPECT_EQ(ini.ReadString(c.section, c.key, "<default>"), c.expected ? c.expected : "<default>")
        << c.file;
  }
}

// Folding only ASCII letters would miss both names here and give back the empty default.
TEST(IniFile, CyrillicNamesIgnoreCaseToo) {
  IniFile ini = IniFile::Parse("[Раздел]\nКлюч=Значение\n"_w);
  EXPECT_EQ(ini.ReadString("РАЗДЕЛ"_w, "ключ"_w, ""), "Значение"_w);
}

TEST(IniFile, Encodings) {
  const std::string expected = "Бланк №1"_w;
  struct Case {
    std::string bytes;
    const char* what;
  } cases[] = {
      {"[Other]\nDoc1=Бланк №1\n", "UTF-8"},
      {"\xEF\xBB\xBF[Other]\nDoc1=Бланк №1\n", "UTF-8 with BOM"},
      {"[Other]\nDoc1=" + expected + "\n", "1251"},
      {"\xEF\xBB\xBF[Other]\nDoc1=" + expected + "\n", "1251 behind a stray BOM"},
  };
  // In the last case the bytes after the BOM are not valid UTF-8, so the BOM alone must not decide
  // the encoding: it is dropped and the rest is read as 1251.
  for (const auto& c : cases)
    EXPECT_EQ(IniFile::Parse(c.bytes).ReadString("Other", "Doc1", ""), expected) << c.what;

  // UTF-16 in both byte orders, with its BOM and without.
  for (const bool bom : {true, false})
    for (const bool big_endian : {false, true}) {
      const std::u16string utf16 =
          std::u16string(bom ? u"\xFEFF" : u"") + u"[Other]\r\nDoc1=Бланк №1\r\n";
      std::string bytes;
      // The BOM passes through the same loop as the text, so it comes out as FF FE or FE FF to
      // match the byte order. Without it the order has to be told from the content: "[" is 5B 00
      // in one order and 00 5B in the other.
      for (char16_t ch : utf16) {
        const char low = static_cast<char>(ch & 0xFF);
        const char high = static_cast<char>(ch >> 8);
        bytes += big_endian ? high : low;
        bytes += big_endian ? low : high;
      }
      EXPECT_EQ(IniFile::Parse(bytes).ReadString("Other", "Doc1", ""), expected)
          << "UTF-16 " << (big_endian ? "BE" : "LE") << (bom ? " with BOM" : " without BOM");
    }
}

TEST(IniFile, KeysInFileOrderOnce) {
  IniFile ini = IniFile::Parse(
      "[PathP1]\nx=D:\\a\\\ny=\n1=D:\\c\\\nX=again\n;2=comment\n=no key\n[Other]\nk=v\n");
  // "X=again" repeats x in another case, so the first spelling stays and no second entry appears.
  // The comment line and the line with nothing before "=" give no key.
  EXPECT_EQ(ini.KeysOf("pathp1"), (Keys{"x", "y", "1"}));
  EXPECT_EQ(ini.KeysOf("Other"), (Keys{"k"}));
  EXPECT_EQ(ini.KeysOf("Missing"), Keys{});
  EXPECT_TRUE(ini.HasSection("PATHP1"));
  EXPECT_FALSE(ini.HasSection("Missing"));
  EXPECT_TRUE(ini.HasKey("PathP1", "Y"));
  EXPECT_FALSE(ini.HasKey("PathP1", "2"));
  EXPECT_TRUE(IniFile::Parse("[Empty]\n").HasSection("Empty"));
  EXPECT_EQ(IniFile::Parse("[Empty]\n").KeysOf("Empty"), Keys{});
}

TEST(IniFile, OddBytesNeverFail) {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  bytes += "[\n]\n[]\n=\n[[x]]\n";
  // The length is given because the text starts with a zero byte, where a plain C string would
  // end. The key therefore includes that byte, and asking for "k" below finds nothing.
  bytes += std::string("\0k=v\n", 5);
  IniFile ini = IniFile::Parse(bytes);
  EXPECT_EQ(ini.ReadString("[x]", "k", "d"), "d");
  // The name runs to the last closing bracket, so "[[x]]" opens a section called "[x]".
  EXPECT_TRUE(ini.HasSection("[x]"));
}

TEST(IniFile, LoadReadsFileMissingFileIsEmpty) {
  const testsupport::ScratchDir scratch("ini");
  const std::filesystem::path& dir = scratch.Path();
  // The temporary stream is closed at the end of this statement, so the bytes are in the file
  // before Load reads it.
  std::ofstream(dir / "SETTINGS.INI", std::ios::binary) << "[Other]\nresult=D:\\out\\\n";
  const std::string folder = Utf8ToCp1251(dir.string());
  // The file was written as SETTINGS.INI: Load has to find it by a name in another case, and
  // accept a backslash as the separator, on every platform.
  EXPECT_EQ(IniFile::Load(folder + "\\settings.ini").ReadString("Other", "result", ""),
            "D:\\out\\");
  IniFile missing = IniFile::Load(folder + "\\absent.ini");
  EXPECT_FALSE(missing.HasSection("Other"));
  EXPECT_EQ(missing.ReadString("Other", "result", "def"), "def");
}

}  // namespace
}  // namespace platform
