#include "dos/walk.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dos/dos_path.h"
#include "dos/refusal.h"
#include "platform/posix_disk.h"
#include "platform/process.h"
#include "tests/support/faulty_disk.h"
#include "tests/support/in_directory.h"
#include "tests/support/owners_disk.h"
#include "tests/support/temp_dir.h"

class WalkDosPathTest : public ::testing::Test {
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

  // The host path the walk resolves, as far as it got.
  std::string resolve(const std::string& dosPath, Refusal* refusal) {
    InDirectory here(dir_.path());
    WalkEnd end;
    *refusal = walkDosPath(disk_, dosPath, LinkRule{geteuid()}, &end);
    return end.path;
  }

  // The host path a walk on `disk` reaches, or the path its refusal names.
  std::string reached(Disk& disk, const std::string& dosPath) {
    InDirectory here(dir_.path());
    WalkEnd end;
    const Refusal refusal =
        walkDosPath(disk, dosPath, LinkRule{geteuid()}, &end);
    return refusal ? refusal->detail.path : end.path;
  }

  TempDir dir_;
  PosixDisk disk_;
};

TEST_F(WalkDosPathTest, ResolvesDrivesCaseAndSeparators) {
  const struct {
    const char* dosPath;
    std::string host;
  } kCases[] = {
      {"BOARD\\USERS.DAT", "Board/Users.Dat"},            // case folded
      {"board/gen\\STATES.BBS", "Board/Gen/STATES.BBS"},  // new file as written
      {"Board\\Users.Dat", "Board/Users.Dat"},
      // The drive's link is followed: d: leads to drive_d.
      {"D:\\BBS\\USERS.DAT", "drive_d/BBS/USERS.DAT"},
      {"d:\\bbs\\X", "drive_d/BBS/X"},  // drive letter either case
      {"D:NAME", "drive_d/NAME"},       // from the drive's root
      {"e:\\NEW", "dosdevices/E:/NEW"},
      {".\\BOARD\\..\\BOARD\\USERS.DAT", "Board/Users.Dat"},
      // ".." at a drive's root stays there.
      {"D:\\..\\..\\X", "drive_d/X"},
      {"D:..\\X", "drive_d/X"},
      {"D:\\.\\..\\BBS\\X", "drive_d/BBS/X"},
      {"D:\\BBS\\..\\..\\X", "drive_d/X"},
      {"D:\\..", "drive_d"},
  };
  for (const auto& c : kCases) {
    Refusal refusal;
    EXPECT_EQ(resolve(c.dosPath, &refusal), c.host) << c.dosPath;
    EXPECT_FALSE(refusal) << c.dosPath;
  }
}

// The padding goes before the path is mapped, in directories and names
// alike. A name that matches nothing is made in upper case. A name that
// exists is found whatever its case.
TEST_F(WalkDosPathTest, PaddingDroppedAndNewNamesInUpperCase) {
  const struct {
    const char* dosPath;
    std::string host;
  } kCases[] = {
      {"Board \\Users.Dat ", "Board/Users.Dat"},
      {"BOARD\\USERS .DAT", "Board/Users.Dat"},
      {"board\\gen  \\states .bbs", "Board/Gen/STATES.BBS"},
      {"board\\gen\\states.bbs", "Board/Gen/STATES.BBS"},
      {"d:\\bbs \\new file.bbs", "drive_d/BBS/NEW FILE.BBS"},
      {"Board\\ Users.Dat", "Board/ USERS.DAT"},  // a leading blank stays
  };
  for (const auto& c : kCases) {
    Refusal refusal;
    EXPECT_EQ(resolve(c.dosPath, &refusal), c.host) << c.dosPath;
    EXPECT_FALSE(refusal) << c.dosPath;
  }
}

