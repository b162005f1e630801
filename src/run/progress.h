// The progress screen of a run, on its console: the banner on row 1, the two
// steps on rows 3 and 4, and the number of the record being read after the
// first step.
#ifndef ORVALMERE_RUN_PROGRESS_H_
#define ORVALMERE_RUN_PROGRESS_H_

#include <cstdint>

#include "console/console.h"

class ProgressScreen {
 public:
  explicit ProgressScreen(Console& console) : console_(console) {}
  // The number owed is written before the screen goes.
  ~ProgressScreen();
  ProgressScreen(const ProgressScreen&) = delete;
  ProgressScreen& operator=(const ProgressScreen&) = delete;

  // Clears the screen and paints the banner.
  void showBanner();
  // Paints both steps, the active one (1 or 2) with a light red bullet.
  void showSteps(int activeStep);
  // Shows record number n from row 3, column 25. Inline: it runs once a
  // record.
  void showRecordNumber(std::uint64_t n) {
    if (console_.owed() == &owedNumber_ && n >= owedNumber_.n) {
      owedNumber_.n = n;
      console_.refreshSoon();
      return;
    }
    oweRecordNumber(n);
  }

 private:
  // The record number the console is owed while records are counted. Each
  // number covers the one before and leaves the cursor and colours as that
  // one did, so while nothing else touches the screen only the newest needs
  // writing, when the screen is next looked at: counting up costs a compare
  // and a store for each record.
  struct OwedRecordNumber : Console::OwedWrite {
    std::uint64_t n = 0;
    void writeTo(Console& console) override;
  };

  // Owes n afresh: the first time, or after anything else touched the
  // screen, or for a smaller number, which would not cover the one owed.
  void oweRecordNumber(std::uint64_t n);

  Console& console_;
  OwedRecordNumber owedNumber_;
};

#endif  // ORVALMERE_RUN_PROGRESS_H_
