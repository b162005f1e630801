#include "run/progress.h"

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
// whenever the screen is looked at, so the text of the last number is kept,
// and the next, one higher, costs a digit or two.
class RecordNumberText {
 public:
  std::string_view of(std::uint64_t n) {
    if (made_ && n == last_ + 1) {
      increment();
    } else {
      make(n);
    }
    last_ = n;
    made_ = true;
    return std::string_view(first_, end() - first_);
  }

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
  }

  void increment() {
    char* digit = end() - 2;
    while (*digit == '9') *digit-- = '0';
    if (digit == first_) {  // one digit more: 99 + 1
      *digit = '1';
      *--first_ = ' ';
    } else {
      ++*digit;
    }
  }

  char text_[24] = {};  // room for any unsigned long long
  char* first_ = text_;
  std::uint64_t last_ = 0;
  bool made_ = false;  // no text yet
};

// Where the record number stands on the screen.
constexpr int kNumberRow = 3;
constexpr int kNumberColumn = 25;

RecordNumberText recordNumberText;

}  // namespace

OwedRecordNumber owedRecordNumber;

void OwedRecordNumber::writeTo(Console& console) {
  owedTo = nullptr;
  console.moveCursor(kNumberRow, kNumberColumn);
  console.setColour(kLightCyan);
  console.writeText(recordNumberText.of(n));
  console.endLine();
}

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

void showRecordNumberAfresh(Console& console, std::uint64_t n) {
  // What is owed to another console is written there first; what is owed
  // here is written before a smaller number, which would not cover it.
  if (owedRecordNumber.owedTo != nullptr &&
      owedRecordNumber.owedTo != &console) {
    owedRecordNumber.owedTo->settle();
  }
  console.setPendingWrite(&owedRecordNumber);
  owedRecordNumber.owedTo = &console;
  owedRecordNumber.n = n;
  console.refreshSoon();
}
