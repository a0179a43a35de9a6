// The chart of a profile: the enterprise's monthly output as bars, this year against last
// year, drawn as an enhanced metafile (EMF) written record by record, so that the picture
// is vector, needs no font file or raster library and is the same bytes on every system.
// The RTF carries it as a \pict group with \emfblip.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace output {

using namespace platform::literals;

/// The records of an enhanced metafile in logical units of 0.1 mm (MM_TEXT on a reference
/// device of 10 pixels a millimetre), y growing downwards. Objects are created, selected and
/// deleted by the caller through the handles Create* return.
class EmfWriter {
 public:
  /// A picture `width` × `height` logical units (0.1 mm each).
  EmfWriter(int width, int height);

  /// An RGB colour as the records hold it.
  static std::uint32_t Rgb(int r, int g, int b) {
    return static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 |
           static_cast<std::uint32_t>(b) << 16;
  }

  std::uint32_t CreateSolidBrush(std::uint32_t color);
  std::uint32_t CreatePen(std::uint32_t color, int width);
  /// An Arial font `height` units high (the cell height), bold when asked.
  std::uint32_t CreateFont(int height, bool bold);
  void Select(std::uint32_t handle);
  void Delete(std::uint32_t handle);
  /// The stock pen that draws nothing, for rectangles filled without an outline.
  static constexpr std::uint32_t kNullPen = 0x80000008;
  static constexpr std::uint32_t kWhiteBrush = 0x80000000;
  static constexpr std::uint32_t kSystemFont = 0x8000000D;

  void Rectangle(int left, int top, int right, int bottom);
  void Line(int x0, int y0, int x1, int y1);
  void SetTextColor(std::uint32_t color);
  /// Text anchored at (x, y): horizontally at its left, centre or right; vertically at its
  /// top or its baseline. Code page 1251 text.
  enum class Align { kLeft, kCenter, kRight };
  void Text(int x, int y, std::string_view text1251, int font_height, Align align,
            bool baseline = true);

  /// The whole metafile: the header, the records and the end record.
  std::string Finish() const;

  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  void Record(std::uint32_t type, const std::string& body);
  int width_;
  int height_;
  std::string records_;
  std::uint32_t record_count_ = 0;
  std::uint32_t next_handle_ = 1;
};

/// One series of bars: a month's value each, January first.
struct ChartSeries {
  std::string label;  ///< the legend's text, code page 1251 ("2025")
  std::vector<double> values;
};

/// The metafile of the monthly output: for each month a pair of bars (this year's dark,
/// last year's light), the month's short name below, a value axis with three labels, the
/// unit above it and a legend; `width` × `height` in 0.1 mm.
std::string MonthlyBarChartEmf(const ChartSeries& this_year, const ChartSeries& last_year,
                               std::string_view unit1251, int width = 1700, int height = 620);

/// The RTF picture group of a metafile of `width` × `height` (0.1 mm): \pict\emfblip with
/// its size in hundredths of a millimetre and in twips, the bytes in hexadecimal.
std::string RtfEmfPicture(const std::string& emf, int width, int height);

/// The placeholder a template holds for the chart.
inline constexpr std::string_view kChartPlaceholder = "график_п1"_wv;

}  // namespace output
