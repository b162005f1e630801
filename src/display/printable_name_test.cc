/*
 * Checks printableName() against a table of names, from plain ASCII to malformed UTF-8 and the
 * edges of the control ranges.
 */
#include "display/printable_name.h"

#include <gtest/gtest.h>

TEST(PrintableNameTest, KeepsPrintableCharactersOnly) {
  // Each rejected byte gives one '?', so the expected lengths can be counted: the overlong forms
  // take 2 + 3 + 4 bytes and give nine. Some literals are split before "2J" because the digit
  // would otherwise join the hexadecimal escape. U+009F is the last C1 control and is rejected,
  // while U+00A0 right after it is kept.
  const struct {
    const char* what;
    std::string name;
    std::string shown;
  } kCases[] = {
      {"plain", "STATES.BBS", "STATES.BBS"},
      {"C0 controls and DEL", "\x1b[2J\t\r\n\x7f", "?[2J????"},
      {"C1 controls as raw bytes",
       "\x9b"
       "2J\x85\x80",
       "?2J??"},
      {"C1 controls in UTF-8: CSI, NEL, the first and the last",
       "\xc2\x9b"
       "2J\xc2\x85\xc2\x80\xc2\x9f",
       "??2J??????"},
      {"printable UTF-8 of each length, at each end of C1",
       "\xc2\xa0\xc3\xa9\xe2\x82\xac\xf0\x9f\x93\x9e\xf4\x8f\xbf\xbf",
       "\xc2\xa0\xc3\xa9\xe2\x82\xac\xf0\x9f\x93\x9e\xf4\x8f\xbf\xbf"},
      {"overlong forms of '/' and of CSI",
       "\xc0\xaf\xe0\x82\x9b\xf0\x80\x80\xaf", "?????????"},
      {"surrogates, and past U+10FFFF", "\xed\xa0\x80\xf4\x90\x80\x80\xf8\x88",
       "?????????"},
      {"a character cut short, also at the end", "\xe2\x82.\xf0\x9f\x93",
       "??.???"},
      {"a lone continuation byte", "A\xa9Z", "A?Z"},
      // A bidirectional control is a '?' for each of its bytes, as C1 is.
      {"right-to-left override and pop, at each end of the range",
       "A\xe2\x80\xaeZ\xe2\x80\xaa\xe2\x80\xac", "A???Z??????"},
      {"isolates, the first and the last", "\xe2\x81\xa6x\xe2\x81\xa9",
       "???x???"},
      {"the neighbours of both ranges are printable",
       "\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa",
       "\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa"},
      {"the empty name", "", ""},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(printableName(c.name), c.shown) << c.what;
  }
}
