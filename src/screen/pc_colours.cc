/*
 * Turns PC colour numbers into SGR codes by reordering their bits, and into RGB by table.
 */
#include "screen/pc_colours.h"

namespace {

// Swaps bits 0 and 2 and keeps bit 1: PC 3 (011) becomes 6 (110).
int ansiHue(int pcColour) {
  return ((pcColour & 1) << 2) | (pcColour & 2) | ((pcColour & 4) >> 2);
}

constexpr unsigned kRgb[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
    0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
    0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

}  // namespace

int ansiForeground(int pcColour) {
  // Drops the blink bit, so 28 counts as 12 and gives 90 + 1 = 91.
  pcColour &= 15;
  return (pcColour & 8 ? 90 : 30) + ansiHue(pcColour);
}

int ansiBackground(int pcColour) { return 40 + ansiHue(pcColour & 7); }

unsigned pcColourRgb(int pcColour) { return kRgb[pcColour & 15]; }
