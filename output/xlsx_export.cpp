#include "output/xlsx_export.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

#include "directory/classification.h"
#include "document/office/libreoffice.h"
#include "indicators/forms.h"
#include "indicators/lookup.h"
#include "output/csv_export.h"
#include "output/profile.h"
#include "output/profiles_ahead.h"
#include "output/xlsx_columns.h"
#include "platform/datetime.h"
#include "platform/files.h"
#include "platform/regional.h"
#include "platform/text.h"
#include "util/strings.h"

namespace output {

using namespace platform::literals;

namespace {

constexpr double kMaxColumnWidth = 60;
constexpr double kMinColumnWidth = 6;

std::string Lower(std::string_view name) { return platform::LowerCase1251(name); }

// A call the workbook library refused ends the workbook with the library's reason.
void Check(lxw_error status) {
  if (status != LXW_NO_ERROR)
    throw std::runtime_error("библиотека книг XLSX отказала: "_w + lxw_strerror(status));
}

// What the library adds (a sheet, a format, a chart, a series); null ends the workbook.
template <typename T>
T* Added(T* added, std::string_view what) {
  if (!added)
    throw std::runtime_error("библиотека книг XLSX не смогла добавить "_w + std::string(what));
  return added;
}

// A sum or ratio of doubles at 15 significant digits: the binary noise a sum gathers
// (21631879.200000010 for 21631879.2) is not written; every digit a figure carries is.
double WithoutBinaryNoise(double v) {
  if (v == 0 || !std::isfinite(v)) return v;
  const int shift = 14 - static_cast<int>(std::floor(std::log10(std::abs(v))));
  if (shift < 0 || shift > 22) return v;  // beyond exact powers of ten
  const double scale = std::pow(10.0, shift);
  return std::round(v * scale) / scale;
}

// Display width in characters of a 1251 text: its longest line.
double TextWidth(std::string_view text) {
  std::size_t longest = 0;
  std::size_t current = 0;
  for (char c : text) {
    // Either break character starts a new line, so "ab\r\ncde" gives 3. One byte is one character
    // in code page 1251, which is why the text is measured before its conversion to UTF-8.
    if (c == '\n' || c == '\r') {
      current = 0;
    } else {
      longest = std::max(longest, ++current);
    }
  }
  return static_cast<double>(longest);
}

// The height in points of one line of the default font.
constexpr double kLineHeight = 15;

// The lines a text takes when wrapped at blanks into a column `width` characters wide
// (a word longer than the column is broken).
int WrappedLines(std::string_view text, double width) {
  const auto columns = static_cast<std::size_t>(std::max(1.0, width - 1));
  int lines = 1;
  std::size_t used = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    std::size_t word = end - at;
    if (used > 0 && used + 1 + word > columns) {
      ++lines;
      used = 0;
    }
    used += (used > 0 ? 1 : 0) + word;
    while (used > columns) {
      ++lines;
      used -= columns;
    }
    at = end + 1;
  }
  return lines;
}

// UTF-8 with the line breaks a spreadsheet cell uses (line feeds alone).
// The most characters a spreadsheet cell holds.
constexpr std::size_t kMaxCellText = 32767;

// UTF-8 with the line breaks a spreadsheet cell uses (line feeds alone).
std::string CellText(std::string_view text) {
  std::string lf;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // "\r\n" and a lone "\r" both become one "\n"; skipping the second byte of the pair keeps a
    // break from turning into two.
    if (text[i] == '\r') {
      lf += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      lf += text[i];
    }
  }
  return platform::Cp1251ToUtf8(lf);
}

// The bytes of a file the program wrote (an OS path); empty when it cannot be read.
std::string ReadWholeFile(const std::string& os_path) {
  return platform::ReadOsFile(os_path).value_or(std::string());
}

lxw_datetime DateOf(double days) {
  // Days from 30.12.1899 as a civil date (the algorithm of days_from_civil, reversed).
  long z = static_cast<long>(std::floor(days)) - 25569 + 719468;  // 1970-01-01 is day 25569
  // Division truncates toward zero, so a negative z is shifted first to land in the 400-year era
  // below it. Years here start in March, which puts the leap day last. Day 25569 gives z 719468,
  // era 4, doe 135080, yoe 369, doy 306 and mp 10, that is day 1 of month 1.
  long era = (z >= 0 ? z : z - 146096) / 146097;
  long doe = z - era * 146097;
  long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long y = yoe + era * 400;
  long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  long mp = (5 * doy + 2) / 153;
  long d = doy - (153 * mp + 2) / 5 + 1;
  long m = mp < 10 ? mp + 3 : mp - 9;
  // January and February close the March-based year, so they belong to the next civil year: 1969
  // becomes 1970 in the example above.
  if (m <= 2) ++y;
  return lxw_datetime{
      static_cast<int>(y), static_cast<uint8_t>(m), static_cast<uint8_t>(d), 0, 0, 0};
}

