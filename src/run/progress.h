// The progress screen: the banner on row 1, the two steps on rows 3 and 4,
// and the number of the record being read after the first step.
#ifndef ORVALMERE_RUN_PROGRESS_H_
#define ORVALMERE_RUN_PROGRESS_H_

#include <cstdint>

#include "console/console.h"

// Clears the screen and paints the banner.
void showBanner(Console& console);
// Paints both steps, the active one (1 or 2) with a light red bullet.
void showSteps(Console& console, int activeStep);
// The record number the console is owed while records are counted. Each
// number covers the one before and leaves the cursor and colours as that
// one did, so while nothing else touches the screen only the newest needs
// writing, when the screen is next looked at: counting up costs a compare
// and a store for each record.
class OwedRecordNumber : public Console::PendingWrite {
 public:
  std::uint64_t n = 0;
  Console* owedTo = nullptr;

  void writeTo(Console& console) override;
};
extern OwedRecordNumber owedRecordNumber;

// Shows n from row 3, column 25; the first time, or after anything else
// touched the screen, or for a smaller number.
void showRecordNumberAfresh(Console& console, std::uint64_t n);

// Shows record number n from row 3, column 25.
inline void showRecordNumber(Console& console, std::uint64_t n) {
  if (console.pendingWrite() == &owedRecordNumber && n >= owedRecordNumber.n) {
    owedRecordNumber.n = n;
    console.refreshSoon();
    return;
  }
  showRecordNumberAfresh(console, n);
}

#endif  // ORVALMERE_RUN_PROGRESS_H_
