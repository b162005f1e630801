// The one name of each row of a bulletin's counts, from the region tables, for
// the page, the map and the JSON. The province rows are the bulletin's, so
// Nova Scotia's row also holds Prince Edward Island's callers.
#ifndef ORVALMERE_READBACK_REGION_NAMES_H_
#define ORVALMERE_READBACK_REGION_NAMES_H_

#include <string>

// The province rows a bulletin shows, by region number from 1: every province
// except the one that shares Nova Scotia's row.
constexpr int kProvinceRows = 9;

// By the row's region: "Alabama"; "Nova Scotia and Prince Edward Island" for
// the shared row.
std::string stateName(int state);
std::string provinceRowName(int province);
// "AL"; "NS/PE" for the shared row.
std::string stateAbbreviation(int state);
std::string provinceRowAbbreviation(int province);

#endif  // ORVALMERE_READBACK_REGION_NAMES_H_
