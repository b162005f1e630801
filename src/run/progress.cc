#include "run/progress.h"

#include <string>

#include "console/console.h"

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

// Where the record number stands on the screen.
constexpr int kNumberRow = 3;
constexpr int kNumberColumn = 25;

// The number text of n (a blank for the sign of a whole number from 1, then
// the digits) and one blank.
std::string recordNumberText(std::uint64_t n) {
  return " " + std::to_string(n) + " ";
}

}  // namespace

OwedRecordNumber owedRecordNumber;

void OwedRecordNumber::writeTo(Console& console) {
  owedTo = nullptr;
  console.moveCursor(kNumberRow, kNumberColumn);
  console.setColour(kLightCyan);
  console.writeText(recordNumberText(n));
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
