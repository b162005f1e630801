/*
 * Checks the decoder on whole and malformed sequences, then the control test on code points at the
 * edges of its ranges.
 */
#include "screen/utf8.h"

#include <gtest/gtest.h>

#include <string>

// Each form's shortest and longest character is read whole. Every malformed
// start gives 0, so the caller shows or escapes that one byte.
TEST(Utf8Test, ReadsWellFormedCharactersOnly) {
  // A length of 0 marks a malformed case, whose code is not compared. The two cut-short cases
  // differ: one runs out of text, the other meets a byte that is no continuation.
  const struct {
    const char* what;
    std::string text;
    std::size_t at;
    std::size_t length;
    char32_t code;
  } kCases[] = {
      {"ASCII", "A", 0, 1, U'A'},
      {"NUL", std::string(1, '\0'), 0, 1, 0},
      {"two bytes, lowest", "\xc2\x80", 0, 2, 0x80},
      {"two bytes, highest", "\xdf\xbf", 0, 2, 0x7FF},
      {"three bytes, lowest", "\xe0\xa0\x80", 0, 3, 0x800},
      {"three bytes, right-to-left override", "\xe2\x80\xae", 0, 3, 0x202E},
      {"four bytes, lowest", "\xf0\x90\x80\x80", 0, 4, 0x10000},
      {"four bytes, highest", "\xf4\x8f\xbf\xbf", 0, 4, 0x10FFFF},
      {"from inside the text", "AB\xc3\xa9", 2, 2, 0xE9},
      {"a continuation byte", "\x80", 0, 0, 0},
      {"an overlong '/'", "\xc0\xaf", 0, 0, 0},
      {"an overlong three-byte form", "\xe0\x82\x9b", 0, 0, 0},
      {"a surrogate", "\xed\xa0\x80", 0, 0, 0},
      {"past U+10FFFF", "\xf4\x90\x80\x80", 0, 0, 0},
      {"no lead at all", "\xf8\x88\x80\x80\x80", 0, 0, 0},
      {"cut short by the end", "\xe2\x82", 0, 0, 0},
      {"cut short by ASCII", "\xe2\x82.", 0, 0, 0},
  };
  for (const auto& c : kCases) {
    // No case expects 0xFFFF, so a decoder that returned a length without storing the code would
    // fail.
    char32_t code = 0xFFFF;
    EXPECT_EQ(utf8Character(c.text, c.at, &code), c.length) << c.what;
    if (c.length > 0) {
      EXPECT_EQ(code, c.code) << c.what;
    }
  }
}

TEST(Utf8Test, TerminalControlsAreTheC0C1AndBidirectionalOnes) {
  // Values come in pairs on either side of a limit, such as 0x1F and 0x20 or 0x2065 and 0x2066, so
  // a range that is one too wide or too narrow fails.
  const struct {
    char32_t code;
    bool control;
  } kCases[] = {
      {0x00, true},   {0x1B, true},    {0x1F, true},    {0x20, false},
      {0x7E, false},  {0x7F, true},    {0x80, true},    {0x9B, true},
      {0x9F, true},   {0xA0, false},   {0x2029, false}, {0x202A, true},
      {0x202E, true}, {0x202F, false}, {0x2065, false}, {0x2066, true},
      {0x2069, true}, {0x206A, false}, {0xFEFF, false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(isTerminalControl(c.code), c.control)
        << std::hex << static_cast<unsigned>(c.code);
  }
}
