// A name for a message, safe to show on a terminal.
#ifndef ORVALMERE_DISPLAY_PRINTABLE_NAME_H_
#define ORVALMERE_DISPLAY_PRINTABLE_NAME_H_

#include <string>

// The name's printable UTF-8 characters as they stand, every other byte as
// '?': no control character (C0, DEL, or C1, which a terminal obeys as it
// does ESC), no bidirectional control (U+202A-U+202E, U+2066-U+2069) and
// no byte that starts no whole character reaches the screen.
std::string printableName(const std::string& name);

#endif  // ORVALMERE_DISPLAY_PRINTABLE_NAME_H_
