#include "run/progress.h"

#include <string>

#include "platform/console.h"
#include "regions/regions.h"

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

}  // namespace

void showBanner(Console& console) {
  console.clearScreen();
  console.setColour(kBlack, kCyan);
  console.writeText(" Orvalmere v1.5 ");
  console.setColour(kBlack, kLightGrey);
  console.writeText(" by Dorvane ");
  console.endLine();
  console.refresh();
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
  console.refresh();
}

void showRecordNumber(Console& console, float n) {
  console.moveCursor(3, 25);
  console.setColour(kLightCyan);
  console.writeText(numberText(n) + " ");
  console.endLine();
  console.refreshSoon();
}
