// The Word batch and the preview on a small demo installation, through the command line:
// every enterprise on its own page with its figures and no placeholder left; the check of
// the templates.
#ifdef _WIN32
#include <gtest/gtest.h>

TEST(WordCommandsTestOnWindows, RunsThroughFork) {
  GTEST_SKIP() << "runs obzornik through fork and exec; on Windows scripts/test-windows.sh "
                  "compares obzornik.exe with the Linux program";
}
#else
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "commands/demo.h"
#include "commands/demo_templates.h"
#include "document/rtf/plain_text.h"
#include "indicators/blocks.h"
#include "output/clip_words.h"
#include "output/csv_export.h"
#include "output/template_check.h"
#include "output/word_split.h"
#include "platform/datetime.h"
#include "platform/text.h"
#include "support/demo_installation.h"
#include "support/file_bytes.h"
#include "support/full_disk.h"
#include "support/pdf_pages.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"
#include "util/strings.h"

namespace {

using namespace platform::literals;
namespace fs = std::filesystem;

using testsupport::ProgramRun;

// The program run on the installation in `dir` with the arguments.
ProgramRun Obzornik(const fs::path& dir, const std::vector<std::string>& args) {
  // The -C pair goes before the command word, so args has to begin with the subcommand, such as
  // "word" or "tree".
  std::vector<std::string> argv = {"-C", dir.string()};
  argv.insert(argv.end(), args.begin(), args.end());
  return testsupport::RunObzornik(dir, argv);
}

// The Word batch of the whole branch for December 2025, then `more`.
std::vector<std::string> BranchWord(const std::vector<std::string>& more) {
  // Month 12 is the last month the demo installations here are written with; options in more, such
  // as --out or --split, go after the tick and choose where the result goes.
  std::vector<std::string> args = {"word", "--year", "2025", "--month", "12", "--tick", "Отрасль"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// One demo installation serves every test of the suite, since writing it is left to the suite
// set-up. The tests also write their results into it, so each uses file and folder names no other
// test uses; a shared name would upset the counts and the numbering of split files.
class WordCommandsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = std::make_unique<testsupport::ScratchDir>("word");
    dir_ = scratch_->Path();
    // The 24 enterprises are the number the batch test expects from the tree, so the two have to
    // change together.
    ASSERT_TRUE(testsupport::WriteDemo(dir_, {.enterprises = 24, .year = 2025, .last_month = 12}));
  }
  // Releasing the scratch directory here ends its life with the suite rather than at program exit;
  // dir_ keeps only the path and must not be used afterwards.
  static void TearDownTestSuite() { scratch_.reset(); }
  static std::unique_ptr<testsupport::ScratchDir> scratch_;
  static fs::path dir_;
};

std::unique_ptr<testsupport::ScratchDir> WordCommandsTest::scratch_;
fs::path WordCommandsTest::dir_;

// The names of the enterprises the tree lists under "Отрасль", in its order.
std::vector<std::string> BranchNames(const fs::path& dir) {
  // Asks the program itself for the names, so the tests compare two commands that have to agree on
  // one order. The output is UTF-8 and is turned into CP1251, the encoding of the text taken from
  // the RTF.
  ProgramRun tree = Obzornik(dir, {"tree", "--tick", "Отрасль"});
  std::vector<std::string> names;
  // Four spaces, the ticked box and a space make 8 characters, so "    [x] Вега" gives "Вега". A
  // deeper line has a space where the bracket should be and a shallower one has the bracket too
  // early, so neither matches.
  std::string marker = "    [x] ";  // a leaf two levels below the root
  for (std::string_view line : util::SplitString(tree.out, "\n"))
    if (line.starts_with(marker))
      names.push_back(platform::Utf8ToCp1251(line.substr(marker.size())));
  return names;
}

// No name a profile of either kind can emit stands in the document.
void ExpectNoPlaceholderName(const std::string& rtf) {
  for (bool industrial : {true, false}) {
    for (const std::string& name : output::ProfilePlaceholders(industrial)) {
      if (name == "тыс.кв.м\\cell"_w) continue;  // the unit stays when there is an area
      EXPECT_EQ(rtf.find(output::RtfEscape(name)), std::string::npos)
          << platform::Cp1251ToUtf8(name);
    }
  }
}

TEST_F(WordCommandsTest, BatchPutsEveryEnterpriseOnItsOwnPageWithNoPlaceholderLeft) {
  const std::string out = (dir_ / "batch.rtf").string();
  ProgramRun run = Obzornik(dir_, BranchWord({"--out", out}));
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string rtf = testsupport::ReadFileBytes(out);
  ASSERT_FALSE(rtf.empty());

  const std::vector<std::string> names = BranchNames(dir_);
  ASSERT_EQ(names.size(), 24u);
  std::string text = document::rtf::PlainText(rtf);
  std::vector<std::string> pages;
  for (std::string_view page : util::SplitString(text, "\f")) pages.emplace_back(page);
  ASSERT_EQ(pages.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_TRUE(pages[i].starts_with(names[i])) << i;
    EXPECT_NE(pages[i].find("Финансовое состояние на 01."_w), std::string::npos) << i;
  }
  ExpectNoPlaceholderName(rtf);
}

// The templates serve both profiles: the detailed rows a short profile leaves out are empty
// cells, not names.
TEST_F(WordCommandsTest, ShortProfilesOfBothKindsLeaveNoPlaceholderName) {
  const std::string out = (dir_ / "short.rtf").string();
  ProgramRun run = Obzornik(dir_, BranchWord({"--short", "--out", out}));
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string rtf = testsupport::ReadFileBytes(out);
  ASSERT_FALSE(rtf.empty());
  const std::string text = document::rtf::PlainText(rtf);
  EXPECT_NE(text.find("Научно-исследовательские"_w), std::string::npos);  // both kinds are there
  EXPECT_NE(text.find("Производство за"_w), std::string::npos);
  ExpectNoPlaceholderName(rtf);
}

// Profiles made ahead on threads of their own give the document the batch's thread alone gives.
TEST_F(WordCommandsTest, ProfilesMadeOnOtherThreadsGiveTheSameDocument) {
  // Element 0 holds the document made with 0 extra threads, element 1 the one made with 3.
  std::string documents[2];
  for (int threads : {0, 3}) {
    const std::string out = (dir_ / ("threads" + std::to_string(threads) + ".rtf")).string();
    // The arguments are put together by hand because Obzornik() has no way to pass the environment
    // variable that sets the number of threads.
    std::vector<std::string> args = {"-C", dir_.string()};
    for (std::string& arg : BranchWord({"--out", out})) args.push_back(std::move(arg));
    ProgramRun run =
        testsupport::RunObzornik(dir_, args, {"OBZ_PROFILE_THREADS=" + std::to_string(threads)});
    ASSERT_EQ(run.status, 0) << run.err;
    documents[threads == 0 ? 0 : 1] = testsupport::ReadFileBytes(out);
  }
  // Two empty documents would be equal too, so the comparison below means something only after
  // this check.
  ASSERT_FALSE(documents[0].empty());
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing both whole documents, which
  // EXPECT_EQ would do.
  EXPECT_TRUE(documents[0] == documents[1]);
}

// Through LibreOffice, when it is installed: the PDF has one page per profile.
TEST_F(WordCommandsTest, PdfOfTheBatchHasOnePagePerEnterprise) {
  // The shell's "command -v" ends with a non-zero status when the program is not on the path, and
  // the redirections keep its output out of the test log.
  if (std::system("command -v soffice >/dev/null 2>&1") != 0) GTEST_SKIP() << "no soffice";
  // No format option is passed: the .pdf ending of the name is all that asks for a PDF here.
  const std::string out = (dir_ / "batch.pdf").string();
  ProgramRun run = Obzornik(dir_, BranchWord({"--out", out}));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(testsupport::PdfPageCount(testsupport::ReadFileBytes(out)), BranchNames(dir_).size());
}

// One document per enterprise: the pages of the split files, in the order they are
// written, are the pages of the whole document; a second run never replaces a file.
TEST_F(WordCommandsTest, SplitFilesHoldThePagesOfTheWholeDocument) {
  const std::string whole = (dir_ / "whole.rtf").string();
  ASSERT_EQ(Obzornik(dir_, BranchWord({"--out", whole})).status, 0);
  std::vector<std::string> pages;
  for (std::string_view page :
       util::SplitString(document::rtf::PlainText(testsupport::ReadFileBytes(whole)), "\f"))
    pages.emplace_back(page);

  const fs::path folder = dir_ / "split";
  ProgramRun run = Obzornik(dir_, BranchWord({"--split", folder.string(), "--format", "rtf"}));
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> files;
  for (std::string_view line : util::SplitString(run.out, "\n"))
    if (!line.empty()) files.emplace_back(line);
  ASSERT_EQ(files.size(), pages.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i]);
    EXPECT_EQ(fs::path(files[i]).parent_path(), folder);
    EXPECT_EQ(fs::path(files[i]).extension(), ".rtf");
    EXPECT_EQ(document::rtf::PlainText(testsupport::ReadFileBytes(files[i])), pages[i]);
  }
  // The same names are taken now: the second run numbers its files.
  run = Obzornik(dir_, BranchWord({"--split", folder.string(), "--format", "rtf"}));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find(" (2).rtf"), std::string::npos);
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
  EXPECT_EQ(count, 2 * pages.size());

  // With --replace each file of the first run is replaced, as --out replaces its file, and
  // no temporary file is left.
  const std::string first = files.front();
  fs::resize_file(first, 10);
  run = Obzornik(dir_, BranchWord({"--split", folder.string(), "--format", "rtf", "--replace"}));
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> replaced;
  for (std::string_view line : util::SplitString(run.out, "\n"))
    if (!line.empty()) replaced.emplace_back(line);
  EXPECT_EQ(replaced, files);
  EXPECT_EQ(document::rtf::PlainText(testsupport::ReadFileBytes(first)), pages.front());
  count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
  EXPECT_EQ(count, 2 * pages.size());
  EXPECT_EQ(Obzornik(dir_, BranchWord({"--replace"})).status, 2);  // --replace is --split's
}