// Two names in a directory that match a part without regard to case are
// refused, even when one matches exactly, and both are named. MS-DOS cannot
// hold both, and neither is known to be the board's. A part without
// letters has no other case, so the directory is not read for it.
TEST_F(WalkDosPathTest, LookalikeNamesAreRefused) {
  const struct {
    std::vector<const char*> made;  // below Board; a trailing '/' is a folder
    const char* dosPath;
    const char* path;    // the host path named or reached
    const char* beside;  // the other name, or nullptr when not refused
    int reads;           // directory reads, one per part with letters
  } kCases[] = {
      {{"users.dat"}, "Board\\USERS.DAT", "Board/Users.Dat", "users.dat", 2},
      {{"USERS.DAT"}, "Board\\Users.Dat", "Board/USERS.DAT", "Users.Dat", 2},
      {{"gen/"}, "BOARD\\GEN\\STATES.BBS", "Board/Gen", "gen", 2},
      {{"A.DAT", "A.dat", "a.dat"}, "BOARD\\a.dat", "Board/A.DAT", "A.dat", 2},
      {{"1234", "5678"}, "BOARD\\1234", "Board/1234", nullptr, 1},
      {{"1234"}, "BOARD\\Users.Dat", "Board/Users.Dat", nullptr, 2},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.dosPath);
    TempDir dir;
    dir.makeDirectory("Board");
    dir.makeDirectory("Board/Gen");
    dir.write("Board/Users.Dat", "");
    for (const std::string name : c.made) {
      if (name.back() == '/') {
        dir.makeDirectory("Board/" + name);
      } else {
        dir.write("Board/" + name, "");
      }
    }
    InDirectory here(dir.path());
    FaultyDisk counting(disk_);
    WalkEnd end;
    const Refusal refusal =
        walkDosPath(counting, c.dosPath, LinkRule{geteuid()}, &end);
    EXPECT_EQ(counting.callsOf(FaultyDisk::Call::kReadDirectory), c.reads);
    if (!c.beside) {
      EXPECT_FALSE(refusal) << refusal->detail.reason;
      EXPECT_EQ(end.path, c.path);
      continue;
    }
    ASSERT_TRUE(refusal);
    EXPECT_EQ(*refusal, FailureCode::kPathFileAccessError);
    EXPECT_EQ(refusal->detail.path, c.path);
    EXPECT_EQ(refusal->detail.reason,
              std::string(c.beside) +
                  " beside it differs only in case: MS-DOS cannot hold both "
                  "names, so neither is taken for the board's");
  }
}

// A directory the run may not read shows no other names. Only the name as
// written can be found in it. A name that is not there is refused, because
// a name of another case might be there. Other errors are refused too.
TEST_F(WalkDosPathTest, ADirectoryThatCannotBeReadTakesTheExactNameOnly) {
  const struct {
    int err;
    const char* dosPath;
    Refusal refusal;
    const char* path;  // the directory named
  } kCases[] = {
      {EACCES, "Board\\Users.Dat", std::nullopt, ""},
      {EACCES, "Board\\USERS.DAT", FailureCode::kPathFileAccessError, "Board"},
      {EIO, "Board\\Users.Dat", FailureCode::kDeviceIoError, "."},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.dosPath) + ": " + std::strerror(c.err));
    InDirectory here(dir_.path());
    FaultyDisk failing(disk_);
    failing.failEvery(FaultyDisk::Call::kReadDirectory, c.err);
    WalkEnd end;
    const Refusal refusal =
        walkDosPath(failing, c.dosPath, LinkRule{geteuid()}, &end);
    EXPECT_EQ(refusal, c.refusal);
    if (!refusal) {
      EXPECT_TRUE(end.exists());
      continue;
    }
    EXPECT_EQ(refusal->detail.path, c.path);
    EXPECT_EQ(refusal->detail.reason, std::strerror(c.err));
  }
}

