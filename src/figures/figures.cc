#include "figures/figures.h"

#include <cmath>
#include <cstdio>

#include "failure/sites.h"

namespace {

// Widest number text a count field holds: the sign and four digits.
constexpr std::size_t kFieldDigits = 5;

}  // namespace

std::string numberText(float value) {
  // Enough for the digits of any float; the values met are whole numbers.
  char digits[48];
  std::snprintf(digits, sizeof digits, "%.0f", std::fabs(value));
  return (value < 0 ? "-" : " ") + std::string(digits);
}

CountField makeCountField(float value) {
  const std::string text = numberText(value);
  if (text.size() > kFieldDigits) {
    raiseFailure(FailureCode::kIllegalFunctionCall, sites::kCountField);
  }
  return std::string(kFieldDigits - text.size(), ' ') + text + ' ';
}

std::string makeGrandTotalField(float recordCount) {
  const std::string digits = numberText(recordCount).substr(1);
  if (digits.size() > kFieldDigits) {
    raiseFailure(FailureCode::kIllegalFunctionCall, sites::kGrandTotalField);
  }
  return std::string(kFieldDigits - digits.size(), ' ') + digits;
}

// The fields are made in a fixed order so that the same tally always stops
// at the same field.
Figures computeFigures(const Tally& tally) {
  Figures figures;
  for (int k = 0; k < kStateCount; ++k) {
    figures.stateFields[k] = makeCountField(tally.stateCounters[k]);
    figures.unitedStatesTotal += tally.stateCounters[k];
  }
  figures.unitedStatesField = makeCountField(figures.unitedStatesTotal);
  for (int k = 0; k < kProvinceCount; ++k) {
    figures.provinceFields[k] = makeCountField(tally.provinceCounters[k]);
    figures.canadaTotal += tally.provinceCounters[k];
  }
  figures.canadaField = makeCountField(figures.canadaTotal);
  figures.otherCountriesField = makeCountField(
      tally.recordCount - figures.unitedStatesTotal - figures.canadaTotal);
  return figures;
}