// The number formats of a workbook, made once each.
class NumberFormats {
 public:
  explicit NumberFormats(lxw_workbook* workbook) : workbook_(workbook) {}
  lxw_format* Of(const std::string& num_format) {
    auto [it, added] = formats_.try_emplace(num_format, nullptr);
    if (added) {
      it->second = Added(workbook_add_format(workbook_), "формат"_wv);
      format_set_num_format(it->second, platform::Cp1251ToUtf8(num_format).c_str());
    }
    return it->second;
  }
  lxw_format* Decimals(int decimals) {
    return Of(decimals > 0 ? "#,##0." + std::string(static_cast<std::size_t>(decimals), '0')
                           : "#,##0");
  }

 private:
  lxw_workbook* workbook_;
  std::map<std::string, lxw_format*> formats_;
};

std::string Utf8(std::string_view text1251) { return platform::Cp1251ToUtf8(text1251); }

const std::string& TotalsSheetName() {
  static const std::string name = Utf8("Итоги"_wv);
  return name;
}
const std::string& DynamicsSheetName() {
  static const std::string name = Utf8("Динамика"_wv);
  return name;
}

// The categories of a series are texts (group or month names). A workbook written in
// constant memory cannot read them back to tell, and would call them numbers, which
// Excel then shows as 1, 2, 3.
void MarkTextCategories(lxw_chart_series* series) {
  series->categories->has_string_cache = LXW_TRUE;
  series->categories->ignore_cache = LXW_TRUE;
}

// The totals table from the first row, the whole selection last, and a column chart of the
// output since January of each group against the same months of last year.
void WriteTotalsSheet(lxw_workbook* workbook, lxw_worksheet* ws, NumberFormats& formats,
                      lxw_format* header, const Totals& totals) {
  const std::vector<std::string> head = TotalsHeader(totals);
  for (lxw_col_t col = 0; col < head.size(); ++col) {
    Check(worksheet_write_string(ws, 0, col, Utf8(head[col]).c_str(), header));
    Check(worksheet_set_column(ws, col, col,
                               col == 0                          ? 30
                               : col == 2 + kTotalsFormCount + 1 ? 28
                                                                 : 16,
                               nullptr));
  }
  Check(worksheet_set_row(ws, 0, 60, nullptr));
  const auto rows = TotalsCells(totals);
  for (lxw_row_t r = 0; r < rows.size(); ++r) {
    for (lxw_col_t col = 0; col < rows[r].size(); ++col) {
      const TotalsCell& cell = rows[r][col];
      if (cell.kind == TotalsCell::Kind::kText) {
        if (!cell.text.empty())
          Check(worksheet_write_string(ws, r + 1, col, Utf8(cell.text).c_str(), nullptr));
      } else if (cell.number) {
        Check(worksheet_write_number(ws, r + 1, col, WithoutBinaryNoise(*cell.number),
                                     formats.Decimals(cell.decimals)));
      }
    }
  }
  worksheet_freeze_panes(ws, 1, 1);
  if (totals.groups.empty()) return;
  const lxw_row_t first = 1;
  const lxw_row_t last = static_cast<lxw_row_t>(totals.groups.size());
  lxw_chart* chart = Added(workbook_add_chart(workbook, LXW_CHART_COLUMN), "диаграмму"_wv);
  const std::string& sheet = TotalsSheetName();
  const std::pair<TotalsAmount, int> series[] = {{kOutputYear, totals.year},
                                                 {kOutputLastYear, totals.year - 1}};
  for (auto [amount, year] : series) {
    lxw_chart_series* s = Added(chart_add_series(chart, nullptr, nullptr), "ряд диаграммы"_wv);
    const auto col = static_cast<lxw_col_t>(TotalsColumnOf(amount));
    chart_series_set_categories(s, sheet.c_str(), first, kTotalsGroupColumn, last,
                                kTotalsGroupColumn);
    MarkTextCategories(s);
    chart_series_set_values(s, sheet.c_str(), first, col, last, col);
    chart_series_set_name(s, std::to_string(year).c_str());
  }
  chart_title_set_name(chart, Utf8("Объём продукции с начала года, тыс. руб."_wv).c_str());
  chart_legend_set_position(chart, LXW_CHART_LEGEND_BOTTOM);
  lxw_chart_options place{};
  place.x_scale = 2;
  place.y_scale = 1.5;
  Check(worksheet_insert_chart_opt(ws, last + 3, 0, chart, &place));
}

// Months (or quarters) of the year, this year and last year side by side.
std::size_t LongestSeries(const std::vector<EnterpriseFigures>& figures, bool quarterly) {
  std::size_t longest = 0;
  for (const EnterpriseFigures& f : figures)
    if (f.series.quarterly == quarterly) longest = std::max(longest, f.series.this_year.size());
  return longest;
}

void WriteSeriesCells(lxw_worksheet* ws, lxw_row_t row, lxw_col_t first_col,
                      const MonthlySeries& series, lxw_format* format) {
  for (std::size_t i = 0; i < series.this_year.size(); ++i) {
    const auto col = static_cast<lxw_col_t>(first_col + 2 * i);
    Check(worksheet_write_number(ws, row, col, WithoutBinaryNoise(series.this_year[i]), format));
    if (i < series.last_year.size())
      Check(worksheet_write_number(ws, row, col + 1, WithoutBinaryNoise(series.last_year[i]),
                                   format));
  }
}

