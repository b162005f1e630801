// Tests the walk's rules on the files the run opens: the user file it
// reads and the bulletin it replaces. Tests too what a run as root may read
// in another user's directory.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "dos/refusal.h"
#include "dos/walk.h"
#include "files/input_file.h"
#include "files/record_input.h"
#include "files/replacement_file.h"
#include "platform/posix_disk.h"
#include "platform/process.h"
#include "tests/support/in_directory.h"
#include "tests/support/owners_disk.h"
#include "tests/support/temp_dir.h"

// A link anywhere is followed only when it is the run's user's or root's,
// and stands in a directory of root's or of its own owner that no one else
// may write. The directory's owner gets no trust of their own, as they may
// put any link in their directory. The test runs as user 1000 through a
// disk that says who owns what, so the rules are tried the same way for any
// user, root or not.
class LinkRuleTest : public ::testing::Test {
 protected:
  static constexpr unsigned kRunUser = 1000;
  static constexpr unsigned kDirectoryOwner = 2000;
  static constexpr unsigned kOtherUser = 3000;

  void SetUp() override {
    dir_.makeDirectory("BOARD");
    ASSERT_EQ(chmod((dir_ / "BOARD").c_str(), 0755), 0);
    dir_.makeDirectory("ELSEWHERE");
    dir_.makeDirectory("ELSEWHERE/GEN");
    dir_.write("ELSEWHERE/TARGET.BBS", "old");
    dir_.write("ELSEWHERE/USERS.DAT", std::string(512, 'u'));
    user_.uid = kRunUser;
    user_.umask = 022;
  }

  TempDir dir_;
  PosixDisk posix_;
  OwnersDisk disk_{posix_, kRunUser};
  RunUser user_;
};

