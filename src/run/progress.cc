#include "run/progress.h"

#include "console/console.h"

namespace {

// The PC's colour numbers. A background of 8 to 15 shows as the colour 8
// lower, so the banner's light cyan shows as cyan and its white as light grey.
constexpr int kBlack = 0;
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

}  // namespace

// The counter writes the number text of n and one blank. The number text is
// a blank for the sign of a whole number, then the digits.
ProgressScreen::ProgressScreen(Console& console) : console_(console) {
  console_.placeCounter({kNumberRow, kNumberColumn, kLightCyan});
}

void ProgressScreen::showBanner() {
  console_.clearScreen();
  console_.setColour(kBlack, kLightCyan);
  console_.writeText(" Orvalmere v1.5 ");
  console_.setColour(kBlack, kWhite);
  console_.writeText(" by Dorvane ");
  console_.endLine();
  console_.refreshSoon();
}

void ProgressScreen::showSteps(int activeStep) {
  for (int step = 1; step <= 2; ++step) {
    console_.moveCursor(kSteps[step - 1].row, 1);
    int bullet = step == activeStep ? kLightRed : kWhite;
    if (step == 1 && activeStep == 1) {
      console_.setColour(bullet, kBlack);
    } else {
      console_.setColour(bullet);
    }
    console_.writeText(kBullet);
    console_.setColour(kYellow);
    console_.writeText(kSteps[step - 1].text);
    console_.endLine();
  }
  console_.refreshSoon();
}
