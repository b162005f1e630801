// Reads UTF-8 one character at a time, and tells the characters a terminal
// obeys from those it shows. All text from outside the program passes through
// here before it reaches a terminal.
#ifndef ORVALMERE_SCREEN_UTF8_H_
#define ORVALMERE_SCREEN_UTF8_H_

#include <cstddef>
#include <string_view>

// The length of the well-formed UTF-8 character at `at`, with its code point in
// `*code`. 0 for a byte that starts no whole character: cut short, overlong, a
// surrogate, or past U+10FFFF.
std::size_t utf8Character(std::string_view text, std::size_t at,
                          char32_t* code);

// A character a terminal obeys rather than shows: a C0 control, DEL, a C1
// control (which a terminal obeys as it does ESC), or a bidirectional control
// (U+202A-U+202E, U+2066-U+2069). A bidirectional control reorders what
// follows, so a name could pass for another or hide its end.
bool isTerminalControl(char32_t code);

#endif  // ORVALMERE_SCREEN_UTF8_H_