// A link on a proc file system is never followed, whoever seems to own it.
// /proc/PID/cwd leads wherever that process is.
TEST_F(WalkDosPathTest, ALinkOnAProcFileSystemIsNotFollowed) {
  WalkEnd end;
  Refusal refusal =
      walkHostPath(disk_, "/proc/self/cwd/X", LinkRule{geteuid()}, &end);
  ASSERT_TRUE(refusal);
  EXPECT_EQ(*refusal, FailureCode::kPathFileAccessError);
  EXPECT_EQ(refusal->detail.path, "/proc/self");
  EXPECT_EQ(refusal->detail.reason,
            "a link on a proc file system, which is never followed: its "
            "owner says nothing about who chose where it leads");
  // Where the file system cannot be told, the link is not followed either.
  InDirectory here(dir_.path());
  FaultyDisk failing(disk_);
  failing.failEvery(FaultyDisk::Call::kFileSystemOf, EIO);
  refusal = walkDosPath(failing, "D:\\BBS\\X", LinkRule{geteuid()}, &end);
  EXPECT_EQ(refusal, Refusal(FailureCode::kDeviceIoError));
}

TEST_F(WalkDosPathTest, AbsoluteHostPaths) {
  Refusal refusal;
  std::string dosPath = dir_.path() + "/BOARD/users.dat";
  for (char& c : dosPath) {
    if (c == '/') c = '\\';
  }
  EXPECT_EQ(resolve(dosPath, &refusal), dir_.path() + "/Board/Users.Dat");
  EXPECT_FALSE(refusal);
}

// Without a drive, ".." keeps its host meaning, also above the start.
TEST_F(WalkDosPathTest, HostPathsMayClimb) {
  const std::string here = dir_.path().substr(dir_.path().rfind('/') + 1);
  Refusal refusal;
  EXPECT_EQ(resolve("..\\" + here + "\\BOARD\\users.dat", &refusal),
            "../" + here + "/Board/Users.Dat");
  EXPECT_FALSE(refusal);
}

// A disk that counts the times a walk opens the name dosdevices.
class DevicesCount : public ForwardingDisk {
 public:
  using ForwardingDisk::ForwardingDisk;
  int opened = 0;

  int openAt(int dir, const std::string& name, OpenFor purpose,
             unsigned mode) override {
    if (name == "dosdevices") ++opened;
    return ForwardingDisk::openAt(dir, name, purpose, mode);
  }
};

// The drive's directory is found in the walk that reaches dosdevices. The
// upper-case letter is tried after the lower without walking it again.
TEST_F(WalkDosPathTest, DosdevicesIsWalkedOnce) {
  const struct {
    const char* dosPath;
    const char* path;  // reached, or named by the refusal
  } kCases[] = {
      {"d:\\BBS\\X", "drive_d/BBS/X"},
      {"E:\\NEW", "dosdevices/E:/NEW"},
      {"Q:\\X", "dosdevices/q:"},
  };
  for (const auto& c : kCases) {
    DevicesCount disk(disk_);
    EXPECT_EQ(reached(disk, c.dosPath), c.path) << c.dosPath;
    EXPECT_EQ(disk.opened, 1) << c.dosPath;
  }
}