// A row per enterprise and the selection's total: П-1 output month by month, НИОКР quarter
// by quarter; below them the selection's months as two rows of a line chart.
void WriteDynamicsSheet(lxw_workbook* workbook, lxw_worksheet* ws, NumberFormats& formats,
                        lxw_format* header, const std::vector<EnterpriseFigures>& figures,
                        const Totals& totals) {
  const std::size_t months = LongestSeries(figures, false);
  const std::size_t quarters = LongestSeries(figures, true);
  const lxw_col_t month_col = 3;
  const auto quarter_col = static_cast<lxw_col_t>(month_col + 2 * months);
  const std::string this_year = std::to_string(totals.year);
  const std::string last_year = std::to_string(totals.year - 1);
  const char* heads[] = {"Код", "Предприятие", "Форма"};
  for (lxw_col_t col = 0; col < 3; ++col)
    Check(worksheet_write_string(ws, 0, col, Utf8(platform::Utf8ToCp1251(heads[col])).c_str(),
                                 header));
  for (std::size_t i = 0; i < months; ++i) {
    const std::string name(MonthName(static_cast<int>(i) + 1));
    const auto col = static_cast<lxw_col_t>(month_col + 2 * i);
    Check(worksheet_write_string(ws, 0, col, Utf8(name + " " + this_year).c_str(), header));
    Check(worksheet_write_string(ws, 0, col + 1, Utf8(name + " " + last_year).c_str(), header));
  }
  for (std::size_t i = 0; i < quarters; ++i) {
    const std::string name = std::to_string(i + 1) + " кв. "_w;
    const auto col = static_cast<lxw_col_t>(quarter_col + 2 * i);
    Check(worksheet_write_string(ws, 0, col, Utf8(name + this_year).c_str(), header));
    Check(worksheet_write_string(ws, 0, col + 1, Utf8(name + last_year).c_str(), header));
  }
  Check(worksheet_set_column(ws, 1, 1, 32, nullptr));
  Check(worksheet_set_column(ws, month_col, static_cast<lxw_col_t>(quarter_col + 2 * quarters), 13,
                             nullptr));
  lxw_format* amount = formats.Decimals(1);
  lxw_row_t row = 1;
  std::set<const directory::TRecPred*> listed;
  for (const EnterpriseFigures& f : figures) {
    if (!listed.insert(f.rec).second) continue;
    Check(worksheet_write_string(ws, row, 0, Utf8(f.rec->Code).c_str(), nullptr));
    Check(worksheet_write_string(ws, row, 1, Utf8(f.rec->ShortName).c_str(), nullptr));
    Check(worksheet_write_string(
        ws, row, 2, Utf8(f.series.quarterly ? "НИОКР"_wv : "П-1"_wv).c_str(), nullptr));
    WriteSeriesCells(ws, row, f.series.quarterly ? quarter_col : month_col, f.series, amount);
    ++row;
  }
  Check(worksheet_write_string(ws, row, 1, Utf8("Итого"_wv).c_str(), header));
  WriteSeriesCells(ws, row, month_col, totals.months, amount);
  WriteSeriesCells(ws, row, quarter_col, totals.quarters, amount);
  worksheet_freeze_panes(ws, 1, 3);
  if (months == 0) return;

  // The chart reads the selection's months from rows of their own: a row of month names,
  // one of this year's and one of last year's output.
  const lxw_row_t names = row + 2;
  Check(worksheet_write_string(ws, names, 1, Utf8("Месяц"_wv).c_str(), header));
  // Row by row: a workbook written in constant memory keeps only the last row open.
  for (std::size_t i = 0; i < months; ++i)
    Check(worksheet_write_string(ws, names, static_cast<lxw_col_t>(month_col + i),
                                 Utf8(MonthName(static_cast<int>(i) + 1)).c_str(), header));
  const std::vector<double>* years[] = {&totals.months.this_year, &totals.months.last_year};
  const std::string* year_names[] = {&this_year, &last_year};
  for (lxw_row_t r = 0; r < 2; ++r) {
    Check(worksheet_write_string(ws, names + 1 + r, 1, year_names[r]->c_str(), header));
    for (std::size_t i = 0; i < months && i < years[r]->size(); ++i)
      Check(worksheet_write_number(ws, names + 1 + r, static_cast<lxw_col_t>(month_col + i),
                                   WithoutBinaryNoise((*years[r])[i]), amount));
  }
  lxw_chart* chart = Added(workbook_add_chart(workbook, LXW_CHART_LINE), "диаграмму"_wv);
  const std::string& sheet = DynamicsSheetName();
  const auto last_col = static_cast<lxw_col_t>(month_col + months - 1);
  for (lxw_row_t r = names + 1; r <= names + 2; ++r) {
    lxw_chart_series* s = Added(chart_add_series(chart, nullptr, nullptr), "ряд диаграммы"_wv);
    chart_series_set_categories(s, sheet.c_str(), names, month_col, names, last_col);
    MarkTextCategories(s);
    chart_series_set_values(s, sheet.c_str(), r, month_col, r, last_col);
    chart_series_set_name_range(s, sheet.c_str(), r, 1);
    chart_series_set_marker_type(s, LXW_CHART_MARKER_CIRCLE);
  }
  chart_title_set_name(chart, Utf8("Объём продукции по месяцам, тыс. руб."_wv).c_str());
  chart_legend_set_position(chart, LXW_CHART_LEGEND_BOTTOM);
  lxw_chart_options place{};
  place.x_scale = 2;
  place.y_scale = 1.5;
  Check(worksheet_insert_chart_opt(ws, names + 4, 1, chart, &place));
}

