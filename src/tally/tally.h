// The counters of one run. Counting the user file adds to them, and the figures
// are made from them.
#ifndef ORVALMERE_TALLY_TALLY_H_
#define ORVALMERE_TALLY_TALLY_H_

#include <array>

#include "regions/region_tables.h"

// Caller counts of one run, as single-precision whole numbers. stateCounters[k
// - 1] is state k; provinceCounters[k - 1] is province k.
struct Tally {
  std::array<float, kStateCount> stateCounters{};
  std::array<float, kProvinceCount> provinceCounters{};
  float recordCount = 0;
};

#endif  // ORVALMERE_TALLY_TALLY_H_
