#include "frontend/window/status_fit.h"

namespace frontend::window {

std::size_t TwoLineCut(std::size_t size, const std::function<char32_t(std::size_t)>& char_at,
                       const std::function<int(std::size_t, std::size_t)>& width_of, int width) {
  std::size_t cut = 0;
  for (std::size_t i = 1; i < size; ++i)
    if (BreaksAfter(char_at(i - 1)) && width_of(0, i) <= width) cut = i;
  if (cut == 0 || width_of(cut, size) > width) return 0;
  return cut;
}

}  // namespace frontend::window