// A disk that fills up in the middle of a split: the command fails and names the file it
// could not save, in the user's letters; the files saved before it stay whole and nothing
// half written is left.
TEST_F(WordCommandsTest, SplitOntoAFullDiskFailsAndKeepsTheFilesSaved) {
  testsupport::TinyDisk disk(160 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
  const fs::path folder = fs::path(disk.Path()) / "split";
  ProgramRun run = Obzornik(dir_, BranchWord({"--split", folder.string(), "--format", "rtf"}));
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("obzornik word: Не удалось сохранить " + folder.string() + "/"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("Недостаточно места на диске"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("could not be saved"), std::string::npos) << run.err;
  std::size_t saved = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    SCOPED_TRACE(entry.path().string());
    const std::string bytes = testsupport::ReadFileBytes(entry.path().string());
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.back(), '}');
    ++saved;
  }
  EXPECT_GT(saved, 0u);
  EXPECT_LT(saved, BranchNames(dir_).size());
}

TEST(SplitNames, RefusedCharactersAreReplaced) {
  directory::TRecPred rec;
  rec.Code = "00042";
  // Each refused character becomes one underscore: "<цех/2>:" turns into "_цех_2__" and "?*|" into
  // "___". The dot and the space at the end are dropped, not replaced, and the code goes in front,
  // followed by a space.
  rec.ShortName = "ГУП \"Полет\" <цех/2>: ?*|. "_w;
  EXPECT_EQ(output::SplitFileStem(rec), "00042 ГУП _Полет_ _цех_2__ ___"_w);
}

