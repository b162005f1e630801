// A name for a message, safe to show on a terminal.
#ifndef ORVALMERE_DISPLAY_PRINTABLE_NAME_H_
#define ORVALMERE_DISPLAY_PRINTABLE_NAME_H_

#include <string>

// The name's printable UTF-8 characters as they stand, every other byte as
// '?': no terminal control and no byte that starts no whole character
// reaches the screen.
std::string printableName(const std::string& name);

#endif  // ORVALMERE_DISPLAY_PRINTABLE_NAME_H_
