// For tests: the bulletin a run writes for chosen counts, made by the
// bulletin's own writer, so that nights can differ.
#ifndef ORVALMERE_TESTS_SUPPORT_COUNTED_BULLETIN_H_
#define ORVALMERE_TESTS_SUPPORT_COUNTED_BULLETIN_H_

#include <string>
#include <utility>
#include <vector>

#include "bulletin/compose.h"
#include "figures/figures.h"
#include "figures/labels.h"
#include "tally/tally.h"

namespace counted_bulletin {

// Callers by region number, as {region, callers}; `others` are the callers
// of no state or province.
using Counts = std::vector<std::pair<int, int>>;

inline std::string bytes(const Counts& states, const Counts& provinces = {},
                         int others = 0) {
  Tally tally;
  const RegionLabels labels = initRegions(tally);
  float records = static_cast<float>(others);
  for (const auto& [region, callers] : states) {
    tally.stateCounters[region - 1] = static_cast<float>(callers);
    records += static_cast<float>(callers);
  }
  for (const auto& [region, callers] : provinces) {
    tally.provinceCounters[region - 1] = static_cast<float>(callers);
    records += static_cast<float>(callers);
  }
  tally.recordCount = records;
  std::string out;
  composeBulletin(labels, computeFigures(tally), tally.recordCount, out);
  return out;
}

}  // namespace counted_bulletin

#endif  // ORVALMERE_TESTS_SUPPORT_COUNTED_BULLETIN_H_
