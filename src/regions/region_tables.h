// The 51 United States entries and the 10 provinces, in their fixed order.
// A region number is the 1-based position in its own table.
#ifndef ORVALMERE_REGIONS_REGION_TABLES_H_
#define ORVALMERE_REGIONS_REGION_TABLES_H_

#include <string_view>

constexpr int kStateCount = 51;
constexpr int kProvinceCount = 10;

struct StateEntry {
  std::string_view abbreviation;
  std::string_view name;  // in full, for a page or a map
};

struct ProvinceEntry {
  std::string_view name;
  std::string_view abbreviation;  // postal, for a map's tile
};

// kStateTable[k - 1] is state region k; kProvinceTable[k - 1] province k.
extern const StateEntry kStateTable[kStateCount];
extern const ProvinceEntry kProvinceTable[kProvinceCount];

#endif  // ORVALMERE_REGIONS_REGION_TABLES_H_
