// The figures: the count fields and totals made from a finished Tally.
#ifndef ORVALMERE_FIGURES_FIGURES_H_
#define ORVALMERE_FIGURES_FIGURES_H_

#include <array>
#include <string>
#include <string_view>

#include "regions/region_tables.h"
#include "tally/tally.h"

// Six characters: the number text right-aligned in five, then a blank.
using CountField = std::string;

// Everything the bulletin shows but the grand total.
struct Figures {
  std::array<CountField, kStateCount> stateFields;
  std::array<CountField, kProvinceCount> provinceFields;
  float unitedStatesTotal = 0;
  float canadaTotal = 0;
  CountField unitedStatesField;
  CountField canadaField;
  CountField otherCountriesField;

  const CountField& state(int regionNumber) const {
    return stateFields[regionNumber - 1];
  }
  const CountField& province(int regionNumber) const {
    return provinceFields[regionNumber - 1];
  }
};

// The sign character (a blank unless negative), then the digits.
std::string numberText(float value);

// The count field of a whole number. 10000 and more stop the run, and the
// failure names the figure as the operator knows it ("the count of NY").
CountField makeCountField(float value,
                          std::string_view figure = "the count field");

// Five characters: the record count right-aligned, without a sign. More than
// five digits stop the run.
std::string makeGrandTotalField(float recordCount);

// Makes every field in the fixed order; the first field too wide stops the run.
Figures computeFigures(const Tally& tally);

#endif  // ORVALMERE_FIGURES_FIGURES_H_
