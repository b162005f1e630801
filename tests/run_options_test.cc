// orvalmere's command line: help and version run nothing, an unknown option
// is refused before any file is opened, and any other argument is ignored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/board.h"
#include "tests/support/process_runner.h"
#include "tests/support/temp_dir.h"

namespace {

// Runs the built program as a child process, one command line at a time, and judges it by its exit
// status, its two output streams and what it did to the directory it ran in. The main test is a
// table whose rows share one loop: make a board, take a snapshot, run, compare. The other two
// tests use an empty directory, one to look further into the version text and one to show that
// help, version and a refusal need no board.
constexpr char kUsage[] =
    "Usage: orvalmere [-C DIR] [--area-codes=listed|current] [NODE]\n";
// Kept out of the table's rows: the loop appends it to the expected error text of each row whose
// status is 2.
constexpr char kTry[] = "Try 'orvalmere --help' for more information.\n";

// What a row's standard output must look like. kNothing demands that it be empty; the others pin
// its first line, so the text below can change without touching the table.
enum class Shows { kNothing, kHelp, kVersion, kDryRun, kDryRunJson };

// Keeps the newline, so "a\nb" gives "a\n". With no newline, find gives npos, adding 1 wraps to 0
// and the result is empty, so an unfinished line never equals an expected one.
std::string firstLine(const std::string& text) {
  return text.substr(0, text.find('\n') + 1);
}

}  // namespace

