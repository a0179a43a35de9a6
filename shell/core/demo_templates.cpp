/*
 * Builds two RTF report templates in memory, one around production figures and one around research
 * figures, with placeholders where values are filled in later. Each public function starts its own
 * RtfBuilder, lets shared helpers append the enterprise card, the staff and asset tables and the
 * financial table, puts its own section after the card, and takes the text from Finish. The
 * builder escapes nothing itself: callers pass placeholders through P and fixed Windows-1251 text
 * through T.
 */
#include "shell/core/demo_templates.h"

#include <string_view>
#include <vector>

#include "output/clip_words.h"
#include "platform/text.h"
#include "util/strings.h"

namespace shell {
namespace {

using namespace platform::literals;

// A placeholder as the template store looks for it.
std::string P(std::string_view name1251) { return output::RtfEscape(name1251); }
// Fixed label text.
std::string T(std::string_view text1251) { return output::RtfEscapeValue(text1251); }

// Word breaks the lines of its RTF after about 255 characters, also between two
// escapes of one word; the template store joins such lines again.
std::string WrapLikeWord(const std::string& rtf) {
  std::string out;
  // A break adds two bytes and needs at least 200 input characters before it, so a sixty-fourth
  // extra is enough room.
  out.reserve(rtf.size() + rtf.size() / 64);
  std::size_t column = 0;
  for (std::size_t i = 0; i < rtf.size(); ++i) {
    // An escape is four characters, such as \'cf, so position i lies between two of them when one
    // starts at i - 4 and another at i. Breaking only there keeps escapes and control words whole;
    // the test i >= 4 keeps i - 4 from wrapping round.
    bool between_escapes =
        i >= 4 && rtf.compare(i - 4, 2, "\\'") == 0 && rtf.compare(i, 2, "\\'") == 0;
    if (column >= 200 && between_escapes) {
      out += "\r\n";
      column = 0;
    }
    out += rtf[i];
    // A line end already in the text restarts the count; otherwise the character just copied is
    // counted, also the first one after an inserted break.
    column = rtf[i] == '\n' ? 0 : column + 1;
  }
  return out;
}

// Collects the document in one string. The constructor opens the outer RTF group and Finish closes
// it on a copy, so out_ itself stays open.
class RtfBuilder {
 public:
  RtfBuilder() {
    // The colour table starts with an empty entry for the automatic colour, so \cf2 in Title means
    // the dark blue second colour and \clcbpat3 in Row the light blue third. Sizes are in twips:
    // 11906 - 1134 - 851 leaves 9921 for text, and the tables below are 9900 wide.
    out_ =
        "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049"
        "{\\fonttbl{\\f0\\froman\\fcharset204 Times New Roman;}"
        "{\\f1\\fswiss\\fcharset204 Arial;}}\r\n"
        "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green51\\blue102;\\red217\\green226\\blue243;}"
        "\r\n\\paperw11906\\paperh16838\\margl1134\\margr851\\margt851\\margb851\r\n";
  }
  void Title(const std::string& rtf) {
    out_ += "\\pard\\qc\\sb120\\sa120\\f1\\fs28\\b\\cf2 " + rtf + "\\cf0\\b0\\par\r\n";
  }
  void Heading(const std::string& rtf) {
    out_ += "\\pard\\ql\\sb200\\sa80\\f1\\fs22\\b " + rtf + "\\b0\\par\r\n";
  }
  void Text(const std::string& rtf) { out_ += "\\pard\\ql\\f0\\fs20 " + rtf + "\\par\r\n"; }
  /// One table row; `widths` in twips, `header` shades the row.
  void Row(const std::vector<int>& widths, const std::vector<std::string>& cells,
           bool header = false, bool numbers = true) {
    out_ += "\\trowd\\trgaph70\\trleft0";
    int edge = 0;
    for (int w : widths) {
      // \cellx takes the right edge of a cell measured from the row's start, not its width: widths
      // 3600 and 6300 give \cellx3600 and \cellx9900.
      edge += w;
      out_ +=
          "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
          "\\clbrdrr\\brdrs\\brdrw10";
      if (header) out_ += "\\clcbpat3";
      out_ += "\\cellx" + std::to_string(edge);
    }
    out_ += "\r\n";
    // There must be as many cells as widths, because each \cellx above defines a cell that needs
    // its own \cell.
    for (std::size_t i = 0; i < cells.size(); ++i) {
      out_ += "\\pard\\intbl\\f0\\fs18";
      out_ += header ? "\\qc\\b " : (i == 0 || !numbers ? "\\ql " : "\\qr ");
      // A cell text that ends in "\cell" itself (the area unit) closes its own cell.
      const std::string& c = cells[i];
      out_ += c;
      // The size test comes first, since size() - 5 on a shorter text would wrap round and make
      // compare throw. An empty cell therefore still gets its \cell.
      if (c.size() < 5 || c.compare(c.size() - 5, 5, "\\cell") != 0) out_ += "\\cell";
      out_ += header ? "\\b0\r\n" : "\r\n";
    }
    out_ += "\\row\r\n";
  }
  /// The document, with line breaks inside long runs of escapes as Word writes them.
  std::string Finish() { return WrapLikeWord(out_ + "\\pard\\par}\r\n"); }