// Through LibreOffice, when it is installed: one PDF of one page per enterprise.
TEST_F(WordCommandsTest, SplitIntoPdfFilesConvertsEachProfile) {
  if (std::system("command -v soffice >/dev/null 2>&1") != 0) GTEST_SKIP() << "no soffice";
  // A folder apart from the RTF split, so every file found in it comes from this run and has to be
  // a PDF.
  const fs::path folder = dir_ / "split_pdf";
  ProgramRun run = Obzornik(dir_, {"word", "--year", "2025", "--month", "12", "--tick", "Регионы",
                                   "--split", folder.string(), "--format", "pdf"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    ++files;
    const std::string pdf = testsupport::ReadFileBytes(entry.path().string());
    EXPECT_TRUE(pdf.starts_with("%PDF-")) << entry.path();
  }
  EXPECT_GT(files, 1u);
}

TEST_F(WordCommandsTest, PreviewGivesTheProfileOfTheEnterpriseAsTextOrRtf) {
  // The result goes to standard output, as plain UTF-8 text with --text and as RTF without it,
  // which is why the text is compared with a literal that is not converted to CP1251.
  ProgramRun text =
      Obzornik(dir_, {"preview", "--year", "2025", "--month", "12", "--code", "10001", "--text"});
  ASSERT_EQ(text.status, 0);
  const std::vector<std::string> names = BranchNames(dir_);
  EXPECT_NE(text.out.find("Производство за 12 мес. 2025 г."), std::string::npos);
  ProgramRun rtf =
      Obzornik(dir_, {"preview", "--year", "2025", "--month", "12", "--code", "10001"});
  ASSERT_EQ(rtf.status, 0);
  EXPECT_TRUE(rtf.out.starts_with("{\\rtf"));
  EXPECT_EQ(Obzornik(dir_, {"preview", "--year", "2025"}).status, 1);  // no enterprise: a message
}

// Made in January, the demo's report period is the one the window proposes then: December of
// the year before, with data for every month.
TEST(Demo, MadeInJanuaryHoldsTheDecemberTheWindowProposes) {
  const testsupport::ScratchDir scratch("demo_january");
  commands::DemoOptions options;
  options.enterprises = 3;
  options.today = *platform::EncodeDate(2027, 1, 2);
  commands::DemoLayout layout;
  std::string error;
  ASSERT_TRUE(commands::WriteDemoInstallation(scratch.Path(), options, &layout, &error)) << error;
  EXPECT_EQ(layout.report_year, 2026);
  EXPECT_EQ(layout.last_month, 12);
}

// The demo's codes are distinct five-digit EKODs at every size: steps of 7 as long as they
// fit (the codes every demo has had), a narrower step for a larger directory.
TEST(Demo, EveryEnterpriseHasACodeOfItsOwnWithinFiveDigits) {
  const struct {
    int count;
    const char* second;
    const char* last;
  } cases[] = {{1, "", "10001"},          {150, "10008", "11044"},
               {12857, "10008", "99993"}, {12858, "10007", "87143"},
               {32000, "10003", "73999"}, {commands::kDemoMaxEnterprises, "10002", "99999"}};
  for (const auto& c : cases) {
    EXPECT_EQ(commands::DemoEnterpriseCode(0, c.count), "10001") << c.count;
    if (c.count > 1) {
      EXPECT_EQ(commands::DemoEnterpriseCode(1, c.count), c.second) << c.count;
    }
    EXPECT_EQ(commands::DemoEnterpriseCode(c.count - 1, c.count), c.last) << c.count;
  }
  const testsupport::ScratchDir scratch("demo_too_big");
  commands::DemoOptions options;
  options.enterprises = commands::kDemoMaxEnterprises + 1;
  std::string error;
  EXPECT_FALSE(commands::WriteDemoInstallation(scratch.Path(), options, nullptr, &error));
  EXPECT_NE(error.find("89999"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(scratch.Path() / "data"));
}

// Every year of the demo has figures of its own: the research growth against the year before
// is not 100 % all through, in the report year nor in the year before.
TEST_F(WordCommandsTest, DemoResearchGrowsDifferentlyEveryYear) {
  for (const char* year : {"2025", "2024"}) {
    SCOPED_TRACE(year);
    const std::string out = (dir_ / (std::string("growth") + year + ".txt")).string();
    ProgramRun run = Obzornik(
        dir_, {"word", "--year", year, "--month", "12", "--tick", "Отрасль", "--out", out});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string text = testsupport::ReadFileBytes(out);
    std::size_t lines = 0, flat = 0;
    for (std::string_view line : util::SplitString(text, "\n")) {
      if (!line.starts_with("Рост к прошлому году")) continue;
      ++lines;
      flat += line.find("100,0; 101 — 100,0") != std::string_view::npos;
    }
    EXPECT_GT(lines, 0u);
    EXPECT_LT(flat, lines);
  }
}

// An enterprise without export shows its export line with no figure and no lone unit.
TEST_F(WordCommandsTest, DemoExportLineLeavesNoLoneUnit) {
  const std::string out = (dir_ / "export.txt").string();
  ProgramRun run = Obzornik(
      dir_, {"word", "--year", "2025", "--month", "12", "--tick", "Отрасль", "--out", out});
  ASSERT_EQ(run.status, 0) << run.err;
  std::size_t with = 0, without = 0;
  for (std::string_view line : util::SplitString(testsupport::ReadFileBytes(out), "\n")) {
    if (!line.starts_with("Экспорт")) continue;
    EXPECT_EQ(line.find("тыс. руб.", line.find(':')), std::string_view::npos) << line;
    const bool figure = line.find_first_of("0123456789", line.find(':')) != std::string_view::npos;
    (figure ? with : without) += 1;
  }
  EXPECT_GT(with, 0u);
  EXPECT_GT(without, 0u);
}

TEST_F(WordCommandsTest, BatchWithNothingTickedStopsWithItsMessage) {
  // The two refusals have different exit codes: 1 when nothing is ticked, 2 for the holding
  // "nobody".
  EXPECT_EQ(Obzornik(dir_, {"word", "--year", "2025"}).status, 1);
  EXPECT_EQ(Obzornik(dir_, {"word", "--holding", "nobody"}).status, 2);
}

TEST(TemplateCheck, ReportsNamesMissingAndHeldTwiceButNotNamesInsideLongerOnes) {
  // The template below holds "п1_02_04_%" once and "мес01" twice. "п1_02_04_" occurs only as the
  // beginning of the longer name and must appear in neither list, while "_п4_ср_зп" occurs nowhere
  // and is the one missing name.
  std::vector<std::string> names = {"п1_02_04_"_w, "п1_02_04_%"_w, "_п4_ср_зп"_w, "мес01"_w};
  std::string rtf = "{\\rtf1 " + output::RtfEscape("п1_02_04_%"_w) + " " +
                    output::RtfEscape("мес01"_w) + "\\par " + output::RtfEscape("мес01"_w) + "}";
  output::TemplateReport r = output::CheckTemplate(rtf, names);
  ASSERT_EQ(r.missing.size(), 1u);
  EXPECT_EQ(r.missing[0], "_п4_ср_зп"_w);
  ASSERT_EQ(r.repeated.size(), 1u);
  // A repeated name is reported together with the number of times it was found.
  EXPECT_EQ(r.repeated[0], std::make_pair("мес01"_w, 2));
}

// The plain texts (the preview's and a batch's .txt, read part by part) end no line and no
// cell with the blanks that pad the directory's fixed-width address; the RTF keeps them.
TEST_F(WordCommandsTest, PlainTextsDropThePaddingTheRtfKeeps) {
  const std::vector<std::string> preview = {"preview", "--year", "2025", "--month",
                                            "12",      "--code", "10001"};
  std::vector<std::string> as_text = preview;
  as_text.push_back("--text");
  ProgramRun text = Obzornik(dir_, as_text);
  ProgramRun rtf = Obzornik(dir_, preview);
  const std::string txt = (dir_ / "padding.txt").string();
  ProgramRun batch = Obzornik(dir_, BranchWord({"--out", txt}));
  ASSERT_EQ(text.status, 0) << text.err;
  ASSERT_EQ(rtf.status, 0) << rtf.err;
  ASSERT_EQ(batch.status, 0) << batch.err;
  EXPECT_NE(rtf.out.find("      \\cell"), std::string::npos);  // the address as the table holds it
  const std::string batch_text = testsupport::ReadFileBytes(txt);
  const std::string* outs[] = {&text.out, &batch_text};
  for (const std::string* out : outs) {
    EXPECT_NE(out->find("Адрес\t"), std::string::npos);
    for (std::string_view end : {" \n", " \t", " \f"})
      EXPECT_EQ(out->find(end), std::string::npos) << "a blank before " << int(end[1]);
  }
}

// A research enterprise whose НИОКР rows hold nothing for the quarter says so in the
// heading of its block; one with data keeps the heading as it was; the CSV has no field for
// the note.
TEST_F(WordCommandsTest, ResearchProfileWithoutItsQuarterSaysSoInTheHeading) {
  const std::vector<std::string> period = {"--year", "2025", "--month", "12"};
  auto with_period = [&](std::vector<std::string> args) {
    args.insert(args.end(), period.begin(), period.end());
    return args;
  };
  // The codes of the research enterprises that check lists (column НИОКР not "-").
  auto codes_of = [&](const std::vector<std::string>& args) {
    ProgramRun run = Obzornik(dir_, with_period(args));
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> codes;
    for (const std::string& line : util::SplitString(run.out, "\n")) {
      const util::Ars fields = util::SplitString(line, "\t");
      if (fields.size() > 9 && fields[0] != "Код" && fields[8] != "-") codes.push_back(fields[0]);
    }
    return codes;
  };
  const std::vector<std::string> research = codes_of({"check", "--tick", "Отрасль"});
  const std::vector<std::string> lacking =
      codes_of({"check", "--tick", "Отрасль", "--missing", "niokr"});
  ASSERT_FALSE(lacking.empty());
  ASSERT_GT(research.size(), lacking.size());
  const std::string heading =
      "Научно-исследовательские и опытно-конструкторские работы за 12 месяцев 2025 г.";
  for (const std::string& code : research) {
    ProgramRun run = Obzornik(dir_, with_period({"preview", "--code", code, "--text"}));
    ASSERT_EQ(run.status, 0) << run.err;
    const bool lacks = std::find(lacking.begin(), lacking.end(), code) != lacking.end();
    const std::string line =
        heading + (lacks ? " Нет данных формы НИОКР за 4 кв. 2025 г.\n" : "\n");
    EXPECT_NE(run.out.find(line), std::string::npos) << code << "\n" << run.out;
  }
  EXPECT_FALSE(output::CsvKeepsName(indicators::kNiokrNoDataPlaceholder));
}

// Columns 2 and 3 of the production amounts always read 0,0, and the research note of
// missing data is an extra: a template may leave them out, but one that holds such a name
// twice still hears of it; every name with a figure that is left out is missing.
TEST(TemplateCheck, NamesWithoutAFigureMayBeLeftOut) {
  const std::string note(indicators::kNiokrNoDataPlaceholder);
  struct Case {
    std::vector<std::string> held;
    std::vector<std::string> missing;
    std::vector<std::string> repeated;
  };
  const std::vector<std::string> names = {
      "_п1_01_01"_w, "_п1_01_02"_w, "_п1_01_03"_w, "_п1_01_04"_w, "_п1_03_03"_w, "мес01"_w, note};
  const std::vector<Case> cases = {
      {{"_п1_01_01"_w, "_п1_01_04"_w, "мес01"_w}, {}, {}},
      {{"_п1_01_01"_w, "мес01"_w}, {"_п1_01_04"_w}, {}},
      {{"_п1_01_02"_w, "_п1_01_04"_w}, {"_п1_01_01"_w, "мес01"_w}, {}},
      {{"_п1_01_01"_w, "_п1_01_04"_w, "мес01"_w, "_п1_03_03"_w, "_п1_03_03"_w},
       {},
       {"_п1_03_03"_w}},
      {{"_п1_01_01"_w, "_п1_01_04"_w, "мес01"_w, note, note}, {}, {note}},
  };
  for (const Case& c : cases) {
    std::string rtf = "{\\rtf1 ";
    for (const std::string& name : c.held) rtf += output::RtfEscape(name) + "\\cell ";
    const output::TemplateReport r = output::CheckTemplate(rtf + "}", names);
    EXPECT_EQ(r.missing, c.missing) << rtf;
    std::vector<std::string> repeated;
    for (const auto& [name, times] : r.repeated) repeated.push_back(name);
    EXPECT_EQ(repeated, c.repeated) << rtf;
  }
}

// The demo's production table shows the columns the block fills and no column that is
// always 0,0.
TEST(TemplateCheck, DemoIndustryTemplateHoldsOnlyTheFilledProductionColumns) {
  const std::string rtf = commands::IndustryTemplateRtf();
  for (const std::string& name : indicators::P1UnfilledNames())
    EXPECT_EQ(rtf.find(output::RtfEscape(name)), std::string::npos) << platform::Cp1251ToUtf8(name);
  for (int r = 1; r <= 3; ++r)
    for (int c : {1, 4, 5})
      EXPECT_NE(
          rtf.find(output::RtfEscape("_п1_"_w + util::ZeroPadInt(2, r) + "_0" + std::to_string(c))),
          std::string::npos);
  EXPECT_EQ(rtf.find(output::RtfEscapeValue("Кол. 2"_w)), std::string::npos);
}

TEST(TemplateCheck, DemoTemplatesHoldEveryPlaceholderOnce) {
  for (bool industrial : {true, false}) {
    std::string rtf = industrial ? commands::IndustryTemplateRtf() : commands::ScienceTemplateRtf();
    output::TemplateReport r = output::CheckTemplate(rtf, output::ProfilePlaceholders(industrial));
    EXPECT_TRUE(r.missing.empty()) << platform::Cp1251ToUtf8(r.missing.front());
    EXPECT_TRUE(r.repeated.empty()) << platform::Cp1251ToUtf8(r.repeated.front().first);
  }
}

TEST(TemplateCheck, BytesThatCannotBeATemplateAreNamed) {
  struct Case {
    std::string bytes;
    std::string problem;
  };
  const std::string demo = commands::IndustryTemplateRtf();
  const Case cases[] = {
      {demo, ""},
      {"{\\rtf1 a \\{ brace \\} in text {\\b bold}}\r\n", ""},
      {"{\\rtf1 {\\*\\pict \\bin3 }{}}}", ""},  // binary data holds any bytes
      {std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + "a Word document", ""},
      {"PK\x03\x04 a zipped document", ""},
      {"", "пуст"_w},
      {" \r\n\t", "пуст"_w},
      {"Dear analyst, this is a letter", "не в формате RTF"_w},
      {demo.substr(0, demo.size() / 2), "обрезан: "_w},
      {"{\\rtf1 {\\b x}", "обрезан: одна группа не закрыта"_w},
      {"{\\rtf1 {\\b {x}", "обрезан: не закрыты 2 группы"_w},
      {"{\\rtf1 x}}", "закрывает группу, которую не открывал"_w},
  };
  for (const Case& c : cases) {
    std::string problem = output::TemplateBytesProblem(c.bytes);
    if (c.problem.empty())
      EXPECT_EQ(problem, "") << c.bytes.substr(0, 40);
    else
      EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << problem << " / " << c.bytes.substr(0, 40);
  }
}

TEST(TemplateRefusal, ACutTemplateStopsTheBatchAndTheCheckBeforeAnyProfile) {
  const testsupport::ScratchDir scratch("word_cut");
  const fs::path& dir = scratch.Path();
  ASSERT_TRUE(testsupport::WriteDemo(dir, {.enterprises = 3, .year = 2025, .last_month = 12}));
  const fs::path industry = dir / "data" / "Бланк обзорника (промышленность).doc";
  const std::string rtf = testsupport::ReadFileBytes(industry.string());
  fs::resize_file(industry, rtf.size() / 2);
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"templates"}, BranchWord({})}) {
    ProgramRun run = Obzornik(dir, command);
    EXPECT_EQ(run.status, 1) << command[0];
    EXPECT_EQ(run.out, "") << command[0];
    const std::string& message = run.err;
    EXPECT_NE(message.find("Шаблон "), std::string::npos) << message;
    EXPECT_NE(message.find("Бланк обзорника (промышленность).doc обрезан: "), std::string::npos)
        << message;
  }
}

}  // namespace
#endif