// In a board's directory, every case but a run leaves every file as it was:
// no bulletin, and no user file made. A refusal is its line (and for a
// wrong argument, the valid ones), then the hint.
TEST(RunOptionsTest, OnlyARunTouchesTheBoard) {
  const std::string valid = "Valid arguments are: 'listed', 'current'\n";
  const struct {
    // Without the program's own path, which the loop puts in front.
    std::vector<std::string> arguments;
    int status;
    Shows shows;
    std::string err;  // whole, but for the hint after a refusal
    // True when a new bulletin must be written. Status 0 alone cannot tell, since help, version
    // and the dry runs end with it too.
    bool runs;
  } kCases[] = {
      {{"--help"}, 0, Shows::kHelp, "", false},
      {{"-h"}, 0, Shows::kHelp, "", false},
      {{"--he"}, 0, Shows::kHelp, "", false},
      {{"--help", "--bogus"}, 0, Shows::kHelp, "", false},
      {{"3", "--area-codes=current", "--help"}, 0, Shows::kHelp, "", false},
      {{"--version"}, 0, Shows::kVersion, "", false},
      {{"--v"}, 0, Shows::kVersion, "", false},
      {{"--version", "--help"}, 0, Shows::kVersion, "", false},
      {{"--bogus"},
       2,
       Shows::kNothing,
       "orvalmere: unrecognized option '--bogus'\n",
       false},
      {{"--bogus", "--help"},
       2,
       Shows::kNothing,
       "orvalmere: unrecognized option '--bogus'\n",
       false},
      {{"-1"}, 2, Shows::kNothing, "orvalmere: invalid option -- '1'\n", false},
      {{"--area-codes"},
       2,
       Shows::kNothing,
       "orvalmere: option '--area-codes' requires an argument\n",
       false},
      {{"-C"},
       2,
       Shows::kNothing,
       "orvalmere: option requires an argument -- 'C'\n",
       false},
      {{"--directory"},
       2,
       Shows::kNothing,
       "orvalmere: option '--directory' requires an argument\n",
       false},
      {{"-C", "/nonexistent", "--bogus"},
       2,
       Shows::kNothing,
       "orvalmere: unrecognized option '--bogus'\n",
       false},
      {{"-C", "/nonexistent", "--help"}, 0, Shows::kHelp, "", false},
      {{"--help=yes"},
       2,
       Shows::kNothing,
       "orvalmere: option '--help' doesn't allow an argument\n",
       false},
      {{"--area-codes=today"},
       2,
       Shows::kNothing,
       "orvalmere: invalid argument 'today' for '--area-codes'\n" + valid,
       false},
      {{"--area-codes=Current"},
       2,
       Shows::kNothing,
       "orvalmere: invalid argument 'Current' for '--area-codes'\n" + valid,
       false},
      {{"--area", "CURRENT"},
       2,
       Shows::kNothing,
       "orvalmere: invalid argument 'CURRENT' for '--area-codes'\n" + valid,
       false},
      {{"--area-codes="},
       2,
       Shows::kNothing,
       "orvalmere: ambiguous argument '' for '--area-codes'\n" + valid,
       false},
      {{"3", "--area-codes=current", "-x"},
       2,
       Shows::kNothing,
       "orvalmere: invalid option -- 'x'\n",
       false},
      // The node number a board's event line passes, and the tables, in
      // each form the system's tools take.
      {{"3"}, 0, Shows::kNothing, "", true},
      {{"-"}, 0, Shows::kNothing, "", true},
      {{"--", "-3"}, 0, Shows::kNothing, "", true},
      {{"--area-codes=current"}, 0, Shows::kNothing, "", true},
      {{"--area-codes", "current"}, 0, Shows::kNothing, "", true},
      {{"--area=cur", "3"}, 0, Shows::kNothing, "", true},
      {{"node", "--area-codes=listed", ""}, 0, Shows::kNothing, "", true},
      // The dry run, which touches nothing either.
      {{"--check"}, 0, Shows::kDryRun, "", false},
      {{"3", "--che", "--area-codes=current"}, 0, Shows::kDryRun, "", false},
      {{"--json", "--check"}, 0, Shows::kDryRunJson, "", false},
      {{"--json"},
       2,
       Shows::kNothing,
       "orvalmere: option '--json' needs '--check'\n",
       false},
      {{"--json", "--help"}, 0, Shows::kHelp, "", false},
      {{"-C", "."}, 0, Shows::kNothing, "", true},
  };
  for (const auto& c : kCases) {
    std::string shown;
    for (const std::string& argument : c.arguments) shown += argument + " ";
    SCOPED_TRACE(shown);
    // A fresh directory for each row, so that a bulletin written by one row cannot be taken for
    // the work of the next.
    TempDir dir;
    makeBoard(dir, kExactNames);
    // Taken after the board is made and before the program starts; any other order would count the
    // board's own files as changes or miss the program's.
    const Snapshot before = Snapshot::of(dir.path());
    std::vector<std::string> command = {ORVALMERE_BIN};
    command.insert(command.end(), c.arguments.begin(), c.arguments.end());
    const ProgramResult result = runProgram(dir.path(), command);

    EXPECT_EQ(result.status, c.status) << result.out << result.err;
    // The whole stream is compared, so a row with status 0 must print no error at all, and "-1"
    // must print its one line and then the hint.
    EXPECT_EQ(result.err, c.status == 2 ? c.err + kTry : c.err);
    switch (c.shows) {
      case Shows::kNothing:
        EXPECT_EQ(result.out, "");
        break;
      case Shows::kHelp:
        EXPECT_EQ(firstLine(result.out), kUsage);
        // The usage line has "--area-codes=listed|current", which does not contain this text, so a
        // match must come from the help below it.
        EXPECT_NE(result.out.find("--area-codes=current"), std::string::npos);
        break;
      case Shows::kVersion:
        EXPECT_EQ(firstLine(result.out),
                  "orvalmere (Orvalmere) " ORVALMERE_VERSION "\n");
        break;
      case Shows::kDryRun:
        EXPECT_EQ(firstLine(result.out),
                  "A dry run: no file is written or made.\n");
        break;
      case Shows::kDryRunJson:
        EXPECT_EQ(firstLine(result.out), "{\n");
        break;
    }
    const Snapshot after = Snapshot::of(dir.path());
    if (c.runs) {
      // The board starts with an earlier bulletin of 21 bytes, so this size shows that the run
      // replaced it.
      EXPECT_EQ(dir.read(bulletinPath(kExactNames)).size(), 3207u);
    } else {
      // Compares names, modes and bytes; on failure the message lists each name as gone, changed
      // or new.
      EXPECT_TRUE(after == before) << before.differences(after);
    }
  }
}

// The version names the area codes' data, the copyright and the licence.
TEST(RunOptionsTest, VersionSaysWhatARunIsMadeOf) {
  TempDir dir;
  const ProgramResult result =
      runProgram(dir.path(), {ORVALMERE_BIN, "--version"});
  EXPECT_EQ(result.status, 0);
  // The leading newline ties the text to the start of a line, and the match stops before the
  // library's version, so an upgrade does not break it.
  EXPECT_NE(result.out.find("\nArea codes: listed, of mid-1995; current, from "
                            "libphonenumber "),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("\nCopyright (c) 2026 The Orvalmere developers."),
            std::string::npos);
  EXPECT_NE(result.out.find("\nLicence: MIT."), std::string::npos);
}

// Where there is no board, help and version still work and make nothing.
TEST(RunOptionsTest, HelpAndVersionNeedNoBoard) {
  for (const char* option : {"--help", "--version", "--bogus"}) {
    SCOPED_TRACE(option);
    TempDir dir;
    const ProgramResult result =
        runProgram(dir.path(), {ORVALMERE_BIN, option});
    // The option is made a std::string because comparing two char pointers would compare
    // addresses, not text.
    EXPECT_EQ(result.status, std::string(option) == "--bogus" ? 2 : 0);
    EXPECT_EQ(result.out.find("File not found"), std::string::npos);
    EXPECT_TRUE(dir.listing().empty());
  }
}
