/*
 * Checks the glyph table two ways: chosen bytes against their exact code point and UTF-8 form,
 * then all 256 bytes for glyphs that a terminal would obey.
 */
#include "screen/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Cp437Test, BytesShowAsTheirPcGlyphs) {
  const struct {
    int byte;
    char32_t glyph;
    const char* utf8;
  } cases[] = {
      {0, U' ', " "},
      {1, U'\u263a', "\u263a"},
      {13, U'\u266a', "\u266a"},
      {27, U'\u2190', "\u2190"},
      {32, U' ', " "},
      {65, U'A', "A"},
      {126, U'~', "~"},
      {127, U'\u2302', "\u2302"},
      {128, U'\u00c7', "\u00c7"},
      {176, U'\u2591', "\u2591"},
      {196, U'\u2500', "\u2500"},
      {219, U'\u2588', "\u2588"},
      {224, U'\u03b1', "\u03b1"},
      {254, U'\u25a0', "\u25a0"},
      {255, U'\u00a0', "\u00a0"},
  };
  for (const auto& c : cases) {
    const auto byte = static_cast<std::uint8_t>(c.byte);
    EXPECT_EQ(cp437Glyph(byte), c.glyph) << "byte " << c.byte;
    // Starting from "x" shows that the glyph is appended and the text already there is kept.
    std::string out = "x";
    appendCp437AsUtf8(out, byte);
    EXPECT_EQ(out, std::string("x") + c.utf8) << "byte " << c.byte;
  }
}

TEST(Cp437Test, NoByteShowsAsAControlCharacter) {
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never end.
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t glyph = cp437Glyph(static_cast<std::uint8_t>(byte));
    EXPECT_TRUE(glyph >= 0x20 && glyph != 0x7f &&
                (glyph < 0x80 || glyph >= 0xa0))
        << "byte " << byte;
  }
}

}  // namespace
