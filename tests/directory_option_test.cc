// -C DIR on the built program: the run goes as if started in DIR, in each
// form the system's tools take, and every line on standard error names host
// paths from there. A directory that cannot be entered stops the run before
// anything is opened. An argument that is not an option stays ignored, and one
// that names a board's directory is answered with the command for it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/board.h"
#include "tests/support/process_runner.h"
#include "tests/support/reports.h"
#include "tests/support/temp_dir.h"

namespace {

// A board, and beside its files the directories a run is started in.
class Board {
 public:
  Board() {
    makeBoard(dir_, kExactNames, 3);
    dir_.makeDirectory("elsewhere");
    dir_.makeDirectory("elsewhere/deeper");
    char* real = realpath(dir_.path().c_str(), nullptr);
    real_ = real ? real : dir_.path();
    std::free(real);
  }
  const TempDir& dir() const { return dir_; }
  // The host path, from the root, of a name in the board.
  std::string host(const std::string& name) const { return real_ + "/" + name; }
  // Runs from `from`, a directory in the board.
  ProgramResult run(const std::string& from,
                    const std::vector<std::string>& arguments,
                    int uid = -1) const {
    std::vector<std::string> command = {ORVALMERE_BIN};
    command.insert(command.end(), arguments.begin(), arguments.end());
    ProgramOptions options;
    options.runAs = uid;
    return runProgram(dir_ / from, command, options);
  }

 private:
  TempDir dir_;
  std::string real_;
};

std::string shown(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments) text += argument + " ";
  return text;
}

}  // namespace

// Each form writes the board's bulletin and nothing else, and says nothing.
TEST(DirectoryOptionTest, EachFormRunsOnTheBoard) {
  const std::vector<std::vector<std::string>> kForms = {
      {"-C", ".."},
      {"-C.."},
      {"--directory=.."},
      {"--directory", ".."},
      {"--dir=.."},
      {"3", "-C", "..", "--area-codes=current"},
      // Each -C is taken from the one before; an empty one changes nothing.
      {"-C", "..", "-C", "elsewhere", "-C", "../"},
      {"-C", "deeper", "-C", "../.."},
      {"-C", "", "-C", ".."},
  };
  for (const auto& form : kForms) {
    SCOPED_TRACE(shown(form));
    Board board;
    const std::string from = form.size() > 1 && form[1] == "../.."
                                 ? "elsewhere/deeper"
                                 : "elsewhere";
    const Snapshot before = Snapshot::of(board.dir().path());
    const ProgramResult result = board.run(from, form);
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    const std::string bulletin = board.dir().read(bulletinPath(kExactNames));
    EXPECT_EQ(bulletin.size(), 3207u);
    const Snapshot expected = before.with(bulletinPath(kExactNames), bulletin);
    const Snapshot after = Snapshot::of(board.dir().path());
    EXPECT_TRUE(after == expected) << expected.differences(after);
  }
}

// A directory that cannot be entered, and failures after -C, which name the
// host paths from the directory entered.
TEST(DirectoryOptionTest, FailuresNameHostPathsFromTheDirectoryEntered) {
  const struct {
    const char* name;
    void (*make)(const TempDir& dir);
    std::vector<std::string> arguments;
    const char* message;
    const char* address;
    const char* path;  // in the board
    const char* reason;
  } kCases[] = {
      {"a directory that is not there",
       [](const TempDir&) {},
       {"-C", "../NEWS"},
       "Path not found",
       "1A2B:0008",
       "NEWS",
       "No such file or directory"},
      {"a file, not a directory",
       [](const TempDir&) {},
       {"--directory=../VORMAK.CFG"},
       "Path not found",
       "1A2B:0008",
       "VORMAK.CFG",
       "Not a directory"},
      {"the second -C from the first",
       [](const TempDir&) {},
       {"-C", "..", "-C", "deeper"},
       "Path not found",
       "1A2B:0008",
       "deeper",
       "No such file or directory"},
      {"no user file",
       [](const TempDir& dir) { std::remove((dir / "BBS/USERS.DAT").c_str()); },
       {"-C", ".."},
       "File not found",
       "2C41:0019",
       "BBS/USERS.DAT",
       "No such file or directory"},
      {"a directory of line 4 that is not there",
       [](const TempDir& dir) {
         dir.write("VORMAK.CFG", "Board\r\nSysop\r\nBBS\\\r\nNEWS\\STATES\r\n");
       },
       {"-C", ".."},
       "Path not found",
       "3A08:0023",
       "NEWS",
       "No such file or directory"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Board board;
    c.make(board.dir());
    const Snapshot before = Snapshot::of(board.dir().path());
    const ProgramResult result = board.run("elsewhere", c.arguments);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, reportLine(c.message, c.address));
    EXPECT_EQ(result.err,
              "orvalmere: " + board.host(c.path) + ": " + c.reason + "\n");
    const Snapshot after = Snapshot::of(board.dir().path());
    EXPECT_TRUE(after == before) << before.differences(after);
  }
}