// The bold, wrapped, top-aligned format of the heads.
lxw_format* HeaderFormat(lxw_workbook* workbook) {
  lxw_format* header = Added(workbook_add_format(workbook), "формат"_wv);
  format_set_bold(header);
  format_set_text_wrap(header);
  format_set_align(header, LXW_ALIGN_VERTICAL_TOP);
  return header;
}

// A whole workbook at `os_path`, its sheets written by `fill`; the library's reason when the
// library refuses a call or cannot close it.
std::optional<std::string> BuildWorkbook(const std::string& os_path,
                                         const std::function<void(lxw_workbook*)>& fill) {
  lxw_workbook* workbook = workbook_new(platform::CrtPath(os_path).c_str());
  if (!workbook) return "не удалось начать книгу XLSX"_w;
  try {
    fill(workbook);
  } catch (const std::runtime_error& e) {
    lxw_workbook_free(workbook);
    return e.what();
  }
  const lxw_error status = workbook_close(workbook);
  if (status != LXW_NO_ERROR) return std::string(lxw_strerror(status));
  return std::nullopt;
}

// The sheet "Параметры": a name and a value per line.
void AddParametersSheet(lxw_workbook* workbook, const XlsxParameters& parameters,
                        lxw_format* name_format, lxw_format* value_format) {
  lxw_worksheet* ws = Added(
      workbook_add_worksheet(workbook, platform::Cp1251ToUtf8("Параметры"_wv).c_str()), "лист"_wv);
  double name_width = 10;
  double value_width = 10;
  for (lxw_row_t row = 0; row < parameters.size(); ++row) {
    const auto& [name, value] = parameters[row];
    Check(worksheet_write_string(ws, row, 0, platform::Cp1251ToUtf8(name).c_str(), name_format));
    Check(worksheet_write_string(ws, row, 1, platform::Cp1251ToUtf8(value).c_str(), value_format));
    name_width = std::max(name_width, TextWidth(name) + 2);
    value_width = std::max(value_width, TextWidth(value) + 2);
  }
  Check(worksheet_set_column(ws, 0, 0, std::min(name_width, kMaxColumnWidth), nullptr));
  Check(worksheet_set_column(ws, 1, 1, std::min(value_width, kMaxColumnWidth), nullptr));
}

}  // namespace

void CollectCsvField(std::vector<ProfileField>& fields, std::string_view name,
                     std::string_view value, bool isText) {
  // The name is lowered before the test, so the caller's case does not matter and the stored name
  // is ready for the column lookup. Name and value are stored as copies because the views may not
  // outlive the call.
  std::string lower = Lower(name);
  if (!IsCsvName(lower)) return;
  fields.push_back({std::move(lower), std::string(value), isText});
}

namespace {

// A sheet's columns and the column of each name: the same for every workbook.
struct SheetLayout {
  explicit SheetLayout(XlsxSheet kind) : columns(XlsxColumnsOf(kind)) {
    for (lxw_col_t col = 0; col < columns.size(); ++col) index.emplace(columns[col].name, col);
  }
  lxw_col_t ColumnOf(std::string_view name) const {
    auto it = index.find(name);
    if (it == index.end()) throw std::logic_error("no column for " + platform::Cp1251ToUtf8(name));
    return it->second;
  }
  std::span<const XlsxColumn> columns;
  std::unordered_map<std::string_view, lxw_col_t> index;
};

const SheetLayout& LayoutOf(XlsxSheet kind) {
  static const SheetLayout industry(XlsxSheet::kIndustry);
  static const SheetLayout science(XlsxSheet::kScience);
  return kind == XlsxSheet::kIndustry ? industry : science;
}

// The cell of a typed value in its column, with the width the column needs for it; none for
// a blank. A text longer than a cell holds (kMaxCellText characters, one byte each in code
// page 1251; the library would leave it out altogether) is cut, with a warning.
void AddRowCell(XlsxRow& row, const SheetLayout& layout, std::string_view code, lxw_col_t col,
                XlsxCell cell) {
  XlsxRow::Cell out;
  out.type = cell.type;
  out.column = static_cast<std::uint16_t>(col);
  out.number = cell.number;
  switch (cell.type) {
    case XlsxCell::Type::kBlank:
      return;
    case XlsxCell::Type::kText: {
      std::string_view shown = cell.text;
      if (shown.size() > kMaxCellText) {
        shown = shown.substr(0, kMaxCellText);
        row.warnings.push_back("Текст предприятия "_w + std::string(code) + " в столбце «"_w +
                               std::string(layout.columns[col].name) + "» длиной "_w +
                               std::to_string(cell.text.size()) +
                               " знаков; в книгу записаны первые "_w +
                               std::to_string(kMaxCellText));
      }
      out.width = TextWidth(shown) + 1;
      out.text = CellText(shown);
      break;
    }
    case XlsxCell::Type::kNumber:
      out.width = static_cast<double>(cell.num_format.size()) + 5;
      out.text = std::move(cell.num_format);
      break;
    case XlsxCell::Type::kDate:
      out.width = 12;
      out.text = std::move(cell.num_format);
      break;
  }
  row.cells.push_back(std::move(out));
}

}  // namespace

