// A name for a message, safe to show on a terminal.
#ifndef ORVALMERE_DISPLAY_PRINTABLE_NAME_H_
#define ORVALMERE_DISPLAY_PRINTABLE_NAME_H_

#include <string>

// The name's printable UTF-8 characters unchanged, and every other byte as '?'.
// No terminal control and no byte outside a whole character reaches the screen.
std::string printableName(const std::string& name);

#endif  // ORVALMERE_DISPLAY_PRINTABLE_NAME_H_