// A note on an input after -C names it from the directory entered too.
TEST(DirectoryOptionTest, NotesNameHostPathsFromTheDirectoryEntered) {
  Board board;
  board.dir().write("BBS/USERS.DAT",
                    userRecords({"212", "416"}) + std::string(128, ' '));
  const ProgramResult result = board.run("elsewhere", {"-C", ".."});
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(result.err.rfind("orvalmere: " + board.host("BBS/USERS.DAT") +
                                 ": 640 bytes is not a whole number",
                             0),
            0u)
      << result.err;
}

// A directory the run's user may not enter: root's, closed to others.
TEST(DirectoryOptionTest, ADirectoryTheUserMayNotEnterIsAnAccessError) {
  if (geteuid() != 0) GTEST_SKIP() << "running as another user needs root";
  Board board;
  chmod(board.dir().path().c_str(), 0755);
  board.dir().makeDirectory("closed");
  chmod((board.dir() / "closed").c_str(), 0700);
  chmod((board.dir() / "elsewhere").c_str(), 0777);
  const ProgramResult result =
      board.run("elsewhere", {"-C", "../closed"}, static_cast<int>(nobodyId()));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, reportLine("Path/File access error", "1A2B:0008"));
  EXPECT_EQ(result.err,
            "orvalmere: " + board.host("closed") + ": Permission denied\n");
}

// An argument that names a board's directory is still ignored, and the run
// ends as it would without it. The last line says how to run on that board.
TEST(DirectoryOptionTest, AnArgumentThatNamesABoardGetsTheCommandForIt) {
  const struct {
    const char* from;
    std::vector<std::string> arguments;
    int status;
    const char* hint;  // the last line, or "" for none
  } kCases[] = {
      {"elsewhere",
       {".."},
       1,
       "orvalmere: '..' is ignored; to run on that board: orvalmere -C ..\n"},
      {"elsewhere/deeper",
       {"3", "../.."},
       1,
       "orvalmere: '../..' is ignored; to run on that board: "
       "orvalmere -C ../..\n"},
      {"elsewhere", {"--", "3", "deeper"}, 1, ""},
      // Taken from where the run starts, not from the directory of -C.
      {"elsewhere", {"-C", "..", "elsewhere"}, 0, ""},
      {"elsewhere",
       {"..", "-C", ".."},
       0,
       "orvalmere: '..' is ignored; to run on that board: orvalmere -C ..\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.from) + ": " + shown(c.arguments));
    Board board;
    const ProgramResult result = board.run(c.from, c.arguments);
    EXPECT_EQ(result.status, c.status) << result.out << result.err;
    std::string err = c.hint;
    if (c.status == 1) {
      EXPECT_EQ(result.out, reportLine("File not found", "1A2B:0014"));
      err = "orvalmere: " + board.host(std::string(c.from) + "/VORMAK.CFG") +
            ": No such file or directory\n" + err;
    }
    EXPECT_EQ(result.err, err);
  }
}