// The drive's lower case is tried first. Anything missing on its way to a
// directory means the drive is not there by that name, and the upper case
// is tried from dosdevices as the walk found it: the lower case's links and
// the parts of their text count no more. Anything else is refused, and the
// upper case is not tried. With neither, the drive is missing.
TEST(DriveStartTest, TheLowerCaseThenTheUpper) {
  const struct {
    const char* name;
    std::vector<const char*> folders;  // made first, in order
    std::vector<std::pair<const char*, const char*>> links;  // name, text
    const char* reached;  // or the path a refusal names
    Refusal refusal;
  } kCases[] = {
      {"a dangling link, then a folder",
       {"dosdevices", "dosdevices/D:"},
       {{"dosdevices/d:", "../nowhere"}},
       "dosdevices/D:/BBS/X",
       std::nullopt},
      {"a link whose text goes on past what is missing",
       {"dosdevices", "dosdevices/D:", "drive/BBS"},
       {{"dosdevices/d:", "../drive/NO/BBS/.."}},
       "dosdevices/D:/BBS/X",
       std::nullopt},
      {"a link to a file, then a link",
       {"dosdevices", "drive"},
       {{"dosdevices/d:", "../VORMAK.CFG"}, {"dosdevices/D:", "../drive"}},
       "drive/BBS/X",
       std::nullopt},
      {"a link to a link",
       {"dosdevices", "drive"},
       {{"dosdevices/d:", "e:"}, {"dosdevices/e:", "../drive"}},
       "drive/BBS/X",
       std::nullopt},
      {"a link to a link to nothing, then a link",
       {"dosdevices", "drive"},
       {{"dosdevices/d:", "e:"},
        {"dosdevices/e:", "/nowhere/at/all"},
        {"dosdevices/D:", "../drive"}},
       "drive/BBS/X",
       std::nullopt},
      {"both dangling",
       {"dosdevices"},
       {{"dosdevices/d:", "../nowhere"}, {"dosdevices/D:", "../nowhere"}},
       "dosdevices/d:",
       FailureCode::kPathNotFound},
      {"dosdevices a dangling link",
       {"dosdevices2"},
       {{"dosdevices", "dosdevices2/nowhere"}},
       "dosdevices/d:",
       FailureCode::kPathNotFound},
      {"a lower case that loops is refused",
       {"dosdevices", "dosdevices/D:"},
       {{"dosdevices/d:", "d:"}},
       "dosdevices/d:",
       FailureCode::kPathFileAccessError},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("VORMAK.CFG", "");
    for (const std::string folder : c.folders) {
      std::string made;
      for (std::string_view part : splitAtAny(folder, "/")) {
        made += (made.empty() ? "" : "/") + std::string(part);
        if (!dir.exists(made)) dir.makeDirectory(made);
      }
    }
    for (const auto& [name, text] : c.links) {
      ASSERT_EQ(symlink(text, (dir / name).c_str()), 0) << name;
    }
    if (!dir.exists("dosdevices/D:/BBS") && dir.exists("dosdevices/D:")) {
      dir.makeDirectory("dosdevices/D:/BBS");
    }
    if (dir.exists("drive") && !dir.exists("drive/BBS")) {
      dir.makeDirectory("drive/BBS");
    }
    InDirectory here(dir.path());
    PosixDisk disk;
    WalkEnd end;
    const Refusal refusal =
        walkDosPath(disk, "D:\\BBS\\X", LinkRule{geteuid()}, &end);
    EXPECT_EQ(refusal, c.refusal);
    EXPECT_EQ(refusal ? refusal->detail.path : end.path, c.reached);
  }
}

// The upper case's link is judged by dosdevices, not by where the lower
// case's link led: there, a directory that all may write.
TEST(DriveStartTest, TheUpperCaseIsJudgedInDosdevices) {
  TempDir dir;
  dir.makeDirectory("dosdevices");
  dir.makeDirectory("open");
  ASSERT_EQ(chmod((dir / "open").c_str(), 0777), 0);
  dir.makeDirectory("drive");
  dir.makeDirectory("drive/BBS");
  ASSERT_EQ(symlink("../open/nowhere", (dir / "dosdevices/d:").c_str()), 0);
  ASSERT_EQ(symlink("../drive", (dir / "dosdevices/D:").c_str()), 0);
  InDirectory here(dir.path());
  PosixDisk disk;
  WalkEnd end;
  const Refusal refusal =
      walkDosPath(disk, "D:\\BBS\\X", LinkRule{geteuid()}, &end);
  EXPECT_FALSE(refusal) << refusal->detail.path << ": "
                        << refusal->detail.reason;
  EXPECT_EQ(end.path, "drive/BBS/X");
}

