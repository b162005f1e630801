// The built program replacing a bulletin that has more than its mode bits:
// an ACL, extended attributes, a capability, write access that an ACL
// grants, a directory or bulletin that chattr made append-only or
// immutable. Each as the board's user and as root: the new bulletin keeps
// what a write in place would have kept, or the run fails before anything
// is made and every file is as it was. Then the group, kept or cleared, and
// a new bulletin, which gets what the host gives any new file in its
// directory.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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
  ProgramResult run(int user, std::vector<gid_t> groups = {}) const {
    ProgramOptions options;
    options.runAs = user;
    options.groups = std::move(groups);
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
// an ACL alone. The bulletin is in the user's own group.
void grantWrite(const AttributeBoard& b, unsigned user) {
  ASSERT_EQ(chown(b.bulletin().c_str(), 0, user), 0);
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
    {"an IMA hash and an EVM signature, which go",
     [](const AttributeBoard& b, unsigned) {
       ASSERT_EQ(setAttribute(b.bulletin(), "user.origin", "board"), 0);
       ASSERT_EQ(setAttribute(b.bulletin(), "security.ima",
                              std::string("\x04\x04") + std::string(32, 'h')),
                 0);
       ASSERT_EQ(setAttribute(b.bulletin(), "security.evm",
                              std::string("\x03\x02") + std::string(20, 's')),
                 0);
     },
     nullptr},
    {"write granted by an ACL", grantWrite, nullptr},
    // Root's, in the user's group, which alone may write it. The user
    // attribute is given before the mode, which denies the owner write.
    {"a mode that denies its owner write, and a user attribute",
     [](const AttributeBoard& b, unsigned user) {
       ASSERT_EQ(chown(b.bulletin().c_str(), 0, user), 0);
       ASSERT_EQ(chmod(b.bulletin().c_str(), 0460), 0);
       ASSERT_EQ(setAttribute(b.bulletin(), "user.origin", "board"), 0);
     },
     nullptr},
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
  for (const char* name :
       {"security.capability", "security.ima", "security.evm"}) {
    kept.erase(name);
  }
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

namespace {

// A group id that the system has no name for, from `from` on.
gid_t unnamedGroup(gid_t from) {
  while (getgrgid(from) != nullptr) ++from;
  return from;
}

std::string aclOf(const std::string& path) {
  const auto attributes = attributesOf(path);
  const auto acl = attributes.find(kAccessAcl);
  return acl == attributes.end() ? "" : acl->second;
}

}  // namespace

// As the board's user, who is in one group beside his own. A bulletin in
// that group keeps it, though root keeps the bulletin's owner. In a group
// the user is not in, the new bulletin is in the user's own group, and that
// group gets none of the old group's access. An ACL keeps its named users
// and its mask. Standard error says so, and the run succeeds.
TEST(ReplacedBulletinTest, KeepsTheGroupOrClearsItsAccess) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "giving the board to its user and its groups needs root";
  }
  {
    TempDir probe;
    const std::string why = attributesUnusable(probe.path());
    if (!why.empty()) GTEST_SKIP() << why;
  }
  const unsigned nobody = nobodyId();
  const gid_t member = unnamedGroup(4321);
  const gid_t stranger = unnamedGroup(member + 1);
  const auto granting = [nobody](std::uint16_t group) {
    return aclBytes({{AclEntry::kOwner, 6},
                     {AclEntry::kUser, 6, nobody},
                     {AclEntry::kOwningGroup, group},
                     {AclEntry::kMask, 6},
                     {AclEntry::kOther, 0}});
  };
  const struct {
    const char* name;
    unsigned owner;
    gid_t group;
    unsigned mode;
    std::string acl;
    gid_t newGroup;
    unsigned newMode;
    std::string newAcl;
  } kGroupCases[] = {
      {"root's, in the user's other group", 0, member, 0664, "", member, 0664,
       ""},
      {"the user's, in a group he is not in", nobody, stranger, 0664, "",
       nobody, 0604, ""},
      {"root's, in a group he is not in, with an ACL", 0, stranger, 0660,
       granting(4), nobody, 0660, granting(0)},
  };
  for (const auto& c : kGroupCases) {
    SCOPED_TRACE(c.name);
    AttributeBoard board(nobody);
    ASSERT_EQ(chown(board.bulletin().c_str(), c.owner, c.group), 0);
    ASSERT_EQ(chmod(board.bulletin().c_str(), c.mode), 0);
    if (!c.acl.empty()) {
      ASSERT_EQ(setAttribute(board.bulletin(), kAccessAcl, c.acl), 0);
    }
    const ProgramResult result = board.run(static_cast<int>(nobody), {member});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    const bool kept = c.newGroup == c.group;
    EXPECT_EQ(result.err,
              kept ? ""
                   : "orvalmere: " + realPath(board.bulletin()) +
                         ": its group with no name (gid " +
                         std::to_string(c.group) +
                         ") could not be kept, so the group's access is "
                         "cleared\n");
    struct stat st;
    ASSERT_EQ(stat(board.bulletin().c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, nobody);
    EXPECT_EQ(st.st_gid, c.newGroup);
    EXPECT_EQ(st.st_mode & 07777, c.newMode);
    EXPECT_EQ(aclOf(board.bulletin()), c.newAcl);
  }
}

// As nobody: root's bulletin, open to all, in a sticky directory of
// another user's that all may write. There the sticky bit alone keeps
// others from replacing root's file. The run refuses it at once, and
// every file stays as it was.
TEST(ReplacedBulletinTest, RootsBulletinInAnotherUsersStickyDirectory) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "giving the board to other users needs root";
  }
  const unsigned nobody = nobodyId();
  AttributeBoard board(nobody);
  ASSERT_EQ(chown(board.board().c_str(), 4242, 4242), 0);
  ASSERT_EQ(chmod(board.board().c_str(), 01777), 0);
  ASSERT_EQ(chown(board.bulletin().c_str(), 0, 0), 0);
  ASSERT_EQ(chmod(board.bulletin().c_str(), 0666), 0);
  const Snapshot files = Snapshot::of(board.board());
  const ProgramResult result = board.run(static_cast<int>(nobody));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, reportLine("Path/File access error", "3A08:0023"));
  EXPECT_EQ(result.err, "orvalmere: " + realPath(board.bulletin()) +
                            ": a file of root (uid 0) in a sticky directory "
                            "that others may write\n");
  const Snapshot now = Snapshot::of(board.board());
  EXPECT_TRUE(now == files) << files.differences(now);
}