 private:
  std::string out_;
};

std::string Three(int n) { return util::ZeroPadInt(3, n); }
std::string Two(int n) { return util::ZeroPadInt(2, n); }

void Card(RtfBuilder& b) {
  b.Title(P("наименование_предприятия"_w));
  const std::vector<int> w = {3600, 6300};
  auto row = [&](std::string_view label, const std::string& value) { b.Row(w, {T(label), value}); };
  row("Адрес"_wv, P("адрес_предприятия"_w));
  // The name comes with its leading blank from the directory.
  row("Руководитель"_wv, P("должность_руководителя"_w) + P("ФИО_руководителя"_w));
  row("Предприятие образовано"_wv, P("предприятие образовано"_w));
  row("Форма собственности"_wv, P("форма_собственности"_w));
  row("Организационно-правовая форма"_wv, P("организационно_правовая_форма"_w));
  // The unit and the end of the cell go together when there is no area.
  row("Производственные площади"_wv, P("производственные площади"_w) + " " + P("тыс.кв.м\\cell"_w));
  row("Учётная стоимость основных фондов, тыс. руб."_wv, P("учётная_стоимость_основных_фондов"_w));
  row("Специальная продукция"_wv, P("спецпродукция"_w));
  row("Гражданская продукция"_wv, P("гражданская_продукция"_w));
  row("Мобилизационные задания"_wv, P("мобилизационные задания"_w));
}

// The industrial flag changes one row only: output per worker for the production template,
// research volume per worker for the other.
void StaffAndAssets(RtfBuilder& b, bool industrial) {
  b.Heading(T("Численность и заработная плата за "_w) + P("мес02\\~мес.  год02\\~года"_w));
  const std::vector<int> w = {5100, 2400, 2400};
  b.Row(w, {T("Показатель"_wv), T("Значение"_wv), T("% к базе"_wv)}, true);
  b.Row(w,
        {T("Среднесписочная численность, чел."_wv), P("_п4_ср_числ"_w), P("п4_ср_числ_"_w) + "%"});
  b.Row(w,
        {T("Среднемесячная заработная плата, руб."_wv), P("_п4_ср_зп"_w), P("п4_ср_зп_"_w) + "%"});
  if (industrial)
    b.Row(w,
          {T("Выработка на одного работающего, тыс. руб."_wv), P("_п1/п4"_w), P("п1/п4_"_w) + "%"});
  else
    b.Row(w, {T("Объём НИОКР на одного работающего, тыс. руб."_wv), P("_1ниокр/п4"_w),
              P("1ниокр/п4_"_w) + "%"});
  b.Heading(T("Основные фонды"_wv));
  b.Row({5100, 2400, 2400},
        {T("Стоимость основных фондов, тыс. руб."_wv), P("_3ф_01_01"_w), P("3ф_01_01м"_w)});
}

void Finance(RtfBuilder& b) {
  b.Heading(T("Финансовое состояние на "_w) + P("по_сост"_w) + T(" (за "_w) + P("мес03"_w) +
            T(" мес. "_w) + P("год03"_w) + T(" г.; база — "_w) + P("мес04"_w) + T(" мес. "_w) +
            P("год04"_w) + T(" г.)"_w));
  const std::vector<int> w = {3300, 3300, 3300};
  b.Row(w, {T("Строка П-3"_wv), T("На начало года"_wv), T("На отчётную дату"_wv)}, true);
  // Form rows 1-7, 12-29 and 164-180 get a table row each, 42 in all. Row 12, for instance, asks
  // for п3_012_01 and п3_012_02.
  std::vector<int> rows;
  for (int r = 1; r <= 7; ++r) rows.push_back(r);
  for (int r = 12; r <= 29; ++r) rows.push_back(r);
  for (int r = 164; r <= 176; ++r) rows.push_back(r);
  rows.push_back(177);
  for (int r = 178; r <= 180; ++r) rows.push_back(r);
  for (int r : rows)
    b.Row(w, {T("Строка "_w + Three(r)), P("п3_"_w + Three(r) + "_01"),
              P("п3_"_w + Three(r) + "_02")});
}

}  // namespace

std::string IndustryTemplateRtf() {
  RtfBuilder b;
  Card(b);
  b.Heading(T("Производство за "_w) + P("мес01"_w) + T(" мес. "_w) + P("год01"_w) + T(" г."_w));
  const std::vector<int> w = {2900, 1400, 1400, 1400, 1400, 1400};
  b.Row(w,
        {T("Строка П-1"_wv), T("Месяц"_wv), T("Кол. 2"_wv), T("Кол. 3"_wv), T("С начала года"_wv),
         T("Прошлый год"_wv)},
        true);
  // These literals are UTF-8, so each is converted before it goes to T, which takes Windows-1251.
  const char* names[] = {"Объём продукции", "Гражданская продукция", "Специальная продукция"};
  for (int r = 1; r <= 3; ++r) {
    std::vector<std::string> cells = {T(platform::Utf8ToCp1251(names[r - 1]))};
    // Row 2 yields _п1_02_01 to _п1_02_05, one placeholder for each value column.
    for (int c = 1; c <= 5; ++c) cells.push_back(P("_п1_"_w + Two(r) + "_" + Two(c)));
    b.Row(w, cells);
  }
  b.Text(T("Доля гражданской продукции: "_w) + P("п1_02_04_%"_w) + T(", специальной: "_w) +
         P("п1_03_04_%"_w));
  b.Text(T("Экспорт: "_w) + P("п1_05+07"_w) + T(" тыс. руб. "_w) + P("(п1_эксп%)"_w));
  b.Text(T("Темпы роста, %: объём "_w) + P("п1_31_"_w) + T(", гражданская "_w) + P("п1_32_"_w) +
         T(", специальная "_w) + P("п1_33_"_w) + T(", экспорт "_w) + P("п1_35+37"_w));
  StaffAndAssets(b, true);
  Finance(b);
  return b.Finish();
}

std::string ScienceTemplateRtf() {
  RtfBuilder b;
  Card(b);
  b.Heading(T("Научно-исследовательские и опытно-конструкторские работы за "_w) + P("кварт кв."_w) +
            " " + P("год01"_w) + T(" г."_w));
  // The shares and growth texts stand before the amounts whose names contain theirs.
  b.Text(T("Доля строк 101 и 201 в строке 001, %: "_w) + P("ниокр_101_%"_w) + ", " +
         P("ниокр_201_%"_w));
  b.Text(T("Доля строк 008+010: "_w) + P("(ниокр_008+010_%)"_w) + T("; строк 126+224: "_w) +
         P("(ниокр_126+224_%)"_w));
  b.Text(T("Рост к прошлому году, %: "_w) + P("ниокр_001_3_"_w) + ", " + P("ниокр_101_3_"_w) +
         ", " + P("ниокр_201_3_"_w) + ", " + P("ниокр_002_3_"_w) + ", " + P("ниокр_005_3_"_w) +
         ", " + P("ниокр_006_3_"_w) + ", " + P("ниокр_008+010_3_"_w) + ", " +
         P("ниокр_126+224_3_"_w));
  b.Text(T("Строки 008+010: "_w) + P("_ниокр_008+010_3"_w) + T("; строки 126+224: "_w) +
         P("_ниокр_126+224_3"_w));
  const std::vector<int> w = {2400, 1500, 1500, 1500, 1500, 1500};
  b.Row(w,
        {T("Строка НИОКР"_wv), T("Кол. 1"_wv), T("Кол. 2"_wv), T("Кол. 3"_wv), T("Кол. 4"_wv),
         T("Кол. 5"_wv)},
        true);
  // Both ends of a range are included, which makes 69 rows.
  const std::pair<int, int> ranges[] = {{1, 10},    {101, 114}, {120, 130}, {140, 144},
                                        {201, 210}, {220, 230}, {240, 244}, {350, 352}};
  for (auto [lo, hi] : ranges)
    for (int r = lo; r <= hi; ++r) {
      std::vector<std::string> cells = {T("Строка "_w + Three(r))};
      // Rows 350 to 352 have two value columns. The other three cells are passed as empty strings,
      // so that the row still has the six cells that w defines.
      int columns = r >= 350 ? 2 : 5;
      for (int c = 1; c <= 5; ++c)
        cells.push_back(c <= columns ? P("_ниокр_"_w + Three(r) + "_" + std::to_string(c))
                                     : std::string());
      b.Row(w, cells);
    }
  StaffAndAssets(b, false);
  Finance(b);
  return b.Finish();
}

}  // namespace shell
