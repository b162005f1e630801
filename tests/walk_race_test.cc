// The built program while another process swaps names under it, as a user
// who may write a folder on the run's paths would: the walk goes by
// handles, so a swap can make a run fail but never lead it elsewhere, and
// a FIFO swapped in for the user file is never opened.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <string>

#include "tests/support/board.h"
#include "tests/support/name_swapper.h"
#include "tests/support/process_runner.h"
#include "tests/support/reports.h"
#include "tests/support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

// Each race runs this many times, or for this long, whichever ends first.
constexpr int kMostRuns = 200;
constexpr std::chrono::seconds kLongest(20);

bool timeIsUp(Clock::time_point start, int runs) {
  return runs >= kMostRuns || Clock::now() - start > kLongest;
}

void makeLink(const std::string& target, const std::string& path,
              unsigned uid) {
  ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0) << path;
  ASSERT_EQ(lchown(path.c_str(), uid, static_cast<gid_t>(-1)), 0) << path;
}

// Whether the output is a report of one of the refusals a swap can cause.
bool isRefusal(const std::string& out) {
  for (const char* message :
       {"Path/File access error", "File not found", "Path not found"}) {
    for (const char* address : {"2C41:0019", "3A08:0023", "3A08:01D4"}) {
      if (out == reportLine(message, address)) return true;
    }
  }
  return false;
}

// A board of root's whose user file and bulletin are in a folder of
// nobody's (PUB), where nobody swaps its own directories GEN and DATA with
// its own links to a root-only directory and to the board itself, and GEN
// with a second directory of its own, OLD.
class NameSwapRaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "a helper of another user needs root";
    const struct passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) GTEST_SKIP() << "no user nobody";
    nobody_ = nobody->pw_uid;
    ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
    dir_.makeDirectory("BOARD");
    dir_.write("BOARD/VORMAK.CFG",
               "Board\r\nSysop\r\n..\\PUB\\DATA\\\r\n..\\PUB\\GEN\\STATES\r\n");
    dir_.write("BOARD/USERS.DAT", userRecords({"999", "999"}));
    dir_.makeDirectory("SECRET");
    ASSERT_EQ(chmod((dir_ / "SECRET").c_str(), 0700), 0);
    dir_.write("SECRET/USERS.DAT", userRecords({"416", "416", "416", "416"}));
    dir_.write("SECRET/STATES.BBS", "root's own\r\n");
    dir_.makeDirectory("PUB");
    dir_.makeDirectory("PUB/GEN");
    dir_.makeDirectory("PUB/DATA");
    dir_.makeDirectory("PUB/OLD");
    users_ = userRecords({"212", "212", "212"});
    dir_.write("PUB/DATA/USERS.DAT", users_);
    makeLink("../SECRET", dir_ / "PUB/X", nobody_);
    makeLink("../BOARD", dir_ / "PUB/Y", nobody_);
    for (const char* name :
         {"PUB", "PUB/GEN", "PUB/DATA", "PUB/DATA/USERS.DAT"}) {
      ASSERT_EQ(chown((dir_ / name).c_str(), nobody_, nobody->pw_gid), 0);
    }
  }

  // What may be in PUB after a run: the two links as they were, the user
  // file as it was, and a whole bulletin, whichever names they have now.
  void expectPubAsAllowed(const std::string& run) {
    for (const std::string& name : dir_.listing("PUB")) {
      struct stat st;
      ASSERT_EQ(lstat((dir_ / name).c_str(), &st), 0) << name;
      const std::string base = name.substr(name.rfind('/') + 1);
      if (S_ISDIR(st.st_mode)) continue;
      if (S_ISLNK(st.st_mode)) {
        char target[64] = {};
        ASSERT_GT(readlink((dir_ / name).c_str(), target, sizeof target - 1),
                  0);
        EXPECT_TRUE(std::string(target) == "../SECRET" ||
                    std::string(target) == "../BOARD")
            << run << ": " << name;
      } else if (base == "USERS.DAT") {
        EXPECT_EQ(dir_.read(name), users_) << run << ": " << name;
      } else {
        EXPECT_EQ(base, "STATES.BBS") << run << ": " << name;
        // Counted from PUB's user file alone: 3 callers, all in New York.
        const std::string bulletin = dir_.read(name);
        EXPECT_EQ(bulletin.size(), 3207u) << run << ": " << name;
        EXPECT_NE(bulletin.find(" NY @X1E    3 @X19"), std::string::npos)
            << run << ": " << name;
      }
    }
  }

  TempDir dir_;
  unsigned nobody_ = 0;
  std::string users_;
};

}  // namespace