// The drive's links count apart from the path's, and each case of the
// drive's letter counts its own: 30 links that lead nowhere as d:, then
// 30 that lead to the drive as D:, then 30 more on the drive.
TEST(DriveStartTest, EachCaseOfTheLetterCountsItsOwnLinks) {
  TempDir dir;
  dir.makeDirectory("dosdevices");
  dir.makeDirectory("drive");
  dir.makeDirectory("drive/BBS");
  // A chain of 30 links in `folder`: `first`, then prefix1 to prefix29, the
  // last of which leads to `end`.
  constexpr int kChain = 30;
  const auto chain = [&](const std::string& folder, const std::string& first,
                         const std::string& prefix, const std::string& end) {
    for (int i = 0; i < kChain; ++i) {
      const std::string name = i == 0 ? first : prefix + std::to_string(i);
      const std::string text =
          i + 1 == kChain ? end : prefix + std::to_string(i + 1);
      ASSERT_EQ(symlink(text.c_str(), (dir / (folder + "/" + name)).c_str()),
                0);
    }
  };
  chain("dosdevices", "d:", "low", "../nowhere");
  chain("dosdevices", "D:", "up", "../drive");
  dir.write("drive/BBS/X", "");
  chain("drive/BBS", "L", "on", "X");
  InDirectory here(dir.path());
  PosixDisk disk;
  WalkEnd end;
  const Refusal refusal =
      walkDosPath(disk, "D:\\BBS\\L", LinkRule{geteuid()}, &end);
  EXPECT_FALSE(refusal) << refusal->detail.path << ": "
                        << refusal->detail.reason;
  EXPECT_EQ(end.path, "drive/BBS/X");
}

// The walk's path is named from the root, from the current directory, and
// with the drive's link followed. A refused link is named as the link
// itself. A missing directory is named where the walk stopped.
TEST_F(WalkDosPathTest, NamedFromTheRoot) {
  ASSERT_EQ(symlink("elsewhere", (dir_ / "drive_d/BBS/LINK").c_str()), 0);
  OwnersDisk owners(disk_, geteuid());
  ASSERT_TRUE(owners.own(dir_ / "drive_d/BBS/LINK", geteuid() + 1));
  char* real = realpath(dir_.path().c_str(), nullptr);
  ASSERT_NE(real, nullptr);
  const std::string root = real;
  free(real);
  const std::string above = root.substr(0, root.rfind('/'));
  const struct {
    const char* dosPath;
    std::string named;
  } kCases[] = {
      {"D:\\BBS\\USERS.DAT", root + "/drive_d/BBS/USERS.DAT"},
      {"D:\\BBS\\LINK", root + "/drive_d/BBS/LINK"},
      {"D:\\NO\\SUCH\\FILE", root + "/drive_d/NO"},
      {"..\\NO\\FILE", above + "/NO"},
  };
  {
    InDirectory here(dir_.path());
    EXPECT_EQ(currentDirectoryPath(), root);
  }
  for (const auto& c : kCases) {
    EXPECT_EQ(pathFromRoot(root, reached(owners, c.dosPath)), c.named)
        << c.dosPath;
  }
}

TEST(PathFromRootTest, JoinsTheStartAndTheWalkedPath) {
  const struct {
    const char* start;
    const char* walked;
    const char* named;
  } kCases[] = {
      {"/srv/bbs", "dos/BBS/USERS.DAT", "/srv/bbs/dos/BBS/USERS.DAT"},
      {"/srv/bbs/run", "../dos/BBSUSERS.DAT", "/srv/bbs/dos/BBSUSERS.DAT"},
      {"/srv/bbs/run", "../../x", "/srv/x"},
      {"/srv", "../../../x", "/x"},  // no higher than the root
      {"/", "../x", "/x"},
      {"/", "X", "/X"},
      {"/srv/bbs", ".", "/srv/bbs"},
      {"/srv/bbs", "..", "/srv"},
      {"/srv/bbs", "dos/BBS/.", "/srv/bbs/dos/BBS"},
      {"/srv/bbs", "dos/BBS/..", "/srv/bbs/dos"},
      {"/srv/bbs", "dosdevices/q:", "/srv/bbs/dosdevices/q:"},
      {"/srv/bbs", "/srv/bbs/dosdevices/c:", "/srv/bbs/dosdevices/c:"},
      {"", "dos/X", "dos/X"},  // the start not known
      {"/srv/bbs", "", ""},    // no path at all
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(pathFromRoot(c.start, c.walked), c.named)
        << c.start << " " << c.walked;
  }
}

