// The progress screen: the banner on row 1, the two steps on rows 3 and 4,
// and the number of the record being read after the first step.
#ifndef ORVALMERE_RUN_PROGRESS_H_
#define ORVALMERE_RUN_PROGRESS_H_

#include <cstdint>

class Console;

// Clears the screen and paints the banner.
void showBanner(Console& console);
// Paints both steps, the active one (1 or 2) with a light red bullet.
void showSteps(Console& console, int activeStep);
// Shows record number n from row 3, column 25.
void showRecordNumber(Console& console, std::uint64_t n);

#endif  // ORVALMERE_RUN_PROGRESS_H_
