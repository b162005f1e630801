// Runs the built program in a real terminal (a tmux pane of 80 by 25) and
// reads the screen back; and with standard error redirected, where nothing
// may be painted.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

#include "tests/support/board.h"
#include "tests/support/fake_terminal.h"
#include "tests/support/process_runner.h"
#include "tests/support/program_finder.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/reports.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tmux_pane.h"

namespace {

constexpr int kRecords = 1234;

// A board in a fresh directory: VORMAK.CFG naming USERS.DAT and STATES.BBS
// in the directory itself, and a user file of kRecords records.
void makeBoard(const TempDir& dir) {
  dir.write("VORMAK.CFG", "Test board\r\nSysop\r\n\r\nSTATES\r\n");
  const char* codes[] = {"212", "416", "999", "305"};
  std::vector<std::string> callers;
  for (int n = 0; n < kRecords; ++n) callers.push_back(codes[n % 4]);
  dir.write("USERS.DAT", userRecords(callers));
}

// A script for the pane: `before`, then the program in the board's
// directory with the redirection.
std::string programScript(const std::string& redirection,
                          const std::string& before = "") {
  return before + "\n" + shellQuote(ORVALMERE_BIN) + " " + redirection +
         "\necho $? > exit-status\nexec sleep 600\n";
}

void expectRun(const AnsiScreen& screen, int row, int from,
               const std::string& text, int foreground, int background) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int column = from + static_cast<int>(i);
    const TerminalCell& cell = screen.cell(row, column);
    EXPECT_EQ(cell.glyph, std::string(1, text[i]))
        << "row " << row << " column " << column;
    EXPECT_EQ(cell.foreground, foreground)
        << "row " << row << " column " << column;
    EXPECT_EQ(cell.background, background)
        << "row " << row << " column " << column;
  }
}

void expectBullet(const AnsiScreen& screen, int row, int foreground) {
  EXPECT_EQ(screen.cell(row, 1).glyph, "\u25a0") << "row " << row;
  EXPECT_EQ(screen.cell(row, 1).foreground, foreground) << "row " << row;
  EXPECT_EQ(screen.cell(row, 1).background, 40) << "row " << row;
}

void expectBanner(const AnsiScreen& screen) {
  expectRun(screen, 1, 1, " Orvalmere v1.5 ", 30, 46);  // black on cyan
  expectRun(screen, 1, 17, " by Dorvane ", 30, 47);     // on light grey
}

