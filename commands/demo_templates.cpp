#include "commands/demo_templates.h"

#include <string_view>
#include <vector>

#include "indicators/blocks.h"
#include "output/clip_words.h"
#include "platform/text.h"
#include "util/strings.h"

namespace commands {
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
  out.reserve(rtf.size() + rtf.size() / 64);
  std::size_t column = 0;
  for (std::size_t i = 0; i < rtf.size(); ++i) {
    bool between_escapes =
        i >= 4 && rtf.compare(i - 4, 2, "\\'") == 0 && rtf.compare(i, 2, "\\'") == 0;
    if (column >= 200 && between_escapes) {
      out += "\r\n";
      column = 0;
    }
    out += rtf[i];
    column = rtf[i] == '\n' ? 0 : column + 1;
  }
  return out;
}

class RtfBuilder {
 public:
  RtfBuilder() {
    out_ =
        "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049"
        "{\\fonttbl{\\f0\\froman\\fcharset204 Times New Roman;}"
        "{\\f1\\fswiss\\fcharset204 Arial;}}\r\n"
        "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green51\\blue102;\\red217\\green226\\blue243;}"
        "\r\n\\paperw11906\\paperh16838\\margl567\\margr567\\margt567\\margb567\r\n";
  }
  void Title(const std::string& rtf) {
    out_ += "\\pard\\qc\\sb0\\sa80\\f1\\fs26\\b\\cf2 " + rtf + "\\cf0\\b0\\par\r\n";
  }
  void Heading(const std::string& rtf) {
    out_ += "\\pard\\ql\\sb100\\sa40\\f1\\fs18\\b " + rtf + "\\b0\\par\r\n";
  }
  void Text(const std::string& rtf) { out_ += "\\pard\\ql\\f0\\fs16 " + rtf + "\\par\r\n"; }
  /// A centred paragraph of its own for a picture.
  void Picture(const std::string& rtf) { out_ += "\\pard\\qc\\sb60\\sa60 " + rtf + "\\par\r\n"; }
  /// The size of the table text that follows, in half-points, with exact line spacing.
  void SetRowSize(int half_points) { row_size_ = half_points; }
  /// One table row; `widths` in twips, `header` shades the row.
  void Row(const std::vector<int>& widths, const std::vector<std::string>& cells,
           bool header = false, bool numbers = true) {
    out_ += "\\trowd\\trgaph40\\trleft0";
    int edge = 0;
    for (int w : widths) {
      edge += w;
      out_ +=
          "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
          "\\clbrdrr\\brdrs\\brdrw10";
      if (header) out_ += "\\clcbpat3";
      out_ += "\\cellx" + std::to_string(edge);
    }
    out_ += "\r\n";
    for (std::size_t i = 0; i < cells.size(); ++i) {
      out_ += "\\pard\\intbl\\f0\\fs" + std::to_string(row_size_) + "\\sl-" +
              std::to_string(row_size_ * 12) + "\\slmult0";
      out_ += header ? "\\qc\\b " : (i == 0 || !numbers ? "\\ql " : "\\qr ");
      // A cell text that ends in "\cell" itself (the area unit) closes its own cell.
      const std::string& c = cells[i];
      out_ += c;
      if (c.size() < 5 || c.compare(c.size() - 5, 5, "\\cell") != 0) out_ += "\\cell";
      out_ += header ? "\\b0\r\n" : "\r\n";
    }
    out_ += "\\row\r\n";
  }
  /// The document, with line breaks inside long runs of escapes as Word writes them.
  std::string Finish() { return WrapLikeWord(out_ + "\\pard\\par}\r\n"); }

 private:
  std::string out_;
  int row_size_ = 16;
};

std::string Three(int n) { return util::ZeroPadInt(3, n); }
std::string Two(int n) { return util::ZeroPadInt(2, n); }

