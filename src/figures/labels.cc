#include "figures/labels.h"

namespace {

std::string stateLabel(const StateEntry& entry) {
  std::string label = " ";
  label += entry.abbreviation;
  label += ' ';
  return label;
}

std::string provinceLabel(const ProvinceEntry& entry) {
  std::string label = " ";
  label += entry.name;
  label.resize(kProvinceLabelWidth, ' ');
  return label;
}

}  // namespace

RegionLabels initRegions(Tally& tally) {
  RegionLabels labels;
  for (int k = 0; k < kStateCount; ++k) {
    labels.stateLabels[k] = stateLabel(kStateTable[k]);
  }
  for (int k = 0; k < kProvinceCount; ++k) {
    labels.provinceLabels[k] = provinceLabel(kProvinceTable[k]);
  }
  tally.stateCounters.fill(0);
  tally.provinceCounters.fill(0);
  return labels;
}