// After every run: the board and the root-only directory are as they were,
// nothing of PUB's is changed but the bulletin, and no temporary file is
// left anywhere.
TEST_F(NameSwapRaceTest, SwapsNeverLeadTheRunOutsideItsFolder) {
  const Snapshot board = Snapshot::of(dir_ / "BOARD");
  const Snapshot secret = Snapshot::of(dir_ / "SECRET");
  NameSwapper swapper(
      dir_ / "PUB", {{"GEN", "X"}, {"DATA", "Y"}, {"GEN", "Y"}, {"GEN", "OLD"}},
      static_cast<int>(nobody_), static_cast<int>(nobody_));
  int runs = 0;
  int written = 0;
  for (const Clock::time_point start = Clock::now(); !timeIsUp(start, runs);) {
    const std::string run = "run " + std::to_string(++runs);
    const ProgramResult result = runProgram(dir_ / "BOARD", {ORVALMERE_BIN});
    if (result.status == 0) {
      ++written;
    } else {
      EXPECT_EQ(result.status, 1) << run;
      EXPECT_TRUE(isRefusal(result.out)) << run << ": " << result.out;
    }
    swapper.pause();
    EXPECT_TRUE(Snapshot::of(dir_ / "BOARD") == board) << run;
    EXPECT_TRUE(Snapshot::of(dir_ / "SECRET") == secret) << run;
    ASSERT_NO_FATAL_FAILURE(expectPubAsAllowed(run));
    for (const std::string& name : dir_.listing()) {
      ASSERT_EQ(name.find(".tmp"), std::string::npos) << run << ": " << name;
    }
    swapper.resume();
    if (HasFailure()) break;
  }
  EXPECT_TRUE(swapper.running()) << "the helper stopped swapping";
  RecordProperty("runs", runs);
  RecordProperty("written", written);
}