void Card(RtfBuilder& b) {
  b.Title(P("наименование_предприятия"_w));
  const std::vector<int> w = {3700, 7000};
  auto row = [&](std::string_view label, const std::string& value) {
    b.Row(w, {T(label), value}, /*header=*/false, /*numbers=*/false);
  };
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

void StaffAndAssets(RtfBuilder& b, bool industrial) {
  b.Heading(T("Численность и заработная плата ("_w) + P("мес02\\~мес.  год02\\~года"_w) +
            T(")"_wv));
  const std::vector<int> w = {5700, 2500, 2500};
  // The percentages stand in their own column, whose head says so: a cell left empty for
  // want of a base shows no lone sign.
  b.Row(w, {T("Показатель"_wv), T("Значение"_wv), T("% к базе"_wv)}, true);
  b.Row(w, {T("Среднесписочная численность, чел."_wv), P("_п4_ср_числ"_w), P("п4_ср_числ_"_w)});
  b.Row(w, {T("Среднемесячная заработная плата, руб."_wv), P("_п4_ср_зп"_w), P("п4_ср_зп_"_w)});
  if (industrial)
    b.Row(w, {T("Выработка на одного работающего, тыс. руб."_wv), P("_п1/п4"_w), P("п1/п4_"_w)});
  else
    b.Row(w, {T("Объём НИОКР на одного работающего, тыс. руб."_wv), P("_1ниокр/п4"_w),
              P("1ниокр/п4_"_w)});
  b.Heading(T("Основные фонды"_wv));
  b.Row({5700, 2500, 2500},
        {T("Стоимость основных фондов, тыс. руб."_wv), P("_3ф_01_01"_w), P("3ф_01_01м"_w)});
}

void Finance(RtfBuilder& b) {
  b.Heading(T("Финансовое состояние на "_w) + P("по_сост"_w) + T(" (за "_w) + P("мес03"_w) +
            T(" мес. "_w) + P("год03"_w) + T(" г.; база — "_w) + P("мес04"_w) + T(" мес. "_w) +
            P("год04"_w) + T(" г.)"_w));
  // Two rows of the form side by side keep the profile on one page.
  const std::vector<int> w = {1400, 1850, 1850, 1400, 1850, 1850};
  const std::string start = T("Начало года"_wv), date = T("Отчётная дата"_wv);
  b.SetRowSize(13);
  b.Row(w, {T("Строка П-3"_wv), start, date, T("Строка П-3"_wv), start, date}, true);
  std::vector<int> rows;
  for (int r = 1; r <= 7; ++r) rows.push_back(r);
  for (int r = 12; r <= 29; ++r) rows.push_back(r);
  for (int r = 164; r <= 180; ++r) rows.push_back(r);
  auto cells_of = [](int r, std::vector<std::string>& cells) {
    cells.push_back(T("Строка "_w + Three(r)));
    cells.push_back(P("п3_"_w + Three(r) + "_01"));
    cells.push_back(P("п3_"_w + Three(r) + "_02"));
  };
  const std::size_t half = (rows.size() + 1) / 2;
  for (std::size_t i = 0; i < half; ++i) {
    std::vector<std::string> cells;
    cells_of(rows[i], cells);
    if (i + half < rows.size()) cells_of(rows[i + half], cells);
    cells.resize(6);
    b.Row(w, cells);
  }
  b.SetRowSize(16);
}

}  // namespace

std::string IndustryTemplateRtf() {
  RtfBuilder b;
  Card(b);
  b.Heading(T("Производство за "_w) + P("мес01"_w) + T(" мес. "_w) + P("год01"_w) + T(" г."_w));
  // The columns the block fills: the month, since the start of the year and the same
  // period of last year (columns 2 and 3 always read 0,0 and are left out).
  const std::vector<int> w = {3200, 2500, 2500, 2500};
  b.Row(w, {T("Строка П-1"_wv), T("Месяц"_wv), T("С начала года"_wv), T("Прошлый год"_wv)}, true);
  const char* names[] = {"Объём продукции", "Гражданская продукция", "Специальная продукция"};
  for (int r = 1; r <= 3; ++r) {
    std::vector<std::string> cells = {T(platform::Utf8ToCp1251(names[r - 1]))};
    for (int c : {1, 4, 5}) cells.push_back(P("_п1_"_w + Two(r) + "_" + Two(c)));
    b.Row(w, cells);
  }
  b.Text(T("Доля гражданской продукции: "_w) + P("п1_02_04_%"_w) + T(", специальной: "_w) +
         P("п1_03_04_%"_w));
  // The unit stands in the label: without export both figures are empty, and no lone unit
  // is left behind.
  b.Text(T("Экспорт, тыс. руб.: "_w) + P("п1_05+07"_w) + T(" "_w) + P("(п1_эксп%)"_w));
  b.Text(T("Темпы роста, %: объём "_w) + P("п1_31_"_w) + T(", гражданская "_w) + P("п1_32_"_w) +
         T(", специальная "_w) + P("п1_33_"_w) + T(", экспорт "_w) + P("п1_35+37"_w));
  // The monthly output as a chart, this year against last; empty without П-1 data.
  b.Picture(P("график_п1"_w));
  StaffAndAssets(b, true);
  Finance(b);
  return b.Finish();
}

