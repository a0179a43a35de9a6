/*
 * Turns the command line of the report commands into a ReportOptions and then applies its ticks to
 * the directory tree. Parsing runs against one combined table, while separate tables list what the
 * individual commands offer; an option's name is what links its entry to its branch in
 * ParseReportOptions. Parsing comes first, since it collects the tick requests that ApplyTicks
 * then clicks one by one. After a click the set of selected enterprise leaves is taken again and
 * compared with the set before it, which is how a tick that undoes an earlier one is noticed.
 */
#include "commands/report_options.h"
#include "output/word_split.h"

#include <charconv>
#include <set>

#include "directory/classification.h"

#include "directory/classification.h"
#include "platform/text.h"
#include "tree/checkable.h"

namespace commands {

namespace {

// ParseReportOptions compares these names as literal text, so renaming an option here needs the
// same change in its branch there.
constexpr OptionDef kYear{"--year", "YYYY",
                          "the report year (default: the one the window proposes)"};
constexpr OptionDef kMonth{"--month", "1..12",
                           "the report month (default: the one the window proposes)"};
constexpr OptionDef kCurrentDate{
    "--current-date", "",
    "report on the latest data received (\"Отчёт на текущую дату\"); takes no --month "
    "unless with --nir-months"};
constexpr OptionDef kNirMonths{"--nir-months", "",
                               "the research forms by the chosen month (\"Мес. НИОКР-ов\")"};
constexpr OptionDef kHolding{"--holding", "any|vegakom|ladors",
                             "only the members of a holding (\"Пренадлежность\"), e.g. vegakom"};
constexpr OptionDef kShort{"--short", "", "the short profile, without the detailed rows"};
constexpr OptionDef kTick = kTickOption;
constexpr OptionDef kCode = kCodeOption;
constexpr OptionDef kProgress{"--progress", "",
                              "show the progress line on stderr also when it is no terminal"};

constexpr OptionDef kSummary{"--summary", "",
                             "open the document with a page of the totals by group (as "
                             "`totals` makes them) before the profiles"};
// The list of keys is help text only; a value is accepted or refused by
// directory::TopCategoryOfKey.
constexpr OptionDef kBy{"--by", "ownership|structure|activity|district|region",
                        "the grouping of the totals (default: the category the ticks are in)"};
constexpr OptionDef kNamePeriod{
    "--name-period", "",
    "put the period before the date-and-time name of the result (out/2026-03 20.12.2026 "
    "9_05_07.csv); the key NamePeriod=1 of section [Other] of settings.ini does the same"};
constexpr OptionDef kMissing{"--missing", "p1|niokr|niokr-prev|p4|3f|p3",
                             "list only the enterprises that lack this form for the period "
                             "(no data, or the profile steps back to an earlier month)"};
constexpr OptionDef kStrict{"--strict", "",
                            "exit status 3 when an enterprise listed lacks a form (with "
                            "--missing: that form)"};

// This is the --out entry that kAllTable holds. The other commands carry their own entry for a
// different help text, and all spellings of --out go through the same branch of the parser.
constexpr OptionDef kCsvOut{"--out", "FILE",
                            "write FILE (.csv; .xlsx the workbook; - for stdout) instead of a "
                            "date-and-time name in the result folder"};
constexpr OptionDef kCsvTable[] = {kYear, kMonth, kCurrentDate, kNirMonths, kHolding, kShort,
                                   kTick, kCode,  kNamePeriod,  kProgress,  kCsvOut,  kBy};
constexpr OptionDef kXlsxTable[] = {
    kYear,
    kMonth,
    kCurrentDate,
    kNirMonths,
    kHolding,
    kShort,
    kTick,
    kCode,
    kNamePeriod,
    kProgress,
    {"--out", "FILE", "write FILE (.xlsx) instead of a date-and-time name in the result folder"},
    kBy};
constexpr OptionDef kCheckTable[] = {
    kYear,
    kMonth,
    kCurrentDate,
    kNirMonths,
    kHolding,
    kShort,
    kTick,
    kCode,
    kMissing,
    kStrict,
    kProgress,
    {"--out", "FILE",
     "write FILE (.csv: UTF-8 text with \";\" between the fields; .xlsx a workbook) "
     "instead of the table on stdout"}};
constexpr OptionDef kSplit{"--split", "DIR",
                           "one document per enterprise in DIR instead of one document; a name "
                           "already taken gets \" (2)\", \" (3)\" … before the extension, so "
                           "nothing is replaced, unless with --replace"};
constexpr OptionDef kReplace{"--replace", "",
                             "with --split: replace a file of the same name, atomically (as "
                             "--out FILE is replaced), instead of adding \" (2)\""};
// The default is not filled in by the parser: an empty format has to keep meaning "not given", or
// the test that ties --format to --split would refuse command lines without either.
constexpr OptionDef kFormat{"--format", "rtf|doc|docx|odt|pdf",
                            "the format of the documents of --split (default doc)"};
constexpr OptionDef kWordTable[] = {
    kYear,
    kMonth,
    kCurrentDate,
    kNirMonths,
    kHolding,
    kShort,
    kTick,
    kCode,
    kProgress,
    kSplit,
    kFormat,
    kReplace,
    kSummary,
    kBy,
    kNamePeriod,
    {"--out", "FILE",
     "write FILE instead of a date-and-time name in the result folder; the extension picks "
     "the format: .doc .docx .odt .pdf .rtf .txt .html (all but .rtf, .txt and .doc need "
     "LibreOffice)"}};
// kAllTable takes --text from here by index 7, the last of the eight entries, so adding or moving
// an entry before it means changing that index.
constexpr OptionDef kPreviewTable[] = {
    kYear,
    kMonth,
    kCurrentDate,
    kNirMonths,
    kShort,
    kCode,
    {"--out", "FILE",
     "write FILE instead of stdout; the extension picks the format (.rtf .doc .docx .odt "
     ".pdf .txt .html, - for stdout)"},
    {"--text", "", "the profile as plain text on stdout instead of RTF"}};
constexpr OptionDef kTotalsTable[] = {
    kYear,
    kMonth,
    kCurrentDate,
    kNirMonths,
    kHolding,
    kTick,
    kCode,
    kBy,
    {"--out", "FILE",
     "write FILE (.csv: UTF-8 text with \";\" between the fields; .xlsx a workbook with a "
     "chart) instead of the table on stdout"}};
// Every option of the report commands, for the parser.
constexpr OptionDef kAllTable[] = {kYear,    kMonth,  kCurrentDate, kNirMonths, kHolding,
                                   kShort,   kTick,   kCode,        kCsvOut,    kPreviewTable[7],
                                   kSplit,   kFormat, kSummary,     kBy,        kNamePeriod,
                                   kMissing, kStrict, kProgress,    kReplace};

// Accepts the text only when all of it is one number within lo..hi. from_chars skips no blanks and
// takes no plus sign, so " 3" and "+3" fail, while "03" gives 3.
std::optional<int> IntIn(const std::string& text, int lo, int hi) {
  int v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The end test refuses trailing characters: "12a" parses as 12 but stops before the "a". Empty
  // text and a number too large for int are caught by ec.
  if (ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi)
    return std::nullopt;
  return v;
}

using LeafSet = std::set<const tree::TreeClass*>;

// The enterprise leaves the check marks select, as CollectData walks them: a leaf counts
// when it is ticked and every checkable folder above it is.
void AddSelectedLeaves(const tree::TreeClass& node, LeafSet& leaves) {
  // Null for a node that carries no check mark. Such a folder does not block the leaves below it,
  // but such a leaf is never counted.
  const tree::Checkable* check = tree::AsCheckable(&node);
  if (!node.IsFolder()) {
    if (check && check->CheckValue) leaves.insert(&node);
    return;
  }
  // An unticked folder ends the walk here, so leaves below it are left out even when their own
  // marks are set.
  if (check && !check->CheckValue) return;
  for (const tree::TreeClass* child : static_cast<const tree::TreeDir&>(node).Items())
    if (child) AddSelectedLeaves(*child, leaves);
}

// The set borrows pointers into the tree and owns nothing; comparing two sets makes sense only
// while the same nodes stay alive.
LeafSet SelectedLeaves(const tree::TTree& tree) {
  LeafSet leaves;
  AddSelectedLeaves(tree, leaves);
  return leaves;
}

std::string TypedOf(const TickRequest& t) {
  // A request built without the typed text still gets a readable name, converted from its 1251
  // value.
  return t.typed.empty() ? platform::Cp1251ToUtf8(t.value) : t.typed;
}

// The tick as it was typed: "--tick 'PATH'" or "--code EKOD".
std::string NameOf(const TickRequest& t) {
  return t.by_code ? "--code " + TypedOf(t) : "--tick '" + TypedOf(t) + "'";
}

// The first segment of the tick's path; a code ticks under the branch.
std::string TopCategoryOf(const TickRequest& t, tree::TTree& tree) {
  if (t.by_code) return std::string(directory::kBranchCategory);
  // The climb below stops at the node whose parent is the root. For "Регионы\Центральный ФО" it
  // starts at the second segment, whose grandparent is the root, moves to "Регионы" and stops, as
  // the root has no parent. A path that names no node gives an empty string.
  const tree::TreeClass* node = NodeAtPath(tree, t.value);
  while (node && node->Parent && node->Parent->Parent) node = node->Parent;
  return node ? node->Text() : std::string();
}

}  // namespace

// The spans only point at the tables above, which live as long as the program. constinit makes the
// compiler set them up before any dynamic initialisation, so static objects elsewhere can read
// them whatever the order of start-up.
constinit const std::span<const OptionDef> kCsvOptions = kCsvTable;
constinit const std::span<const OptionDef> kWordOptions = kWordTable;
constinit const std::span<const OptionDef> kXlsxOptions = kXlsxTable;
constinit const std::span<const OptionDef> kCheckOptions = kCheckTable;
constinit const std::span<const OptionDef> kPreviewOptions = kPreviewTable;
constinit const std::span<const OptionDef> kTotalsOptions = kTotalsTable;

// The match is exact, case included. A name added here also belongs in the help of --missing and
// in the error text of its branch, which spell the list out again.
std::optional<indicators::TStatForm> FormOfOption(std::string_view name) {
  static constexpr std::pair<std::string_view, indicators::TStatForm> kForms[] = {
      {"p1", indicators::sfP1},
      {"niokr", indicators::sfNiokr},
      {"niokr-prev", indicators::sfNiokrPrev},
      {"p4", indicators::sfP4},
      {"3f", indicators::sf3F},
      {"p3", indicators::sfP3}};
  for (const auto& [option, form] : kForms)
    if (option == name) return form;
  return std::nullopt;
}

// Fills in the defaults of the period first and then lets the options overwrite them in order, so
// the last of a repeated option wins, except that ticks add up. Combinations are tested after the
// loop, which makes the order of the options irrelevant to them. On an error `options` may already
// be partly filled and should not be used.
std::optional<std::string> ParseReportOptions(const CommandArgs& args, const TDefaultPeriod& period,
                                              ReportOptions& options) {
  ParsedArgs parsed;
  if (auto error = ParseArgs(args, kAllTable, parsed)) return error;
  if (!parsed.operands.empty()) return "unexpected argument " + parsed.operands.front();
  indicators::WindowOptions& w = options.window;
  // An index outside the list, such as -1, leaves the year as it was. The size is cast to int so
  // that a negative index is compared as a signed number.
  if (period.YearIndex >= 0 && period.YearIndex < static_cast<int>(period.Years.size()))
    w.CBYear = period.Years[static_cast<std::size_t>(period.YearIndex)];
  // Copied without a range check; like the value set by --month, it counts from zero.
  w.CBM = period.MonthIndex;
  for (const ParsedArgs::Option& option : parsed.options) {
    const std::string_view a = option.def->name;
    const std::string& value = option.value;
    if (a == "--current-date") {
      w.CB2 = true;
    } else if (a == "--nir-months") {
      w.CBNir = true;
    } else if (a == "--text") {
      options.text = true;
    } else if (a == "--progress") {
      options.progress = true;
    } else if (a == "--short") {
      // The option is the opposite of this flag: asking for the short profile clears it.
      w.CB1 = false;
    } else if (a == "--year") {
      // The range keeps the year at four digits, and writing the parsed number back drops leading
      // zeros: "02026" becomes "2026".
      auto year = IntIn(value, 1000, 9999);
      if (!year) return "bad year " + value;
      w.CBYear = std::to_string(*year);
    } else if (a == "--month") {
      auto month = IntIn(value, 1, 12);
      if (!month) return "bad month " + value + " (1..12)";
      // The window counts months from 0, so --month 3 is stored as 2 and --month 12 as 11.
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
      // Both kinds go into one list because the order of the clicks matters between them too. The
      // 1251 value is for finding the node, the typed text for the messages.
      options.ticks.push_back({a == "--code", platform::Utf8ToCp1251(value), value});
    } else if (a == "--out") {
      // An empty name must be refused here, since an empty `out` later means that --out was not
      // given.
      if (value.empty()) return "option --out needs a file name";
      // A path: carried as typed, whatever characters it holds.
      options.out = platform::PathFromOs(value);
    } else if (a == "--by") {
      // Only the validity of the key is tested; the key itself is stored, not the category it
      // stands for.
      if (!directory::TopCategoryOfKey(value))
        return "bad grouping " + value + " (ownership, structure, activity, district or region)";
      options.by = value;
    } else if (a == "--summary") {
      options.summary = true;
    } else if (a == "--split") {
      options.split = platform::PathFromOs(value);
    } else if (a == "--replace") {
      options.replace = true;
    } else if (a == "--name-period") {
      options.name_period = true;
    } else if (a == "--strict") {
      options.strict = true;
    } else if (a == "--missing") {
      options.missing = FormOfOption(value);
      // Without this error an unknown form would leave `missing` empty, which reads the same as no
      // --missing at all.
      if (!options.missing) return "bad form " + value + " (p1, niokr, niokr-prev, p4, 3f or p3)";
    } else if (a == "--format") {
      if (!output::IsSplitFormat(value))
        return "bad format " + value + " (rtf, doc, docx, odt or pdf)";
      options.format = value;
    }
  }
  // The window disables the month list in current date mode unless the research months
  // are asked for: a month given then would be ignored.
  if (w.CB2 && !w.CBNir && parsed.Has("--month"))
    return "--month goes with --current-date only together with --nir-months";
  // --format is the format of the documents of --split, which writes no file of --out.
  if (!options.format.empty() && options.split.empty())
    return "--format goes with --split; --out FILE picks the format by its extension";
  // The tests from here on look at the stored values, where an empty string stands for an option
  // not given.
  if (options.replace && options.split.empty())
    return "--replace goes with --split; --out FILE always replaces FILE";
  if (!options.split.empty() && !options.out.empty())
    return "--split DIR writes one file per enterprise; --out FILE goes without it";
  if (options.summary && !options.split.empty())
    return "--summary opens one document with the totals; --split writes one per enterprise";
  // A non-empty `out` is enough to clash, so --text together with "--out -" is refused as well.
  if (options.text && !options.out.empty())
    return "--text prints on stdout; --out FILE.txt writes the plain text into a file";
  return std::nullopt;
}

// Stops at the first tick that finds no node. Clicks made before it stay in the tree, so after an
// error the tree is partly ticked; RunReportCommand then ends without running the command.
std::optional<std::string> ApplyTicks(Installation& inst, const std::vector<TickRequest>& ticks,
                                      std::vector<std::string>* warnings) {
  // The leaves each tick selected, to say when a later tick takes them away.
  std::vector<LeafSet> added(ticks.size());
  // Marks already set in the tree form the starting point, so they are not credited to the first
  // tick.
  LeafSet selected = SelectedLeaves(*inst.tree);
  for (std::size_t j = 0; j < ticks.size(); ++j) {
    const TickRequest& t = ticks[j];
    tree::TreeClass* node =
        t.by_code ? BranchLeafOf(*inst.tree, t.value) : NodeAtPath(*inst.tree, t.value);
    if (!node) return (t.by_code ? "no enterprise with code " : "no node at path ") + TypedOf(t);
    // --code ticks: a code given twice stays ticked, where a second click would clear it.
    const tree::Checkable* check = tree::AsCheckable(node);
    // Skipping leaves added[j] empty, so if the enterprise is lost later, the warning names the
    // tick that first selected it. A repeated --tick is not skipped and clicks again.
    if (t.by_code && check && check->CheckValue) continue;
    ClickCheckGlyph(*node);
    // The whole tree is walked again because one click can change marks far from the clicked node,
    // even under another top category.
    LeafSet now = SelectedLeaves(*inst.tree);
    for (std::size_t i = 0; i < j; ++i) {
      // Lost leaves are erased as they are counted, so a loss is reported once. If an earlier tick
      // added 5 leaves and this one takes 2 away, lost is 2 and 3 remain to be watched against
      // later ticks.
      const std::size_t lost =
          std::erase_if(added[i], [&](auto* leaf) { return !now.count(leaf); });
      // Tested after the erasing, so the sets are kept up to date even when the caller wants no
      // warnings.
      if (lost == 0 || !warnings) continue;
      // Different top categories mean that this click cleared the other category as a whole;
      // within the same one it took away marks in a part they share.
      const bool other = TopCategoryOf(ticks[i], *inst.tree) != TopCategoryOf(t, *inst.tree);
      warnings->push_back(NameOf(t) + (other ? " clears" : " unticks") + " the ticks of " +
                          NameOf(ticks[i]) + " (" + std::to_string(lost) +
                          (lost == 1 ? " enterprise" : " enterprises") +
                          (other ? "; the top categories exclude each other)" : ")"));
    }
    // Only leaves that were not selected before this click are credited to it. With A and B
    // selected and A, B and C afterwards, this tick gets C alone, and A and B stay with whatever
    // selected them.
    for (const tree::TreeClass* leaf : now)
      if (!selected.count(leaf)) added[j].insert(leaf);
    // The new set becomes the base for the next tick. It is moved last, as the loops above still
    // read it.
    selected = std::move(now);
  }
  return std::nullopt;
}

}  // namespace commands