// A board of root's whose paths climb back out of a folder of nobody's
// (PUB\X\..\..), while nobody swaps X with a folder of its own inside a
// root-only directory, SECRET, that has a user file and a bulletin
// directory of the same names: a walk that climbed out of X after the swap
// would count SECRET's callers or write there. After every run: SECRET is
// as it was, and any bulletin counts the board's two callers in Ontario
// and none in New York.
TEST(ClimbRaceTest, AFolderMovedAwayNeverLeadsTheRunUpAnotherTree) {
  if (geteuid() != 0) GTEST_SKIP() << "a helper of another user needs root";
  const struct passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "no user nobody";
  TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  for (const char* name :
       {"BOARD", "DATA", "GEN", "PUB", "PUB/X", "SECRET", "SECRET/DATA",
        "SECRET/GEN", "SECRET/DROP", "SECRET/DROP/X2"}) {
    dir.makeDirectory(name);
  }
  dir.write("BOARD/VORMAK.CFG",
            "Board\r\nSysop\r\n..\\PUB\\X\\..\\..\\DATA\\\r\n"
            "..\\PUB\\X\\..\\..\\GEN\\STATES\r\n");
  dir.write("DATA/USERS.DAT", userRecords({"416", "416"}));
  dir.write("SECRET/DATA/USERS.DAT", userRecords({"212", "212", "212"}));
  ASSERT_EQ(chmod((dir / "SECRET").c_str(), 0711), 0);
  ASSERT_EQ(chmod((dir / "SECRET/DATA").c_str(), 0700), 0);
  ASSERT_EQ(chmod((dir / "SECRET/GEN").c_str(), 0700), 0);
  for (const char* name : {"PUB", "PUB/X", "SECRET/DROP", "SECRET/DROP/X2"}) {
    ASSERT_EQ(chown((dir / name).c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  }
  const Snapshot secret = Snapshot::of(dir / "SECRET");
  const Snapshot data = Snapshot::of(dir / "DATA");
  NameSwapper swapper(dir.path(), {{"PUB/X", "SECRET/DROP/X2"}},
                      static_cast<int>(nobody->pw_uid),
                      static_cast<int>(nobody->pw_gid));
  int runs = 0;
  for (const Clock::time_point start = Clock::now(); !timeIsUp(start, runs);) {
    const std::string run = "run " + std::to_string(++runs);
    const ProgramResult result = runProgram(dir / "BOARD", {ORVALMERE_BIN});
    if (result.status != 0) {
      EXPECT_EQ(result.status, 1) << run;
      EXPECT_TRUE(result.out == reportLine("Path not found", "2C41:0019") ||
                  result.out == reportLine("Path not found", "3A08:0023"))
          << run << ": " << result.out;
    }
    EXPECT_TRUE(Snapshot::of(dir / "SECRET") == secret) << run;
    EXPECT_TRUE(Snapshot::of(dir / "DATA") == data) << run;
    if (dir.exists("GEN/STATES.BBS")) {
      const std::string bulletin = dir.read("GEN/STATES.BBS");
      EXPECT_NE(bulletin.find("Ontario              @X1E    2"),
                std::string::npos)
          << run;
      EXPECT_NE(bulletin.find(" NY @X1E    0 @X19"), std::string::npos) << run;
    }
    for (const std::string& name : dir.listing()) {
      ASSERT_EQ(name.find(".tmp"), std::string::npos) << run << ": " << name;
    }
    if (HasFailure()) break;
  }
  EXPECT_TRUE(swapper.running()) << "the helper stopped swapping";
  RecordProperty("runs", runs);
}

// The user file swapped, again and again, with a second name of a FIFO
// that a writer waits on: a run that opened the FIFO even once would let
// that writer go on. Every run counts the file, or refuses the FIFO, or
// stops because the file changed in each of its counts: every rename moves
// the file's time of last change.
TEST(FifoSwapTest, AFifoSwappedInIsNeverOpened) {
  TempDir dir;
  dir.write("VORMAK.CFG", "Board\r\nSysop\r\n.\\\r\n.\\STATES\r\n");
  const std::string users = userRecords({"212", "416"});
  dir.write("USERS.DAT", users);
  ASSERT_EQ(mkfifo((dir / "FIFO").c_str(), 0644), 0);
  ASSERT_EQ(link((dir / "FIFO").c_str(), (dir / "LINK").c_str()), 0);
  const pid_t writer = fork();
  if (writer == 0) {
    // Blocks until a reader opens the FIFO.
    const int fd = open((dir / "FIFO").c_str(), O_WRONLY);
    _exit(fd < 0 ? 2 : 0);
  }
  ASSERT_GT(writer, 0);
  int runs = 0;
  {
    NameSwapper swapper(dir.path(), {{"USERS.DAT", "LINK"}});
    for (const Clock::time_point start = Clock::now();
         !timeIsUp(start, runs);) {
      const std::string run = "run " + std::to_string(++runs);
      const ProgramResult result = runProgram(dir.path(), {ORVALMERE_BIN});
      if (result.status != 0) {
        EXPECT_EQ(result.status, 1) << run;
        EXPECT_TRUE(
            result.out == reportLine("Path/File access error", "2C41:0019") ||
            result.out == reportLine("Path/File access error", "2C41:0047"))
            << run << ": " << result.out;
      }
      if (HasFailure()) break;
    }
    EXPECT_TRUE(swapper.running()) << "the helper stopped swapping";
  }
  int status = 0;
  EXPECT_EQ(waitpid(writer, &status, WNOHANG), 0)
      << "the FIFO was opened: its writer went on";
  kill(writer, SIGKILL);
  waitpid(writer, &status, 0);
  // Whichever name it has now, the user file is as it was; the other name
  // is the FIFO, which reading would wait on for ever.
  struct stat st;
  ASSERT_EQ(lstat((dir / "USERS.DAT").c_str(), &st), 0);
  EXPECT_EQ(dir.read(S_ISREG(st.st_mode) ? "USERS.DAT" : "LINK"), users);
  for (const std::string& name : dir.listing()) {
    EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
  }
}