std::string ScienceTemplateRtf() {
  RtfBuilder b;
  Card(b);
  // The note of missing research data stands in the heading, so the zeros below it are
  // not read as reported figures.
  b.Heading(T("Научно-исследовательские и опытно-конструкторские работы за "_w) + P("кварт кв."_w) +
            " " + P("год01"_w) + T(" г. "_w) + P(indicators::kNiokrNoDataPlaceholder));
  // The shares and growth texts stand before the amounts whose names contain theirs.
  // Every figure has its label, and "; " parts them (the figures have decimal commas).
  b.Text(T("Доля в строке 001, %: строка 101 — "_w) + P("ниокр_101_%"_w) + T("; строка 201 — "_w) +
         P("ниокр_201_%"_w));
  b.Text(T("Доля в строке 001: строки 008+010 "_w) + P("(ниокр_008+010_%)"_w) +
         T("; строки 126+224 "_w) + P("(ниокр_126+224_%)"_w));
  b.Text(T("Рост к прошлому году, %: строка 001 — "_w) + P("ниокр_001_3_"_w) + T("; 101 — "_w) +
         P("ниокр_101_3_"_w) + T("; 201 — "_w) + P("ниокр_201_3_"_w) + T("; 002 — "_w) +
         P("ниокр_002_3_"_w) + T("; 005 — "_w) + P("ниокр_005_3_"_w) + T("; 006 — "_w) +
         P("ниокр_006_3_"_w) + T("; 008+010 — "_w) + P("ниокр_008+010_3_"_w) + T("; 126+224 — "_w) +
         P("ниокр_126+224_3_"_w));
  b.Text(T("Строки 008+010: "_w) + P("_ниокр_008+010_3"_w) + T("; строки 126+224: "_w) +
         P("_ниокр_126+224_3"_w));
  // Two rows of the form side by side keep the profile on one page.
  const std::vector<int> half_widths = {640, 930, 930, 930, 930, 930};
  std::vector<int> w = half_widths;
  w.insert(w.end(), half_widths.begin(), half_widths.end());
  const std::vector<std::string> half_head = {T("Стр."_wv),   T("Кол. 1"_wv), T("Кол. 2"_wv),
                                              T("Кол. 3"_wv), T("Кол. 4"_wv), T("Кол. 5"_wv)};
  std::vector<std::string> head = half_head;
  head.insert(head.end(), half_head.begin(), half_head.end());
  b.SetRowSize(12);
  b.Row(w, head, true);
  std::vector<int> rows;
  const std::pair<int, int> ranges[] = {{1, 10},    {101, 114}, {120, 130}, {140, 144},
                                        {201, 210}, {220, 230}, {240, 244}, {350, 352}};
  for (auto [lo, hi] : ranges)
    for (int r = lo; r <= hi; ++r) rows.push_back(r);
  auto cells_of = [](int r, std::vector<std::string>& cells) {
    cells.push_back(T(Three(r)));
    int columns = r >= 350 ? 2 : 5;
    for (int c = 1; c <= 5; ++c)
      cells.push_back(c <= columns ? P("_ниокр_"_w + Three(r) + "_" + std::to_string(c))
                                   : std::string());
  };
  const std::size_t half = (rows.size() + 1) / 2;
  for (std::size_t i = 0; i < half; ++i) {
    std::vector<std::string> cells;
    cells_of(rows[i], cells);
    if (i + half < rows.size()) cells_of(rows[i + half], cells);
    cells.resize(12);
    b.Row(w, cells);
  }
  b.SetRowSize(16);
  StaffAndAssets(b, false);
  Finance(b);
  return b.Finish();
}

}  // namespace commands
