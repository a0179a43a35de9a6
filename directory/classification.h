// The category skeleton of the classification tree and where one enterprise is filed,
// as plain data: paths name folders from the root with "\" between names (code page 1251).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "directory/rec_pred.h"
#include "platform/text.h"

namespace directory {

using namespace platform::literals;

inline constexpr std::string_view kOwnershipCategory = "Форма собственности"_wv;
inline constexpr std::string_view kStructureCategory = "Интегрированные структуры"_wv;
inline constexpr std::string_view kActivityCategory = "Вид деятельности"_wv;
inline constexpr std::string_view kRegionCategory = "Регионы"_wv;
inline constexpr std::string_view kBranchCategory = "Отрасль"_wv;

/// One category folder: added with `path` (empty for a top-level category, which is a radio
/// item; every other category is a check box).
struct TCategory {
  std::string path;
  std::string name;
  bool TopLevel() const { return path.empty(); }
};

/// The fixed categories in creation order, which is also their display order.
std::vector<TCategory> CategorySkeleton();

/// One leaf of an enterprise: its folder path and its label.
struct TPlacement {
  std::string path;
  std::string label;
};

/// The leaves of one enterprise, in the order they are added: ownership, structure, activity,
/// region and always the branch. `structure_number` is the text of field Numb_in_is; it is used
/// only when `StructNo` names a structure (see NeedsStructureNumber).
std::vector<TPlacement> PlacementsOf(const TRecPred& rec, std::string_view structure_number);

/// True when the record is filed under a structure, so its Numb_in_is text is needed.
bool NeedsStructureNumber(const TRecPred& rec);

}  // namespace directory
