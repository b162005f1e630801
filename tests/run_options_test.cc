// orvalmere's command line: help and version run nothing, an unknown option
// is refused before any file is opened, and any other argument is ignored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/board.h"
#include "tests/support/process_runner.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr char kUsage[] =
    "usage: orvalmere [--area-codes=listed|current] [--help] [--version]\n";

enum class Shows { kNothing, kHelp, kVersion };

}  // namespace

// In a board's directory, every case but a run leaves every file as it was:
// no bulletin, and no user file made.
TEST(RunOptionsTest, OnlyARunTouchesTheBoard) {
  const struct {
    std::vector<std::string> arguments;
    int status;
    Shows shows;
    bool refused;  // the usage line on standard error
    bool runs;
  } kCases[] = {
      {{"--help"}, 0, Shows::kHelp, false, false},
      {{"-h"}, 0, Shows::kHelp, false, false},
      {{"--help", "--bogus"}, 0, Shows::kHelp, false, false},
      {{"3", "--area-codes=current", "--help"}, 0, Shows::kHelp, false, false},
      {{"--version"}, 0, Shows::kVersion, false, false},
      {{"--version", "--help"}, 0, Shows::kVersion, false, false},
      {{"--bogus"}, 2, Shows::kNothing, true, false},
      {{"--bogus", "--help"}, 2, Shows::kNothing, true, false},
      {{"-"}, 2, Shows::kNothing, true, false},
      {{"--"}, 2, Shows::kNothing, true, false},
      {{"-1"}, 2, Shows::kNothing, true, false},
      {{"--area-codes"}, 2, Shows::kNothing, true, false},
      {{"--area-codes=today"}, 2, Shows::kNothing, true, false},
      {{"--area-codes=CURRENT"}, 2, Shows::kNothing, true, false},
      {{"3", "--area-codes=current", "-x"}, 2, Shows::kNothing, true, false},
      // The node number a board's event line passes, and the tables.
      {{"3"}, 0, Shows::kNothing, false, true},
      {{"--area-codes=current"}, 0, Shows::kNothing, false, true},
      {{"node", "--area-codes=listed", ""}, 0, Shows::kNothing, false, true},
  };
  for (const auto& c : kCases) {
    std::string shown;
    for (const std::string& argument : c.arguments) shown += argument + " ";
    SCOPED_TRACE(shown);
    TempDir dir;
    makeBoard(dir, kExactNames);
    const Snapshot before = Snapshot::of(dir.path());
    std::vector<std::string> command = {ORVALMERE_BIN};
    command.insert(command.end(), c.arguments.begin(), c.arguments.end());
    const ProgramResult result = runProgram(dir.path(), command);

    EXPECT_EQ(result.status, c.status) << result.out << result.err;
    EXPECT_EQ(result.err, c.refused ? kUsage : "");
    switch (c.shows) {
      case Shows::kNothing:
        EXPECT_EQ(result.out, "");
        break;
      case Shows::kHelp:
        EXPECT_EQ(result.out.substr(0, sizeof kUsage - 1), kUsage);
        EXPECT_NE(result.out.find("--area-codes=current"), std::string::npos);
        break;
      case Shows::kVersion:
        EXPECT_EQ(result.out, "orvalmere (Orvalmere) " ORVALMERE_VERSION "\n");
        break;
    }
    const Snapshot after = Snapshot::of(dir.path());
    if (c.runs) {
      EXPECT_EQ(dir.read(bulletinPath(kExactNames)).size(), 3207u);
    } else {
      EXPECT_TRUE(after == before) << before.differences(after);
    }
  }
}

// Where there is no board, help and version still work and make nothing.
TEST(RunOptionsTest, HelpAndVersionNeedNoBoard) {
  for (const char* option : {"--help", "--version", "--bogus"}) {
    SCOPED_TRACE(option);
    TempDir dir;
    const ProgramResult result =
        runProgram(dir.path(), {ORVALMERE_BIN, option});
    EXPECT_EQ(result.status, std::string(option) == "--bogus" ? 2 : 0);
    EXPECT_EQ(result.out.find("File not found"), std::string::npos);
    EXPECT_TRUE(dir.listing().empty());
  }
}
