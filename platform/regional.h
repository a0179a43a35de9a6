// The Russian regional formats: "," as the decimal separator, the no-break space
// (byte 0xA0 of code page 1251) as the thousands separator, dates day.month.year
// and the time with the hour written without a leading zero. Texts are 1251.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

inline constexpr char kDecimalSeparator = ',';
inline constexpr char kThousandsSeparator = '\xA0';

/// Fixed-point text with `digits` decimals (0..18) and thousands separators:
/// the value's decimal digits are taken at 18 significant digits, then rounded
/// half away from zero at whichever comes first, `precision` (1..18) significant
/// digits or `digits` decimals; missing decimals are written as zeros. When the
/// integer part has more digits than `precision`, the text is the scientific
/// form of FormatGeneralNumber at `precision` digits ("1,23457E8"). A negative
/// value carries a leading "-" unless it rounds to zero. Infinities and NaN give
/// "INF", "-INF" and "NAN".
/// FormatFixedNumber(1234.5, 11, 1) == "1\xA0" "234,5"; (1234.5, 11, 0) == "1\xA0" "235";
/// (0.05, 6, 1) == "0,1".
std::string FormatFixedNumber(double value, int precision, int digits);

/// General number text: the value rounded to `precision` (1..18, default 15)
/// significant digits, trailing zeros dropped, "," as the decimal separator and
/// no thousands separators; scientific ("1E20", "1,5E-7") when the integer part
/// has more than `precision` digits or the value is below 0.0001.
std::string FormatGeneralNumber(double value, int precision = 15);

/// The value with a point and at most `precision` (1..17) significant digits, as C's "%.*g"
/// writes it in the C locale ("2.5", "1e+20", "inf"), whatever the process's locale: for
/// texts read by programs rather than people.
std::string FormatPointNumber(double value, int precision = 15);
/// The same with `decimals` (0..17) digits after the point, as "%.*f" writes it ("-2.50").
std::string FormatPointFixed(double value, int decimals);

/// The short date "dd.mm.yyyy" of a date-time.
std::string FormatShortDate(double date_time);
/// The long time "h:nn:ss" of a date-time (hour without leading zero: "9:05:07").
std::string FormatLongTime(double date_time);
/// The short date, followed by a blank and the long time unless the time of day
/// is midnight: "15.12.2008 9:05:07", "01.01.2000".
std::string FormatDateTime(double date_time);

/// Reads "d.m.y" with an optional time "h:n" or "h:n:s" after blanks; one or
/// two digits for day, month, hour, minute and second, one to four for the year
/// (a two-digit year is taken in 2000..2099). Leading and trailing blanks are
/// allowed. nullopt for any other text or a date or time that does not exist.
std::optional<double> ParseDateTime(std::string_view text);

/// Sets the C library's number locale back to "C" after a toolkit set the process's locale
/// from the environment, so that libraries writing numbers with printf (the workbook's)
/// write a point whatever the user's regional settings.
void UseCNumberLocale();

/// The value of a whole C-locale decimal text ("-12.5e3"), correctly rounded to long
/// double whatever the process's locale; nullopt when it is not such a text or its
/// value is beyond long double.
std::optional<long double> ReadDecimal(const std::string& text);
/// The same read to the nearest double; nullopt also when the value is beyond double.
std::optional<double> ReadDouble(const std::string& text);

}  // namespace platform
