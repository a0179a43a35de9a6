/*
 * Draws a bar chart of two years' monthly values as an enhanced metafile held in a string, and
 * wraps such a string as an RTF picture. Drawing calls append records to one buffer and count
 * them; Finish puts the header, which needs the total size and count, in front and the end record
 * behind. Order matters: an object is created, selected, used by the drawing records after it, and
 * deselected before it is deleted. Coordinates are in 0.1 mm, with y growing downwards.
 */
#include "output/emf_chart.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "indicators/lookup.h"

namespace output {

namespace {

// Record types of the metafile format.
enum : std::uint32_t {
  kEmrHeader = 1,
  kEmrEof = 14,
  kEmrSetBkMode = 18,
  kEmrSetTextAlign = 22,
  kEmrSetTextColor = 24,
  kEmrMoveToEx = 27,
  kEmrSelectObject = 37,
  kEmrCreatePen = 38,
  kEmrCreateBrushIndirect = 39,
  kEmrDeleteObject = 40,
  kEmrRectangle = 43,
  kEmrLineTo = 54,
  kEmrExtCreateFontIndirectW = 82,
  kEmrExtTextOutW = 84,
};

constexpr int kPixelsPerMm = 10;  // one logical unit is 0.1 mm
// Must equal the bytes Finish writes before the records: 88 up to the size in millimetres, 12 for
// pixel format and OpenGL, 8 for the size in micrometres.
constexpr std::size_t kHeaderSize = 108;

// Low byte first whatever the host's byte order, as the format wants: 0x464D4520 becomes 20 45 4D
// 46.
void Put32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void PutInt(std::string& out, int v) { Put32(out, static_cast<std::uint32_t>(v)); }
void Put16(std::string& out, std::uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}
void PutFloat(std::string& out, float f) {
  std::uint32_t bits;
  // Copies the bit pattern; a pointer cast would break the aliasing rules.
  std::memcpy(&bits, &f, sizeof bits);
  Put32(out, bits);
}
void PutRect(std::string& out, int left, int top, int right, int bottom) {
  PutInt(out, left);
  PutInt(out, top);
  PutInt(out, right);
  PutInt(out, bottom);
}

// Advance of a character of Arial in thousandths of the em, near enough to space the
// glyphs of the short labels a chart has.
int ArialAdvance(char16_t c) {
  if (c == u' ' || c == u'\u00A0' || c == u'.' || c == u',') return 278;
  if (c >= u'0' && c <= u'9') return 556;
  if (c == u'-') return 333;
  if ((c >= u'A' && c <= u'Z') || (c >= u'\u0410' && c <= u'\u042F')) return 667;
  // Only the wide small letters are listed; the other characters get the digit width of 556.
  switch (c) {
    case u'\u043C':  // м
      return 680;
    case u'\u044B':  // ы
      return 740;
    case u'\u044E':  // ю
      return 750;
    case u'\u0436':  // ж
      return 770;
    case u'\u0444':  // ф
      return 800;
    case u'\u0448':  // ш
      return 830;
    case u'\u0449':  // щ
      return 850;
    default:
      break;
  }
  return 556;
}

}  // namespace

EmfWriter::EmfWriter(int width, int height) : width_(width), height_(height) {
  std::string mode;
  Put32(mode, 1);  // TRANSPARENT: text leaves the background alone
  Record(kEmrSetBkMode, mode);
}

void EmfWriter::Record(std::uint32_t type, const std::string& body) {
  Put32(records_, type);
  // The size counts the 8 bytes of type and size too. Records must be a multiple of four bytes
  // long, so a body has to arrive already padded.
  Put32(records_, static_cast<std::uint32_t>(8 + body.size()));
  records_ += body;
  ++record_count_;
}

std::uint32_t EmfWriter::CreateSolidBrush(std::uint32_t color) {
  // The handle is the object's index in the player's table; Select and Delete refer to it by this
  // number.
  const std::uint32_t handle = next_handle_++;
  std::string body;
  Put32(body, handle);
  Put32(body, 0);  // BS_SOLID
  Put32(body, color);
  Put32(body, 0);
  Record(kEmrCreateBrushIndirect, body);
  return handle;
}

std::uint32_t EmfWriter::CreatePen(std::uint32_t color, int width) {
  const std::uint32_t handle = next_handle_++;
  std::string body;
  Put32(body, handle);
  Put32(body, 0);  // PS_SOLID
  PutInt(body, width);
  // The pen width is stored as a point, whose y is ignored.
  PutInt(body, 0);
  Put32(body, color);
  Record(kEmrCreatePen, body);
  return handle;
}

std::uint32_t EmfWriter::CreateFont(int height, bool bold) {
  const std::uint32_t handle = next_handle_++;
  std::string body;
  Put32(body, handle);
  PutInt(body, -height);  // a negative height asks for the character height
  PutInt(body, 0);
  PutInt(body, 0);
  PutInt(body, 0);
  PutInt(body, bold ? 700 : 400);
  body += '\0';    // italic
  body += '\0';    // underline
  body += '\0';    // strike-out
  body += '\xCC';  // RUSSIAN_CHARSET
  body += '\0';    // out precision
  body += '\0';    // clip precision
  body += '\x05';  // CLEARTYPE_QUALITY
  body += '\x22';  // VARIABLE_PITCH | FF_SWISS
  const std::u16string face = u"Arial";
  // The face name is a fixed field of 32 UTF-16 units: 5 letters here, then 27 zeros.
  for (std::size_t i = 0; i < 32; ++i) Put16(body, i < face.size() ? face[i] : 0);
  Record(kEmrExtCreateFontIndirectW, body);
  return handle;
}

void EmfWriter::Select(std::uint32_t handle) {
  std::string body;
  Put32(body, handle);
  Record(kEmrSelectObject, body);
}

// Only writes the record: next_handle_ stays as it is, so the number is not given out again.
void EmfWriter::Delete(std::uint32_t handle) {
  std::string body;
  Put32(body, handle);
  Record(kEmrDeleteObject, body);
}

// Outlined with the pen and filled with the brush selected at that moment.
void EmfWriter::Rectangle(int left, int top, int right, int bottom) {
  std::string body;
  PutRect(body, left, top, right, bottom);
  Record(kEmrRectangle, body);
}

// Adds two records, the move and the line, and so raises the count by two.
void EmfWriter::Line(int x0, int y0, int x1, int y1) {
  std::string from, to;
  PutInt(from, x0);
  PutInt(from, y0);
  PutInt(to, x1);
  PutInt(to, y1);
  Record(kEmrMoveToEx, from);
  Record(kEmrLineTo, to);
}

void EmfWriter::SetTextColor(std::uint32_t color) {
  std::string body;
  Put32(body, color);
  Record(kEmrSetTextColor, body);
}

// x is the left end, the middle or the right end of the text, depending on align. The font is not
// selected here: font_height only serves spacing and bounds, so it must match the font the caller
// selected.
void EmfWriter::Text(int x, int y, std::string_view text1251, int font_height, Align align,
                     bool baseline) {
  std::string mode;
  std::uint32_t flags = baseline ? 24 : 0;  // TA_BASELINE or TA_TOP
  if (align == Align::kCenter) flags |= 6;  // TA_CENTER
  if (align == Align::kRight) flags |= 2;   // TA_RIGHT
  Put32(mode, flags);
  Record(kEmrSetTextAlign, mode);

  const std::u16string text = platform::Cp1251ToUtf16(text1251);
  std::vector<int> dx;
  int width = 0;
  for (char16_t c : text) {
    // A digit at height 32 advances 556 * 32 / 1000 = 17.8, rounded to 18, so "100" is 54 wide.
    dx.push_back(static_cast<int>(std::lround(ArialAdvance(c) * font_height / 1000.0)));
    width += dx.back();
  }
  // The computed corner goes only into the bounds; the record carries x and y themselves, because
  // the player applies the alignment.
  int left = align == Align::kLeft ? x : align == Align::kCenter ? x - width / 2 : x - width;
  int top = baseline ? y - font_height : y;

  constexpr std::uint32_t kStringOffset = 76;  // header, bounds, mode, scales, EMRTEXT
  // The text is padded to a multiple of four so that the advances start aligned: three characters
  // take 6 bytes, padded to 8, and the advances begin at 76 + 8 = 84.
  const std::uint32_t string_bytes = static_cast<std::uint32_t>((2 * text.size() + 3) / 4 * 4);
  std::string body;
  // The extra quarter of the height leaves room for descenders.
  PutRect(body, left, top, left + width, top + font_height + font_height / 4);
  Put32(body, 1);  // GM_COMPATIBLE
  PutFloat(body, 0);
  PutFloat(body, 0);
  PutInt(body, x);
  PutInt(body, y);
  Put32(body, static_cast<std::uint32_t>(text.size()));
  Put32(body, kStringOffset);
  Put32(body, 0);               // no options
  PutRect(body, 0, 0, -1, -1);  // no clipping rectangle
  Put32(body, kStringOffset + string_bytes);
  for (char16_t c : text) Put16(body, static_cast<std::uint16_t>(c));
  body.append(string_bytes - 2 * text.size(), '\0');
  // One advance per UTF-16 unit, in the order of the text.
  for (int d : dx) PutInt(body, d);
  Record(kEmrExtTextOutW, body);
}

std::string EmfWriter::Finish() const {
  std::string eof;
  Put32(eof, 0);   // no palette entries
  Put32(eof, 16);  // where they would be
  Put32(eof, 20);  // the size of this record, repeated last
  // The 8 is the type and size of the end record, which with its 12 bytes of body makes the 20
  // written below.
  const std::uint32_t total =
      static_cast<std::uint32_t>(kHeaderSize + records_.size() + 8 + eof.size());

  std::string out;
  Put32(out, kEmrHeader);
  Put32(out, kHeaderSize);
  // Both rectangles include their last unit, hence the minus one: a width of 1600 gives bounds up
  // to 1599 and a frame up to 15999.
  PutRect(out, 0, 0, width_ - 1, height_ - 1);  // bounds, in device units
  // The frame in hundredths of a millimetre.
  PutRect(out, 0, 0, width_ * 100 / kPixelsPerMm - 1, height_ * 100 / kPixelsPerMm - 1);
  Put32(out, 0x464D4520);  // " EMF"
  Put32(out, 0x10000);
  Put32(out, total);
  // The two added are the header and the end record, which do not pass through Record.
  Put32(out, record_count_ + 2);
  // The next free number lies above every handle given out, so it serves as the size of the handle
  // table.
  Put16(out, static_cast<std::uint16_t>(next_handle_));
  Put16(out, 0);
  Put32(out, 0);  // no description
  Put32(out, 0);
  Put32(out, 0);  // no palette
  // The reference device: an A4 page of 10 pixels a millimetre.
  PutInt(out, 210 * kPixelsPerMm);
  // 2970 pixels over 297 mm keeps the scale the frame is computed with; change both through
  // kPixelsPerMm.
  PutInt(out, 297 * kPixelsPerMm);
  PutInt(out, 210);
  PutInt(out, 297);
  Put32(out, 0);  // no pixel format
  Put32(out, 0);
  Put32(out, 0);  // not OpenGL
  PutInt(out, 210 * 1000);
  PutInt(out, 297 * 1000);
  out += records_;
  Put32(out, kEmrEof);
  Put32(out, 20);
  out += eof;
  return out;
}

namespace {

// A round top of the value axis at or above `max`: 1, 2 or 5 times a power of ten.
double AxisTop(double max) {
  // Without a positive value the logarithm has no use, and the caller divides by the result, so it
  // must not be zero.
  if (max <= 0) return 1;
  // For 340 the power is 100; 100 and 200 are too small, so the top becomes 500.
  const double power = std::pow(10.0, std::floor(std::log10(max)));
  for (double step : {1.0, 2.0, 5.0, 10.0})
    if (step * power >= max) return step * power;
  return 10 * power;
}

std::string_view ShortMonth(int month) {
  static constexpr std::string_view kNames[] = {"янв"_wv, "фев"_wv, "мар"_wv, "апр"_wv,
                                                "май"_wv, "июн"_wv, "июл"_wv, "авг"_wv,
                                                "сен"_wv, "окт"_wv, "ноя"_wv, "дек"_wv};
  // Months count from 1 and wrap after 12, so 13 is January again; a month below 1 would index
  // before the array.
  return kNames[(month - 1) % 12];
}

}  // namespace

std::string MonthlyBarChartEmf(const ChartSeries& this_year, const ChartSeries& last_year,
                               std::string_view unit1251, int width, int height) {
  EmfWriter emf(width, height);
  constexpr int kFont = 32;  // 3.2 mm
  // The margins hold the value labels on the left, the unit and legend above, and the month names
  // below.
  const int left = 190, right = width - 30, top = 90, bottom = height - 70;
  // The longer series sets the number of slots, so the two may differ in length.
  const std::size_t months = std::max(this_year.values.size(), last_year.values.size());
  double max = 0;
  for (const ChartSeries* s : {&this_year, &last_year})
    for (double v : s->values) max = std::max(max, v);
  const double axis_top = AxisTop(max);
  const auto y_of = [&](double v) {
    // Zero lands on bottom and axis_top on top; negative values are drawn as zero. With bottom
    // 630, top 90 and an axis top of 500, 250 gives 630 - 270 = 360.
    return bottom - static_cast<int>(std::lround(std::max(v, 0.0) / axis_top * (bottom - top)));
  };

  const std::uint32_t dark = EmfWriter::Rgb(0, 51, 102);
  const std::uint32_t light = EmfWriter::Rgb(150, 175, 210);
  const std::uint32_t grey = EmfWriter::Rgb(128, 128, 128);
  const std::uint32_t font = emf.CreateFont(kFont, false);
  const std::uint32_t grid_pen = emf.CreatePen(EmfWriter::Rgb(210, 210, 210), 2);
  const std::uint32_t axis_pen = emf.CreatePen(grey, 3);
  const std::uint32_t dark_brush = emf.CreateSolidBrush(dark);
  const std::uint32_t light_brush = emf.CreateSolidBrush(light);
  emf.Select(font);
  emf.SetTextColor(EmfWriter::Rgb(0, 0, 0));

  // The value axis: lines at 0, half and the top, each with its value.
  emf.Select(grid_pen);
  for (int step = 0; step <= 2; ++step) {
    const double v = axis_top * step / 2;
    const int y = y_of(v);
    // No grid line at zero: the axis line is drawn there later.
    if (step > 0) emf.Line(left, y, right, y);
    std::string label = indicators::FormatNumber(v, 11, 0);
    // Lowering the baseline by a third of the font height centres the digits on the line.
    emf.Text(left - 12, y + kFont / 3, label, kFont, EmfWriter::Align::kRight);
  }
  emf.Text(left - 12, top - 40, unit1251, kFont, EmfWriter::Align::kRight);

  // The bars, this year's to the left of last year's, and the month below them.
  const int slot = months ? (right - left) / static_cast<int>(months) : 0;
  const int bar = slot * 3 / 8;
  // Bars get no outline; this pen stays selected until the axis is drawn.
  emf.Select(EmfWriter::kNullPen);
  for (std::size_t i = 0; i < months; ++i) {
    const int x = left + static_cast<int>(i) * slot + slot / 8;
    if (i < this_year.values.size()) {
      emf.Select(dark_brush);
      emf.Rectangle(x, y_of(this_year.values[i]), x + bar, bottom);
    }
    if (i < last_year.values.size()) {
      emf.Select(light_brush);
      emf.Rectangle(x + bar, y_of(last_year.values[i]), x + 2 * bar, bottom);
    }
    // x + bar is where the two bars meet, so the name is centred under the pair.
    emf.Text(x + bar, bottom + 12, ShortMonth(static_cast<int>(i) + 1), kFont,
             EmfWriter::Align::kCenter, /*baseline=*/false);
  }
  // Drawn after the bars so that the axis lies over their feet.
  emf.Select(axis_pen);
  emf.Line(left, bottom, right, bottom);

  // The legend, top right: a square of each colour and its year.
  int x = right;
  // Laid out from right to left, so last year comes first and the years end up in the order of the
  // bars.
  for (const auto& [series, brush] :
       {std::pair{&last_year, light_brush}, std::pair{&this_year, dark_brush}}) {
    emf.Text(x, top - 40, series->label, kFont, EmfWriter::Align::kRight);
    // Estimates the label's width at digit width, one byte per character: "2024" takes 71, plus a
    // gap of 12.
    x -= static_cast<int>(series->label.size()) * kFont * 556 / 1000 + 12;
    // The axis pen is still selected on the first pass and would outline the square.
    emf.Select(EmfWriter::kNullPen);
    emf.Select(brush);
    emf.Rectangle(x - kFont + 4, top - 40 - kFont + 6, x, top - 40 + 2);
    x -= kFont + 40;
  }

  // Objects are deleted once the stock ones replace them in the device context.
  emf.Select(EmfWriter::kNullPen);
  emf.Select(EmfWriter::kWhiteBrush);
  emf.Select(EmfWriter::kSystemFont);
  for (std::uint32_t handle : {font, grid_pen, axis_pen, dark_brush, light_brush})
    emf.Delete(handle);
  return emf.Finish();
}

// Takes the size in 0.1 mm, as the writer does; \picw and \pich get it in 0.01 mm, the goal sizes
// in twips.
std::string RtfEmfPicture(const std::string& emf, int width, int height) {
  static constexpr char kHex[] = "0123456789abcdef";
  const auto twips = [](int tenths_mm) {
    // An inch is 1440 twips or 254 tenths of a millimetre: 1600 becomes 9071.
    return static_cast<int>(std::lround(tenths_mm * 1440.0 / 254.0));
  };
  std::string rtf = "{\\pict\\emfblip\\picw" + std::to_string(width * 10) + "\\pich" +
                    std::to_string(height * 10) + "\\picwgoal" + std::to_string(twips(width)) +
                    "\\pichgoal" + std::to_string(twips(height)) + "\r\n";
  // Two digits a byte, and two characters of line break per 64 bytes, which is size / 32.
  rtf.reserve(rtf.size() + emf.size() * 2 + emf.size() / 32 + 4);
  for (std::size_t i = 0; i < emf.size(); ++i) {
    // Unsigned, so that the shift of a byte above 0x7F stays an index from 0 to 15.
    const auto b = static_cast<unsigned char>(emf[i]);
    rtf += kHex[b >> 4];
    rtf += kHex[b & 15];
    if (i % 64 == 63) rtf += "\r\n";
  }
  return rtf + "}";
}

}  // namespace output
