// One enterprise of the directory table and the directory itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace directory {

/// One enterprise, read from one record of the directory table. Fields marked "detailed"
/// are filled only by a detailed load and otherwise keep their initial values.
struct TRecPred {
  std::string Code;           ///< EKOD, at most 5 characters: the key KOD_ZAV of the form tables
  std::string ShortName;      ///< NAME_SOKR2, trimmed: the label of the enterprise's leaves
  std::string Address;        ///< detailed: INDEX + ", " + ADRES; otherwise ADR
  std::string Dir;            ///< DIR
  std::uint8_t Activity = 0;  ///< WD: 1 industrial, 2 research, 8 other, anything else none
  std::uint8_t Sector = 0;    ///< from GOS_SECTOR: 1 state, 2 joint-stock, 0 none
  std::uint8_t OwnKind = 0;  ///< from KOPF: 1 ФКП, 2 ФГУП, 3 ОАО, 4 ООО, 5 ЗАО, 0 none
  std::uint8_t StructNo = 0;     ///< IS: 1 to 6 name an integrated structure
  std::uint16_t RegionCode = 0;  ///< KOD_OKRUG: district (first two digits) and region
  std::string OwnershipText;     ///< decoded KFS; empty for codes outside the table
  std::string LegalFormText;     ///< decoded KOPF; empty for codes outside the table
  bool InVegakom = false;        ///< VEGAKOM is "*"
  bool InLadors = false;         ///< LADORS is "*"
  std::string Okpo;              ///< detailed: OKPO, at most 8 characters
  char Mob = '\0';               ///< detailed: first character of MOB; '1' = mobilisation tasks
  std::string HeadName;          ///< detailed: the head's name from memo PRIM
  std::string HeadPost;          ///< detailed: the head's position from memo PRIM
  std::string SpecProd;          ///< detailed: SP_PROD
  std::string CivilProd;         ///< detailed: GR_PROD
  std::string Founded;           ///< detailed: obrazovano
  double Gos = 0;                ///< detailed: GOS
  double ProdArea = 0;           ///< detailed: PROIZ_SIZE, thousand square metres
  std::int64_t FixedAssets = 0;  ///< detailed: U_ST_OSN_F rounded, halves to even
};

/// The directory: element i is record i of the table (from 0). It is sized once at
/// construction and never resized, so tree leaves and selections may keep pointers to
/// its elements for as long as the array lives; moving the array keeps them valid too.
class TArRecPred {
 public:
  TArRecPred() = default;
  explicit TArRecPred(std::size_t count)
      : items_(count ? std::make_unique<TRecPred[]>(count) : nullptr), count_(count) {}
  TArRecPred(TArRecPred&& other) noexcept
      : items_(std::move(other.items_)), count_(std::exchange(other.count_, 0)) {}
  TArRecPred& operator=(TArRecPred&& other) noexcept {
    items_ = std::move(other.items_);
    count_ = std::exchange(other.count_, 0);
    return *this;
  }
  TArRecPred(const TArRecPred&) = delete;
  TArRecPred& operator=(const TArRecPred&) = delete;

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  TRecPred& operator[](std::size_t i) { return items_[i]; }
  const TRecPred& operator[](std::size_t i) const { return items_[i]; }
  TRecPred* begin() { return items_.get(); }
  TRecPred* end() { return items_.get() + count_; }
  const TRecPred* begin() const { return items_.get(); }
  const TRecPred* end() const { return items_.get() + count_; }

 private:
  std::unique_ptr<TRecPred[]> items_;
  std::size_t count_ = 0;
};

}  // namespace directory