TEST_F(LinkRuleTest, OnlyTheRunsOwnLinksAndRootsAreFollowed) {
  enum class Where { kBulletin, kDirectoryOnTheWay, kInput, kSecondHop };
  enum class Rule { kFollowed, kWhose, kWhere };
  const struct {
    const char* whose;
    unsigned owner;
    unsigned directoryOwner;  // of BOARD, which holds the link
    Rule rule;                // followed, or which rule refuses it
  } kOwners[] = {
      {"the run's user, in their directory", kRunUser, kRunUser,
       Rule::kFollowed},
      {"the run's user, in root's directory", kRunUser, 0, Rule::kFollowed},
      {"root, in root's directory", 0, 0, Rule::kFollowed},
      {"the directory's owner", kDirectoryOwner, kDirectoryOwner, Rule::kWhose},
      {"another user", kOtherUser, kRunUser, Rule::kWhose},
      {"root, in another user's directory", 0, kDirectoryOwner, Rule::kWhere},
      {"the run's user, in another user's directory", kRunUser, kDirectoryOwner,
       Rule::kWhere},
  };
  const struct {
    const char* where;
    Where kind;
    const char* link;    // below BOARD
    const char* target;  // the link's text
    const char* dosPath;
  } kPlaces[] = {
      {"the bulletin", Where::kBulletin, "STATES.BBS",
       "../ELSEWHERE/TARGET.BBS", "BOARD\\STATES.BBS"},
      {"a directory on the way", Where::kDirectoryOnTheWay, "GEN",
       "../ELSEWHERE/GEN", "BOARD\\GEN\\STATES.BBS"},
      {"the user file", Where::kInput, "USERS.DAT", "../ELSEWHERE/USERS.DAT",
       "BOARD\\USERS.DAT"},
      // The run's own link leads to a second link, whose owner decides.
      {"a second hop", Where::kSecondHop, "HOP", "../ELSEWHERE/TARGET.BBS",
       "BOARD\\STATES.BBS"},
  };
  for (const auto& place : kPlaces) {
    for (const auto& owner : kOwners) {
      SCOPED_TRACE(std::string(place.where) + ", a link of " + owner.whose);
      // Owners go by inode, which a removed link hands on, so a fresh disk.
      OwnersDisk disk(posix_, kRunUser);
      dir_.write("ELSEWHERE/TARGET.BBS", "old");
      unlink((dir_ / "ELSEWHERE/GEN/STATES.BBS").c_str());
      for (const char* name : {"STATES.BBS", "GEN", "USERS.DAT", "HOP"}) {
        unlink((dir_ / ("BOARD/" + std::string(name))).c_str());
      }
      ASSERT_EQ(symlink(place.target,
                        (dir_ / ("BOARD/" + std::string(place.link))).c_str()),
                0);
      ASSERT_TRUE(
          disk.own(dir_ / ("BOARD/" + std::string(place.link)), owner.owner));
      if (place.kind == Where::kSecondHop) {
        ASSERT_EQ(symlink("HOP", (dir_ / "BOARD/STATES.BBS").c_str()), 0);
      }
      ASSERT_TRUE(disk.own(dir_ / "BOARD", owner.directoryOwner));
      InDirectory here(dir_.path());
      Refusal refusal;
      if (place.kind == Where::kInput) {
        RecordInput input(disk, LinkRule{kRunUser});
        refusal = input.open(place.dosPath);
        if (!refusal) {
          EXPECT_EQ(input.length(), 512u);
        }
      } else {
        ReplacementFile file(disk, user_);
        refusal = file.create(place.dosPath);
        if (!refusal) refusal = file.write("new", 3);
        if (!refusal) refusal = file.commit();
      }
      const bool written = place.kind != Where::kInput && !refusal;
      EXPECT_EQ(dir_.read(place.kind == Where::kDirectoryOnTheWay
                              ? "ELSEWHERE/GEN/STATES.BBS"
                              : "ELSEWHERE/TARGET.BBS"),
                written
                    ? "new"
                    : (place.kind == Where::kDirectoryOnTheWay ? "" : "old"));
      // The run's own first hop stands in BOARD too, so a directory of
      // another user's refuses it first.
      const bool firstHop = place.kind == Where::kSecondHop &&
                            owner.directoryOwner == kDirectoryOwner;
      const Rule rule = firstHop ? Rule::kWhere : owner.rule;
      if (rule == Rule::kFollowed) {
        EXPECT_FALSE(refusal) << refusal->detail.reason;
        continue;
      }
      ASSERT_TRUE(refusal);
      EXPECT_EQ(*refusal, FailureCode::kPathFileAccessError);
      EXPECT_EQ(refusal->detail.path,
                std::string("BOARD/") + (firstHop ? "STATES.BBS" : place.link));
      const std::string whose =
          "a link of " + describeUser(firstHop ? kRunUser : owner.owner);
      EXPECT_EQ(refusal->detail.reason,
                rule == Rule::kWhose
                    ? whose +
                          ": only the run's own links and root's are "
                          "followed, so a layout that needs another user's "
                          "link is refused"
                    : whose + " in a directory of " +
                          describeUser(kDirectoryOwner) +
                          ": a link is followed only from a directory of "
                          "root's or of the link's owner that no one else "
                          "may write, as anyone who may write a directory "
                          "can move there a link made by someone else");
      EXPECT_EQ(dir_.listing("ELSEWHERE"),
                (std::set<std::string>{"ELSEWHERE/GEN", "ELSEWHERE/TARGET.BBS",
                                       "ELSEWHERE/USERS.DAT"}));
    }
  }
}