XlsxRow PrepareXlsxRow(const directory::TRecPred& rec, const std::vector<ProfileField>& fields) {
  XlsxRow row;
  row.sheet = rec.Activity == 1 ? XlsxSheet::kIndustry : XlsxSheet::kScience;
  const SheetLayout& layout = LayoutOf(row.sheet);
  row.cells.reserve(fields.size() + 3 + std::size(kXlsxPlaceColumns));
  auto add = [&](std::string_view name, XlsxKind kind, std::string_view value) {
    AddRowCell(row, layout, rec.Code, layout.ColumnOf(name), TypeXlsxCell(kind, value));
  };
  static const std::string yes = "да"_w;
  static const std::string no = "нет"_w;
  add(kXlsxCodeColumn, XlsxKind::kCode, rec.Code);
  add(kXlsxVegakomColumn, XlsxKind::kFlag, rec.InVegakom ? yes : no);
  add(kXlsxLadorsColumn, XlsxKind::kFlag, rec.InLadors ? yes : no);
  for (directory::TopCategory category : directory::kAllTopCategories)
    add(directory::TopCategoryKey(category), XlsxKind::kText, directory::PlaceOf(rec, category));
  for (const ProfileField& field : fields) {
    const lxw_col_t col = layout.ColumnOf(XlsxColumnName(field.name));
    AddRowCell(row, layout, rec.Code, col, TypeXlsxCell(layout.columns[col].kind, field.value));
  }
  return row;
}

// One sheet: the next row, and the width each column needs.
struct Sheet {
  lxw_worksheet* worksheet = nullptr;
  const SheetLayout* layout = nullptr;
  std::vector<double> widths;
  // Rows 0 and 1 hold the labels and the names, so data start at row 2.
  lxw_row_t next_row = 2;
};

struct XlsxWorkbook::Impl {
  lxw_workbook* workbook = nullptr;
  std::string temp_dir;
  lxw_format* header = nullptr;
  lxw_format* text = nullptr;
  std::unordered_map<std::string, lxw_format*> number_formats;
  Sheet industry;
  Sheet science;
  lxw_worksheet* totals_sheet = nullptr;
  lxw_worksheet* dynamics_sheet = nullptr;
  std::vector<EnterpriseFigures> figures;
  directory::TopCategory by = directory::TopCategory::kDistrict;
  int year = 0;
  std::vector<std::string> warnings;  // texts cut at the cell limit

  ~Impl() {
    if (workbook) lxw_workbook_free(workbook);
  }

  // The cells go to the library in the row's order: a column written twice keeps its last.
  void WriteRow(XlsxRow& data) {
    Sheet& sheet = data.sheet == XlsxSheet::kIndustry ? industry : science;
    lxw_worksheet* ws = sheet.worksheet;
    const lxw_row_t row = sheet.next_row++;
    for (const XlsxRow::Cell& cell : data.cells) {
      const lxw_col_t col = cell.column;
      switch (cell.type) {
        case XlsxCell::Type::kBlank:
          continue;
        case XlsxCell::Type::kText:
          Check(worksheet_write_string(ws, row, col, cell.text.c_str(), text));
          break;
        case XlsxCell::Type::kNumber:
          Check(worksheet_write_number(ws, row, col, cell.number, FormatOf(cell.text)));
          break;
        case XlsxCell::Type::kDate: {
          lxw_datetime date = DateOf(cell.number);
          Check(worksheet_write_datetime(ws, row, col, &date, FormatOf(cell.text)));
          break;
        }
      }
      sheet.widths[col] = std::max(sheet.widths[col], cell.width);
    }
    for (std::string& warning : data.warnings) warnings.push_back(std::move(warning));
  }

  // The formats are made as the cells first ask for them, in the order of the rows.
  lxw_format* FormatOf(const std::string& num_format) {
    auto [it, added] = number_formats.try_emplace(num_format, nullptr);
    if (added) {
      it->second = Added(workbook_add_format(workbook), "формат"_wv);
      format_set_num_format(it->second, platform::Cp1251ToUtf8(num_format).c_str());
    }
    return it->second;
  }

