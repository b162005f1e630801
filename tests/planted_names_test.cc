// The built program, run as root, on boards where another user (nobody)
// has planted names in a directory they may write: a second hard link to a
// file or a link of root's, a name that differs from the board's only in
// case, a file or a folder of theirs in a shared sticky directory, a root
// file or a root link left there with one name. Each run is refused, and
// every file of root's stays as it was, byte for byte. What root itself
// makes in another user's board is used.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "tests/support/board.h"
#include "tests/support/process_runner.h"
#include "tests/support/reports.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr char kSysctl[] = "/proc/sys/fs/protected_hardlinks";

// Lets any user make a hard link to any file, as the host allows when
// fs.protected_hardlinks is 0, and sets it back afterwards.
class AnyoneMayHardLink {
 public:
  AnyoneMayHardLink() {
    std::ifstream in(kSysctl);
    if (!(in >> before_)) {
      why_ = "fs.protected_hardlinks cannot be read here";
      return;
    }
    if (before_ == "0") return;
    if (!set("0")) {
      why_ = "fs.protected_hardlinks is " + before_ +
             " and cannot be set to 0 here (not root, or a container)";
    }
  }
  ~AnyoneMayHardLink() {
    if (why_.empty() && before_ != "0") set(before_);
  }
  // Why the links cannot be made, or "".
  const std::string& why() const { return why_; }

 private:
  static bool set(const std::string& value) {
    std::ofstream out(kSysctl);
    out << value << "\n";
    out.flush();
    return static_cast<bool>(out);
  }

  std::string before_;
  std::string why_;
};

class PlantedNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "another user's names need root";
    nobody_ = nobodyId();
    ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
    dir_.makeDirectory("SECRET");
    ASSERT_EQ(chmod((dir_ / "SECRET").c_str(), 0700), 0);
    dir_.write("SECRET/ROOTONLY", "root's own file\n");
    ASSERT_EQ(chmod((dir_ / "SECRET/ROOTONLY").c_str(), 0600), 0);
    dir_.makeDirectory("ROOTS");
    dir_.write("ROOTS/USERS.DAT", userRecords({"416", "416", "416", "416"}));
    ASSERT_EQ(chmod((dir_ / "ROOTS/USERS.DAT").c_str(), 0600), 0);
    ASSERT_EQ(symlink((dir_ / "SECRET/ROOTONLY").c_str(),
                      (dir_ / "ROOTS/LINK").c_str()),
              0);
  }

  // As nobody, in the temporary directory.
  // The rows of AnotherUsersHardLinkIsNotUsed.
  void expectHardLinksRefused();

  void asNobody(const std::string& command) {
    ProgramOptions options;
    options.runAs = static_cast<int>(nobody_);
    const ProgramResult result =
        runProgram(dir_.path(), {"/bin/sh", "-c", command}, options);
    ASSERT_EQ(result.status, 0) << command << ": " << result.err;
  }

  // Runs the program in BOARD, and checks that it is refused at `address`,
  // that standard error says `why`, and that nothing changed.
  void expectRefused(const char* address, const std::string& why) {
    const Snapshot before = Snapshot::of(dir_.path());
    const ProgramResult result = runProgram(dir_ / "BOARD", {ORVALMERE_BIN});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, reportLine("Path/File access error", address));
    EXPECT_NE(result.err.find(why), std::string::npos) << result.err;
    const Snapshot after = Snapshot::of(dir_.path());
    EXPECT_TRUE(after == before) << before.differences(after);
    EXPECT_EQ(dir_.read("SECRET/ROOTONLY"), "root's own file\n");
  }

  // A board of root's, its configuration as given, in a directory of
  // nobody's (mode 0755) or of root's that all may write (sticky).
  void makeBoard(const std::string& config, bool nobodys) {
    dir_.makeDirectory("BOARD");
    dir_.write("BOARD/VORMAK.CFG", config);
    dir_.write("BOARD/USERS.DAT", userRecords({"212", "999"}));
    if (nobodys) {
      ASSERT_EQ(chown((dir_ / "BOARD").c_str(), nobody_, nobody_), 0);
    } else {
      ASSERT_EQ(chmod((dir_ / "BOARD").c_str(), 01777), 0);
    }
  }

  TempDir dir_;
  unsigned nobody_ = 0;
};

constexpr char kFlat[] = "Board\r\nSysop\r\n.\\\r\n.\\STATES\r\n";
constexpr char kHardLinkRule[] = "links): a file with more than one name";

}  // namespace