namespace {

// Makes a file as touch makes one: open(O_CREAT) with mode 0666, in a
// child with umask `mask`. True when it was made.
bool touchWithUmask(const std::string& path, mode_t mask) {
  const pid_t pid = fork();
  if (pid == 0) {
    umask(mask);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    _exit(fd < 0 ? 1 : 0);
  }
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

// What a file grants, and to whom, in one line: owner, group, mode, ACL,
// and the names of its other attributes but the host's labels.
std::string grantsOf(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return "missing";
  std::ostringstream out;
  out << st.st_uid << ":" << st.st_gid << " mode " << std::oct
      << (st.st_mode & 07777) << std::hex;
  for (const auto& [name, value] : attributesOf(path)) {
    if (name.rfind("security.", 0) == 0) continue;
    out << " " << name;
    if (name != kAccessAcl) continue;
    for (const unsigned char byte : value) out << " " << unsigned{byte};
  }
  return out.str();
}

}  // namespace

// A new bulletin gets what the host gives any new file in its directory,
// as touch makes one: the directory's default ACL cut to mode 0666, or
// 0666 without the umask's bits. So does a bulletin that replaces another
// user's, who may have put it there: it keeps none of what that file had.
TEST(NewBulletinTest, GetsWhatAFileTouchMakesBesideItGets) {
  {
    TempDir probe;
    const std::string why = attributesUnusable(probe.path());
    if (!why.empty()) GTEST_SKIP() << why;
  }
  const struct {
    const char* name;
    std::string acl;
  } kDefaults[] = {
      {"no default ACL", ""},
      {"owner, group and others alone", aclBytes({{AclEntry::kOwner, 7},
                                                  {AclEntry::kOwningGroup, 5},
                                                  {AclEntry::kOther, 0}})},
      {"a named user with r", aclBytes({{AclEntry::kOwner, 7},
                                        {AclEntry::kUser, 4, 4242},
                                        {AclEntry::kOwningGroup, 5},
                                        {AclEntry::kMask, 5},
                                        {AclEntry::kOther, 0}})},
      {"a narrow mask", aclBytes({{AclEntry::kOwner, 6},
                                  {AclEntry::kUser, 6, 4242},
                                  {AclEntry::kOwningGroup, 6},
                                  {AclEntry::kMask, 4},
                                  {AclEntry::kOther, 4}})},
  };
  const mode_t kUmasks[] = {022, 077, 002};
  // Another user's bulletin, open to all, with an ACL and an attribute.
  const std::string kPlantedAcl = aclBytes({{AclEntry::kOwner, 6},
                                            {AclEntry::kUser, 6, 4444},
                                            {AclEntry::kOwningGroup, 6},
                                            {AclEntry::kMask, 6},
                                            {AclEntry::kOther, 6}});
  for (const bool planted : {false, true}) {
    if (planted && geteuid() != 0) continue;  // only root gives files away
    for (const mode_t mask : kUmasks) {
      for (const auto& d : kDefaults) {
        char umaskText[8];
        std::snprintf(umaskText, sizeof umaskText, "%03o",
                      static_cast<unsigned>(mask));
        SCOPED_TRACE(std::string(d.name) + ", umask " + umaskText +
                     (planted ? ", over another user's bulletin" : ""));
        TempDir dir;
        dir.write("VORMAK.CFG", "Board\r\nSysop\r\n.\\\r\nGEN\\STATES\r\n");
        dir.write("USERS.DAT", userRecords({"212", "416"}));
        dir.makeDirectory("GEN");
        if (planted) {
          const std::string old = dir / "GEN/STATES.BBS";
          dir.write("GEN/STATES.BBS", kEarlierBulletin);
          ASSERT_EQ(chown(old.c_str(), 4444, 4444), 0);
          ASSERT_EQ(chmod(old.c_str(), 0666), 0);
          ASSERT_EQ(setAttribute(old, kAccessAcl, kPlantedAcl), 0);
          ASSERT_EQ(setAttribute(old, "user.origin", "planted"), 0);
        }
        if (!d.acl.empty()) {
          ASSERT_EQ(setAttribute(dir / "GEN", kDefaultAcl, d.acl), 0);
        }
        const ProgramResult result = runProgram(
            dir.path(), {"/bin/sh", "-c",
                         std::string("umask ") + umaskText + " && exec \"$0\"",
                         ORVALMERE_BIN});
        ASSERT_EQ(result.status, 0) << result.out << result.err;
        EXPECT_EQ(result.err, "");
        ASSERT_TRUE(touchWithUmask(dir / "GEN/TOUCHED", mask));
        EXPECT_EQ(grantsOf(dir / "GEN/STATES.BBS"),
                  grantsOf(dir / "GEN/TOUCHED"));
      }
    }
  }
}