  void StartSheet(Sheet& sheet, XlsxSheet kind, std::string_view title) {
    sheet.worksheet =
        Added(workbook_add_worksheet(workbook, platform::Cp1251ToUtf8(title).c_str()), "лист"_wv);
    sheet.layout = &LayoutOf(kind);
    const std::span<const XlsxColumn> columns = sheet.layout->columns;
    sheet.widths.assign(columns.size(), kMinColumnWidth);
    // The columns are at least as wide as the names of row 2; row 1 is as high as its
    // longest meaning wrapped into that width takes (the columns only grow later).
    int label_lines = 1;
    for (lxw_col_t col = 0; col < columns.size(); ++col) {
      sheet.widths[col] = std::max(sheet.widths[col], TextWidth(columns[col].name) + 2);
      label_lines =
          std::max(label_lines,
                   WrappedLines(columns[col].label, std::min(sheet.widths[col], kMaxColumnWidth)));
    }
    // Rows are written in order (the constant-memory mode flushes a row once the next starts).
    Check(worksheet_set_row(sheet.worksheet, 0, kLineHeight * label_lines, nullptr));
    for (lxw_col_t col = 0; col < columns.size(); ++col) {
      Check(worksheet_write_string(sheet.worksheet, 0, col,
                                   platform::Cp1251ToUtf8(columns[col].label).c_str(), header));
    }
    for (lxw_col_t col = 0; col < columns.size(); ++col) {
      Check(worksheet_write_string(sheet.worksheet, 1, col,
                                   platform::Cp1251ToUtf8(columns[col].name).c_str(), header));
    }
    worksheet_freeze_panes(sheet.worksheet, 2, 1);
  }

  void FinishSheet(Sheet& sheet) {
    for (lxw_col_t col = 0; col < sheet.widths.size(); ++col) {
      Check(worksheet_set_column(sheet.worksheet, col, col,
                                 std::min(sheet.widths[col], kMaxColumnWidth), nullptr));
    }
    lxw_col_t last_col = static_cast<lxw_col_t>(sheet.widths.size() - 1);
    Check(worksheet_autofilter(sheet.worksheet, 1, 0, std::max<lxw_row_t>(sheet.next_row - 1, 1),
                               last_col));
  }
};

