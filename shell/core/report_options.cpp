/*
 * Turns command-line arguments into the window options that reports read, plus output choices and
 * a list of tick requests, and later carries those requests out on the tree. Parsing changes only
 * the options; ApplyTicks needs the loaded tree. Both return nothing on success and otherwise an
 * error text for the caller to print.
 */
#include "shell/core/report_options.h"
#include "output/word_split.h"

#include <charconv>

#include "platform/text.h"

namespace shell {

namespace {

// Accepts a number only if it uses up the whole text and lies in lo..hi: "12a" leaves a rest, an
// empty text or "+5" has no number for from_chars, and an overflow sets ec.
std::optional<int> IntIn(const std::string& text, int lo, int hi) {
  int v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi)
    return std::nullopt;
  return v;
}

}  // namespace

std::optional<std::string> ParseReportOptions(const CommandArgs& args, const TDefaultPeriod& period,
                                              ReportOptions& options) {
  indicators::WindowOptions& w = options.window;
  if (period.YearIndex >= 0 && period.YearIndex < static_cast<int>(period.Years.size()))
    w.CBYear = period.Years[static_cast<std::size_t>(period.YearIndex)];
  w.CBM = period.MonthIndex;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--current-date") {
      w.CB2 = true;
      continue;
    }
    if (a == "--nir-months") {
      w.CBNir = true;
      continue;
    }
    if (a == "--text") {
      options.text = true;
      continue;
    }
    if (a == "--short") {
      w.CB1 = false;
      continue;
    }
    if (i + 1 >= args.size()) return "option " + a + " needs a value";
    // The value is taken by advancing i, so it is not read as an option itself, even if it starts
    // with dashes.
    const std::string& value = args[++i];
    if (a == "--year") {
      auto year = IntIn(value, 1000, 9999);
      if (!year) return "bad year " + value;
      w.CBYear = std::to_string(*year);
    } else if (a == "--month") {
      auto month = IntIn(value, 1, 12);
      if (!month) return "bad month " + value + " (1..12)";
      // Months are 1..12 on the command line but 0..11 in CBM, so 3 becomes 2.
      w.CBM = *month - 1;
    } else if (a == "--holding") {
      if (value == "any")
        w.RGPri = 0;
      else if (value == "vegakom")
        w.RGPri = 1;
      else if (value == "ladors")
        w.RGPri = 2;
      else
        return "bad holding " + value + " (any, vegakom or ladors)";
    } else if (a == "--tick" || a == "--code") {
      options.ticks.push_back({a == "--code", platform::Utf8ToCp1251(value)});
    } else if (a == "--out") {
      options.out = platform::Utf8ToCp1251(value);
    } else if (a == "--split") {
      options.split = platform::Utf8ToCp1251(value);
    } else if (a == "--format") {
      if (!output::IsSplitFormat(value))
        return "bad format " + value + " (rtf, doc, docx, odt or pdf)";
      options.format = value;
    } else {
      return "unknown option " + a;
    }
  }
  return std::nullopt;
}

// Clicks are made in the given order, so a node named twice is clicked twice; the first unknown
// one ends the work with the earlier clicks in place.
std::optional<std::string> ApplyTicks(Installation& inst, const std::vector<TickRequest>& ticks) {
  for (const TickRequest& t : ticks) {
    tree::TreeClass* node =
        t.by_code ? BranchLeafOf(*inst.tree, t.value) : NodeAtPath(*inst.tree, t.value);
    if (!node)
      return (t.by_code ? "no enterprise with code " : "no node at path ") +
             platform::Cp1251ToUtf8(t.value);
    ClickCheckGlyph(*node);
  }
  return std::nullopt;
}

}  // namespace shell