// Who may have put what the walk finds where it found it. A second name of
// a file or of a link is used only from a directory that no one but its
// owner may write. The file must be that owner's, or the owner must be the
// run's user or root. Anyone who may write a directory can put a second
// name of anyone's file there. In a sticky directory that others may write,
// a file or a directory is used only when it is the run's user's, the
// directory owner's or root's. The disk says who owns what. Modes and link
// counts are real.
TEST_F(LinkRuleTest, RefusalsNameThePathAndTheReason) {
  dir_.makeDirectory("dosdevices");
  ASSERT_EQ(symlink("../ELSEWHERE", (dir_ / "dosdevices/c:").c_str()), 0);
  ASSERT_EQ(mkfifo((dir_ / "ELSEWHERE/FIFO.DAT").c_str(), 0644), 0);
  const struct {
    const char* dosPath;
    bool input;
    FailureCode code;
    const char* path;
    std::string reason;
  } kCases[] = {
      {"C:\\NONE\\USERS.DAT", true, FailureCode::kPathNotFound,
       "ELSEWHERE/NONE", std::strerror(ENOENT)},
      {"C:\\NONE.DAT", true, FailureCode::kFileNotFound, "ELSEWHERE/NONE.DAT",
       std::strerror(ENOENT)},
      {"C:\\FIFO.DAT", true, FailureCode::kPathFileAccessError,
       "ELSEWHERE/FIFO.DAT", "not a plain file"},
      {"C:\\GEN", false, FailureCode::kPathFileAccessError, "ELSEWHERE/GEN",
       "a directory"},
      {"C:\\TARGET.BBS\\X", false, FailureCode::kPathNotFound,
       "ELSEWHERE/TARGET.BBS", std::strerror(ENOTDIR)},
      {"Q:\\X", false, FailureCode::kPathNotFound,
       "dosdevices/q:", "no drive Q: in dosdevices/"},
  };
  InDirectory here(dir_.path());
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.dosPath);
    Refusal refusal;
    if (c.input) {
      RecordInput input(disk_, LinkRule{kRunUser});
      refusal = input.open(c.dosPath);
    } else {
      ReplacementFile file(disk_, user_);
      refusal = file.create(c.dosPath);
    }
    ASSERT_TRUE(refusal);
    EXPECT_EQ(*refusal, c.code);
    EXPECT_EQ(refusal->detail.path, c.path);
    EXPECT_EQ(refusal->detail.reason, c.reason);
  }
}

// A disk on which a directory is moved away just before the walk climbs
// out of it. Whoever may write its parent folder could do this while the
// run walks.
class MovingDisk : public ForwardingDisk {
 public:
  MovingDisk(Disk& inner, std::string from, std::string to)
      : ForwardingDisk(inner), from_(std::move(from)), to_(std::move(to)) {}

 protected:
  long onCall(Call call, const std::string& path, const Pass& pass) override {
    if (call == Call::kOpenAt && path == from_ + "/.." && !moved_) {
      moved_ = std::rename(from_.c_str(), to_.c_str()) == 0;
    }
    return pass();
  }

 private:
  std::string from_;
  std::string to_;
  bool moved_ = false;
};

// ".." leads back the way the walk came, or the walk is refused. A folder
// moved out from under the walk must not take it up another tree. That
// holds whether the folder was entered from the start (PUB, TOP) or from a
// folder below it (PUB/X). When nothing moved, ".." keeps its host meaning,
// through links too. The test runs in BOARD.
TEST(WalkClimbTest, ADirectoryMovedAwayIsNotClimbedOutOf) {
  TempDir dir;
  for (const char* name : {"BOARD", "BOARD/GEN", "BOARD/PUB", "BOARD/PUB/X",
                           "TOP", "GEN", "SECRET", "SECRET/GEN", "SECRET/DROP",
                           "SECRET/DROP/GEN", "LINKED", "LINKED/IN"}) {
    dir.makeDirectory(name);
  }
  ASSERT_EQ(symlink("../../LINKED/IN", (dir / "BOARD/PUB/IN").c_str()), 0);
  const struct {
    const char* dosPath;
    const char* moved;    // below the temporary directory, or "" for none
    const char* written;  // "" when refused
    const char* refusedAt;
  } kCases[] = {
      {"PUB\\X\\..\\..\\GEN\\STATES.BBS", "", "BOARD/GEN/STATES.BBS", ""},
      {"PUB\\IN\\..\\STATES.BBS", "", "LINKED/STATES.BBS", ""},
      {"..\\TOP\\..\\GEN\\STATES.BBS", "", "GEN/STATES.BBS", ""},
      {"PUB\\X\\..\\..\\GEN\\STATES.BBS", "BOARD/PUB/X", "", "PUB/X"},
      {"PUB\\..\\GEN\\STATES.BBS", "BOARD/PUB", "", "PUB"},
      {"..\\TOP\\..\\GEN\\STATES.BBS", "TOP", "", "../TOP"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.dosPath) + ", moved: " + c.moved);
    // Moved from where the walk finds it into SECRET/DROP, and back after.
    const std::string from = dir / c.moved;
    const std::string base = from.substr(from.rfind('/') + 1);
    const std::string to = dir / ("SECRET/DROP/" + base);
    PosixDisk posix;
    MovingDisk disk(posix, *c.moved ? c.refusedAt : "none", to);
    RunUser user;
    user.uid = geteuid();
    Refusal refusal;
    {
      InDirectory here(dir / "BOARD");
      ReplacementFile file(disk, user);
      refusal = file.create(c.dosPath);
      if (!refusal) refusal = file.write("new", 3);
      if (!refusal) refusal = file.commit();
    }
    if (*c.moved) {
      ASSERT_EQ(std::rename(to.c_str(), from.c_str()), 0);
    }
    std::set<std::string> bulletins;
    for (const std::string& name : dir.listing()) {
      if (name.find("STATES.BBS") == std::string::npos) continue;
      bulletins.insert(name);
      unlink((dir / name).c_str());
    }
    EXPECT_EQ(bulletins, *c.written ? std::set<std::string>{c.written}
                                    : std::set<std::string>{});
    if (*c.written) {
      EXPECT_FALSE(refusal) << refusal->detail.reason;
      continue;
    }
    if (!refusal) {
      ADD_FAILURE() << "not refused";
      continue;
    }
    EXPECT_EQ(*refusal, FailureCode::kPathNotFound);
    EXPECT_EQ(refusal->detail.path, c.refusedAt);
    EXPECT_EQ(refusal->detail.reason, "moved during the run");
  }
}

