// Conversions between the program's 1251 texts and Qt's UTF-16 strings.
#pragma once

#include <QFont>
#include <QString>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace frontend::qt {

inline QString ToQString(std::string_view text1251) {
  std::u16string wide = platform::Cp1251ToUtf16(text1251);
  return QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size()));
}

inline std::string FromQString(const QString& text) {
  return platform::Utf16ToCp1251(std::u16string_view(
      reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())));
}

/// Loads the Tahoma-compatible face when the system has it and returns the window font:
/// "Tahoma" 13 px, or the system sans font at 13 px.
QFont WindowFont();

/// The height of a line of text in the font by the Windows text metrics (the font's
/// usWinAscent and usWinDescent), which the glyphs keep within; Tahoma's typographic
/// metrics, which QFontMetrics gives, are a few pixels short of its descenders.
int WindowsLineHeight(const QFont& font);

}  // namespace frontend::qt
