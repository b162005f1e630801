// The escape sequences that colour a terminal's text: PC colours as ANSI
// select-graphic-rendition codes.
#ifndef ORVALMERE_SCREEN_SGR_H_
#define ORVALMERE_SCREEN_SGR_H_

#include <string>

// What a colour sequence starts from: the current attributes, or none (code 0
// first), so anything set before (bold, reverse, blink) goes with the old
// colours.
enum class SgrStart { kAsTheyStand, kFromNone };

// Appends the sequence that sets a PC foreground (16 to 31 blink) and
// background colour.
void appendSgrColours(std::string& out, int foreground, int background,
                      SgrStart start = SgrStart::kAsTheyStand);

// Appends the sequence that restores the terminal's own colours.
void appendSgrReset(std::string& out);

#endif  // ORVALMERE_SCREEN_SGR_H_
