// Code page 437, the PC's character set, as Unicode for a modern terminal.
#ifndef ORVALMERE_SCREEN_CP437_H_
#define ORVALMERE_SCREEN_CP437_H_

#include <cstdint>
#include <string>

// The glyph the PC screen shows for a byte. Byte 0 shows as a blank, and the
// other control bytes as their symbols (27 is U+2190 '←').
char32_t cp437Glyph(std::uint8_t byte);

// Appends the glyph of a byte as UTF-8.
void appendCp437AsUtf8(std::string& out, std::uint8_t byte);

// Appends a code point as UTF-8.
void appendUtf8(std::string& out, char32_t codePoint);

#endif  // ORVALMERE_SCREEN_CP437_H_
