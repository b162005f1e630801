// The caller tally: the counters of one run, which the count of the user
// file adds to and the figures are made from.
#ifndef ORVALMERE_TALLY_TALLY_H_
#define ORVALMERE_TALLY_TALLY_H_

#include <array>

#include "regions/region_tables.h"

// Caller counts of one run, as single-precision whole numbers. stateCounters
// [k - 1] belongs to state region k, provinceCounters[k - 1] to province k.
struct Tally {
  std::array<float, kStateCount> stateCounters{};
  std::array<float, kProvinceCount> provinceCounters{};
  float recordCount = 0;
};

#endif  // ORVALMERE_TALLY_TALLY_H_
