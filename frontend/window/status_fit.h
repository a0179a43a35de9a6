// The rule both windows fit a long status text by: one line in the window font when it fits,
// else two lines in a smaller font broken after a blank or, in a long path, a slash (the
// blank stays at the end of the first line), and only when even that does not fit one line
// shortened in the middle, with the whole text as the tip. The fonts are the front end's;
// the break is chosen here over any kind of string.
#pragma once

#include <cstddef>
#include <functional>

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

}  // namespace frontend::window
