#include "run/progress.h"

#include <limits>
#include <string_view>

#include "platform/console.h"

namespace {

constexpr int kBlack = 0;
constexpr int kCyan = 11;  // shown as cyan: backgrounds above 7 show 8 lower
constexpr int kLightGrey = 15;
constexpr int kLightCyan = 11;
constexpr int kLightRed = 12;
constexpr int kYellow = 14;
constexpr int kWhite = 15;
constexpr char kBullet[] = "\xFE";

struct Step {
  int row;
  const char* text;
};

constexpr Step kSteps[] = {
    {3, " Reading Account Number"},
    {4, " Generating Bulletin"},
};

// The text shown for a record number: the number text of n (a blank in the
// sign position, n being a whole number from 1) and one blank. It is needed
// for every record, so the text of the last number is kept, and the next,
// one higher, costs a digit or two; `changedFrom` tells where the new text
// first differs from the one before (0 when made afresh).
class RecordNumberText {
 public:
  std::string_view of(std::uint64_t n) {
    if (n == last_ + 1) {
      increment();
    } else {
      make(n);
    }
    last_ = n;
    return std::string_view(first_, end() - first_);
  }
  std::size_t changedFrom() const { return changedFrom_; }

 private:
  char* end() { return text_ + sizeof text_; }

  void make(std::uint64_t n) {
    first_ = end();
    *--first_ = ' ';
    std::uint64_t value = n;
    do {
      *--first_ = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    *--first_ = ' ';
    changedFrom_ = 0;
  }

  void increment() {
    char* digit = end() - 2;
    while (*digit == '9') *digit-- = '0';
    if (digit == first_) {  // one digit more: 99 + 1
      *digit = '1';
      *--first_ = ' ';
      changedFrom_ = 0;
    } else {
      ++*digit;
      changedFrom_ = static_cast<std::size_t>(digit - first_);
    }
  }

  char text_[24] = {};  // room for any unsigned long long
  char* first_ = text_;
  std::size_t changedFrom_ = 0;
  // None yet: one more than this wraps to 0, and numbers start at 1.
  std::uint64_t last_ = std::numeric_limits<std::uint64_t>::max();
};

// Where the record number stands on the screen.
constexpr int kNumberRow = 3;
constexpr int kNumberColumn = 25;

// The screen and its write count right after the last record number, to
// know that the number's cells are still as they were left.
struct LastNumberWrite {
  std::uint64_t screen = 0;
  std::uint64_t writes = 0;
  int background = 0;
};

LastNumberWrite lastNumberWrite;

RecordNumberText recordNumberText;

}  // namespace

void showBanner(Console& console) {
  console.clearScreen();
  console.setColour(kBlack, kCyan);
  console.writeText(" Orvalmere v1.5 ");
  console.setColour(kBlack, kLightGrey);
  console.writeText(" by Dorvane ");
  console.endLine();
  console.refreshSoon();
}

void showSteps(Console& console, int activeStep) {
  for (int step = 1; step <= 2; ++step) {
    console.moveCursor(kSteps[step - 1].row, 1);
    int bullet = step == activeStep ? kLightRed : kWhite;
    if (step == 1 && activeStep == 1) {
      console.setColour(bullet, kBlack);
    } else {
      console.setColour(bullet);
    }
    console.writeText(kBullet);
    console.setColour(kYellow);
    console.writeText(kSteps[step - 1].text);
    console.endLine();
  }
  console.refreshSoon();
}

// Only the characters that differ from the number before are written when
// its cells are untouched since: the screen ends up the same, at a fraction
// of the cost, for every one of up to millions of records.
void showRecordNumber(Console& console, std::uint64_t n) {
  const Screen& screen = console.screen();
  // Taken before writing: the cells are bytes, and reading these back after
  // storing them would wait on the stores.
  const std::uint64_t id = screen.id();
  const int background = screen.background();
  const std::string_view text = recordNumberText.of(n);
  const bool untouched = lastNumberWrite.screen == id &&
                         lastNumberWrite.writes == screen.writes() &&
                         lastNumberWrite.background == background;
  const std::size_t from = untouched ? recordNumberText.changedFrom() : 0;
  console.moveCursor(kNumberRow, kNumberColumn + static_cast<int>(from));
  console.setColour(kLightCyan);
  console.writeText(text.substr(from));
  console.endLine();
  lastNumberWrite = {id, screen.writes(), background};
  console.refreshSoon();
}
