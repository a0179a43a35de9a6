/*
 * Checks how the numeric codes of a TRecPred become places in the classification tree.
 * CategorySkeleton supplies the fixed folders in display order, PlacementsOf turns one record into
 * leaves with a path and a label, and PlaceOf names the folder for a single grouping. The last
 * test rebuilds the leaf paths from PlaceOf and requires both routes to agree. Paths and names
 * come back in code page 1251, so they are either converted to UTF-8 before comparing or matched
 * against _w literals.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "directory/classification.h"
#include "platform/text.h"

using namespace directory;
using namespace platform::literals;

namespace {

std::vector<std::string> PathsOf(const std::vector<TPlacement>& leaves) {
  std::vector<std::string> paths;
  for (const auto& leaf : leaves) paths.push_back(platform::Cp1251ToUtf8(leaf.path));
  return paths;
}

// The casts narrow silently: the first four codes must fit 8 bits and the region 16, so 7703 is
// kept but 70000 would wrap to 4464.
TRecPred Rec(int own_kind, int struct_no, int activity, int sector, int region) {
  TRecPred rec;
  rec.ShortName = "Завод"_w;
  rec.OwnKind = static_cast<std::uint8_t>(own_kind);
  rec.StructNo = static_cast<std::uint8_t>(struct_no);
  rec.Activity = static_cast<std::uint8_t>(activity);
  rec.Sector = static_cast<std::uint8_t>(sector);
  rec.RegionCode = static_cast<std::uint16_t>(region);
  return rec;
}

}  // namespace

TEST(CategorySkeleton, OrderAndKindsOfTheFixedCategories) {
  std::vector<TCategory> skeleton = CategorySkeleton();
  std::vector<std::string> top;
  for (const auto& c : skeleton)
    if (c.TopLevel()) top.push_back(platform::Cp1251ToUtf8(c.name));
  EXPECT_EQ(top, (std::vector<std::string>{"Форма собственности", "Интегрированные структуры",
                                           "Вид деятельности", "Регионы", "Отрасль"}));

  // The first categories, exactly as they are added.
  std::vector<std::string> head;
  // Shown as "parent path|name". A top category has an empty parent path, so its text starts with
  // the bar.
  for (std::size_t i = 0; i < 16; ++i)
    head.push_back(platform::Cp1251ToUtf8(skeleton[i].path + "|" + skeleton[i].name));
  EXPECT_EQ(head, (std::vector<std::string>{
                      "|Форма собственности",
                      "Форма собственности|ФКП",
                      "Форма собственности|ФГУП",
                      "Форма собственности|ОАО",
                      "Форма собственности|ООО",
                      "Форма собственности|ЗАО",
                      "|Интегрированные структуры",
                      "Интегрированные структуры|структура 1",
                      "Интегрированные структуры|структура 2",
                      "Интегрированные структуры|структура 3",
                      "Интегрированные структуры|структура 4",
                      "Интегрированные структуры|структура 5",
                      "Интегрированные структуры|структура 6",
                      "|Вид деятельности",
                      "Вид деятельности|Промышленные",
                      "Вид деятельности\\Промышленные|Государственная",
                  }));
  EXPECT_EQ(platform::Cp1251ToUtf8(skeleton[16].path + "|" + skeleton[16].name),
            "Вид деятельности\\Промышленные|Акционерная");
  // Index 17 shows the depth-first order: both sectors of the first activity (15 and 16) come
  // before the second activity.
  EXPECT_EQ(platform::Cp1251ToUtf8(skeleton[17].path + "|" + skeleton[17].name),
            "Вид деятельности|Научные");

  // Regions: each district right before its regions; 7 districts and 34 regions.
  std::size_t districts = 0, regions = 0;
  std::string last_district;
  for (const auto& c : skeleton) {
    std::string path = platform::Cp1251ToUtf8(c.path);
    if (path == "Регионы") {
      // Only a district has the bare top category as its path. A region's path is one step longer,
      // which is how the two levels are told apart.
      ++districts;
      last_district = platform::Cp1251ToUtf8(c.name);
    } else if (path.rfind("Регионы\\", 0) == 0) {
      ++regions;
      // Compares with the latest district seen, so a region listed before its district or among
      // another district's regions fails here.
      EXPECT_EQ(path, "Регионы\\" + last_district);
    }
  }
  EXPECT_EQ(districts, 7u);
  EXPECT_EQ(regions, 34u);
  EXPECT_EQ(platform::Cp1251ToUtf8(skeleton.back().name), "Отрасль");
  // Summed in display order: ownership 1+5, structures 1+6, activity 1+9, regions 1+7+34 and the
  // last category 1, together 66.
  EXPECT_EQ(skeleton.size(), 1u + 5 + 1 + 6 + 1 + 9 + 1 + 7 + 34 + 1);
}

TEST(Placement, LeavesSelectedByTheCodes) {
  struct Case {
    const char* what;
    TRecPred rec;
    std::vector<std::string> paths;
  };
  // A code that selects nothing drops its leaf without affecting the others. Structure 7, region
  // 1104, own kind 6 and activity 3 are such codes, and activity 1 with sector 0 gives no leaf
  // either, because the path needs both parts. "Отрасль" takes no code and closes each list.
  const Case cases[] = {
      {"four leaves",
       Rec(2, 0, 2, 1, 1110),
       {"Форма собственности\\ФГУП", "Вид деятельности\\Научные\\Государственная",
        "Регионы\\Центральный ФО\\г.Москва", "Отрасль"}},
      {"every classification",
       Rec(5, 3, 8, 2, 7703),
       {"Форма собственности\\ЗАО", "Интегрированные структуры\\структура 3",
        "Вид деятельности\\Прочие\\Акционерная", "Регионы\\Дальневосточный ФО\\Хабаровский край",
        "Отрасль"}},
      {"industrial without sector", Rec(1, 0, 1, 0, 0), {"Форма собственности\\ФКП", "Отрасль"}},
      {"structure 7, region 1104", Rec(0, 7, 0, 0, 1104), {"Отрасль"}},
      {"own kind 6, activity 3", Rec(6, 0, 3, 1, 0), {"Отрасль"}},
      {"structure 1 and 6",
       Rec(0, 6, 1, 2, 2207),
       {"Интегрированные структуры\\структура 6", "Вид деятельности\\Промышленные\\Акционерная",
        "Регионы\\Северо-Западный ФО\\Ленинградская область", "Отрасль"}},
  };
  for (const auto& c : cases) EXPECT_EQ(PathsOf(PlacementsOf(c.rec, "1")), c.paths) << c.what;
}

TEST(Placement, LabelsAreTheShortNameOrTheStructureNumberAndShortName) {
  TRecPred rec = Rec(3, 2, 1, 1, 1101);
  rec.ShortName = "A%B"_w;  // labels from data are stored as they stand
  std::vector<TPlacement> leaves = PlacementsOf(rec, "12  ");
  // Stops the test here if a leaf is absent, because the next lines index the vector. All five
  // groupings apply to these codes, which puts the structure leaf second.
  ASSERT_EQ(leaves.size(), 5u);
  EXPECT_EQ(leaves[0].label, "A%B");
  EXPECT_EQ(leaves[1].label, "12   - A%B");  // the number text is kept untrimmed
  for (std::size_t i = 2; i < leaves.size(); ++i) EXPECT_EQ(leaves[i].label, "A%B");
  EXPECT_TRUE(NeedsStructureNumber(rec));
  EXPECT_FALSE(NeedsStructureNumber(Rec(0, 0, 0, 0, 0)));
  EXPECT_FALSE(NeedsStructureNumber(Rec(0, 7, 0, 0, 0)));
}

// The place in each grouping is the folder the tree files the enterprise under, below its
// top category: the leaves and the places never disagree.
TEST(Placement, PlacesAreTheFoldersOfTheLeaves) {
  const TRecPred recs[] = {Rec(2, 0, 2, 1, 1110), Rec(5, 3, 8, 2, 7703), Rec(1, 0, 1, 0, 0),
                           Rec(0, 7, 0, 0, 1104), Rec(6, 0, 3, 1, 0),    Rec(0, 6, 1, 2, 2207)};
  for (const TRecPred& rec : recs) {
    std::vector<std::string> from_places;
    for (TopCategory category : kAllTopCategories) {
      const std::string place = PlaceOf(rec, category);
      // An empty place means no leaf in that grouping. The district holds no leaves itself; it is
      // only the middle step of a region's path.
      if (place.empty() || category == TopCategory::kDistrict) continue;
      std::string_view top = category == TopCategory::kOwnership   ? kOwnershipCategory
                             : category == TopCategory::kStructure ? kStructureCategory
                             : category == TopCategory::kActivity  ? kActivityCategory
                                                                   : kRegionCategory;
      std::string path = std::string(top) + "\\";
      // PlaceOf gives the region name alone, so the district is put in between: 1110 becomes
      // "Регионы\Центральный ФО\г.Москва". An activity place already contains its own separator.
      if (category == TopCategory::kRegion) path += PlaceOf(rec, TopCategory::kDistrict) + "\\";
      from_places.push_back(platform::Cp1251ToUtf8(path + place));
    }
    // This category has no folders below it, so its leaf is added by hand, last, as the vectors
    // are compared in order.
    from_places.push_back("Отрасль");
    EXPECT_EQ(from_places, PathsOf(PlacementsOf(rec, "1")));
  }
  const TRecPred moscow = Rec(3, 2, 1, 1, 1110);
  EXPECT_EQ(PlaceOf(moscow, TopCategory::kOwnership), "ОАО"_w);
  EXPECT_EQ(PlaceOf(moscow, TopCategory::kStructure), "структура 2"_w);
  EXPECT_EQ(PlaceOf(moscow, TopCategory::kActivity), "Промышленные\\Государственная"_w);
  EXPECT_EQ(PlaceOf(moscow, TopCategory::kDistrict), "Центральный ФО"_w);
  EXPECT_EQ(PlaceOf(moscow, TopCategory::kRegion), "г.Москва"_w);
  EXPECT_EQ(PlaceOf(Rec(0, 0, 0, 0, 1104), TopCategory::kDistrict), "");
}
