#include "display/stray_bytes.h"

#include <gtest/gtest.h>

#include <string>

// Text, ANSI art and the board's codes have no stray byte. A zero byte and
// the other control bytes are counted, and the first is named where it is.
TEST(StrayBytesTest, OnlyBytesNoDisplayFileHasAreNamed) {
  const struct {
    const char* name;
    std::string bytes;
    std::string note;
  } kCases[] = {
      {"text", "Hello\r\n\tcallers\n", ""},
      {"ANSI art and codes", "\x1b[1;33m@X0F\xdb\xdb\x07\x08\x0c\r\n\x1a", ""},
      {"bytes above 127", "\xff\xfe\x80\xb0", ""},
      {"a zero byte", std::string("AB\0C", 4),
       "holds 1 byte no display file has, the first 0x00 at offset 2; it "
       "may not be a display file"},
      {"other control bytes", "\r\n\x01x\x1f\x0b\x7f",
       "holds 3 bytes no display file has, the first 0x01 at offset 2; it "
       "may not be a display file"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    StrayBytes whole;
    whole.see(c.bytes);
    EXPECT_EQ(whole.note(), c.note);
    // Seen a byte at a time, the offsets run on across blocks.
    StrayBytes split;
    for (char byte : c.bytes) split.see(std::string(1, byte));
    EXPECT_EQ(split.note(), c.note);
  }
}

// A second read of the file counts from its start again.
TEST(StrayBytesTest, AResetCountsFromTheStart) {
  StrayBytes stray;
  stray.see(std::string("\0\0", 2));
  stray.reset();
  stray.see(std::string("ab\0", 3));
  EXPECT_EQ(stray.count(), 1u);
  EXPECT_EQ(stray.note(),
            "holds 1 byte no display file has, the first 0x00 at offset 2; "
            "it may not be a display file");
}
