#include "dos/dos_path.h"

#include <gtest/gtest.h>

#include <string>

// Each name the rules refuse, with why.
TEST(DosPathTest, FileNameRules) {
  constexpr char kLong[] =
      " characters; a name has at most 8, and its "
      "extension at most 3";
  constexpr char kColon[] =
      "it holds a ':' that does not follow a drive "
      "letter";
  const struct {
    const char* path;
    std::string fault;  // "" for a name that keeps the rules
  } kCases[] = {
      {"USERS.DAT", ""},
      {"D:\\BBS\\USERS.DAT", ""},
      {"d:/bbs/gen/STATES.BBS", ""},
      {"D:USERS.DAT", ""},
      {"..\\BBS\\.\\USERS.DAT", ""},
      {"BBS BOARD\\USERS.DAT", ""},  // blanks are allowed
      {"\x81"
       "BER.DAT",
       ""},                    // so are bytes above 127
      {"LONGFILENAME", ""},    // no dot: the implied one only
      {"STATES.LONGEXT", ""},  // not cut, not refused
      {"ABCDEFGH.BBS", ""},    // eight characters and a dot
      {"STATES.", ""},
      // An implied dot, then a second.
      {"ABCDEFGHI.BBS", std::string("ABCDEFGHI has 9") + kLong},
      {"D:\\BBSUSERSDIR\\X.DAT", ""},
      // Line 3 without its backslash, and a long name in line 4.
      {"D:\\BOARDUSERS.DAT", std::string("BOARDUSERS has 10") + kLong},
      {"GEN\\CALLERSTATES.BBS", std::string("CALLERSTATES has 12") + kLong},
      {"STATES.TXT.BBS", "STATES.TXT.BBS has a second dot"},
      {".BBS", ".BBS starts with a dot"},            // empty line 4
      {"D:\\BULL\\.BBS", ".BBS starts with a dot"},  // line 4 ending in "\"
      {"...\\X", "... starts with a dot"},
      {"A\\.HIDDEN\\X", ".HIDDEN starts with a dot"},
      {"STATES*.BBS", "it holds '*', which no name may hold"},
      {"STATES?.BBS", "it holds '?', which no name may hold"},
      {"A\"B", "it holds '\"', which no name may hold"},
      {"A+B", "it holds '+', which no name may hold"},
      {"A,B", "it holds ',', which no name may hold"},
      {"A;B", "it holds ';', which no name may hold"},
      {"A<B", "it holds '<', which no name may hold"},
      {"A=B", "it holds '=', which no name may hold"},
      {"A>B", "it holds '>', which no name may hold"},
      {"A[B", "it holds '[', which no name may hold"},
      {"A]B", "it holds ']', which no name may hold"},
      {"A|B", "it holds '|', which no name may hold"},
      {"AB:C", kColon},  // colon not after a drive
      {"A:B", ""},       // file B on drive A
      {"1:USERS.DAT", kColon},
      {"D:\\X:Y", kColon},
      {"USERS\tDAT", "it holds a control character"},
      {"USERS\x1b.DAT", "it holds a control character"},
      {"USERS\x7f.DAT", ""},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(dosNameFault(c.path), c.fault) << c.path;
    EXPECT_EQ(isValidDosFileName(c.path), c.fault.empty()) << c.path;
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
