/*
 * Lays out a fixed tree of category folders and works out which of them an enterprise record
 * belongs to. The skeleton and the placements build their paths from the same constants and the
 * same region table, so a leaf's path matches a created folder exactly. The groupings reuse those
 * tests to name a single place, without the root category. Nothing is stored between calls.
 */
#include "directory/classification.h"

#include <array>

#include "directory/codes.h"

namespace directory {

namespace {

// Indexed by OwnKind - 1, so the order must follow the own_kind values in kLegalFormCodes: 3 is
// "ОАО". Kind 0 has no folder.
constexpr std::array<std::string_view, 5> kOwnKindFolders = {"ФКП"_wv, "ФГУП"_wv, "ОАО"_wv,
                                                             "ООО"_wv, "ЗАО"_wv};
constexpr std::string_view kStructureFolder = "структура "_wv;  // + the structure number
// Bounds both the folders created and the StructNo values accepted, which keeps the two in step.
constexpr int kStructureCount = 6;

struct TActivityGroup {
  std::uint8_t activity;
  std::string_view folder;
};
// The activity codes have gaps, so they are searched for rather than used as an index.
constexpr std::array<TActivityGroup, 3> kActivityGroups = {{
    {1, "Промышленные"_wv},
    {2, "Научные"_wv},
    {8, "Прочие"_wv},
}};
constexpr std::string_view kStateSector = "Государственная"_wv;  // Sector 1
constexpr std::string_view kStockSector = "Акционерная"_wv;      // Sector 2

std::string Join(std::string_view a, std::string_view b) {
  std::string path(a);
  path += '\\';
  path += b;
  return path;
}

std::string StructureFolder(int number) {
  return std::string(kStructureFolder) + std::to_string(number);
}

}  // namespace

// Each parent is added before its children. The current tables give 66 entries: 6 for ownership, 7
// for structures, 10 for activity, 42 for regions and 1 for the branch.
std::vector<TCategory> CategorySkeleton() {
  std::vector<TCategory> categories;
  auto add = [&](std::string path, std::string_view name) {
    categories.push_back({std::move(path), std::string(name)});
  };
  const std::string ownership(kOwnershipCategory);
  add("", ownership);
  for (auto folder : kOwnKindFolders) add(ownership, folder);

  const std::string structures(kStructureCategory);
  add("", structures);
  for (int n = 1; n <= kStructureCount; ++n) add(structures, StructureFolder(n));

  const std::string activity(kActivityCategory);
  add("", activity);
  for (const auto& group : kActivityGroups) {
    add(activity, group.folder);
    add(Join(activity, group.folder), kStateSector);
    add(Join(activity, group.folder), kStockSector);
  }

  const std::string regions(kRegionCategory);
  add("", regions);
  std::string_view district;
  for (const auto& region : kRegions) {
    // A district folder is added when the district changes, so kRegions must keep each district's
    // rows together; a split district would be added twice.
    if (region.district != district) {
      district = region.district;
      add(regions, district);
    }
    add(Join(regions, district), region.region);
  }

  add("", kBranchCategory);
  return categories;
}

bool NeedsStructureNumber(const TRecPred& rec) {
  return rec.StructNo >= 1 && rec.StructNo <= kStructureCount;
}

// Gives one to five leaves, since codes outside the tables add nothing but the branch is
// unconditional.
std::vector<TPlacement> PlacementsOf(const TRecPred& rec, std::string_view structure_number) {
  std::vector<TPlacement> leaves;
  if (rec.OwnKind >= 1 && rec.OwnKind <= kOwnKindFolders.size())
    leaves.push_back({Join(kOwnershipCategory, kOwnKindFolders[rec.OwnKind - 1]), rec.ShortName});

  if (NeedsStructureNumber(rec)) {
    // Number "12" gives the label "12 - " and the short name.
    std::string label(structure_number);
    label += " - ";
    label += rec.ShortName;
    leaves.push_back({Join(kStructureCategory, StructureFolder(rec.StructNo)), std::move(label)});
  }

  for (const auto& group : kActivityGroups) {
    if (group.activity != rec.Activity) continue;
    const std::string prefix = Join(kActivityCategory, group.folder);
    // A sector other than 1 or 2 gives no activity leaf, even when the activity itself is known.
    if (rec.Sector == 1) leaves.push_back({Join(prefix, kStateSector), rec.ShortName});
    if (rec.Sector == 2) leaves.push_back({Join(prefix, kStockSector), rec.ShortName});
  }

  if (const TRegion* region = FindRegion(rec.RegionCode))
    leaves.push_back(
        {Join(Join(kRegionCategory, region->district), region->region), rec.ShortName});

  leaves.push_back({std::string(kBranchCategory), rec.ShortName});
  return leaves;
}

std::string_view TopCategoryKey(TopCategory category) {
  static constexpr std::string_view kKeys[] = {"ownership", "structure", "activity", "district",
                                               "region"};
  // The keys must stay in the order of the enum, whose value is the index.
  return kKeys[static_cast<int>(category)];
}

std::optional<TopCategory> TopCategoryOfKey(std::string_view key) {
  // Searches the same keys TopCategoryKey returns, so the two stay inverse; the match is exact,
  // including case.
  for (TopCategory category : kAllTopCategories)
    if (TopCategoryKey(category) == key) return category;
  return std::nullopt;
}

std::string_view TopCategoryTitle(TopCategory category) {
  switch (category) {
    case TopCategory::kOwnership:
      return kOwnershipCategory;
    case TopCategory::kStructure:
      return "Интегрированная структура"_wv;
    case TopCategory::kActivity:
      return kActivityCategory;
    case TopCategory::kDistrict:
      return "Федеральный округ"_wv;
    case TopCategory::kRegion:
      // Leaves the switch for the shared return, so every path yields a title.
      break;
  }
  return "Регион"_wv;
}

std::string PlaceOf(const TRecPred& rec, TopCategory category) {
  switch (category) {
    case TopCategory::kOwnership:
      if (rec.OwnKind >= 1 && rec.OwnKind <= kOwnKindFolders.size())
        return std::string(kOwnKindFolders[rec.OwnKind - 1]);
      return {};
    case TopCategory::kStructure:
      return NeedsStructureNumber(rec) ? StructureFolder(rec.StructNo) : std::string();
    case TopCategory::kActivity:
      for (const auto& group : kActivityGroups) {
        if (group.activity != rec.Activity) continue;
        if (rec.Sector == 1) return Join(group.folder, kStateSector);
        if (rec.Sector == 2) return Join(group.folder, kStockSector);
      }
      return {};
    case TopCategory::kDistrict:
    case TopCategory::kRegion:
      break;
  }
  // District and region share one lookup: code 1110 gives "Центральный ФО" or "г.Москва", and an
  // unknown code an empty text.
  const TRegion* region = FindRegion(rec.RegionCode);
  if (!region) return {};
  return std::string(category == TopCategory::kDistrict ? region->district : region->region);
}

}  // namespace directory
