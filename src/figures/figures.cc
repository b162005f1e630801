#include "figures/figures.h"

#include <cmath>
#include <cstdio>
#include <string_view>

#include "failure/sites.h"
#include "layout/bulletin_layout.h"

namespace {

using layout::kNumberWidth;

// A figure as a whole number in groups of three, with its sign: -12,729.
std::string groupedFigure(float value) {
  const std::string grouped =
      groupedNumber(static_cast<std::uint64_t>(std::fabs(value)));
  return value < 0 ? "-" + grouped : grouped;
}

// What an overflow tells the operator: which figure, and by how much.
[[noreturn]] void raiseTooWide(FailureSite site, std::string_view figure,
                               float value, const char* field,
                               const char* most) {
  std::string reason(figure);
  reason += " is " + groupedFigure(value) + ", more than " + field +
            " holds (" + most + ")";
  raiseFailure(FailureCode::kIllegalFunctionCall, site, {"", reason});
}

std::string countOf(std::string_view region) {
  return "the count of " + std::string(region);
}

}  // namespace

std::string numberText(float value) {
  // Enough for the digits of any float; the values are always whole numbers.
  char digits[48];
  std::snprintf(digits, sizeof digits, "%.0f", std::fabs(value));
  return (value < 0 ? "-" : " ") + std::string(digits);
}

CountField makeCountField(float value, std::string_view figure) {
  const std::string text = numberText(value);
  if (text.size() > kNumberWidth) {
    raiseTooWide(sites::kCountField, figure, value, "a count field", "9,999");
  }
  return std::string(kNumberWidth - text.size(), ' ') + text + ' ';
}

std::string makeGrandTotalField(float recordCount) {
  const std::string digits = numberText(recordCount).substr(1);
  if (digits.size() > kNumberWidth) {
    raiseTooWide(sites::kGrandTotalField, "the Total", recordCount,
                 "the Total field", "99,999");
  }
  return std::string(kNumberWidth - digits.size(), ' ') + digits;
}

// The fields are made in a fixed order, so the same tally always stops at the
// same field.
Figures computeFigures(const Tally& tally) {
  Figures figures;
  for (int k = 0; k < kStateCount; ++k) {
    figures.stateFields[k] = makeCountField(
        tally.stateCounters[k], countOf(kStateTable[k].abbreviation));
    figures.unitedStatesTotal += tally.stateCounters[k];
  }
  figures.unitedStatesField =
      makeCountField(figures.unitedStatesTotal, "the United States total");
  for (int k = 0; k < kProvinceCount; ++k) {
    figures.provinceFields[k] = makeCountField(tally.provinceCounters[k],
                                               countOf(kProvinceTable[k].name));
    figures.canadaTotal += tally.provinceCounters[k];
  }
  figures.canadaField = makeCountField(figures.canadaTotal, "the Canada total");
  figures.otherCountriesField = makeCountField(
      tally.recordCount - figures.unitedStatesTotal - figures.canadaTotal,
      "Other Countries");
  return figures;
}
