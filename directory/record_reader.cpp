/*
 * Turns the table's current record into one TRecPred. ReadRecPred is the entry point and hands the
 * detailed columns to ReadCard. Most columns are fetched by name, made text by TextOf, then cut,
 * parsed or passed to the decoders of codes.h, while measured quantities go through NumberOf. The
 * record position is not moved here, so the caller steps through the table.
 */
#include "directory/record_reader.h"

#include <cstdint>
#include <string_view>

#include "directory/codes.h"
#include "util/strings.h"

namespace directory {

namespace {

std::string FieldString(dbf::TDBF_Data& table, std::string_view name) {
  return TextOf(table.FieldByName(name));
}

// Goes through the text even for numeric columns, so the whole text must be an integer: "12" gives
// 12, "12.5" gives 0.
int FieldInt(dbf::TDBF_Data& table, std::string_view name) {
  return IntOfText(FieldString(table, name));
}

bool FieldIsStar(dbf::TDBF_Data& table, std::string_view name) {
  util::Variant value = table.FieldByName(name);
  // The type is tested first, so AsString is reached only for a String value; "**" does not count
  // as a star.
  return value.Type() == util::VarType::String && value.AsString() == "*";
}

std::string Cut(std::string text, std::size_t length) {
  if (text.size() > length) text.resize(length);
  return text;
}

void ReadCard(dbf::TDBF_Data& table, TRecPred& rec) {
  rec.Address = FieldString(table, "INDEX") + ", " + FieldString(table, "ADRES");
  rec.Okpo = Cut(FieldString(table, "OKPO"), 8);
  std::string mob = FieldString(table, "MOB");
  // front() needs a non-empty string, so an empty column is mapped to NUL.
  rec.Mob = mob.empty() ? '\0' : mob.front();
  THead head = SplitHeadMemo(FieldString(table, "PRIM"));
  rec.HeadPost = std::move(head.post);
  rec.HeadName = std::move(head.name);
  rec.SpecProd = FieldString(table, "SP_PROD");
  rec.CivilProd = FieldString(table, "GR_PROD");
  rec.Founded = FieldString(table, "obrazovano");
  rec.Gos = NumberOf(table.FieldByName("GOS"));
  rec.ProdArea = NumberOf(table.FieldByName("PROIZ_SIZE"));
  // Halves go to the even neighbour: 1234.5 is stored as 1234, 1235.5 as 1236.
  rec.FixedAssets = RoundHalfEven(NumberOf(table.FieldByName("U_ST_OSN_F")));
}

}  // namespace

std::string TextOf(const util::Variant& value) { return util::VariantText(value, ""); }

double NumberOf(const util::Variant& value) {
  switch (value.Type()) {
    case util::VarType::Int64:
      return static_cast<double>(value.AsInt64());
    case util::VarType::Double:
      return value.AsDouble();
    case util::VarType::String:
    // Both string types are brought to one narrow text before parsing.
    case util::VarType::WideString:
      return static_cast<double>(util::ParseNumber(TextOf(value)));
    default:
      return 0;
  }
}

bool HasDirectoryFields(const dbf::TDBF_Data& table) {
  for (std::string_view name : kDirectoryFields)
    if (table.FieldIndex(name) != 255) return true;
  return false;
}

void ReadRecPred(dbf::TDBF_Data& table, bool detailed, TRecPred& rec) {
  rec.Code = Cut(FieldString(table, "EKOD"), 5);
  rec.ShortName = TextOf(table.FieldText("NAME_SOKR2"));
  rec.Dir = FieldString(table, "DIR");
  rec.Activity = static_cast<std::uint8_t>(FieldInt(table, "WD"));
  rec.InVegakom = FieldIsStar(table, "VEGAKOM");
  rec.InLadors = FieldIsStar(table, "LADORS");
  if (detailed)
    ReadCard(table, rec);
  else
    rec.Address = FieldString(table, "ADR");
  rec.Sector = SectorOf(FieldString(table, "GOS_SECTOR"));
  rec.OwnershipText = std::string(OwnershipTextOf(FieldInt(table, "KFS")));
  // One lookup supplies both the text and the kind, so they cannot disagree: code 47 gives kind 3.
  TLegalForm legal_form = LegalFormOf(FieldInt(table, "KOPF"));
  rec.LegalFormText = std::string(legal_form.text);
  rec.OwnKind = legal_form.own_kind;
  rec.RegionCode = static_cast<std::uint16_t>(FieldInt(table, "KOD_OKRUG"));
  rec.StructNo = static_cast<std::uint8_t>(FieldInt(table, "IS"));
}

}  // namespace directory
