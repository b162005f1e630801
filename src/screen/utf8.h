// Reading UTF-8 a character at a time, and telling the characters a
// terminal obeys from those it shows: what every text put on a terminal
// from outside the program passes through.
#ifndef ORVALMERE_SCREEN_UTF8_H_
#define ORVALMERE_SCREEN_UTF8_H_

#include <cstddef>
#include <string_view>

// The length of the well-formed UTF-8 character at `at`, its code point in
// `*code`; 0 for a byte that starts no whole character (cut short, an
// overlong form, a surrogate, past U+10FFFF).
std::size_t utf8Character(std::string_view text, std::size_t at,
                          char32_t* code);

// A character a terminal obeys rather than shows: a C0 control, DEL, a C1
// control (which a terminal obeys as it does ESC), or a bidirectional
// control (U+202A-U+202E, U+2066-U+2069), which reorders what follows so
// that a name could pass for another or hide its end.
bool isTerminalControl(char32_t code);

#endif  // ORVALMERE_SCREEN_UTF8_H_
