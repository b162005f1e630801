/*
 * Looks up region names by 1-based number and returns them as strings of their own, joining two
 * provinces where they share a row.
 */
#include "readback/region_names.h"

#include "layout/bulletin_layout.h"
#include "regions/region_tables.h"

// The number must be from 1 to kStateCount, as the index is not checked.
std::string stateName(int state) {
  return std::string(kStateTable[state - 1].name);
}

std::string stateAbbreviation(int state) {
  return std::string(kStateTable[state - 1].abbreviation);
}

std::string provinceRowName(int province) {
  std::string name(kProvinceTable[province - 1].name);
  // Only this row is joined; number 10 would give Prince Edward Island alone.
  if (province == layout::kNovaScotia) {
    name += " and ";
    name += kProvinceTable[layout::kPrinceEdwardIsland - 1].name;
  }
  return name;
}

std::string provinceRowAbbreviation(int province) {
  std::string abbreviation(kProvinceTable[province - 1].abbreviation);
  if (province == layout::kNovaScotia) {
    abbreviation += "/";
    abbreviation +=
        kProvinceTable[layout::kPrinceEdwardIsland - 1].abbreviation;
  }
  return abbreviation;
}
