// The rule both windows fit a long status text by: one line in the window font when it fits,
// else two lines in a smaller font broken after a blank or, in a long path, a slash (the
// blank stays at the end of the first line), and only when even that does not fit two lines
// cut at the end, so that its head (a result's file name and count) stays readable, with the
// whole text as the tip. The fonts are the front end's;
// the break is chosen here over any kind of string. A text that names a result has the
// result's whole path as its tip, and a click opens the result's folder.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace frontend::window {

/// Whether a line may break after this character.
constexpr bool BreaksAfter(char32_t c) { return c == U' ' || c == U'/' || c == U'\\'; }

/// Where a text of `size` characters breaks into two lines of at most `width` pixels: the
/// latest break whose first line fits, if the rest fits as well; 0 when the text does not
/// fit on two lines so. `char_at(i)` is character i, `width_of(begin, end)` the width of the
/// characters [begin, end) in the font tried.
std::size_t TwoLineCut(std::size_t size, const std::function<char32_t(std::size_t)>& char_at,
                       const std::function<int(std::size_t, std::size_t)>& width_of, int width);

/// The smallest pixel size a status text is tried in before it is shortened.
inline constexpr int kSmallestStatusFont = 9;

/// The command of the status line's context menu that opens the result's folder (UTF-8).
inline constexpr const char* kOpenFolderCommand = "Открыть папку";

/// The tip of the status line: the result's whole path (empty when the text names none),
/// after the whole text and a line break when the line shows the text shortened.
std::string StatusTip(std::string_view text, std::string_view result_path, bool shortened);

/// The folder a click on the status line opens (code page 1251, as the path is written):
/// the result itself when it is a folder (the documents of a split), else the folder it is
/// in; empty when there is no result.
std::string ResultFolderOf(std::string_view result_path);

}  // namespace frontend::window