XlsxWorkbook::XlsxWorkbook(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, where Impl is a complete type, as unique_ptr needs to delete it.
XlsxWorkbook::~XlsxWorkbook() = default;

std::unique_ptr<XlsxWorkbook> XlsxWorkbook::Create(const std::string& os_path,
                                                   const std::string& temp_dir,
                                                   std::string* error) {
  auto impl = std::make_unique<Impl>();
  // The library opens its files with the C runtime's fopen.
  impl->temp_dir = temp_dir.empty() ? temp_dir : platform::CrtPath(temp_dir);
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  options.tmpdir = impl->temp_dir.empty() ? nullptr : impl->temp_dir.data();
  options.use_zip64 = LXW_TRUE;
  impl->workbook = workbook_new_opt(platform::CrtPath(os_path).c_str(), &options);
  if (!impl->workbook) {
    *error = "не удалось начать книгу XLSX"_w;
    return nullptr;
  }
  try {
    impl->header = HeaderFormat(impl->workbook);
    impl->text = Added(workbook_add_format(impl->workbook), "формат"_wv);
    format_set_text_wrap(impl->text);
    format_set_align(impl->text, LXW_ALIGN_VERTICAL_TOP);
    impl->StartSheet(impl->industry, XlsxSheet::kIndustry, "Промышленность"_wv);
    impl->StartSheet(impl->science, XlsxSheet::kScience, "Наука"_wv);
    impl->totals_sheet =
        Added(workbook_add_worksheet(impl->workbook, TotalsSheetName().c_str()), "лист"_wv);
    impl->dynamics_sheet =
        Added(workbook_add_worksheet(impl->workbook, DynamicsSheetName().c_str()), "лист"_wv);
  } catch (const std::runtime_error& e) {
    *error = e.what();
    return nullptr;
  }
  return std::unique_ptr<XlsxWorkbook>(new XlsxWorkbook(std::move(impl)));
}

void XlsxWorkbook::AddRow(XlsxRow row) { impl_->WriteRow(row); }

void XlsxWorkbook::AddRow(const directory::TRecPred& rec, const std::vector<ProfileField>& fields) {
  AddRow(PrepareXlsxRow(rec, fields));
}

void XlsxWorkbook::AddFigures(EnterpriseFigures figures) {
  impl_->figures.push_back(std::move(figures));
}

void XlsxWorkbook::SetTotals(directory::TopCategory by, int year) {
  impl_->by = by;
  impl_->year = year;
}

const std::vector<std::string>& XlsxWorkbook::Warnings() const { return impl_->warnings; }

bool XlsxWorkbook::Finish(const XlsxParameters& parameters, std::string* error) {
  try {
    impl_->FinishSheet(impl_->industry);
    impl_->FinishSheet(impl_->science);
    const Totals totals = SumTotals(impl_->figures, impl_->by, impl_->year);
    NumberFormats formats(impl_->workbook);
    WriteTotalsSheet(impl_->workbook, impl_->totals_sheet, formats, impl_->header, totals);
    WriteDynamicsSheet(impl_->workbook, impl_->dynamics_sheet, formats, impl_->header,
                       impl_->figures, totals);
    AddParametersSheet(impl_->workbook, parameters, impl_->header, impl_->text);
  } catch (const std::runtime_error& e) {
    *error = e.what();
    return false;
  }
  lxw_error status = workbook_close(impl_->workbook);
  impl_->workbook = nullptr;  // workbook_close frees it, whatever its result
  if (status != LXW_NO_ERROR) {
    *error = lxw_strerror(status);
    return false;
  }
  return true;
}

std::optional<std::string> SaveXlsxTable(std::string_view path1251, std::string_view sheet_title,
                                         const std::vector<std::vector<XlsxTableCell>>& rows,
                                         const XlsxParameters& parameters) {
  platform::TempFolder work;
  const std::string built = work.Path() + "/table.xlsx";
  std::optional<std::string> failed = BuildWorkbook(built, [&](lxw_workbook* workbook) {
    lxw_format* bold = Added(workbook_add_format(workbook), "формат"_wv);
    format_set_bold(bold);
    lxw_worksheet* ws = Added(
        workbook_add_worksheet(workbook, platform::Cp1251ToUtf8(sheet_title).c_str()), "лист"_wv);
    std::vector<double> widths;
    for (lxw_row_t row = 0; row < rows.size(); ++row) {
      for (lxw_col_t col = 0; col < rows[row].size(); ++col) {
        if (widths.size() <= col) widths.resize(col + 1, kMinColumnWidth);
        if (const double* number = std::get_if<double>(&rows[row][col])) {
          Check(worksheet_write_number(ws, row, col, *number, nullptr));
          continue;
        }
        const std::string& text = std::get<std::string>(rows[row][col]);
        Check(worksheet_write_string(ws, row, col, CellText(text).c_str(),
                                     row == 0 ? bold : nullptr));
        widths[col] = std::max(widths[col], TextWidth(text) + 2);
      }
    }
    for (lxw_col_t col = 0; col < widths.size(); ++col)
      Check(worksheet_set_column(ws, col, col, std::min(widths[col], kMaxColumnWidth), nullptr));
    worksheet_freeze_panes(ws, 1, 0);
    if (!parameters.empty()) AddParametersSheet(workbook, parameters, bold, nullptr);
  });
  if (failed) return failed;
  platform::WriteOutcome saved = platform::ReplaceFile(path1251, ReadWholeFile(built));
  if (!saved) return saved.error;
  return std::nullopt;
}

std::optional<std::string> SaveTotalsWorkbook(std::string_view path1251, const Totals& totals) {
  platform::TempFolder work;
  const std::string built = work.Path() + "/totals.xlsx";
  std::optional<std::string> failed = BuildWorkbook(built, [&](lxw_workbook* workbook) {
    lxw_format* header = HeaderFormat(workbook);
    lxw_worksheet* ws =
        Added(workbook_add_worksheet(workbook, TotalsSheetName().c_str()), "лист"_wv);
    NumberFormats formats(workbook);
    WriteTotalsSheet(workbook, ws, formats, header, totals);
  });
  if (failed) return failed;
  platform::WriteOutcome saved = platform::ReplaceFile(path1251, ReadWholeFile(built));
  if (!saved) return saved.error;
  return std::nullopt;
}

indicators::CommandResult SaveTotalsResult(const indicators::Settings& settings,
                                           const Totals& totals, double now) {
  const std::string name = ResultFileName(settings, now, " итоги.xlsx"_w);
  platform::WriteOutcome reserved = platform::ReserveNewFile(name);
  std::optional<std::string> error =
      reserved ? SaveTotalsWorkbook(reserved.path, totals) : std::optional(reserved.error);
  if (error) return SaveFailed(reserved ? reserved.path : name, *error);
  indicators::CommandMade made;
  made.files.push_back(reserved.path);
  return made;
}

XlsxParameters DescribeXlsxRun(const indicators::WindowOptions& options, std::string_view selection,
                               double now) {
  static constexpr std::string_view kHoldings[] = {"Любая"_wv, "Вегаком"_wv, "Ладорс"_wv};
  std::string month = options.CB2 ? "на текущую дату"_w : std::to_string(options.CBM + 1);
  std::string holding(options.RGPri >= 0 && options.RGPri < 3 ? kHoldings[options.RGPri]
                                                              : std::string_view());
  return {
      {"Год"_w, options.CBYear},
      {"Месяц"_w, month},
      {"Месяцы НИОКР по списку месяцев"_w, options.CBNir ? "да"_w : "нет"_w},
      {"Информация для \"Обзорника\""_w, options.CB1 ? "да"_w : "нет"_w},
      {"Пренадлежность"_w, holding},
      {"Предприятия"_w, std::string(selection)},
      {"Дата выгрузки"_w, platform::FormatDateTime(now)},
      {"Версия программы"_w, OBZ_VERSION},
  };
}

namespace {

// The rows a maker makes at a time: a row takes some microseconds, a hand-over between
// threads about as long.
constexpr std::size_t kRowsPerRun = 32;

// One enterprise's share of the workbook: its row, its figures for the totals and the
// warnings its profile gave.
struct XlsxMade {
  XlsxRow row;
  EnterpriseFigures figures;
  std::vector<std::string> warnings;
};

// One thread's share: a fill of its own over the command's snapshot, and the values of the
// profile being made.
struct XlsxRowMaker {
  explicit XlsxRowMaker(const indicators::CommandSnapshot& command) : fill(command) {}
  indicators::ProfileContext fill;
  std::vector<ProfileField> fields;
};

// The makers of the workbook's rows of these enterprises, one per thread, each with a fill
// of its own over `command` (read only, shared by all): run i is the rows i * kRowsPerRun
// on, as far as the selection goes. `command` and `selection` must outlive them.
using XlsxRun = std::vector<XlsxMade>;
std::vector<MadeAhead<XlsxRun>::Make> XlsxRowMakers(const indicators::CommandSnapshot& command,
                                                    const Selection& selection, unsigned threads) {
  std::vector<MadeAhead<XlsxRun>::Make> makers;
  for (unsigned t = 0; t < threads; ++t) {
    auto maker = std::make_shared<XlsxRowMaker>(command);
    maker->fill.Sink = indicators::TPlaceholderSink(
        [fields = &maker->fields](std::string_view name, std::string_view value, bool isText) {
          CollectCsvField(*fields, name, value, isText);
        },
        CsvKeepsName);
    makers.push_back([maker, &selection](std::size_t run, XlsxRun& out) {
      const std::size_t end = std::min(selection.size(), (run + 1) * kRowsPerRun);
      for (std::size_t k = run * kRowsPerRun; k < end; ++k) {
        const directory::TRecPred& rec = *selection[k];
        maker->fields.clear();
        EmitCsvLineValues(maker->fill, rec);
        XlsxMade& made = out.emplace_back();
        made.row = PrepareXlsxRow(rec, maker->fields);
        made.figures = ReadEnterpriseFigures(maker->fill, rec);
        made.warnings = std::exchange(maker->fill.Warnings, {});
      }
    });
  }
  return makers;
}

}  // namespace

indicators::CommandResult RunXlsxExport(indicators::IndicatorContext& ctx,
                                        const indicators::Settings& settings, Selection selection,
                                        std::uint8_t def_month, std::string_view out_file,
                                        std::string_view selection_text,
                                        directory::TopCategory by) {
  BatchGuard batch(ctx);
  BatchGuard::Plan plan;
  plan.check = [&] { return CheckResultFolder(ctx, settings, out_file); };
  plan.mode = indicators::OutputMode::Csv;  // values only: the template store stays idle
  plan.load_tables = false;                 // below, with the monthly series
  // The values are collected by the makers' own sinks.
  if (!batch.Start(selection, settings, def_month, plan) ||
      !batch.LoadTables(selection, nullptr, /*series=*/true))
    return ctx.TakeErrors();

  // The workbook is built in a private folder and then saved as a whole: a new numbered
  // name beside an existing result, or replacing `out_file` atomically.
  platform::TempFolder work;
  const std::string built = work.Path() + "/workbook.xlsx";
  std::string error;
  auto workbook = XlsxWorkbook::Create(built, work.Path(), &error);
  if (!workbook) throw std::runtime_error(error);
  workbook->SetTotals(by, indicators::YearNumber(ctx.Command.Options.CBYear));
  // The rows of a long selection are made ahead on threads of their own while this thread
  // writes them; a short one's here, by the same maker.
  const unsigned threads = RowThreadsFor(selection.size(), ctx.Machine());
  const std::size_t runs = (selection.size() + kRowsPerRun - 1) / kRowsPerRun;
  std::optional<MadeAhead<XlsxRun>> ahead;
  MadeAhead<XlsxRun>::Make make_here;
  if (threads > 0)
    ahead.emplace(runs, XlsxRowMakers(ctx.Command, selection, threads));
  else
    make_here = std::move(XlsxRowMakers(ctx.Command, selection, 1).front());
  std::size_t made = 0;
  bool stopped = false;
  for (std::size_t run = 0; run < runs && !stopped; ++run) {
    XlsxRun rows;
    if (ahead)
      rows = ahead->Next();
    else
      make_here(run, rows);
    for (XlsxMade& row : rows) {
      for (const std::string& warning : row.warnings) ctx.Ui().Warn(warning);
      workbook->AddRow(std::move(row.row));
      workbook->AddFigures(std::move(row.figures));
      ctx.Ui().Gauge().SetPosition(static_cast<int>(made++));
      ctx.Ui().ProcessMessages();
      stopped = ctx.Ui().StopRequested();
      if (stopped) break;
    }
  }
  ahead.reset();
  const indicators::WindowOptions& options = ctx.Command.Options;
  XlsxParameters parameters = DescribeXlsxRun(options, selection_text, ctx.Clock().Now());
  parameters.insert(parameters.begin(), {"Период"_w, PeriodDescription(options, def_month)});
  if (!workbook->Finish(parameters, &error)) {
    throw std::runtime_error("Не удается создать файл "_w + platform::DisplayPath(built) + ": " +
                             error);
  }
  for (const std::string& warning : workbook->Warnings()) ctx.Ui().Warn(warning);
  const std::string bytes = ReadWholeFile(built);
  platform::WriteOutcome saved =
      out_file.empty()
          ? platform::WriteNewFile(ResultFileName(settings, ctx.Clock().Now(), ".xlsx"), bytes)
          : platform::ReplaceFile(out_file, bytes);
  if (!saved) return SaveFailed(saved.path, saved.error);
  indicators::CommandMade result;
  result.files.push_back(saved.path);
  result.enterprises = made;
  result.stopped = made < selection.size();
  return result;
}

}  // namespace output
