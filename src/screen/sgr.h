// The escape sequences that colour a terminal's text: the PC colours as
// ANSI select-graphic-rendition codes.
#ifndef ORVALMERE_SCREEN_SGR_H_
#define ORVALMERE_SCREEN_SGR_H_

#include <string>

// Appends the sequence that sets a PC foreground and background colour.
void appendSgrColours(std::string& out, int foreground, int background);

// Appends the sequence that puts the terminal's colours back to its own.
void appendSgrReset(std::string& out);

#endif  // ORVALMERE_SCREEN_SGR_H_
