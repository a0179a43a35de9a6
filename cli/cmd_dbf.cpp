// obzornik dbf TABLE: prints a DBF table as UTF-8 text: a header line (record count,
// layout, field count, the language-driver byte and the code page the text was read in),
// one line per field descriptor and one per record, every value as the reader returns it.
#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <string_view>

#include "commands/command_registry.h"
#include "dbf/dbf_data.h"
#include "dbf/table_check.h"
#include "platform/console.h"
#include "platform/text.h"
#include "util/variant.h"

namespace {

/// The value's text: integers plain, doubles in general form with ",", dates
/// "dd.mm.yyyy" (with the time when not midnight), booleans T/F.
std::string ValueText(const util::Variant& value) {
  if (value.Type() == util::VarType::Boolean) return value.AsBool() ? "T" : "F";
  return util::VariantText(value, "");
}

/// 1251 text as UTF-8 with tab, CR, LF and backslash escaped.
std::string Escaped(std::string_view text1251) {
  std::string utf8 = platform::Cp1251ToUtf8(text1251);
  std::string out;
  out.reserve(utf8.size());
  for (char c : utf8) {
    switch (c) {
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        out += c;
    }
  }
  return out;
}

/// The table path without a final ".dbf" (any case), as the file layer carries it.
std::string TableBase(const std::string& os_arg) {
  std::string path = platform::PathFromOs(os_arg);
  if (path.size() > 4) {
    std::string ext = path.substr(path.size() - 4);
    for (char& c : ext)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (ext == ".dbf") path.resize(path.size() - 4);
  }
  return path;
}

/// True when the header reads as a DBF table's: a plausible date of the last update, room
/// for the field descriptors, and a version byte a table program writes or else descriptors
/// that end with their 0x0D right where the header length says. The reader takes any
/// bytes; random bytes give garbage fields that this rejects. A table of an unknown version
/// is printed with its warnings.
bool LooksLikeDbf(const dbf::TDBF_Data& table) {
  const dbf::TDBF_Header header = table.ReadHeader();
  const bool laid_out = table.DescriptorsEnded() &&
                        header.HeaderLength == 32 + 32 * std::size_t{table.FieldCount()} + 1;
  return (dbf::KnownVersion(header.Version) || laid_out) && header.Month <= 12 &&
         header.Day <= 31 && header.HeaderLength >= 33;
}

void Print(const std::string& line) { platform::WriteUtf8(stdout, line); }

/// The language-driver byte as two hexadecimal digits and the code page the reader took
/// the text to be in: 866 when it converts, 1251 when it takes the bytes as they are.
std::string CodePageText(const dbf::TDBF_Data& table) {
  char marking[8];
  std::snprintf(marking, sizeof marking, "0x%02X", table.ReadHeader().LanguageDriver());
  const char* code_page = "1251";
  if (table.CodePageMode() == dbf::kCodePageDosToWin) code_page = "866";
  if (table.CodePageMode() == dbf::kCodePageWinToDos) code_page = "1251>866";
  return std::string(" marking=") + marking + " codepage=" + code_page;
}

/// The header line, the field lines and one line per record.
void PrintTable(dbf::TDBF_Data& table) {
  Print("records=" + std::to_string(table.RecordCount()) +
        " typed=" + (table.TypedLayout() ? "1" : "0") +
        " fields=" + std::to_string(table.FieldCount()) + CodePageText(table) + "\n");
  for (int i = 0; i < table.FieldCount(); ++i) {
    dbf::TDBF_FieldDef def = table.GetFieldDef(static_cast<std::uint8_t>(i));
    Print("field " + std::to_string(i) + " " + Escaped(def.Name) + " " +
          Escaped(std::string(1, def.FieldType)) + " " + std::to_string(def.Len) + " " +
          std::to_string(def.Dec) + " " + std::to_string(def.Offset) + "\n");
  }
  for (table.First(true); !table.Eof(); table.Next(true)) {
    std::string line = std::to_string(table.RecNo()) + "\t" + (table.IsDeleted() ? "*" : " ");
    for (int i = 0; i < table.FieldCount(); ++i) {
      line += '\t';
      line += Escaped(ValueText(table.FieldByIndex(static_cast<std::uint8_t>(i))));
    }
    line += '\n';
    Print(line);
  }
}

int RunDbf(const commands::CommandArgs& args, const platform::Machine&);

constexpr std::string_view kExamples[] = {"obzornik dbf demo/data/SPRPR.dbf | head"};
const commands::CommandInfo kDbf{"dbf",
                                 RunDbf,
                                 "dbf TABLE",
                                 "print a DBF table as UTF-8 text: the field descriptors, then "
                                 "one line per record",
                                 {},
                                 kExamples};

int RunDbf(const commands::CommandArgs& args, const platform::Machine&) {
  commands::ParsedArgs parsed;
  if (auto error = commands::ParseArgs(args, kDbf.options, parsed))
    return commands::UsageError(kDbf, *error);
  if (parsed.operands.size() != 1 || parsed.operands[0].empty())
    return commands::UsageError(kDbf, "one table expected");
  const std::string& name = parsed.operands[0];
  const std::string base = TableBase(name);
  dbf::TDBF_Data table(base);
  if (!table.IsOpen()) {
    std::string failure = dbf::OpenFailureText(base, table.OpenFailure());
    commands::PrintError(
        "dbf", failure.empty() ? "cannot open the table " + name : platform::Cp1251ToUtf8(failure));
    return 1;
  }
  if (!LooksLikeDbf(table)) {
    commands::PrintError("dbf", name + " is not a DBF table");
    return 1;
  }
  for (const std::string& warning : dbf::HeaderWarnings(table, base))
    platform::Print(stderr, "obzornik dbf: %s\n", platform::Cp1251ToUtf8(warning).c_str());
  for (const std::string& warning : dbf::CodePageWarnings(base))
    platform::Print(stderr, "obzornik dbf: %s\n", platform::Cp1251ToUtf8(warning).c_str());
  try {
    PrintTable(table);
    std::fflush(stdout);
    for (const std::string& warning : dbf::RecordWarnings(table, base))
      platform::Print(stderr, "obzornik dbf: %s\n", platform::Cp1251ToUtf8(warning).c_str());
  } catch (const std::bad_alloc&) {
    std::fflush(stdout);
    platform::Print(stderr, "obzornik dbf: %s\n",
                    platform::Cp1251ToUtf8(dbf::TableMemoryError(base, table.RecordCount(),
                                                                 table.ReadHeader().RecordLength)
                                               .what())
                        .c_str());
    return 1;
  }
  table.Close();
  return commands::FinishStdout("dbf");
}

const commands::CommandRegistrar kReg{kDbf};

}  // namespace