TEST(ConsoleTerminalTest, ATerminalShowsTheProgressScreenAfterARun) {
  if (findProgram("tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  TempDir board;
  makeBoard(board);
  TmuxPane pane(board, programScript(""));
  ASSERT_EQ(pane.waitForExit(), 0);
  const AnsiScreen screen = pane.screen();

  expectBanner(screen);
  EXPECT_EQ(screen.text(2, 1, 80), std::string(80, ' '));
  expectBullet(screen, 3, 97);  // white: step 1 done
  expectRun(screen, 3, 2, " Reading Account Number", 93, 40);
  expectRun(screen, 3, 25, " 1234 ", 96, 40);  // light cyan
  expectBullet(screen, 4, 91);                 // light red: step 2 active
  expectRun(screen, 4, 2, " Generating Bulletin", 93, 40);
  for (int row = 5; row <= 25; ++row) {
    EXPECT_EQ(screen.text(row, 1, 80), std::string(80, ' ')) << "row " << row;
  }
  // Below the painted rows, and the colours reset for the shell's prompt.
  EXPECT_EQ(pane.cursor(), std::make_pair(5, 1));
}

TEST(ConsoleTerminalTest, AFailureReportStartsBelowTheCursorInPlainColours) {
  if (findProgram("tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  TempDir board;
  makeBoard(board);
  std::remove((board / "VORMAK.CFG").c_str());
  TmuxPane pane(board, programScript(""));
  ASSERT_TRUE(pane.waitForText("Hit any key to return to system"));
  const AnsiScreen screen = pane.screen();

  expectBanner(screen);
  // The banner left the cursor on row 2: the report's line end takes it to
  // row 3.
  const std::string report = std::string("File not found") + kReportWhere;
  EXPECT_EQ(screen.text(3, 1, static_cast<int>(report.size())), report);
  EXPECT_EQ(screen.cell(3, 1).foreground, 39);
  EXPECT_EQ(screen.cell(3, 1).background, 49);
  EXPECT_EQ(screen.text(5, 1, 31), "Hit any key to return to system");
}

TEST(ConsoleTerminalTest, KeysTypedBeforeThePromptDoNotAnswerIt) {
  if (findProgram("tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  TempDir board;  // no VORMAK.CFG: the run fails at once
  // The program starts only once the keys below wait in the terminal's
  // input: nothing reads them before it does.
  TmuxPane pane(board,
                programScript("", "while [ ! -e go ]; do sleep 0.1; done"));
  pane.sendKeys("x");
  pane.sendKeys("y");
  pane.sendKeys("Enter");
  ASSERT_TRUE(pane.waitForText("xy"));  // the terminal's echo
  board.write("go", "");
  ASSERT_TRUE(pane.waitForText("Hit any key to return to system"));

  // Given the time to take a waiting key, it has not.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_FALSE(board.exists("exit-status"));
  pane.sendKeys("z");
  EXPECT_EQ(pane.waitForExit(), 1);
}

TEST(ConsoleTerminalTest, RedirectedStandardInputGetsTheReportButNoPrompt) {
  if (findProgram("tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  TempDir board;  // no VORMAK.CFG
  TmuxPane pane(board, programScript("< /dev/null"));
  // Ends without a key.
  ASSERT_EQ(pane.waitForExit(), 1);
  const AnsiScreen screen = pane.screen();
  expectBanner(screen);
  const std::string report = std::string("File not found") + kReportWhere;
  EXPECT_EQ(screen.text(3, 1, static_cast<int>(report.size())), report);
  EXPECT_EQ(screen.text(4, 1, 11), "orvalmere: ");
  for (int row = 5; row <= 25; ++row) {
    EXPECT_EQ(screen.text(row, 1, 80), std::string(80, ' ')) << "row " << row;
  }
}

// The line in the host's words comes after the report, below the screen:
// after the key that answers the prompt, or, when the report went to a
// file, below the painted rows instead of over them.
TEST(ConsoleTerminalTest, TheHostsWordsGoBelowTheScreen) {
  if (findProgram("tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  const std::string words = "orvalmere: ";
  const std::string why = "/USERS.DAT: No such file or directory";
  {
    TempDir board;
    makeBoard(board);
    std::remove((board / "USERS.DAT").c_str());
    TmuxPane pane(board, programScript(""));
    ASSERT_TRUE(pane.waitForText("Hit any key to return to system"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(pane.text().find(words), std::string::npos) << pane.text();
    pane.sendKeys("x");
    ASSERT_EQ(pane.waitForExit(), 1);
    const AnsiScreen screen = pane.screen();
    expectRun(screen, 4, 2, " Generating Bulletin", 93, 40);
    const std::string report = std::string("File not found") + kReportWhere;
    EXPECT_EQ(screen.text(6, 1, static_cast<int>(report.size())), report);
    EXPECT_EQ(screen.text(8, 1, 31), "Hit any key to return to system");
    const std::string line = screen.text(9, 1, 80);
    EXPECT_EQ(line.rfind(words, 0), 0u) << line;
    EXPECT_NE(line.find(why), std::string::npos) << line;
  }
  {
    TempDir board;
    makeBoard(board);
    std::remove((board / "USERS.DAT").c_str());
    TmuxPane pane(board, programScript("> report.txt"));
    ASSERT_EQ(pane.waitForExit(), 1);
    EXPECT_EQ(board.read("report.txt"),
              reportLine("File not found", "2C41:0019"));
    const AnsiScreen screen = pane.screen();
    expectRun(screen, 3, 2, " Reading Account Number", 93, 40);
    expectRun(screen, 4, 2, " Generating Bulletin", 93, 40);
    const std::string line = screen.text(5, 1, 80);
    EXPECT_EQ(line.rfind(words, 0), 0u) << line;
    EXPECT_NE(line.find(why), std::string::npos) << line;
    EXPECT_EQ(screen.cell(5, 1).foreground, 39);
  }
}

TEST(ConsoleTerminalTest, RedirectedStandardErrorGetsNoPainting) {
  if (findProgram("tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  TempDir board;
  makeBoard(board);
  TmuxPane pane(board, programScript("2> console.txt"));
  ASSERT_EQ(pane.waitForExit(), 0);
  EXPECT_EQ(board.read("console.txt"), "");
  const AnsiScreen screen = pane.screen();
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(screen.text(row, 1, 80), std::string(80, ' ')) << "row " << row;
  }
}

TEST(ConsoleTerminalTest, WithoutATerminalNoEscapeSequenceIsWritten) {
  struct Case {
    const char* what;
    bool withConfig;
  };
  const Case cases[] = {{"a run", true}, {"a failure", false}};
  for (const Case& c : cases) {
    TempDir board;
    makeBoard(board);
    if (!c.withConfig) std::remove((board / "VORMAK.CFG").c_str());
    const ProgramResult result = runProgram(board.path(), {ORVALMERE_BIN});
    EXPECT_EQ(result.out.find('\x1b'), std::string::npos) << c.what;
    EXPECT_EQ(result.err.find('\x1b'), std::string::npos) << c.what;
    // Only a failure says anything there: its one line in the host's words.
    EXPECT_EQ(result.err.empty(), c.withConfig) << c.what;
    EXPECT_EQ(result.out.find("File not found") != std::string::npos,
              !c.withConfig)
        << c.what;
  }
}

// On a terminal, as TERM and NO_COLOR ask: a terminal that cannot take
// escapes gets none, the run going on as without a terminal; NO_COLOR keeps
// the screen's places and text and drops every colour.
TEST(ConsoleTerminalTest, TermAndNoColorAreHeeded) {
  const struct {
    const char* what;
    const char* term;
    const char* noColour;
    bool painted, coloured;
  } cases[] = {
      {"xterm", "xterm", nullptr, true, true},
      {"NO_COLOR=1", "xterm", "1", true, false},
      {"an empty NO_COLOR", "xterm", "", true, true},
      {"TERM=dumb", "dumb", nullptr, false, false},
      {"TERM unset", nullptr, "1", false, false},
  };
  for (const auto& c : cases) {
    for (const bool fails : {false, true}) {
      const std::string what = std::string(c.what) + (fails ? ", failing" : "");
      TempDir board;
      makeBoard(board);
      if (fails) std::remove((board / "USERS.DAT").c_str());
      PseudoTerminal terminal(80);
      if (!terminal.usable()) GTEST_SKIP() << "no pseudo-terminal to be had";
      ProgramOptions options;
      options.environment = {{"TERM", c.term}, {"NO_COLOR", c.noColour}};
      const ProgramResult result =
          runProgram(board.path(),
                     {"/bin/sh", "-c",
                      shellQuote(ORVALMERE_BIN) + " 2> " +
                          shellQuote(terminal.slavePath())},
                     options);
      const std::string sent = terminal.received();
      EXPECT_EQ(result.status, fails ? 1 : 0) << what;
      EXPECT_EQ(sent.find('\x1b') != std::string::npos, c.painted)
          << what << ": " << sent;
      EXPECT_EQ(holdsSgr(sent), c.coloured) << what << ": " << sent;
      const std::string words = "orvalmere: ";
      EXPECT_EQ(sent.find(words) != std::string::npos, fails) << what;
      if (!c.painted) {
        // Nothing but the line in the host's words, as without a terminal.
        EXPECT_EQ(sent.rfind(words, 0), fails ? 0u : std::string::npos)
            << what << ": " << sent;
        continue;
      }
      AnsiScreen screen(kScreenRows, kScreenColumns);
      screen.feed(sent);
      EXPECT_EQ(screen.text(1, 1, 28), " Orvalmere v1.5  by Dorvane ") << what;
      EXPECT_EQ(screen.text(3, 2, 24), " Reading Account Number") << what;
      EXPECT_EQ(screen.text(4, 2, 21), " Generating Bulletin") << what;
      EXPECT_EQ(screen.text(3, 1, 1), "\u25a0") << what;
      if (!fails) {
        EXPECT_EQ(screen.text(3, 25, 30), " 1234 ") << what;
      }
      const int banner = screen.cell(1, 2).background;
      EXPECT_EQ(banner, c.coloured ? 46 : 49) << what;
      EXPECT_EQ(screen.cell(3, 3).foreground, c.coloured ? 93 : 39) << what;
    }
  }
}

}  // namespace
