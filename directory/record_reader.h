// Reading one enterprise from the current record of the directory table.
#pragma once

#include <string>
#include <string_view>

#include "dbf/dbf_data.h"
#include "directory/rec_pred.h"
#include "util/variant.h"

namespace directory {

/// The text of a field value (VariantText, an empty text for Null).
std::string TextOf(const util::Variant& value);
/// A field value as a number: numbers as they are, texts read by ParseNumber, else 0.
double NumberOf(const util::Variant& value);

/// The fields the directory load reads, as ReadRecPred and the tree name them.
inline constexpr std::string_view kDirectoryFields[] = {
    "EKOD",       "NAME_SOKR2", "INDEX",      "ADRES",     "ADR",        "DIR",
    "WD",         "VEGAKOM",    "LADORS",     "OKPO",      "MOB",        "PRIM",
    "SP_PROD",    "GR_PROD",    "obrazovano", "GOS",       "PROIZ_SIZE", "U_ST_OSN_F",
    "GOS_SECTOR", "KFS",        "KOPF",       "KOD_OKRUG", "IS",         "Numb_in_is"};

/// True when the table has at least one of kDirectoryFields.
bool HasDirectoryFields(const dbf::TDBF_Data& table);

/// Fills `rec` from the current record of `table`; with `detailed` also the card fields
/// (address, OKPO, mobilisation mark, head, products, areas and assets), otherwise `Address`
/// is field ADR and the card fields keep their values.
void ReadRecPred(dbf::TDBF_Data& table, bool detailed, TRecPred& rec);

}  // namespace directory
