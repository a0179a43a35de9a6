// The category skeleton of the classification tree and where one enterprise is filed,
// as plain data: paths name folders from the root with "\" between names (code page 1251).
#pragma once

#include <optional>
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

/// The groupings of the top categories: the three folder levels of the region category
/// count as two, the federal district and the region.
enum class TopCategory { kOwnership, kStructure, kActivity, kDistrict, kRegion };

inline constexpr TopCategory kAllTopCategories[] = {TopCategory::kOwnership,
                                                    TopCategory::kStructure, TopCategory::kActivity,
                                                    TopCategory::kDistrict, TopCategory::kRegion};

/// The grouping's name on the command line and in the workbook's column names: "ownership",
/// "structure", "activity", "district", "region".
std::string_view TopCategoryKey(TopCategory category);
/// The grouping of a key; nothing for another text.
std::optional<TopCategory> TopCategoryOfKey(std::string_view key);

/// The heading of a grouping: "Форма собственности", "Интегрированная структура", "Вид
/// деятельности", "Федеральный округ", "Регион".
std::string_view TopCategoryTitle(TopCategory category);

/// Where the tree files the enterprise in a grouping, as the tree names the folder: "ОАО",
/// "структура 3", "Промышленные\Государственная" (the activity and its sector), "Центральный
/// ФО", "г.Москва". Empty when the tree files it under none of the category's folders.
std::string PlaceOf(const TRecPred& rec, TopCategory category);

}  // namespace directory