// A disk whose owners the test sets, and which says whether another user
// may read a file as the test tells it to, keeping whom it was asked about.
class ReadAnswersDisk : public OwnersDisk {
 public:
  ReadAnswersDisk(Disk& inner, unsigned owner, int answer)
      : OwnersDisk(inner, owner), answer_(answer) {}
  int mayReadAs(int, const OtherUser& user) override {
    asked.push_back(user);
    return answer_;
  }
  std::vector<OtherUser> asked;

 private:
  int answer_;
};

// A run as root reads a user file in another user's directory only where
// that user may read it, unless the file is theirs. The disk says who owns
// what and what the host answers. A run as anyone else, a directory of
// root's and the configuration are never asked about.
TEST(DirectoryOwnerReadTest, ARootRunReadsOnlyWhatTheOwnerMay) {
  constexpr unsigned kOwner = 2000, kOther = 3000, kRun = 1000;
  const std::string root =
      "a file of root (uid 0) in a directory of " + describeUser(kOwner);
  const std::string denied = ", who may not read it";
  const std::string rule =
      ": a run as root reads there only what the directory's owner may read";
  const struct {
    const char* name;
    unsigned runUser;
    unsigned dirOwner;   // of BOARD
    unsigned fileOwner;  // of BOARD/USERS.DAT
    int answer;          // the host's
    bool asked;
    std::string refusal;  // "" when read
  } kCases[] = {
      {"root's file the owner may read", 0, kOwner, 0, 0, true, ""},
      {"root's file the owner may not read", 0, kOwner, 0, -EACCES, true,
       root + denied + rule},
      {"a third user's file", 0, kOwner, kOther, -EACCES, true,
       "a file of " + describeUser(kOther) + " in a directory of " +
           describeUser(kOwner) + denied + rule},
      {"the host cannot say", 0, kOwner, 0, -ENOSYS, true,
       root + ", and the host could not say whether they may read it (" +
           std::strerror(ENOSYS) + ")" + rule},
      {"the owner's own file", 0, kOwner, kOwner, -EACCES, false, ""},
      {"a directory of root's", 0, 0, kOther, -EACCES, false, ""},
      {"a run not as root", kRun, kOwner, 0, -EACCES, false, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.makeDirectory("BOARD");
    dir.write("BOARD/USERS.DAT", std::string(256, 'u'));
    ASSERT_EQ(chmod((dir / "BOARD").c_str(), 0755), 0);
    PosixDisk posix;
    ReadAnswersDisk disk(posix, c.runUser, c.answer);
    ASSERT_TRUE(disk.own(dir / "BOARD", c.dirOwner));
    ASSERT_TRUE(disk.own(dir / "BOARD/USERS.DAT", c.fileOwner));
    InDirectory here(dir.path());
    RecordInput input(disk, LinkRule{c.runUser});
    const Refusal refusal = input.open("BOARD\\USERS.DAT");
    ASSERT_EQ(disk.asked.size(), c.asked ? 1u : 0u);
    if (c.asked && getpwuid(kOwner) == nullptr) {
      // No account holds the owner's uid, so their process is taken to
      // have a group that grants nothing, not the directory's.
      EXPECT_EQ(disk.asked[0].uid, kOwner);
      EXPECT_EQ(disk.asked[0].gid, 65534u);
      EXPECT_TRUE(disk.asked[0].groups.empty());
    }
    if (c.refusal.empty()) {
      EXPECT_FALSE(refusal) << refusal->detail.reason;
      continue;
    }
    ASSERT_TRUE(refusal);
    EXPECT_EQ(*refusal, FailureCode::kPathFileAccessError);
    EXPECT_EQ(refusal->detail.path, "BOARD/USERS.DAT");
    EXPECT_EQ(refusal->detail.reason, c.refusal);
  }
  // The configuration is read as the host lets the run read it.
  TempDir dir;
  dir.makeDirectory("BOARD");
  dir.write("BOARD/VORMAK.CFG", "x");
  PosixDisk posix;
  ReadAnswersDisk disk(posix, 0, -EACCES);
  ASSERT_TRUE(disk.own(dir / "BOARD", kOwner));
  InDirectory here(dir.path());
  InputFile config(disk, LinkRule{0});
  EXPECT_FALSE(config.open("BOARD\\VORMAK.CFG"));
  EXPECT_TRUE(disk.asked.empty());
}

// Where the directory is open to its group or to all, any of them may have
// put a name there, root's own directory too. A run as root then reads only
// what a user of no privilege in that group, or in none, may read.
TEST(DirectoryOwnerReadTest, ARootRunReadsInAnOpenDirectoryOnlyWhatAllMay) {
  constexpr unsigned kOwner = 2000, kNobody = 65534;
  const std::string rule =
      ": a run as root reads there only what anyone who may write the "
      "directory may read";
  const std::string anyone =
      "a file of root (uid 0) in a directory that anyone may write, and not "
      "everyone may read it" +
      rule;
  const std::string group =
      "a file of root (uid 0) in a directory that its group may write, and "
      "not all of that group may read it" +
      rule;
  const struct {
    const char* name;
    unsigned dirOwner;
    unsigned mode;  // of BOARD
    int answer;
    std::vector<unsigned> askedUids;
    bool inGroup;  // the last one asked has the directory's group
    std::string refusal;
  } kCases[] = {
      {"root's sticky directory open to all",
       0,
       01777,
       -EACCES,
       {kNobody},
       false,
       anyone},
      {"root's directory open to all, readable",
       0,
       0777,
       0,
       {kNobody},
       false,
       ""},
      {"root's directory open to its group",
       0,
       0775,
       -EACCES,
       {kNobody},
       true,
       group},
      {"root's directory, closed", 0, 0755, -EACCES, {}, false, ""},
      {"a user's directory open to its group",
       kOwner,
       0775,
       0,
       {kOwner, kNobody},
       true,
       ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.makeDirectory("BOARD");
    dir.write("BOARD/USERS.DAT", std::string(256, 'u'));
    ASSERT_EQ(chmod((dir / "BOARD").c_str(), c.mode), 0);
    struct stat board;
    ASSERT_EQ(stat((dir / "BOARD").c_str(), &board), 0);
    PosixDisk posix;
    ReadAnswersDisk disk(posix, 0, c.answer);
    ASSERT_TRUE(disk.own(dir / "BOARD", c.dirOwner));
    ASSERT_TRUE(disk.own(dir / "BOARD/USERS.DAT", 0));
    InDirectory here(dir.path());
    RecordInput input(disk, LinkRule{0});
    const Refusal refusal = input.open("BOARD\\USERS.DAT");
    std::vector<unsigned> uids;
    for (const OtherUser& asked : disk.asked) uids.push_back(asked.uid);
    EXPECT_EQ(uids, c.askedUids);
    if (!disk.asked.empty()) {
      const OtherUser& last = disk.asked.back();
      EXPECT_EQ(last.gid, c.inGroup ? board.st_gid : kNobody);
      EXPECT_TRUE(last.groups.empty());
    }
    if (c.refusal.empty()) {
      EXPECT_FALSE(refusal) << refusal->detail.reason;
      continue;
    }
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->detail.reason, c.refusal);
  }
}
