#include "output/template_check.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "document/rtf/normalize.h"
#include "document/rtf/tokenizer.h"
#include "indicators/blocks.h"
#include "output/clip_words.h"
#include "output/profile.h"
#include "output/template_fill.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/ui/messages.h"
#include "util/strings.h"

namespace output {

using namespace platform::literals;

namespace {

// Names that only figures emit (the zero profile emits their fall-backs instead).
std::vector<std::string> FigureOnlyNames(bool industrial) {
  std::vector<std::string> names = {"мес02\\~мес.  год02\\~года"_w};
  if (industrial) {
    for (auto n : {"п1_02_04_"_wv, "п1_03_04_"_wv, "п1_эксп"_wv}) names.emplace_back(n);
  } else {
    for (auto n : {"ниокр_008+010_"_wv, "ниокр_126+224_"_wv}) names.emplace_back(n);
  }
  return names;
}

// Runs the profile on no tables at all (every value 0) and records the names it emits.
void RecordZeroProfile(bool industrial, bool detailed, int month_index, double area,
                       std::vector<std::string>& names, std::set<std::string>& seen) {
  platform::ConsoleUi ui;
  // No table is read and nothing is written: the time and the cores play no part.
  static const platform::FixedClock kNoTime(0);
  indicators::IndicatorContext ctx(ui, platform::Machine(kNoTime));
  ctx.Window.CB1 = detailed;
  ctx.Window.CBM = month_index;
  ctx.Window.CBYear = "2008";
  ctx.BeginCommand();
  indicators::SetCommandPeriod(ctx, static_cast<std::uint8_t>(month_index));
  ctx.Command.Mode = indicators::OutputMode::Csv;
  indicators::ProfileContext fill(ctx.Command, [&](std::string_view name, std::string_view, bool) {
    if (seen.insert(std::string(name)).second) names.emplace_back(name);
  });
  directory::TRecPred rec;
  rec.Activity = industrial ? 1 : 2;
  rec.ProdArea = area;
  AssembleProfile(fill, rec);
}

// The occurrences of `what` in the text of the RTF, outside the ranges that show none.
std::size_t CountOccurrences(std::string_view text, std::string_view what,
                             const std::vector<std::pair<std::size_t, std::size_t>>& hidden) {
  if (what.empty()) return 0;
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1))
    if (!InHiddenRange(hidden, at)) ++n;
  return n;
}

// The signatures of the binary documents the converter turns into RTF: the compound
// file of Word's .doc and the zip of .docx and .odt.
bool IsConvertibleDocument(std::string_view bytes) {
  return bytes.starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") || bytes.starts_with("PK\x03\x04");
}

}  // namespace

std::string TemplateBytesProblem(std::string_view bytes) {
  if (bytes.find_first_not_of(std::string_view(" \t\r\n\0", 5)) == std::string_view::npos)
    return "пуст"_w;
  if (!document::rtf::LooksLikeRtf(bytes))
    return IsConvertibleDocument(bytes) ? "" : "не в формате RTF"_w;
  document::rtf::Tokenizer tokens(bytes);
  document::rtf::Token token;
  long depth = 0;
  while (tokens.Next(token)) {
    if (token.kind == document::rtf::TokenKind::kGroupStart) ++depth;
    if (token.kind == document::rtf::TokenKind::kGroupEnd && --depth < 0)
      return "закрывает группу, которую не открывал"_w;
  }
  if (depth == 1) return "обрезан: одна группа не закрыта"_w;
  if (depth > 1)
    return "обрезан: не закрыты "_w +
           util::CountOf(static_cast<std::uint64_t>(depth), "группа"_wv, "группы"_wv, "групп"_wv);
  return "";
}

std::string TemplateFileProblem(const std::string& path) {
  // Checked before a byte is read: a FIFO would block the read, /dev/zero never end it.
  if (std::string refused = platform::InputFileProblem(path, kMaxTemplateBytes, "шаблон"_w);
      !refused.empty())
    return "Шаблон "_w + platform::DisplayPath(path) + " " + refused;
  std::ifstream in(platform::OsPath(path), std::ios::binary);
  if (!in) return "";
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return "";
  std::string problem = TemplateBytesProblem(bytes.str());
  return problem.empty() ? problem : "Шаблон "_w + platform::DisplayPath(path) + " " + problem;
}

std::vector<std::string> ProfilePlaceholders(bool industrial) {
  std::vector<std::string> names;
  std::set<std::string> seen;
  // Eight runs, since the names emitted can differ with each of the three settings.
  for (bool detailed : {true, false})
    for (int month_index : {2, 11})
      for (double area : {0.0, 1.0})
        RecordZeroProfile(industrial, detailed, month_index, area, names, seen);
  // These go at the end of the list, unless a zero profile has already emitted them.
  for (std::string& n : FigureOnlyNames(industrial))
    if (seen.insert(n).second) names.push_back(std::move(n));
  return names;
}

TemplateReport CheckTemplate(std::string_view rtf, const std::vector<std::string>& names) {
  const std::string text = CleanLineBreaks(rtf);
  std::vector<std::string> escaped;
  for (const std::string& n : names) escaped.push_back(RtfEscape(n));
  std::vector<std::size_t> count(names.size());
  const auto hidden = HiddenRtfRanges(text);
  for (std::size_t i = 0; i < names.size(); ++i)
    count[i] = CountOccurrences(text, escaped[i], hidden);
  // Names a template may leave out: the amounts without a figure and the research note.
  const std::vector<std::string> unfilled = indicators::P1UnfilledNames();
  std::set<std::string> may_lack(unfilled.begin(), unfilled.end());
  may_lack.emplace(indicators::kNiokrNoDataPlaceholder);
  TemplateReport report;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Occurrences inside longer names (the share inside its bracketed fall-back, say).
    std::size_t inside = 0;
    for (std::size_t j = 0; j < names.size(); ++j)
      if (j != i && escaped[j].size() > escaped[i].size())
        inside += CountOccurrences(escaped[j], escaped[i], {}) * count[j];
    std::size_t own = count[i] > inside ? count[i] - inside : 0;
    if (count[i] == 0) {
      if (!may_lack.contains(names[i])) report.missing.push_back(names[i]);
    } else if (own > 1)
      report.repeated.emplace_back(names[i], static_cast<int>(own));
  }
  return report;
}

}  // namespace output
