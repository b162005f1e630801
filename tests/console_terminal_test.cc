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
#include "tests/support/reports.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kRecords = 1234;

std::string shellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// Runs a shell command; its standard output, and whether it exited with 0.
std::string runCommand(const std::string& command, bool* ok = nullptr) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    if (ok) *ok = false;
    return output;
  }
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
    output.append(buffer, got);
  }
  const int status = pclose(pipe);
  if (ok) *ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return output;
}

bool haveTmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

// A board in a fresh directory: VORMAK.CFG naming USERS.DAT and STATES.BBS
// in the directory itself, and a user file of kRecords records.
void makeBoard(const TempDir& dir) {
  dir.write("VORMAK.CFG", "Test board\r\nSysop\r\n\r\nSTATES\r\n");
  const char* codes[] = {"212", "416", "999", "305"};
  std::vector<std::string> callers;
  for (int n = 0; n < kRecords; ++n) callers.push_back(codes[n % 4]);
  dir.write("USERS.DAT", userRecords(callers));
}

// A tmux server of its own, with one pane of 80 by 25 that runs a script
// in the board's directory and stays open after the program has ended. The
// script runs `before` first, then the program with the redirection.
class TmuxPane {
 public:
  TmuxPane(const TempDir& dir, const std::string& redirection,
           const std::string& before = "")
      : dir_(dir) {
    static int count = 0;
    socket_ = "orvalmere-test-" + std::to_string(getpid()) + "-" +
              std::to_string(++count);
    // The pane's shell may be any shell: let sh run the script.
    dir_.write("run.sh", before + "\n" + shellQuote(ORVALMERE_BIN) + " " +
                             redirection +
                             "\necho $? > exit-status\nexec sleep 600\n");
    bool ok = false;
    runCommand(tmux() + "new-session -d -x 80 -y 25 -c " +
                   shellQuote(dir_.path()) + " /bin/sh run.sh",
               &ok);
    EXPECT_TRUE(ok) << "tmux did not start";
  }
  ~TmuxPane() { runCommand(tmux() + "kill-server 2>/dev/null"); }

  // Waits for the program to end; its exit status, or -1 after a minute.
  int waitForExit() {
    for (int i = 0; i < 600; ++i) {
      const std::string text = dir_.read("exit-status");
      if (!text.empty() && text.back() == '\n') return std::stoi(text);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ADD_FAILURE() << "the program did not end";
    return -1;
  }

  // Waits until the pane shows the text; false after a minute.
  bool waitForText(const std::string& text) {
    for (int i = 0; i < 600; ++i) {
      if (runCommand(tmux() + "capture-pane -p").find(text) !=
          std::string::npos) {
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  void sendKey(const std::string& key) {
    runCommand(tmux() + "send-keys " + shellQuote(key));
  }

  // The pane as tmux holds it: glyphs, colours and the cursor.
  AnsiScreen screen() {
    std::string lines = runCommand(tmux() + "capture-pane -p -e -N");
    std::string bytes;
    for (char c : lines) {
      if (c == '\n') bytes += '\r';
      bytes += c;
    }
    AnsiScreen screen(26, 80);  // room for the line end after row 25
    screen.feed(bytes);
    return screen;
  }

  // Row and column of the cursor, counted from 1.
  std::pair<int, int> cursor() {
    std::istringstream in(
        runCommand(tmux() + "display-message -p '#{cursor_y} #{cursor_x}'"));
    int row = -1, column = -1;
    in >> row >> column;
    return {row + 1, column + 1};
  }

 private:
  std::string tmux() const {
    return "env -u TMUX tmux -u -L " + shellQuote(socket_) + " -f /dev/null ";
  }

  const TempDir& dir_;
  std::string socket_;
};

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
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempDir board;
  makeBoard(board);
  TmuxPane pane(board, "");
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
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempDir board;
  makeBoard(board);
  std::remove((board / "VORMAK.CFG").c_str());
  TmuxPane pane(board, "");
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
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempDir board;  // no VORMAK.CFG: the run fails at once
  // The program starts only once the keys below wait in the terminal's
  // input: nothing reads them before it does.
  TmuxPane pane(board, "", "while [ ! -e go ]; do sleep 0.1; done");
  pane.sendKey("x");
  pane.sendKey("y");
  pane.sendKey("Enter");
  ASSERT_TRUE(pane.waitForText("xy"));  // the terminal's echo
  board.write("go", "");
  ASSERT_TRUE(pane.waitForText("Hit any key to return to system"));

  // Given the time to take a waiting key, it has not.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_FALSE(board.exists("exit-status"));
  pane.sendKey("z");
  EXPECT_EQ(pane.waitForExit(), 1);
}

TEST(ConsoleTerminalTest, RedirectedStandardInputGetsTheReportButNoPrompt) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempDir board;  // no VORMAK.CFG
  TmuxPane pane(board, "< /dev/null");
  // Ends without a key.
  ASSERT_EQ(pane.waitForExit(), 1);
  const AnsiScreen screen = pane.screen();
  expectBanner(screen);
  const std::string report = std::string("File not found") + kReportWhere;
  EXPECT_EQ(screen.text(3, 1, static_cast<int>(report.size())), report);
  for (int row = 4; row <= 25; ++row) {
    EXPECT_EQ(screen.text(row, 1, 80), std::string(80, ' ')) << "row " << row;
  }
}

TEST(ConsoleTerminalTest, RedirectedStandardErrorGetsNoPainting) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempDir board;
  makeBoard(board);
  TmuxPane pane(board, "2> console.txt");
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
    EXPECT_EQ(result.err, "") << c.what;
    EXPECT_EQ(result.out.find("File not found") != std::string::npos,
              !c.withConfig)
        << c.what;
  }
}

}  // namespace
