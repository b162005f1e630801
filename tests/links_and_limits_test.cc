// The built program on boards whose files take the shapes a file system
// allows: a bulletin name that leads to an input, links made by another
// user in a directory open to others, a file-size limit, a user file
// longer than MS-DOS allows. Either the bulletin is written where the
// operator meant, or the run fails and every file is as it was. Drives that
// are links are the emulator layouts' own test.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dos/refusal.h"
#include "tests/support/board.h"
#include "tests/support/process_runner.h"
#include "tests/support/reports.h"
#include "tests/support/syscall_trace.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr char kConfig[] = "Board\r\nSysop\r\n.\\\r\n.\\STATES\r\n";

// A board in `dir/below` with lines 3 and 4 ".\" and ".\STATES".
void makeFlatBoard(const TempDir& dir, const std::string& below = "") {
  const std::string at = below.empty() ? "" : below + "/";
  dir.write(at + "VORMAK.CFG", kConfig);
  dir.write(at + "USERS.DAT", userRecords({"212", "416", "999"}));
}

void makeLink(const std::string& target, const std::string& path) {
  ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0) << path;
}

void expectRefused(const ProgramResult& result) {
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, reportLine("Path/File access error", "3A08:0023"));
}

}  // namespace

// A bulletin name that leads to the configuration or the user file, by a
// link, a chain of links or a second hard link: replacing it would destroy
// the input the run has just read.
TEST(BulletinOverInputTest, IsRefusedAndNothingChanges) {
  const struct {
    const char* name;
    void (*make)(const TempDir& dir);
    const char* reason;  // the end of the line on standard error
  } kCases[] = {
      {"link to the user file",
       [](const TempDir& d) { makeLink("USERS.DAT", d / "STATES.BBS"); },
       "/USERS.DAT: the user file, which the run reads\n"},
      {"link to the configuration",
       [](const TempDir& d) { makeLink("VORMAK.CFG", d / "STATES.BBS"); },
       "/VORMAK.CFG: the configuration file, which the run reads\n"},
      {"absolute link to the user file",
       [](const TempDir& d) { makeLink(d / "USERS.DAT", d / "STATES.BBS"); },
       "/USERS.DAT: the user file, which the run reads\n"},
      {"chain of links through a directory",
       [](const TempDir& d) {
         d.makeDirectory("SUB");
         makeLink("../USERS.DAT", d / "SUB/HOP");
         makeLink("SUB/HOP", d / "STATES.BBS");
       },
       "/USERS.DAT: the user file, which the run reads\n"},
      {"hard link to the user file",
       [](const TempDir& d) {
         ASSERT_EQ(link((d / "USERS.DAT").c_str(), (d / "STATES.BBS").c_str()),
                   0);
       },
       "/STATES.BBS: the user file, which the run reads\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    makeFlatBoard(dir);
    c.make(dir);
    const Snapshot before = Snapshot::of(dir.path());
    const ProgramResult result = runProgram(dir.path(), {ORVALMERE_BIN});
    expectRefused(result);
    // The file it leads to is named, as resolved.
    const std::string& err = result.err;
    const std::string end = c.reason;
    EXPECT_TRUE(err.size() > end.size() &&
                err.compare(err.size() - end.size(), end.size(), end) == 0)
        << err;
    const Snapshot after = Snapshot::of(dir.path());
    EXPECT_TRUE(after == before) << before.differences(after);
  }
}

// An input that is a FIFO or a device, or a link to one (a link another
// user left in a board directory open to others), is refused before it is
// opened: opening one can act on it (a tape rewinds, a watchdog arms, a
// terminal becomes the run's own, a writer waiting on a FIFO goes on).
TEST(InputThatIsNoFileTest, IsRefusedWithoutBeingOpened) {
  const std::string why = straceUnusable();
  if (!why.empty()) GTEST_SKIP() << why;
  const struct {
    const char* name;
    const char* address;
    bool link;  // to /dev/null, else a FIFO
  } kCases[] = {
      {"USERS.DAT", "2C41:0019", false},
      {"USERS.DAT", "2C41:0019", true},
      {"VORMAK.CFG", "1A2B:0014", false},
      {"VORMAK.CFG", "1A2B:0014", true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.name) + (c.link ? " to /dev/null" : " FIFO"));
    TempDir dir;
    makeFlatBoard(dir);
    unlink((dir / c.name).c_str());
    if (c.link) {
      makeLink("/dev/null", dir / c.name);
    } else {
      ASSERT_EQ(mkfifo((dir / c.name).c_str(), 0644), 0);
    }
    TempDir scratch;
    ProgramResult result =
        runTraced(dir.path(), scratch / "trace", {"-e", "trace=openat,open"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, reportLine("Path/File access error", c.address));
    // Only ever held as a path handle, which opens nothing.
    for (const TracedCall& call : boardCalls(readWhole(scratch / "trace"))) {
      if (call.line.find(std::string(c.name) + "\"") == std::string::npos) {
        continue;
      }
      EXPECT_NE(call.line.find("O_PATH"), std::string::npos) << call.line;
    }
  }
}

// As root, in a board directory that others may write to: a link is
// followed only when it is root's own (the run's user), and only from a
// directory that no one else may write. Another user's link, at the
// bulletin's name or at any hop after it, is refused, whether its target
// exists or not. So is root's own link in BOARD: anyone who may write BOARD
// could have moved it there.
class ForeignLinkTest : public ::testing::TestWithParam<unsigned> {
 protected:
  void SetUp() override {
    if (geteuid() != 0) {
      GTEST_SKIP() << "giving a link to another user needs root";
    }
    dir_.makeDirectory("BOARD");
    dir_.makeDirectory("ELSEWHERE");
    ASSERT_EQ(chmod((dir_ / "BOARD").c_str(), GetParam()), 0);
    ASSERT_EQ(chmod((dir_ / "ELSEWHERE").c_str(), 0755), 0);
    makeFlatBoard(dir_, "BOARD");
    dir_.write("ELSEWHERE/ROOTONLY", "root's own file\n");
    ASSERT_EQ(chmod((dir_ / "ELSEWHERE/ROOTONLY").c_str(), 0600), 0);
  }

  // A link at `path` (below the temporary directory) owned by `uid`.
  void linkOwnedBy(const std::string& target, const std::string& path,
                   unsigned uid) {
    makeLink(target, dir_ / path);
    ASSERT_EQ(lchown((dir_ / path).c_str(), uid, static_cast<gid_t>(-1)), 0);
  }

  ProgramResult run() { return runProgram(dir_ / "BOARD", {ORVALMERE_BIN}); }

  // Runs, and checks that the run is refused, that standard error names
  // `path` (below the temporary directory) and says `why`, and that
  // nothing changed.
  void expectRefusedAt(const std::string& path, const std::string& why) {
    const Snapshot before = Snapshot::of(dir_.path());
    const ProgramResult result = run();
    expectRefused(result);
    EXPECT_NE(result.err.find("/" + path + ": " + why), std::string::npos)
        << result.err;
    const Snapshot after = Snapshot::of(dir_.path());
    EXPECT_TRUE(after == before) << before.differences(after);
  }

  TempDir dir_;
};

constexpr char kOnlyTrustedLinks[] =
    ": only the run's own links and root's are followed";
constexpr char kLinkPlacement[] =
    ": a link is followed only from a directory of root's or of the link's "
    "owner that no one else may write";

TEST_P(ForeignLinkTest, AnotherUsersLinkIsNotFollowed) {
  const std::string nobody = describeUser(nobodyId());
  const struct {
    const char* name;
    const char* target;
    bool hop;  // root's own link in ELSEWHERE leads to nobody's in BOARD
  } kCases[] = {
      {"to a file of root's", "../ELSEWHERE/ROOTONLY", false},
      {"dangling, to a new file", "../ELSEWHERE/NEW.BBS", false},
      {"at a second hop", "../ELSEWHERE/ROOTONLY", true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    for (const char* name :
         {"BOARD/STATES.BBS", "BOARD/HOP", "ELSEWHERE/STATES.BBS"}) {
      unlink((dir_ / name).c_str());
    }
    if (c.hop) {
      dir_.write("BOARD/VORMAK.CFG",
                 "Board\r\nSysop\r\n.\\\r\n..\\ELSEWHERE\\STATES\r\n");
      linkOwnedBy("../BOARD/HOP", "ELSEWHERE/STATES.BBS", 0);
      linkOwnedBy(c.target, "BOARD/HOP", nobodyId());
    } else {
      dir_.write("BOARD/VORMAK.CFG", kConfig);
      linkOwnedBy(c.target, "BOARD/STATES.BBS", nobodyId());
    }
    expectRefusedAt(c.hop ? "BOARD/HOP" : "BOARD/STATES.BBS",
                    "a link of " + nobody + kOnlyTrustedLinks);
  }
}

// The operator's own links keep working: root's (the run's own user here)
// lead to the file that is replaced, from a directory only root may write.
// In BOARD, which others may write, or which is another user's, root's
// link is refused: its owner is not who put it there. The owner of the
// directory gets no trust of their own either: their link is refused like
// anyone else's, as they may put any link in a directory of theirs.
TEST_P(ForeignLinkTest, OnlyTheRunsOwnLinksAreFollowed) {
  const unsigned nobody = nobodyId();
  const std::string open =
      " in a directory of root (uid 0) that others may write";
  const std::string nobodys = " in a directory of " + describeUser(nobody);
  const struct {
    const char* name;
    unsigned mode;        // of BOARD, 0 for the test's own
    unsigned boardOwner;  // of BOARD
    unsigned linkOwner;
    std::string why;  // "" when followed
  } kCases[] = {
      {"root's link, others may write", 0, 0, 0,
       "a link of root (uid 0)" + open + kLinkPlacement},
      {"root's link, only root may write", 0755, 0, 0, ""},
      {"the owner's link in their directory", 0755, nobody, nobody,
       "a link of " + describeUser(nobody) + kOnlyTrustedLinks},
      {"root's link in another user's directory", 0755, nobody, 0,
       "a link of root (uid 0)" + nobodys + kLinkPlacement},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(chmod((dir_ / "BOARD").c_str(), c.mode ? c.mode : GetParam()), 0);
    ASSERT_EQ(
        chown((dir_ / "BOARD").c_str(), c.boardOwner, static_cast<gid_t>(-1)),
        0);
    unlink((dir_ / "BOARD/STATES.BBS").c_str());
    dir_.write("ELSEWHERE/ROOTONLY", "root's own file\n");
    linkOwnedBy("../ELSEWHERE/ROOTONLY", "BOARD/STATES.BBS", c.linkOwner);
    if (!c.why.empty()) {
      expectRefusedAt("BOARD/STATES.BBS", c.why);
      continue;
    }
    const ProgramResult result = run();
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(dir_.read("ELSEWHERE/ROOTONLY").size(), 3207u);
    struct stat st;
    ASSERT_EQ(stat((dir_ / "ELSEWHERE/ROOTONLY").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
  }
}

// Another user's bulletin in a sticky directory that others may write: the
// sticky bit is what keeps them from replacing the board's files, so a file
// of theirs found there is not taken over, nor handed back to them as the
// new bulletin (the rule the kernel applies to files in such directories).
// Where the directory is not sticky they could replace it anyway: it is
// replaced. The new bulletin keeps nothing of theirs, as they may have put
// the file there. It is root's, with the mode of any new file.
TEST_P(ForeignLinkTest, AnotherUsersBulletinInAStickyDirectoryIsRefused) {
  const unsigned nobody = nobodyId();
  dir_.write("BOARD/STATES.BBS", kEarlierBulletin);
  ASSERT_EQ(chown((dir_ / "BOARD/STATES.BBS").c_str(), nobody,
                  static_cast<gid_t>(-1)),
            0);
  const Snapshot before = Snapshot::of(dir_.path());
  if (GetParam() & S_ISVTX) {
    expectRefused(run());
    const Snapshot after = Snapshot::of(dir_.path());
    EXPECT_TRUE(after == before) << before.differences(after);
    return;
  }
  const ProgramResult result = run();
  ASSERT_EQ(result.status, 0) << result.out;
  EXPECT_EQ(dir_.read("BOARD/STATES.BBS").size(), 3207u);
  struct stat st;
  ASSERT_EQ(stat((dir_ / "BOARD/STATES.BBS").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 0u);
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask);
}

// The directory's owner may replace any file in it, sticky or not: their
// bulletin is replaced, and stays theirs.
TEST_P(ForeignLinkTest, TheDirectoryOwnersBulletinIsReplacedAndStaysTheirs) {
  const unsigned nobody = nobodyId();
  ASSERT_EQ(chown((dir_ / "BOARD").c_str(), nobody, static_cast<gid_t>(-1)), 0);
  dir_.write("BOARD/STATES.BBS", kEarlierBulletin);
  ASSERT_EQ(chown((dir_ / "BOARD/STATES.BBS").c_str(), nobody,
                  static_cast<gid_t>(-1)),
            0);
  const ProgramResult result = run();
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(dir_.read("BOARD/STATES.BBS").size(), 3207u);
  struct stat st;
  ASSERT_EQ(stat((dir_ / "BOARD/STATES.BBS").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, nobody);
}

INSTANTIATE_TEST_SUITE_P(Directories, ForeignLinkTest,
                         ::testing::Values(01777u, 0775u),
                         [](const ::testing::TestParamInfo<unsigned>& mode) {
                           return mode.param == 01777u ? "Sticky"
                                                       : "GroupWritable";
                         });

// Past a file-size limit (ulimit -f) a write fails as on a full disk: the
// run reports it instead of being killed by SIGXFSZ, and the earlier
// bulletin stands, with no temporary file left.
TEST(FileSizeLimitTest, IsADiskFull) {
  TempDir dir;
  makeFlatBoard(dir);
  dir.write("STATES.BBS", kEarlierBulletin);
  const Snapshot before = Snapshot::of(dir.path());
  ProgramResult result = runProgram(
      dir.path(),
      {"/bin/sh", "-c", "ulimit -f 2 && exec \"$0\"", ORVALMERE_BIN});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, reportLine("Disk full", "3A08:00B6"));
  const Snapshot after = Snapshot::of(dir.path());
  EXPECT_TRUE(after == before) << before.differences(after);
}

// The new bulletin is made readable and writable by the run alone, even
// under umask 000, and gets its final mode only once it exists: nobody else
// can open it meanwhile.
TEST(TemporaryModeTest, OnlyTheOwnerCanOpenTheNewBulletin) {
  const std::string why = straceUnusable();
  if (!why.empty()) GTEST_SKIP() << why;
  TempDir dir;
  makeFlatBoard(dir);
  TempDir scratch;
  ProgramResult result = runTraced(
      dir.path(), scratch / "trace", {"-e", "trace=openat,open,creat"},
      {"/bin/sh", "-c", "umask 000 && exec \"$@\"", "sh"});
  ASSERT_EQ(result.status, 0) << result.out;
  int creations = 0;
  for (const TracedCall& call : boardCalls(readWhole(scratch / "trace"))) {
    if (call.line.find("O_CREAT") == std::string::npos) continue;
    ++creations;
    EXPECT_NE(call.line.find(".tmp\""), std::string::npos) << call.line;
    EXPECT_NE(call.line.find(", 0600)"), std::string::npos) << call.line;
  }
  EXPECT_EQ(creations, 1);
  struct stat st;
  ASSERT_EQ(stat((dir / "STATES.BBS").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0666u);
}

// A user file longer than MS-DOS allows (here a sparse one a byte past
// 2,147,483,647) ends the run at once with its report, before a record is
// read: counting it through could take years. Nothing is changed.
TEST(LongUserFileTest, IsRefusedWhenOpened) {
  TempDir dir;
  makeFlatBoard(dir);
  ASSERT_EQ(truncate((dir / "USERS.DAT").c_str(), 2147483648LL), 0);
  dir.write("STATES.BBS", kEarlierBulletin);
  const std::set<std::string> before = dir.listing();
  const ProgramResult result = runProgram(dir.path(), {ORVALMERE_BIN});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, reportLine("Path/File access error", "2C41:0019"));
  EXPECT_NE(
      result.err.find(
          "/USERS.DAT: longer than MS-DOS allows (2,147,483,647 bytes)\n"),
      std::string::npos)
      << result.err;
  EXPECT_EQ(dir.read("STATES.BBS"), kEarlierBulletin);
  EXPECT_EQ(dir.listing(), before);
  struct stat st;
  ASSERT_EQ(stat((dir / "USERS.DAT").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 2147483648LL);
}