// Where any user may link any file, nobody puts in a directory of theirs a
// second name of root's link to a root-only file as the bulletin, or of a
// root-only user file as USERS.DAT. Both are root's, but root never put
// them there.
//
// The setting is the host's, so the rows run in a child and the parent
// sets it back however the child ends.
TEST_F(PlantedNamesTest, AnotherUsersHardLinkIsNotUsed) {
  AnyoneMayHardLink links;
  if (!links.why().empty()) GTEST_SKIP() << links.why();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    expectHardLinksRefused();
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the rows failed above, or the child ended by signal "
      << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

void PlantedNamesTest::expectHardLinksRefused() {
  const struct {
    const char* name;
    const char* from;  // below the temporary directory
    const char* to;    // below BOARD
    const char* address;
  } kCases[] = {
      {"root's link as the bulletin", "ROOTS/LINK", "STATES.BBS", "3A08:0023"},
      {"root's file as the user file", "ROOTS/USERS.DAT", "USERS.DAT",
       "2C41:0019"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    makeBoard(kFlat, true);
    unlink((dir_ / ("BOARD/" + std::string(c.to))).c_str());
    asNobody(std::string("ln ") + c.from + " BOARD/" + c.to);
    expectRefused(c.address, "/BOARD/" + std::string(c.to) +
                                 ": a file of root (uid 0) in a " +
                                 "directory of nobody (uid " +
                                 std::to_string(nobody_) + ") (2 " +
                                 kHardLinkRule);
    ASSERT_EQ(system(("rm -rf '" + (dir_ / "BOARD") + "'").c_str()), 0);
  }
}

// In a sticky directory that all may write, nobody adds a name that
// differs from the board's only in case, or a file or a folder where the
// board has none: the board's own names are refused or not taken.
TEST_F(PlantedNamesTest, AnotherUsersNamesInAStickyDirectoryAreNotUsed) {
  const std::string nobody = std::to_string(nobody_);
  const struct {
    const char* name;
    const char* config;
    const char* planted;  // by nobody, in BOARD; a trailing '/': a folder
    bool boardHasIt;      // the board's own name, in upper case
    const char* address;
    std::string why;
  } kCases[] = {
      {"a user file of another case", kFlat, "Users.dat", true, "2C41:0019",
       "/BOARD/USERS.DAT: Users.dat beside it differs only in case"},
      {"a folder of another case",
       "Board\r\nSysop\r\n.\\\r\n.\\GEN\\STATES\r\n", "Gen/", true, "3A08:0023",
       "/BOARD/GEN: Gen beside it differs only in case"},
      {"a configuration of another case", kFlat, "vormak.cfg", true,
       "1A2B:0014", "/BOARD/VORMAK.CFG: vormak.cfg beside it"},
      {"a user file of theirs", kFlat, "USERS.DAT", false, "2C41:0019",
       "/BOARD/USERS.DAT: a file of nobody (uid " + nobody +
           ") in a sticky directory that others may write"},
      {"a folder of theirs", "Board\r\nSysop\r\n.\\\r\n.\\GEN\\STATES\r\n",
       "GEN/", false, "3A08:0023",
       "/BOARD/GEN: a directory of nobody (uid " + nobody +
           ") in a sticky directory that others may write"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    makeBoard(c.config, false);
    const std::string planted = c.planted;
    const bool folder = planted.back() == '/';
    const std::string name =
        folder ? planted.substr(0, planted.size() - 1) : planted;
    std::string upper = name;
    for (char& ch : upper) ch = static_cast<char>(toupper(ch));
    if (folder && c.boardHasIt) dir_.makeDirectory("BOARD/" + upper);
    if (!c.boardHasIt) unlink((dir_ / ("BOARD/" + upper)).c_str());
    asNobody(folder ? "mkdir BOARD/" + name
                    : "printf '%0256d' 0 > BOARD/" + name);
    expectRefused(c.address, c.why);
    ASSERT_EQ(system(("rm -rf '" + (dir_ / "BOARD") + "'").c_str()), 0);
  }
}

// A hard link that nobody made of a root-only file, whose other name root
// has since replaced, as passwd replaces /etc/shadow: the link has one
// name again. It is root's, in a directory of nobody's or in root's that
// all may write, and nobody may not read it, so a run as root does not
// count it for them. Root makes the link here, as anyone may where
// fs.protected_hardlinks is 0, so no host setting is changed.
TEST_F(PlantedNamesTest, ARootOnlyFileLeftInAnotherUsersDirectoryIsNotRead) {
  const struct {
    bool nobodysBoard;
    std::string why;
  } kCases[] = {
      {true, "a directory of nobody (uid " + std::to_string(nobody_) +
                 "), who may not read it: a run as root reads there only "
                 "what the directory's owner may read"},
      {false,
       "a directory that anyone may write, and not everyone may read it: a "
       "run as root reads there only what anyone who may write the "
       "directory may read"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.nobodysBoard ? "nobody's board" : "a shared board");
    dir_.write("SECRET/SHADOW", userRecords({"212", "212", "416"}));
    ASSERT_EQ(chmod((dir_ / "SECRET/SHADOW").c_str(), 0640), 0);
    makeBoard(kFlat, c.nobodysBoard);
    ASSERT_EQ(unlink((dir_ / "BOARD/USERS.DAT").c_str()), 0);
    ASSERT_EQ(link((dir_ / "SECRET/SHADOW").c_str(),
                   (dir_ / "BOARD/USERS.DAT").c_str()),
              0);
    dir_.write("SECRET/SHADOW.NEW", userRecords({"212"}));
    ASSERT_EQ(rename((dir_ / "SECRET/SHADOW.NEW").c_str(),
                     (dir_ / "SECRET/SHADOW").c_str()),
              0);
    expectRefused("2C41:0019",
                  "/BOARD/USERS.DAT: a file of root (uid 0) in " + c.why);
    ASSERT_EQ(system(("rm -rf '" + (dir_ / "BOARD") + "'").c_str()), 0);
  }
}

// Root once made a link in nobody's home. Nobody moves it into the board:
// into a directory of theirs, or into root's that all may write. The link
// is root's, but root never put it there, so it is not followed, and the
// file it leads to stays as it was.
TEST_F(PlantedNamesTest, RootsLinkMovedIntoTheBoardIsNotFollowed) {
  dir_.write("ROOTS/VORMAK.CFG", kFlat);
  const std::string nobodys =
      "a directory of nobody (uid " + std::to_string(nobody_) + ")";
  const std::string open = "a directory of root (uid 0) that others may write";
  const struct {
    const char* name;  // below BOARD
    bool nobodysBoard;
    const char* target;  // below the temporary directory
    const char* address;
    std::string directory;  // as the reason names it
  } kCases[] = {
      {"STATES.BBS", true, "SECRET/ROOTONLY", "3A08:0023", nobodys},
      {"STATES.BBS", false, "SECRET/ROOTONLY", "3A08:0023", open},
      {"USERS.DAT", true, "ROOTS/USERS.DAT", "2C41:0019", nobodys},
      {"USERS.DAT", false, "ROOTS/USERS.DAT", "2C41:0019", open},
      {"VORMAK.CFG", true, "ROOTS/VORMAK.CFG", "1A2B:0014", nobodys},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.name) +
                 (c.nobodysBoard ? " in nobody's board" : " in a shared one"));
    makeBoard(kFlat, c.nobodysBoard);
    dir_.makeDirectory("HOME");
    ASSERT_EQ(chown((dir_ / "HOME").c_str(), nobody_, nobody_), 0);
    ASSERT_EQ(symlink((dir_ / c.target).c_str(), (dir_ / "HOME/LINK").c_str()),
              0);
    unlink((dir_ / ("BOARD/" + std::string(c.name))).c_str());
    asNobody(std::string("mv HOME/LINK BOARD/") + c.name);
    expectRefused(c.address, "/BOARD/" + std::string(c.name) +
                                 ": a link of root (uid 0) in " + c.directory +
                                 ": a link is followed only from a directory "
                                 "of root's or of the link's owner that no "
                                 "one else may write");
    ASSERT_EQ(
        system(("rm -rf '" + (dir_ / "BOARD") + "' '" + (dir_ / "HOME") + "'")
                   .c_str()),
        0);
  }
}

// What an operator makes as root inside the board of another user is used
// by a run as root: the configuration, a folder for the bulletin, and a
// copy of the user file that its directory's owner may read, by the mode's
// other bits or by their own group. A copy they may not read is refused.
TEST_F(PlantedNamesTest, RootsOwnFilesInAnotherUsersBoardAreUsed) {
  const struct passwd* entry = getpwuid(nobody_);
  const unsigned nobodysGroup = entry ? entry->pw_gid : nobody_;
  const struct {
    const char* name;
    unsigned mode;  // of the user file, root's
    unsigned group;
    bool read;
  } kCases[] = {
      {"all may read", 0644, 0, true},
      {"nobody's group may read", 0640, nobodysGroup, true},
      {"only root's group may read", 0640, 0, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    makeBoard("Board\r\nSysop\r\n.\\\r\n.\\GEN\\STATES\r\n", true);
    dir_.makeDirectory("BOARD/GEN");
    ASSERT_EQ(chown((dir_ / "BOARD/USERS.DAT").c_str(), 0, c.group), 0);
    ASSERT_EQ(chmod((dir_ / "BOARD/USERS.DAT").c_str(), c.mode), 0);
    if (!c.read) {
      expectRefused("2C41:0019", "who may not read it: a run as root");
    } else {
      const ProgramResult result = runProgram(dir_ / "BOARD", {ORVALMERE_BIN});
      EXPECT_EQ(result.status, 0) << result.out << result.err;
      EXPECT_EQ(result.err, "");
      EXPECT_EQ(dir_.read("BOARD/GEN/STATES.BBS").size(), 3207u);
    }
    ASSERT_EQ(system(("rm -rf '" + (dir_ / "BOARD") + "'").c_str()), 0);
  }
}
