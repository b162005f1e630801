// The progress screen of a run, on its console. The banner is on row 1 and
// the two steps on rows 3 and 4. The number of the record being read
// follows the first step.
#ifndef ORVALMERE_RUN_PROGRESS_H_
#define ORVALMERE_RUN_PROGRESS_H_

#include <cstdint>

#include "console/console.h"

class ProgressScreen {
 public:
  // Places the console's counter where the record number stands.
  explicit ProgressScreen(Console& console);
  ProgressScreen(const ProgressScreen&) = delete;
  ProgressScreen& operator=(const ProgressScreen&) = delete;

  // Clears the screen and paints the banner.
  void showBanner();
  // Paints both steps. The active one (1 or 2) gets a light red bullet.
  void showSteps(int activeStep);
  // Shows record number n from row 3, column 25, in light cyan. It is
  // inline because it runs once per record.
  void showRecordNumber(std::uint64_t n) { console_.showCounter(n); }

 private:
  Console& console_;
};

#endif  // ORVALMERE_RUN_PROGRESS_H_
