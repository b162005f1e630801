#include "dos/dos_path.h"

#include <gtest/gtest.h>

TEST(DosPathTest, FileNameRules) {
  const struct {
    const char* path;
    bool valid;
  } kCases[] = {
      {"USERS.DAT", true},
      {"D:\\BBS\\USERS.DAT", true},
      {"d:/bbs/gen/STATES.BBS", true},
      {"D:USERS.DAT", true},
      {"..\\BBS\\.\\USERS.DAT", true},
      {"BBS BOARD\\USERS.DAT", true},  // blanks are allowed
      {"\x81"
       "BER.DAT",
       true},                    // so are bytes above 127
      {"LONGFILENAME", true},    // no dot: the implied one only
      {"STATES.LONGEXT", true},  // not cut, not refused
      {"ABCDEFGH.BBS", true},    // eight characters and a dot
      {"STATES.", true},
      {"ABCDEFGHI.BBS", false},  // implied dot, then a second
      {"D:\\BBSUSERSDIR\\X.DAT", true},
      {"D:\\BOARDUSERS.DAT", false},  // line 3 without its backslash
      {"STATES.TXT.BBS", false},      // second dot
      {".BBS", false},                // empty line 4
      {"D:\\BULL\\.BBS", false},      // line 4 ending in a backslash
      {"...\\X", false},
      {"A\\.HIDDEN\\X", false},
      {"STATES*.BBS", false},
      {"STATES?.BBS", false},
      {"A\"B", false},
      {"A+B", false},
      {"A,B", false},
      {"A;B", false},
      {"A<B", false},
      {"A=B", false},
      {"A>B", false},
      {"A[B", false},
      {"A]B", false},
      {"A|B", false},
      {"AB:C", false},  // colon not after a drive
      {"A:B", true},    // file B on drive A
      {"1:USERS.DAT", false},
      {"D:\\X:Y", false},
      {"USERS\tDAT", false},
      {"USERS\x1b.DAT", false},
      {"USERS\x7f.DAT", true},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(isValidDosFileName(c.path), c.valid) << c.path;
  }
}

// Blanks at the end of a name or of an extension pad its 8 + 3 field.
// Any other blank is part of the name.
TEST(DosPathTest, NamesWithoutTheirPadding) {
  const struct {
    const char* name;
    const char* held;
  } kCases[] = {
      {"STATES", "STATES"},
      {"STATES ", "STATES"},
      {"STATES   .BBS", "STATES.BBS"},
      {"STATES.BBS  ", "STATES.BBS"},
      {"STATES .BB ", "STATES.BB"},
      {"USERS.DAT ", "USERS.DAT"},
      {"MY BBS ", "MY BBS"},   // a blank inside stays
      {" STATES", " STATES"},  // and so does one in front
      {"STATES. BBS", "STATES. BBS"},
      {"NAME. ", "NAME."},
      {"   ", "   "},  // nothing but blanks: as written
      {"   .BBS", "   .BBS"},
      {".", "."},
      {"..", ".."},
      {"", ""},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(withoutPadding(c.name), c.held) << '"' << c.name << '"';
  }
  EXPECT_EQ(dosPathWithoutPadding("C:\\BBS \\GEN  /STATES .BBS"),
            "C:\\BBS\\GEN/STATES.BBS");
  EXPECT_EQ(dosPathWithoutPadding("D:\\BBS\\ USERS.DAT"),
            "D:\\BBS\\ USERS.DAT");
  EXPECT_EQ(dosPathWithoutPadding("\\A \\"), "\\A\\");
  EXPECT_EQ(dosPathWithoutPadding("C:STATES .BBS"), "C:STATES.BBS");
  EXPECT_EQ(dosPathWithoutPadding("C: .BBS"), "C: .BBS");  // no name there
}

TEST(DosPathTest, NewNamesAreUpperCase) {
  EXPECT_EQ(newDosName("states.bbs"), "STATES.BBS");
  EXPECT_EQ(newDosName("Gen 2"), "GEN 2");
  EXPECT_EQ(newDosName("\x81"
                       "ber.dat"),
            "\x81"
            "BER.DAT");  // ASCII only
}

TEST(DosPathTest, SplitsDrivesAndParts) {
  const struct {
    const char* path;
    char drive;
    bool absolute;
    std::vector<std::string> parts;
  } kCases[] = {
      {"USERS.DAT", 0, false, {"USERS.DAT"}},
      {"d:\\bbs/GEN\\\\X", 'D', true, {"bbs", "GEN", "X"}},
      {"D:X", 'D', false, {"X"}},
      {"\\BBS\\", 0, true, {"BBS"}},
      // ".." at a drive's root stays there. A host path may climb.
      {"C:\\..\\A\\..\\..\\B", 'C', true, {"A", "..", "B"}},
      {"..\\..\\B", 0, false, {"..", "..", "B"}},
  };
  for (const auto& c : kCases) {
    const DosPathParts split = splitDosPath(c.path);
    EXPECT_EQ(split.drive, c.drive) << c.path;
    EXPECT_EQ(split.absolute, c.absolute) << c.path;
    EXPECT_EQ(split.parts, c.parts) << c.path;
  }
}
