#include "screen/sgr.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The sequences as a terminal reads them: PC colour numbers in the terminal's
// order, and blinking foregrounds with their blink.
TEST(SgrTest, ColoursAsTerminalsReadThem) {
  const struct {
    int foreground;
    int background;
    SgrStart start;
    const char* sequence;
  } kCases[] = {
      {7, 0, SgrStart::kAsTheyStand, "\x1b[37;40m"},
      {15, 1, SgrStart::kAsTheyStand, "\x1b[97;44m"},
      {0, 11, SgrStart::kAsTheyStand, "\x1b[30;46m"},
      {14, 4, SgrStart::kFromNone, "\x1b[0;93;41m"},
      {28, 0, SgrStart::kFromNone, "\x1b[0;5;91;40m"},
      {31, 15, SgrStart::kAsTheyStand, "\x1b[5;97;47m"},
  };
  for (const auto& c : kCases) {
    std::string out = "x";
    appendSgrColours(out, c.foreground, c.background, c.start);
    EXPECT_EQ(out, std::string("x") + c.sequence)
        << c.foreground << " on " << c.background;
  }
}

TEST(SgrTest, ResetPutsTheTerminalsOwnColoursBack) {
  std::string out = "x";
  appendSgrReset(out);
  EXPECT_EQ(out, "x\x1b[0m");
}

}  // namespace
