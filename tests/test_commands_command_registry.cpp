// The option parser every command shares: value forms, flags, "--", and which error
// a bad command line gets.
#include "commands/command_registry.h"

#include <gtest/gtest.h>

namespace commands {
namespace {

constexpr OptionDef kOptions[] = {
    {"--year", "YYYY", "the year"}, {"--short", "", "a flag"}, {"--out", "FILE", "the file"}};

// The parse as one text: "name=value" per option, "[operand]" per operand, "help" for help.
std::string Parsed(const CommandArgs& args) {
  ParsedArgs parsed;
  if (auto error = ParseArgs(args, kOptions, parsed)) return "error: " + *error;
  std::string text;
  for (const auto& o : parsed.options) text += std::string(o.def->name) + "=" + o.value + " ";
  for (const auto& operand : parsed.operands) text += "[" + operand + "] ";
  if (parsed.help) text += "help ";
  return text;
}

TEST(ParseArgs, FormsOfOptionsAndOperands) {
  const struct {
    CommandArgs args;
    const char* parsed;
  } cases[] = {
      {{"--year", "2025", "--short"}, "--year=2025 --short= "},
      {{"--year=2025", "--out=a=b.csv"}, "--year=2025 --out=a=b.csv "},
      {{"--out", "-"}, "--out=- "},
      {{"--out", "--short"}, "--out=--short "},  // a value may look like an option
      {{"--out="}, "--out= "},
      {{"dir", "-", "--", "--short", "-x"}, "[dir] [-] [--short] [-x] "},
      {{"--short", "--help", "x"}, "--short= [x] help "},
      {{"-h"}, "help "},
      // The name is checked before the value: an unknown option is named as such.
      {{"--bogus"}, "error: unknown option --bogus"},
      {{"--bogus", "1", "--year"}, "error: unknown option --bogus"},
      {{"-x"}, "error: unknown option -x"},
      {{"--bogus=1"}, "error: unknown option --bogus"},
      {{"--year"}, "error: option --year needs a value (--year YYYY)"},
      {{"--short=1"}, "error: option --short takes no value"},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    EXPECT_EQ(Parsed(c.args), c.parsed) << joined;
  }
}

TEST(ParseArgs, TheLastValueOfARepeatedOptionCounts) {
  ParsedArgs parsed;
  ASSERT_FALSE(ParseArgs({"--year", "2024", "--year=2025"}, kOptions, parsed));
  EXPECT_EQ(parsed.Last("--year"), "2025");
  EXPECT_FALSE(parsed.Has("--out"));
}

TEST(HelpEntry, WrapsAtTheTextColumnCountingCharactersNotBytes) {
  EXPECT_EQ(HelpEntry("  --x", "short", 10), "  --x     short\n");
  EXPECT_EQ(HelpEntry("  --a-long-name", "text", 10), "  --a-long-name\n          text\n");
  // 70 Cyrillic letters are 140 bytes but fit on one 79-column line after 8 columns.
  const std::string word(35 * 2, 'x');
  std::string cyrillic;
  for (int i = 0; i < 35; ++i) cyrillic += "ж";
  EXPECT_EQ(HelpEntry("", cyrillic + " " + cyrillic, 8),
            std::string(8, ' ') + cyrillic + " " + cyrillic + "\n");
  EXPECT_EQ(HelpEntry("", word + " " + word, 8),
            std::string(8, ' ') + word + "\n" + std::string(8, ' ') + word + "\n");
}

// The examples are command lines of the system's shell: cmd.exe takes double quotes only
// (single ones would be part of the tick path), and has none of the POSIX tools piped into.
TEST(CommandHelp, ExamplesAreWrittenForTheSystemsShell) {
  constexpr std::string_view kExamples[] = {
      "obzornik -C demo csv --tick 'Регионы\\Центральный ФО'",
      "obzornik -C demo csv --tick 'Отрасль' --out - | iconv -f cp1251"};
  const CommandInfo command{"csv", nullptr, "csv", "the CSV export", kOptions, kExamples};
  const std::string help = CommandHelp(command);
#ifdef _WIN32
  EXPECT_NE(help.find("  obzornik -C demo csv --tick \"Регионы\\Центральный ФО\"\n"),
            std::string::npos)
      << help;
  EXPECT_EQ(help.find("iconv"), std::string::npos) << help;
  EXPECT_EQ(help.find('\''), std::string::npos) << help;
#else
  for (std::string_view e : kExamples)
    EXPECT_NE(help.find("  " + std::string(e) + "\n"), std::string::npos) << help;
#endif
}

}  // namespace
}  // namespace commands
