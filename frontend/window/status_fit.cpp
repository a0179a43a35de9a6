/*
 * Fits a status text onto two lines by measured width, and derives its tip and click folder from
 * the result's path.
 */
#include "frontend/window/status_fit.h"

#include "platform/files.h"

namespace frontend::window {

std::size_t TwoLineCut(std::size_t size, const std::function<char32_t(std::size_t)>& char_at,
                       const std::function<int(std::size_t, std::size_t)>& width_of, int width) {
  std::size_t cut = 0;
  // Breaks are tried in rising order, so the last one that fits wins; starting at 1 keeps 0 free
  // to mean no cut.
  for (std::size_t i = 1; i < size; ++i)
    if (BreaksAfter(char_at(i - 1)) && width_of(0, i) <= width) cut = i;
  if (cut == 0 || width_of(cut, size) > width) return 0;
  return cut;
}

std::string StatusTip(std::string_view text, std::string_view result_path, bool shortened) {
  std::string tip;
  if (shortened) tip = text;
  if (shortened && !result_path.empty()) tip += '\n';
  tip += result_path;
  return tip;
}

std::string ResultFolderOf(std::string_view result_path) {
  if (result_path.empty() || platform::FolderExists(result_path)) return std::string(result_path);
  return platform::FolderOf(result_path);
}

}  // namespace frontend::window
