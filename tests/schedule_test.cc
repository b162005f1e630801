// The nightly run as examples/ gives it: the systemd units verify, and the
// crontab line, run as cron would, writes the bulletin of a sample board.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/support/board.h"
#include "tests/support/process_runner.h"
#include "tests/support/program_finder.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string kExamples = std::string(ORVALMERE_SOURCE_DIR) + "/examples";
// Where the examples put the board and the program.
constexpr char kBoardDirectory[] = "/srv/bbs";
constexpr char kInstalledProgram[] = "/usr/bin/orvalmere";

std::string readExample(const std::string& name) {
  return readWhole(kExamples + "/" + name);
}

// `text` with every `from` replaced by `to`.
std::string replaced(std::string text, const std::string& from,
                     const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The example's board and program swapped for a scratch board and the
// built program.
std::string onScratchBoard(const std::string& text, const TempDir& board) {
  return replaced(replaced(text, kBoardDirectory, board.path()),
                  kInstalledProgram, ORVALMERE_BIN);
}

// The value of `key=` in a unit, "" when it is not set.
std::string unitValue(const std::string& unit, const std::string& key) {
  std::istringstream lines(unit);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  return "";
}

}  // namespace

TEST(ScheduleTest, CrontabLineWritesTheBulletin) {
  std::istringstream lines(readExample("crontab"));
  std::string entry;
  while (std::getline(lines, entry) && (entry.empty() || entry[0] == '#')) {
  }
  // Five time fields, then the command cron gives to the shell.
  std::istringstream fields(entry);
  std::string field;
  for (int i = 0; i < 5; ++i) fields >> field;
  std::string command;
  std::getline(fields, command);

  TempDir board;
  makeBoard(board, kExactNames, 100);
  ProgramResult run = runShell("/", onScratchBoard(command, board));
  ASSERT_EQ(run.status, 0) << command << "\n" << run.out << run.err;
  // Cron mails what a run prints: nothing, when it went well.
  EXPECT_EQ(run.out + run.err, "");
  EXPECT_EQ(board.read(bulletinPath(kExactNames)).size(), 3207u);
}

TEST(ScheduleTest, SystemdUnitsVerify) {
  const std::string service = readExample("orvalmere.service");
  // As the board's user, never as root.
  EXPECT_NE(unitValue(service, "User"), "");
  EXPECT_NE(unitValue(service, "User"), "root");
  EXPECT_EQ(unitValue(service, "WorkingDirectory"), kBoardDirectory);
  EXPECT_EQ(unitValue(service, "ExecStart"), kInstalledProgram);

  const std::string analyze = findProgram("systemd-analyze");
  if (analyze.empty()) GTEST_SKIP() << "systemd-analyze is not installed";
  TempDir units, board;
  units.write("orvalmere.service", onScratchBoard(service, board));
  units.write("orvalmere.timer", readExample("orvalmere.timer"));
  ProgramResult verify =
      runProgram(units.path(), {analyze, "verify", "--man=no",
                                "./orvalmere.service", "./orvalmere.timer"});
  EXPECT_EQ(verify.status, 0) << verify.out << verify.err;
  // A key it does not know is only a warning, naming the unit.
  EXPECT_EQ((verify.out + verify.err).find("orvalmere."), std::string::npos)
      << verify.out << verify.err;
}