TEST_F(WalkDosPathTest, Refusals) {
  const struct {
    const char* dosPath;
    FailureCode code;
    const char* path;  // the host path named, "" for none
  } kCases[] = {
      {"NOPE\\USERS.DAT", FailureCode::kPathNotFound, "NOPE"},
      {"nope\\USERS.DAT", FailureCode::kPathNotFound, "NOPE"},
      // a file, not a directory
      {"Board\\Users.Dat\\X", FailureCode::kPathNotFound, "Board/Users.Dat"},
      {"D:\\NOPE\\USERS.DAT", FailureCode::kPathNotFound, "drive_d/NOPE"},
      {"Q:USERS.DAT", FailureCode::kDeviceUnavailable, "dosdevices/q:"},
      {"Q:BBS\\USERS.DAT", FailureCode::kDeviceUnavailable, "dosdevices/q:"},
      {"Q:\\BBS\\USERS.DAT", FailureCode::kPathNotFound, "dosdevices/q:"},
      // Board is beside the drive's directory, not on the drive.
      {"D:\\..\\BOARD\\USERS.DAT", FailureCode::kPathNotFound, "drive_d/BOARD"},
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

TEST(PlacementRuleTest, WhoMayHavePutItThere) {
  constexpr unsigned kRun = 1000, kOwner = 2000, kOther = 3000;
  enum class Shape { kSecondName, kSecondNameOfALink, kOneName, kDirectory };
  const struct {
    const char* name;
    Shape shape;
    unsigned mode;       // of BOARD
    unsigned dirOwner;   // of BOARD
    unsigned fileOwner;  // of what BOARD holds
    unsigned runUser;
    const char* refusal;  // the end of the reason, nullptr when used
  } kCases[] = {
      {"the owner's own file", Shape::kSecondName, 0755, kOwner, kOwner, kRun,
       nullptr},
      {"in the run's own directory", Shape::kSecondName, 0755, kRun, kOther,
       kRun, nullptr},
      {"in root's directory", Shape::kSecondName, 0755, 0, kOther, kRun,
       nullptr},
      {"the owner's, group may write", Shape::kSecondName, 0775, kOwner, kOwner,
       kRun, "links): a file with more than one name"},
      {"the owner's, all may write", Shape::kSecondName, 01777, kOwner, kOwner,
       kRun, "links): a file with more than one name"},
      // The owner could have named any file of the run's user.
      {"the run's own file in another's", Shape::kSecondName, 0755, kOwner,
       kRun, kRun, "links): a file with more than one name"},
      {"root's file, run as root", Shape::kSecondName, 0755, kOther, 0, 0,
       "links): a file with more than one name"},
      {"root's link, run as root", Shape::kSecondNameOfALink, 0777, kOther, 0,
       0, "links): a file with more than one name"},
      {"one name, all may write", Shape::kOneName, 0777, kOwner, kOther, kRun,
       nullptr},
      {"a folder has many links", Shape::kDirectory, 0775, kOwner, kOther, kRun,
       nullptr},
      {"sticky, another's file", Shape::kOneName, 01777, kOwner, kOther, kRun,
       "a file of another user (uid 3000) in a sticky directory that others "
       "may write"},
      {"sticky, another's folder", Shape::kDirectory, 01777, kOwner, kOther,
       kRun,
       "a directory of another user (uid 3000) in a sticky directory that "
       "others may write"},
      {"sticky, root's file", Shape::kOneName, 01777, kOwner, 0, kRun, nullptr},
      {"sticky, the owner's", Shape::kOneName, 01777, kOwner, kOwner, kRun,
       nullptr},
      {"sticky, the run's", Shape::kOneName, 01777, kOwner, kRun, kRun,
       nullptr},
      {"sticky, others may not write", Shape::kOneName, 01755, kOwner, kOther,
       kRun, nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.makeDirectory("BOARD");
    dir.makeDirectory("ELSEWHERE");
    dir.write("ELSEWHERE/ORIGINAL", "root's own\n");
    ASSERT_EQ(symlink((dir / "ELSEWHERE/ORIGINAL").c_str(),
                      (dir / "ELSEWHERE/LINK").c_str()),
              0);
    const std::string placed =
        c.shape == Shape::kDirectory ? "BOARD/GEN" : "BOARD/USERS.DAT";
    switch (c.shape) {
      case Shape::kSecondName:
        ASSERT_EQ(
            link((dir / "ELSEWHERE/ORIGINAL").c_str(), (dir / placed).c_str()),
            0);
        break;
      case Shape::kSecondNameOfALink:
        ASSERT_EQ(
            link((dir / "ELSEWHERE/LINK").c_str(), (dir / placed).c_str()), 0);
        break;
      case Shape::kOneName:
        dir.write(placed, "");
        break;
      case Shape::kDirectory:
        dir.makeDirectory(placed);
        break;
    }
    ASSERT_EQ(chmod((dir / "BOARD").c_str(), c.mode), 0);
    PosixDisk posix;
    OwnersDisk disk(posix, c.runUser);
    ASSERT_TRUE(disk.own(dir / "BOARD", c.dirOwner));
    ASSERT_TRUE(disk.own(dir / placed, c.fileOwner));
    InDirectory here(dir.path());
    WalkEnd end;
    const Refusal refusal =
        walkDosPath(disk,
                    c.shape == Shape::kDirectory ? "BOARD\\GEN\\STATES.BBS"
                                                 : "BOARD\\USERS.DAT",
                    LinkRule{c.runUser}, &end);
    if (!c.refusal) {
      EXPECT_FALSE(refusal) << refusal->detail.reason;
      continue;
    }
    ASSERT_TRUE(refusal);
    EXPECT_EQ(*refusal, FailureCode::kPathFileAccessError);
    EXPECT_EQ(refusal->detail.path, placed);
    const std::string& reason = refusal->detail.reason;
    EXPECT_NE(reason.find(c.refusal), std::string::npos) << reason;
  }
}

// Who may have put a link where the walk found it. A link is followed only
// from a directory of root's or of the link's owner that no one but that
// owner may write, wherever it stands: at the name, on the way, or as a
// drive in dosdevices/. Anyone who may write a directory could have moved
// there a link of root's from a directory of theirs. The disk says who owns
// what; modes are real. A directory or a file is not judged so.
TEST(LinkPlacementTest, WhoMayHavePutTheLinkThere) {
  constexpr unsigned kRun = 1000, kOwner = 2000;
  enum class Where { kName, kOnTheWay, kDrive, kNoLink };
  // Followed, or refused for the directory's owner or for its write bits.
  enum class Verdict { kFollowed, kWhose, kOpen };
  const struct {
    const char* name;
    Where where;
    unsigned mode;       // of the directory that holds the link
    unsigned dirOwner;   // of that directory
    unsigned linkOwner;  // of the link, or of GEN where there is none
    unsigned runUser;
    Verdict verdict;
  } kCases[] = {
      {"the run's link in its directory", Where::kName, 0755, kRun, kRun, kRun,
       Verdict::kFollowed},
      {"root's link in root's directory", Where::kName, 0755, 0, 0, 0,
       Verdict::kFollowed},
      {"the run's link in root's directory", Where::kOnTheWay, 0755, 0, kRun,
       kRun, Verdict::kFollowed},
      {"the run's drive in its directory", Where::kDrive, 0700, kRun, kRun,
       kRun, Verdict::kFollowed},
      {"root's link in another user's directory", Where::kName, 0755, kOwner, 0,
       0, Verdict::kWhose},
      {"root's link in the run's directory", Where::kOnTheWay, 0755, kRun, 0,
       kRun, Verdict::kWhose},
      {"root's drive in another user's directory", Where::kDrive, 0755, kOwner,
       0, 0, Verdict::kWhose},
      {"the run's link in another user's directory", Where::kName, 0755, kOwner,
       kRun, kRun, Verdict::kWhose},
      {"root's link in root's directory open to all", Where::kName, 01777, 0, 0,
       0, Verdict::kOpen},
      {"the run's link, its group may write", Where::kOnTheWay, 0775, kRun,
       kRun, kRun, Verdict::kOpen},
      {"root's drive, others may write", Where::kDrive, 0757, 0, 0, 0,
       Verdict::kOpen},
      {"root's folder in another user's directory", Where::kNoLink, 0755,
       kOwner, 0, 0, Verdict::kFollowed},
  };
  const struct {
    const char* holder;  // the directory that holds the link or the folder
    const char* link;    // in it
    const char* target;  // the link's text
    const char* dosPath;
    const char* reached;
  } kWheres[] = {
      {"BOARD", "STATES.BBS", "../ELSEWHERE/TARGET.BBS", "BOARD\\STATES.BBS",
       "ELSEWHERE/TARGET.BBS"},
      {"BOARD", "GEN", "../ELSEWHERE", "BOARD\\GEN\\STATES.BBS",
       "ELSEWHERE/STATES.BBS"},
      {"dosdevices", "d:", "../ELSEWHERE", "D:\\TARGET.BBS",
       "ELSEWHERE/TARGET.BBS"},
      {"BOARD", "GEN", "", "BOARD\\GEN\\STATES.BBS", "BOARD/GEN/STATES.BBS"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto& where = kWheres[static_cast<int>(c.where)];
    TempDir dir;
    dir.makeDirectory(where.holder);
    dir.makeDirectory("ELSEWHERE");
    dir.write("ELSEWHERE/TARGET.BBS", "");
    const std::string placed = std::string(where.holder) + "/" + where.link;
    if (c.where == Where::kNoLink) {
      dir.makeDirectory(placed);
    } else {
      ASSERT_EQ(symlink(where.target, (dir / placed).c_str()), 0);
    }
    ASSERT_EQ(chmod((dir / where.holder).c_str(), c.mode), 0);
    PosixDisk posix;
    OwnersDisk disk(posix, c.runUser);
    ASSERT_TRUE(disk.own(dir / where.holder, c.dirOwner));
    ASSERT_TRUE(disk.own(dir / placed, c.linkOwner));
    InDirectory here(dir.path());
    WalkEnd end;
    const Refusal refusal =
        walkDosPath(disk, where.dosPath, LinkRule{c.runUser}, &end);
    if (c.verdict == Verdict::kFollowed) {
      EXPECT_FALSE(refusal) << refusal->detail.reason;
      EXPECT_EQ(pathFromRoot(dir.path(), end.path), dir / where.reached);
      continue;
    }
    ASSERT_TRUE(refusal);
    EXPECT_EQ(*refusal, FailureCode::kPathFileAccessError);
    EXPECT_EQ(refusal->detail.path, placed);
    EXPECT_EQ(
        refusal->detail.reason,
        "a link of " + describeUser(c.linkOwner) + " in a directory of " +
            describeUser(c.dirOwner) +
            (c.verdict == Verdict::kOpen ? " that others may write" : "") +
            ": a link is followed only from a directory of root's or "
            "of the link's owner that no one else may write, as anyone "
            "who may write a directory can move there a link made by "
            "someone else");
  }
}

// A refusal tells the operator the host path as the walk resolved it, with
// links and drives followed. It gives the reason in the host's words or in
// the run's own.
