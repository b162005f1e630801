#include "dos/dos_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/disk.h"
#include "tests/support/in_directory.h"
#include "tests/support/temp_dir.h"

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

// Blanks at the end of a name or of an extension are the padding of its
// 8 + 3 field; any other blank is part of the name.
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

class DosPathResolveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.makeDirectory("Board");
    dir_.makeDirectory("Board/Gen");
    dir_.write("Board/Users.Dat", "");
    dir_.makeDirectory("dosdevices");
    dir_.makeDirectory("drive_d");
    dir_.makeDirectory("drive_d/BBS");
    ASSERT_EQ(symlink("../drive_d", (dir_ / "dosdevices/d:").c_str()), 0);
    dir_.makeDirectory("dosdevices/E:");
  }

  std::string resolve(const std::string& dosPath, Refusal* refusal) {
    InDirectory here(dir_.path());
    std::string host;
    *refusal = resolveDosPath(disk_, dosPath, &host);
    return host;
  }

  TempDir dir_;
  PosixDisk disk_;
};

TEST_F(DosPathResolveTest, ResolvesDrivesCaseAndSeparators) {
  const struct {
    const char* dosPath;
    std::string host;
  } kCases[] = {
      {"BOARD\\USERS.DAT", "Board/Users.Dat"},            // case folded
      {"board/gen\\STATES.BBS", "Board/Gen/STATES.BBS"},  // new file as written
      {"Board\\Users.Dat", "Board/Users.Dat"},
      {"D:\\BBS\\USERS.DAT", "dosdevices/d:/BBS/USERS.DAT"},
      {"d:\\bbs\\X", "dosdevices/d:/BBS/X"},  // drive letter either case
      {"D:NAME", "dosdevices/d:/NAME"},       // from the drive's root
      {"e:\\NEW", "dosdevices/E:/NEW"},
      {".\\BOARD\\..\\BOARD\\USERS.DAT", "./Board/../Board/Users.Dat"},
      // ".." at a drive's root stays there.
      {"D:\\..\\..\\X", "dosdevices/d:/X"},
      {"D:..\\X", "dosdevices/d:/X"},
      {"D:\\.\\..\\BBS\\X", "dosdevices/d:/./BBS/X"},
      {"D:\\BBS\\..\\..\\X", "dosdevices/d:/BBS/../X"},
      {"D:\\..", "dosdevices/d:"},
  };
  for (const auto& c : kCases) {
    Refusal refusal;
    EXPECT_EQ(resolve(c.dosPath, &refusal), c.host) << c.dosPath;
    EXPECT_FALSE(refusal) << c.dosPath;
  }
}

// The padding goes before the path is mapped, in directories and names
// alike; a name that matches nothing is made in upper case, one that
// exists is found whatever its case.
TEST_F(DosPathResolveTest, PaddingDroppedAndNewNamesInUpperCase) {
  const struct {
    const char* dosPath;
    std::string host;
  } kCases[] = {
      {"Board \\Users.Dat ", "Board/Users.Dat"},
      {"BOARD\\USERS .DAT", "Board/Users.Dat"},
      {"board\\gen  \\states .bbs", "Board/Gen/STATES.BBS"},
      {"board\\gen\\states.bbs", "Board/Gen/STATES.BBS"},
      {"d:\\bbs \\new file.bbs", "dosdevices/d:/BBS/NEW FILE.BBS"},
      {"Board\\ Users.Dat", "Board/ USERS.DAT"},  // a leading blank stays
  };
  for (const auto& c : kCases) {
    Refusal refusal;
    EXPECT_EQ(resolve(c.dosPath, &refusal), c.host) << c.dosPath;
    EXPECT_FALSE(refusal) << c.dosPath;
  }
}

TEST_F(DosPathResolveTest, ExactMatchWinsOverFoldedOne) {
  dir_.write("Board/USERS.DAT", "");
  Refusal refusal;
  EXPECT_EQ(resolve("Board\\USERS.DAT", &refusal), "Board/USERS.DAT");
  EXPECT_EQ(resolve("Board\\Users.Dat", &refusal), "Board/Users.Dat");
  EXPECT_EQ(resolve("Board\\users.dat", &refusal), "Board/USERS.DAT");
}

TEST_F(DosPathResolveTest, AbsoluteHostPaths) {
  Refusal refusal;
  std::string dosPath = dir_.path() + "/BOARD/users.dat";
  for (char& c : dosPath) {
    if (c == '/') c = '\\';
  }
  EXPECT_EQ(resolve(dosPath, &refusal), dir_.path() + "/Board/Users.Dat");
  EXPECT_FALSE(refusal);
}

// Without a drive, ".." keeps its host meaning, also above the start.
TEST_F(DosPathResolveTest, HostPathsMayClimb) {
  const std::string here = dir_.path().substr(dir_.path().rfind('/') + 1);
  Refusal refusal;
  EXPECT_EQ(resolve("..\\" + here + "\\BOARD\\users.dat", &refusal),
            "../" + here + "/Board/Users.Dat");
  EXPECT_FALSE(refusal);
}

TEST_F(DosPathResolveTest, Refusals) {
  const struct {
    const char* dosPath;
    FailureCode code;
    const char* path;  // the host path named, "" for none
  } kCases[] = {
      {"NOPE\\USERS.DAT", FailureCode::kPathNotFound, "NOPE"},
      // a file, not a directory
      {"Board\\Users.Dat\\X", FailureCode::kPathNotFound, "Board/Users.Dat"},
      {"D:\\NOPE\\USERS.DAT", FailureCode::kPathNotFound, "dosdevices/d:/NOPE"},
      {"Q:USERS.DAT", FailureCode::kDeviceUnavailable, "dosdevices/q:"},
      {"Q:BBS\\USERS.DAT", FailureCode::kDeviceUnavailable, "dosdevices/q:"},
      {"Q:\\BBS\\USERS.DAT", FailureCode::kPathNotFound, "dosdevices/q:"},
      // Board is beside the drive's directory, not on the drive.
      {"D:\\..\\BOARD\\USERS.DAT", FailureCode::kPathNotFound,
       "dosdevices/d:/BOARD"},
      {"STATES.TXT.BBS", FailureCode::kBadFileName, ""},
  };
  for (const auto& c : kCases) {
    Refusal refusal;
    resolve(c.dosPath, &refusal);
    ASSERT_TRUE(refusal) << c.dosPath;
    EXPECT_EQ(*refusal, c.code) << c.dosPath;
    EXPECT_EQ(refusal->detail.path, c.path) << c.dosPath;
    EXPECT_FALSE(refusal->detail.reason.empty()) << c.dosPath;
  }
}
