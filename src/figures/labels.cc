/*
 * Builds the display labels in table order and clears the tally's region counters, but leaves its
 * record count as it was.
 */
#include "figures/labels.h"

#include "layout/bulletin_layout.h"

RegionLabels initRegions(Tally& tally) {
  RegionLabels labels;
  for (int k = 0; k < kStateCount; ++k) {
    labels.stateLabels[k] = layout::stateLabel(kStateTable[k].abbreviation);
  }
  for (int k = 0; k < kProvinceCount; ++k) {
    labels.provinceLabels[k] = layout::provinceLabel(kProvinceTable[k].name);
  }
  tally.stateCounters.fill(0);
  tally.provinceCounters.fill(0);
  return labels;
}
