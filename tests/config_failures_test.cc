// The built program on a board directory whose configuration is wrong: one
// exact report line, exit status 1, and no other file touched.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/process_runner.h"
#include "tests/support/reports.h"
#include "tests/support/temp_dir.h"

namespace {

// One row is one run: `config` decides what is put in the fresh directory, `message` and `address`
// together give the exact standard output expected, and `name` labels a failed check.
struct Board {
  const char* name;
  const char* config;  // null: no VORMAK.CFG; "DIR": a directory of that name
  const char* message;
  const char* address;
};

// "line feeds only" has four lines by LF yet expects the same report as "three lines", which stops
// after three CR LF ends: a bare LF does not end a line here.
const Board kBoards[] = {
    {"missing", nullptr, "File not found", "1A2B:0014"},
    {"empty", "", "Input past end of file", "1A2B:0052"},
    {"three lines", "A\r\nB\r\n\r\n", "Input past end of file", "1A2B:0052"},
    {"line feeds only", "A\nB\n\nSTATES\n", "Input past end of file",
     "1A2B:0052"},
    {"directory", "DIR", "Path/File access error", "1A2B:0014"},
};

}  // namespace

TEST(ConfigFailuresTest, EachEndsWithItsReportAndStatusOne) {
  for (const Board& board : kBoards) {
    TempDir dir;
    // The null test comes first because building a std::string from a null pointer is undefined.
    if (board.config && std::string(board.config) == "DIR") {
      dir.makeDirectory("VORMAK.CFG");
    } else if (board.config) {
      dir.write("VORMAK.CFG", board.config);
    }
    // Taken after the setup and before the first run, so anything a run creates or removes shows
    // as a difference.
    const std::set<std::string> before = dir.listing();
    ProgramResult result = runProgram(dir.path(), {ORVALMERE_BIN, "ignored"});
    EXPECT_EQ(result.status, 1) << board.name;
    EXPECT_EQ(result.out, reportLine(board.message, board.address))
        << board.name;
    EXPECT_EQ(dir.listing(), before) << board.name;
    if (board.config && std::string(board.config) != "DIR") {
      EXPECT_EQ(dir.read("VORMAK.CFG"), board.config) << board.name;
    }
    // The dry run fails as the run did, line for line, on both streams.
    for (const char* json : {"--check", "--json"}) {
      // The first pass gives --check twice, the second --check with --json; both are held to the
      // plain run's result.
      ProgramResult check =
          runProgram(dir.path(), {ORVALMERE_BIN, "--check", json});
      EXPECT_EQ(check.status, result.status) << board.name << json;
      EXPECT_EQ(check.out, result.out) << board.name << json;
      EXPECT_EQ(check.err, result.err) << board.name << json;
      EXPECT_EQ(dir.listing(), before) << board.name << json;
    }
  }
}

TEST(ConfigFailuresTest, UnreadableFileIsAnAccessError) {
  if (geteuid() == 0) {
    GTEST_SKIP() << "root reads files whatever their mode; the fake disk "
                    "covers this refusal";
  }
  TempDir dir;
  // Four complete CR LF lines, so the missing read permission is what fails, not an early end of
  // file.
  dir.write("VORMAK.CFG", "A\r\nB\r\n\r\nSTATES\r\n");
  chmod((dir / "VORMAK.CFG").c_str(), 0);
  ProgramResult result = runProgram(dir.path(), {ORVALMERE_BIN});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, reportLine("Path/File access error", "1A2B:0014"));
}
