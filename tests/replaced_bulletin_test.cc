// The built program replacing a bulletin that has more than its mode bits:
// an ACL, extended attributes, a capability, write access that an ACL
// grants, a directory or bulletin that chattr made append-only or
// immutable. Each as the board's user and as root: the new bulletin keeps
// what a write in place would have kept, or the run fails before anything
// is made and every file is as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "tests/support/attributes.h"
#include "tests/support/board.h"
#include "tests/support/process_runner.h"
#include "tests/support/reports.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr char kConfig[] = "Board\r\nSysop\r\n.\\\r\n.\\STATES\r\n";

// A board in BOARD/, its files the board user's, and beside it a copy of
// the program, which another user may not reach in the build tree.
class AttributeBoard {
 public:
  explicit AttributeBoard(unsigned user) {
    chmod(dir_.path().c_str(), 0755);
    dir_.makeDirectory("BOARD");
    dir_.write("BOARD/VORMAK.CFG", kConfig);
    dir_.write("BOARD/USERS.DAT", userRecords({"212", "416", "999"}));
    dir_.write("BOARD/STATES.BBS", kEarlierBulletin);
    chmod(bulletin().c_str(), 0640);
    for (const char* name :
         {"BOARD", "BOARD/VORMAK.CFG", "BOARD/USERS.DAT", "BOARD/STATES.BBS"}) {
      EXPECT_EQ(chown((dir_ / name).c_str(), user, user), 0) << name;
    }
    std::filesystem::copy_file(ORVALMERE_BIN, dir_ / "orvalmere");
    chmod((dir_ / "orvalmere").c_str(), 0755);
  }
  // The flags go even when a case fails, or the directory could not be
  // removed.
  ~AttributeBoard() {
    for (const std::string& path : {board(), bulletin()}) {
      setInodeFlag(path, FS_APPEND_FL | FS_IMMUTABLE_FL, false);
    }
  }

  std::string board() const { return dir_ / "BOARD"; }
  std::string bulletin() const { return dir_ / "BOARD/STATES.BBS"; }
  std::set<std::string> listing() const { return dir_.listing(); }
  ProgramResult run(int user) const {
    ProgramOptions options;
    options.runAs = user;
    return runProgram(board(), {dir_ / "orvalmere"}, options);
  }

 private:
  TempDir dir_;
};

// An ACL that gives `user` what the owner has, and the group and others
// `rest`.
std::string aclGranting(unsigned user, std::uint16_t owner,
                        std::uint16_t rest) {
  return aclBytes({{AclEntry::kOwner, owner},
                   {AclEntry::kUser, owner, user},
                   {AclEntry::kOwningGroup, rest},
                   {AclEntry::kMask, owner},
                   {AclEntry::kOther, rest}});
}

// Root's bulletin and directory, which the board's user may write through
// an ACL alone.
void grantWrite(const AttributeBoard& b, unsigned user) {
  ASSERT_EQ(chown(b.bulletin().c_str(), 0, 0), 0);
  ASSERT_EQ(chown(b.board().c_str(), 0, 0), 0);
  ASSERT_EQ(setAttribute(b.bulletin(), kAccessAcl, aclGranting(user, 6, 4)), 0);
  ASSERT_EQ(setAttribute(b.board(), kAccessAcl, aclGranting(user, 7, 5)), 0);
}

struct Case {
  const char* name;
  void (*make)(const AttributeBoard& board, unsigned user);
  const char* refusal;       // the reason on standard error; null: replaced
  const char* refused = "";  // what it is about, below the board
};

