// The names a page and a map give the rows of a bulletin's counts, taken
// from the region tables. The provinces' rows are those of the bulletin:
// Nova Scotia's row holds Prince Edward Island's callers too.
#ifndef ORVALMERE_READBACK_REGION_NAMES_H_
#define ORVALMERE_READBACK_REGION_NAMES_H_

#include <string>

// The province rows a bulletin shows, by region number from 1: every
// province but the one that shares Nova Scotia's row.
constexpr int kProvinceRows = 9;

// "Alabama"; "Nova Scotia and Prince Edward Island" for the shared row.
std::string stateName(int state);
std::string provinceRowName(int province);
// "AL"; "NS/PE" for the shared row.
std::string stateAbbreviation(int state);
std::string provinceRowAbbreviation(int province);

#endif  // ORVALMERE_READBACK_REGION_NAMES_H_
