// The 16 colours of the PC text screen on a 16-colour ANSI terminal. The
// PC numbers its colours blue-green-red, ANSI red-green-blue.
#ifndef ORVALMERE_SCREEN_PC_COLOURS_H_
#define ORVALMERE_SCREEN_PC_COLOURS_H_

// The SGR parameter of a PC foreground colour 0 to 15 (30-37, 90-97).
int ansiForeground(int pcColour);
// The SGR parameter of a PC background colour 0 to 15 (40-47): the PC shows
// a background of 8 to 15 as the colour 8 lower.
int ansiBackground(int pcColour);

// The colour's usual RGB value, 0xRRGGBB, for a page.
unsigned pcColourRgb(int pcColour);

#endif  // ORVALMERE_SCREEN_PC_COLOURS_H_