const Case kCases[] = {
    {"an ACL that grants and denies",
     [](const AttributeBoard& b, unsigned) {
       ASSERT_EQ(setAttribute(b.bulletin(), kAccessAcl, sampleAcl()), 0);
     },
     nullptr},
    {"a user attribute",
     [](const AttributeBoard& b, unsigned) {
       ASSERT_EQ(setAttribute(b.bulletin(), "user.origin", "board"), 0);
     },
     nullptr},
    {"a capability, which goes",
     [](const AttributeBoard& b, unsigned) {
       ASSERT_EQ(setAttribute(b.bulletin(), "user.origin", "board"), 0);
       ASSERT_EQ(setAttribute(b.bulletin(), "security.capability",
                              sampleCapability()),
                 0);
     },
     nullptr},
    {"write granted by an ACL", grantWrite, nullptr},
    {"an append-only directory",
     [](const AttributeBoard& b, unsigned) {
       ASSERT_EQ(setInodeFlag(b.board(), FS_APPEND_FL, true), 0);
     },
     "an append-only (chattr +a) directory, so no file in it can be replaced "
     "or removed"},
    {"an immutable directory",
     [](const AttributeBoard& b, unsigned) {
       ASSERT_EQ(setInodeFlag(b.board(), FS_IMMUTABLE_FL, true), 0);
     },
     "an immutable (chattr +i) directory, so no file in it can be replaced "
     "or removed"},
    {"an append-only file",
     [](const AttributeBoard& b, unsigned) {
       ASSERT_EQ(setInodeFlag(b.bulletin(), FS_APPEND_FL, true), 0);
     },
     "an append-only (chattr +a) file, which cannot be replaced",
     "/STATES.BBS"},
    {"an immutable file",
     [](const AttributeBoard& b, unsigned) {
       ASSERT_EQ(setInodeFlag(b.bulletin(), FS_IMMUTABLE_FL, true), 0);
     },
     "an immutable (chattr +i) file, which cannot be replaced", "/STATES.BBS"},
};

std::string realPath(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  const std::string resolved = real ? real : path;
  std::free(real);
  return resolved;
}

// One case, run as `runAs` (-1: root) on a board of that user's.
void expectKept(const Case& c, int runAs) {
  const unsigned nobody = nobodyId();
  const unsigned user = runAs < 0 ? 0 : nobody;
  AttributeBoard board(user);
  c.make(board, nobody);
  const auto attributes = attributesOf(board.bulletin());
  struct stat before;
  ASSERT_EQ(stat(board.bulletin().c_str(), &before), 0);
  const Snapshot files = Snapshot::of(board.board());
  const ProgramResult result = board.run(runAs);
  struct stat after;
  ASSERT_EQ(stat(board.bulletin().c_str(), &after), 0);
  if (c.refusal) {
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, reportLine("Path/File access error", "3A08:0023"));
    EXPECT_EQ(result.err, "orvalmere: " + realPath(board.board()) + c.refused +
                              ": " + c.refusal + "\n");
    const Snapshot now = Snapshot::of(board.board());
    EXPECT_TRUE(now == files) << files.differences(now);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(attributesOf(board.bulletin()), attributes);
    return;
  }
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_NE(after.st_ino, before.st_ino);
  auto kept = attributes;
  kept.erase("security.capability");
  EXPECT_EQ(attributesOf(board.bulletin()), kept);
  EXPECT_EQ(after.st_mode, before.st_mode);
  // The board's user cannot give the file away; root can.
  EXPECT_EQ(after.st_uid, runAs < 0 ? before.st_uid : nobody);
  EXPECT_EQ(board.listing(), (std::set<std::string>{
                                 "BOARD", "BOARD/STATES.BBS", "BOARD/USERS.DAT",
                                 "BOARD/VORMAK.CFG", "orvalmere"}));
}

}  // namespace

TEST(ReplacedBulletinTest, KeepsWhatAWriteInPlaceWouldKeep) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "giving the board to its user and setting a capability "
                    "or chattr's flags need root";
  }
  {
    TempDir probe;
    const std::string why = attributesUnusable(probe.path());
    if (!why.empty()) GTEST_SKIP() << why;
    const struct {
      int flag;
      const char* name;
    } kFlags[] = {{FS_APPEND_FL, "append-only"},
                  {FS_IMMUTABLE_FL, "immutable"}};
    for (const auto& f : kFlags) {
      if (int err = setInodeFlag(probe.path(), f.flag, true)) {
        GTEST_SKIP() << "no " << f.name << " flag here: " << std::strerror(err);
      }
      setInodeFlag(probe.path(), f.flag, false);
    }
  }
  for (const int runAs : {static_cast<int>(nobodyId()), -1}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(c.name) + (runAs < 0 ? ", as root" : ""));
      expectKept(c, runAs);
    }
  }
}
