// For tests: a tmux server of its own, with one pane of 80 by 25 that runs
// a script with sh in a directory and stays open after it. The script
// writes its status as a line to "exit-status" when it is done, then ends
// in "exec sleep 600".
#ifndef ORVALMERE_TESTS_SUPPORT_TMUX_PANE_H_
#define ORVALMERE_TESTS_SUPPORT_TMUX_PANE_H_

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

#include "tests/support/fake_terminal.h"
#include "tests/support/process_runner.h"
#include "tests/support/temp_dir.h"

class TmuxPane {
 public:
  // Writes the script to run.sh in `dir` and starts it in the pane.
  TmuxPane(const TempDir& dir, const std::string& script) : dir_(dir) {
    static int count = 0;
    socket_ = "orvalmere-test-" + std::to_string(getpid()) + "-" +
              std::to_string(++count);
    // The pane's shell may be any shell: let sh run the script.
    dir_.write("run.sh", script);
    started_ = tmux("new-session -d -x 80 -y 25 -c " + shellQuote(dir_.path()) +
                    " /bin/sh run.sh");
    EXPECT_TRUE(started_) << "tmux did not start";
  }
  ~TmuxPane() { tmux("kill-server"); }
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  bool started() const { return started_; }

  // The status the script wrote, or -1 after a minute.
  int waitForExit() {
    int status = -1;
    waitFor([&] {
      const std::string text = dir_.read("exit-status");
      if (text.empty() || text.back() != '\n') return false;
      status = std::stoi(text);
      return true;
    });
    return status;
  }

  // Waits until `ready` holds; false after a minute.
  template <typename Ready>
  bool waitFor(Ready ready) {
    for (int i = 0; i < 600; ++i) {
      if (ready()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  // Waits until the pane shows the text; false after a minute.
  bool waitForText(const std::string& text) {
    return waitFor(
        [&] { return this->text().find(text) != std::string::npos; });
  }

  std::string text() { return output("capture-pane -p"); }

  // The pane as tmux holds it: glyphs, colours and the cursor.
  AnsiScreen screen() {
    std::string bytes;
    for (char c : output("capture-pane -p -e -N")) {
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
        output("display-message -p '#{cursor_y} #{cursor_x}'"));
    int row = -1, column = -1;
    in >> row >> column;
    return {row + 1, column + 1};
  }

  // The settings of the pane's terminal now, as `stty -a` shows them.
  std::string settings() {
    std::string tty = output("display-message -p '#{pane_tty}'");
    while (!tty.empty() && tty.back() == '\n') tty.pop_back();
    return runShell(".", "stty -a < " + shellQuote(tty)).out;
  }

  // Keys as tmux names them ("x", "Enter", "C-c"), quoted for the shell.
  void sendKeys(const std::string& keys) { tmux("send-keys " + keys); }

 private:
  std::string command(const std::string& arguments) const {
    return "env -u TMUX tmux -u -L " + shellQuote(socket_) + " -f /dev/null " +
           arguments;
  }
  bool tmux(const std::string& arguments) {
    return runShell(".", command(arguments)).status == 0;
  }
  std::string output(const std::string& arguments) {
    return runShell(".", command(arguments)).out;
  }

  const TempDir& dir_;
  std::string socket_;
  bool started_ = false;
};

#endif  // ORVALMERE_TESTS_SUPPORT_TMUX_PANE_H_
