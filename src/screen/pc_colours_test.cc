/*
 * Checks the SGR codes for all 16 PC colours, as foreground and background, and for foregrounds
 * above 15.
 */
#include "screen/pc_colours.h"

#include <gtest/gtest.h>

namespace {

TEST(PcColoursTest, EveryPcColourHasItsAnsiColour) {
  const struct {
    int pc;
    int foreground;
    int background;
  } cases[] = {
      {0, 30, 40},
      {1, 34, 44},
      {2, 32, 42},
      {3, 36, 46},
      {4, 31, 41},
      {5, 35, 45},
      {6, 33, 43},
      {7, 37, 47},
      // Backgrounds of 8 to 15 show as the colour 8 lower.
      {8, 90, 40},
      {9, 94, 44},
      {10, 92, 42},
      {11, 96, 46},
      {12, 91, 41},
      {13, 95, 45},
      {14, 93, 43},
      {15, 97, 47},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ansiForeground(c.pc), c.foreground) << "colour " << c.pc;
    EXPECT_EQ(ansiBackground(c.pc), c.background) << "colour " << c.pc;
  }
}

// A foreground code carries no blink: 28 and 31 give the codes of 12 and 15. The caller has to add
// blink as a parameter of its own.
TEST(PcColoursTest, BlinkingForegroundsShowTheirColour) {
  EXPECT_EQ(ansiForeground(16 + 12), 91);
  EXPECT_EQ(ansiForeground(31), 97);
}

}  // namespace
