// The display labels of the region tables, made once per run.
#ifndef ORVALMERE_FIGURES_LABELS_H_
#define ORVALMERE_FIGURES_LABELS_H_

#include <array>
#include <string>

#include "regions/region_tables.h"
#include "tally/tally.h"

// Labels of one run, as wide as layout gives them: " AL " and " Alberta"
// padded with blanks (layout::kStateLabelWidth, layout::kProvinceLabelWidth).
struct RegionLabels {
  std::array<std::string, kStateCount> stateLabels;
  std::array<std::string, kProvinceCount> provinceLabels;

  const std::string& state(int regionNumber) const {
    return stateLabels[regionNumber - 1];
  }
  const std::string& province(int regionNumber) const {
    return provinceLabels[regionNumber - 1];
  }
};

// Makes the labels and sets all 61 counters of the tally to zero.
RegionLabels initRegions(Tally& tally);

#endif  // ORVALMERE_FIGURES_LABELS_H_
