// Every signal whose default ends the process (SIGINT, SIGTERM, SIGHUP,
// SIGQUIT and the rest) ends a run as it would (status 128 + the signal's
// number), and leaves every file as it was: the new bulletin is removed,
// the earlier one stands. In a terminal, the colours and the
// terminal's settings are put back. The built program is stopped at a
// chosen system call by strace, which delivers the signal there; a real
// stack overflow comes from a library loaded into the program. Ctrl-Z at
// the key wait only stops the run, with the terminal as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/board.h"
#include "tests/support/fake_terminal.h"
#include "tests/support/process_runner.h"
#include "tests/support/program_finder.h"
#include "tests/support/syscall_trace.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tmux_pane.h"

namespace {

struct Interrupt {
  int signal;
  const char* name;
  // strace and the shell take the number, which the real-time signals
  // have no fixed name for.
  std::string number() const { return std::to_string(signal); }
};

// The faults' own signals too (SIGSEGV to SIGSTKFLT), sent here as by kill;
// a real fault, a stack overflow, is further below.
const Interrupt kInterrupts[] = {
    {SIGINT, "SIGINT"},       {SIGTERM, "SIGTERM"},   {SIGHUP, "SIGHUP"},
    {SIGQUIT, "SIGQUIT"},     {SIGUSR1, "SIGUSR1"},   {SIGUSR2, "SIGUSR2"},
    {SIGALRM, "SIGALRM"},     {SIGXCPU, "SIGXCPU"},   {SIGVTALRM, "SIGVTALRM"},
    {SIGPROF, "SIGPROF"},     {SIGIO, "SIGIO"},       {SIGPWR, "SIGPWR"},
    {SIGSYS, "SIGSYS"},       {SIGRTMIN, "SIGRTMIN"}, {SIGRTMAX, "SIGRTMAX"},
    {SIGSEGV, "SIGSEGV"},     {SIGBUS, "SIGBUS"},     {SIGILL, "SIGILL"},
    {SIGFPE, "SIGFPE"},       {SIGABRT, "SIGABRT"},   {SIGTRAP, "SIGTRAP"},
    {SIGSTKFLT, "SIGSTKFLT"},
};

// In a terminal, a few: each takes a second.
const Interrupt kTerminalInterrupts[] = {{SIGINT, "SIGINT"},
                                         {SIGQUIT, "SIGQUIT"},
                                         {SIGTERM, "SIGTERM"},
                                         {SIGHUP, "SIGHUP"},
                                         {SIGUSR1, "SIGUSR1"}};

// Where a run is stopped: a system call on the board's files, found in the
// trace of a successful run.
struct StopPoint {
  const char* what;
  const char* syscall;
  int nth;         // among those on the board; 0: the last before the rename
  bool committed;  // the new bulletin is in place by then
  const char* naming = "";  // counting only the calls whose line holds this
};

constexpr StopPoint kStopPoints[] = {
    {"counting, at the second block of records", "pread64", 2, false},
    // The signal is held until the new file is registered for removal.
    {"creating the new bulletin", "openat", 1, false, ".tmp\""},
    {"writing the bulletin", "write", 1, false},
    {"making the bulletin durable", "fsync", 1, false},
    {"closing the new bulletin", "close", 0, false},
    {"renaming the new bulletin over the old", "renameat", 1, true},
};

class InterruptionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string why = straceUnusable();
    if (!why.empty()) GTEST_SKIP() << why;
    TempDir dir;
    makeBoard(dir, kExactNames);
    TempDir scratch;
    const Snapshot before = Snapshot::of(dir.path());
    ProgramResult result = runTraced(dir.path(), scratch / "trace", {});
    ASSERT_EQ(result.status, 0) << result.out;
    successful_ = before.with(bulletinPath(kExactNames),
                              dir.read(bulletinPath(kExactNames)));
    calls_ = boardCalls(readWhole(scratch / "trace"));
  }

  // The strace option that sends `signal` at the stop point.
  std::string injection(const StopPoint& point, const Interrupt& interrupt) {
    std::vector<const TracedCall*> named;
    for (const TracedCall& call : calls_) {
      if (call.name.rfind("rename", 0) == 0 && point.nth == 0) break;
      if (call.name == point.syscall &&
          call.line.find(point.naming) != std::string::npos) {
        named.push_back(&call);
      }
    }
    const std::size_t index =
        point.nth == 0 ? named.size() - 1 : std::size_t(point.nth - 1);
    EXPECT_LT(index, named.size()) << point.syscall;
    if (index >= named.size()) return "";
    const TracedCall* call = named[index];
    return "inject=" + call->name + ":signal=" + interrupt.number() +
           ":when=" + std::to_string(call->occurrence);
  }

  Snapshot successful_;
  std::vector<TracedCall> calls_;
};

// A script for the pane: `command` between two notes of the terminal's
// settings, then "AFTER" written in the terminal's current colours. A trap
// with a command (not an ignored signal) lets the script live on after a
// Ctrl-C or Ctrl-\, while the program still gets the signal's default. No
// core file from SIGQUIT: it would be a new file.
std::string settingsScript(const std::string& command) {
  return "trap : INT QUIT\nulimit -c 0\n"
         "stty -g > stty-before\n" +
         command +
         "\necho $? > status.tmp\n"
         "stty -g > stty-after\nprintf AFTER\n"
         "mv status.tmp exit-status\nexec sleep 600\n";
}

std::string quoted(const std::vector<std::string>& argv) {
  std::string line;
  for (const std::string& arg : argv) line += " '" + arg + "'";
  return line;
}

// The terminal was left as it was found: same settings, and text written
// after the run comes out in the default colours.
void expectTerminalRestored(TmuxPane& pane, const TempDir& dir) {
  EXPECT_EQ(dir.read("stty-after"), dir.read("stty-before"));
  ASSERT_TRUE(pane.waitFor(
      [&] { return pane.text().find("AFTER") != std::string::npos; }));
  const AnsiScreen screen = pane.screen();
  bool found = false;
  for (int row = 1; row <= 25 && !found; ++row) {
    const std::string text = screen.text(row, 1, 80);
    const std::size_t at = text.find("AFTER");
    if (at == std::string::npos) continue;
    found = true;
    const TerminalCell& cell = screen.cell(row, static_cast<int>(at) + 1);
    EXPECT_EQ(cell.foreground, 39) << "row " << row;
    EXPECT_EQ(cell.background, 49) << "row " << row;
  }
  EXPECT_TRUE(found);
}

// A run on the sample board in a terminal that `signal` ended, once the
// banner had been painted in colour: its status, the terminal as it was
// found, and the board as it was before the run.
void expectEndedInTerminal(TmuxPane& pane, const TempDir& dir,
                           const Snapshot& before, int signal) {
  EXPECT_EQ(pane.waitForExit(), 128 + signal);
  expectTerminalRestored(pane, dir);
  EXPECT_NE(pane.text().find("Orvalmere v1.5"), std::string::npos)
      << pane.text();
  const Snapshot after =
      Snapshot::of(dir.path())
          .without({"run.sh", "stty-before", "stty-after", "exit-status"});
  EXPECT_TRUE(after == before) << before.differences(after);
}

// Whether `stty -a` output has the flag set ("echo"), not cleared ("-echo").
bool settingOn(const std::string& settings, const std::string& flag) {
  std::istringstream words(settings);
  std::string word;
  while (words >> word) {
    if (word == flag) return true;
  }
  return false;
}

// The program linked dynamically, with the library whose fsync overflows the
// stack, under a small stack limit; in a sanitizer build the overflow is
// left to the program's own handler, and the library may come before the
// sanitizer's.
const char kOverflowCommand[] =
    "ulimit -s 256; LD_PRELOAD=\"$1\" "
    "ASAN_OPTIONS=detect_leaks=0:handle_segv=0:verify_asan_link_order=0 "
    "exec \"$0\"";

}  // namespace

TEST_F(InterruptionTest, EndsTheRunAndLeavesEveryFileAsItWas) {
  for (const StopPoint& point : kStopPoints) {
    for (const Interrupt& interrupt : kInterrupts) {
      SCOPED_TRACE(std::string(interrupt.name) + " while " + point.what);
      TempDir dir;
      makeBoard(dir, kExactNames);
      const Snapshot before = Snapshot::of(dir.path());
      TempDir scratch;
      ProgramResult result = runTraced(dir.path(), scratch / "trace",
                                       {"-e", injection(point, interrupt)});
      EXPECT_EQ(result.status, 128 + interrupt.signal);
      EXPECT_EQ(result.out, "");
      const Snapshot after = Snapshot::of(dir.path());
      // Once renamed, the new bulletin is complete and stays.
      const Snapshot& expected = point.committed ? successful_ : before;
      EXPECT_TRUE(after == expected) << expected.differences(after);
    }
  }
}

// Whoever starts the run may mean a signal not to stop it (nohup, the
// background jobs of a script): a signal ignored at the start stays ignored.
TEST_F(InterruptionTest, ASignalIgnoredAtTheStartDoesNotStopTheRun) {
  for (const Interrupt& interrupt : kInterrupts) {
    SCOPED_TRACE(interrupt.name);
    TempDir dir;
    makeBoard(dir, kExactNames);
    TempDir scratch;
    const std::string trap = "trap '' " + interrupt.number() + "; exec \"$@\"";
    ProgramResult result =
        runTraced(dir.path(), scratch / "trace",
                  {"-e", injection(kStopPoints[2], interrupt)},
                  {"/bin/sh", "-c", trap, "sh"});
    EXPECT_EQ(result.status, 0);
    const Snapshot after = Snapshot::of(dir.path());
    EXPECT_TRUE(after == successful_) << successful_.differences(after);
  }
}

TEST_F(InterruptionTest, InATerminalTheColoursAndSettingsAreRestored) {
  if (findProgram("tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  for (const Interrupt& interrupt : kTerminalInterrupts) {
    SCOPED_TRACE(interrupt.name);
    TempDir dir;
    makeBoard(dir, kExactNames);
    const Snapshot before = Snapshot::of(dir.path());
    TempDir scratch;
    TmuxPane pane(
        dir,
        settingsScript(quoted(tracedCommand(
            scratch / "trace", {"-e", injection(kStopPoints[0], interrupt)}))));
    ASSERT_TRUE(pane.started());
    expectEndedInTerminal(pane, dir, before, interrupt.signal);
  }
}

// The failure prompt waits for a key with the terminal in raw mode; a
// signal during the wait puts the terminal's settings back.
TEST_F(InterruptionTest, TheKeyWaitPutsTheTerminalSettingsBack) {
  if (findProgram("tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  for (const Interrupt& interrupt : kTerminalInterrupts) {
    SCOPED_TRACE(interrupt.name);
    TempDir dir;  // no VORMAK.CFG: the run fails at once
    TmuxPane pane(dir, settingsScript("sh -c 'echo $$ > pid; exec \"$0\"' '" +
                                      std::string(ORVALMERE_BIN) + "'"));
    ASSERT_TRUE(pane.started());
    ASSERT_TRUE(pane.waitFor([&] {
      return pane.settings().find("-icanon") != std::string::npos;
    })) << "the key wait never set the terminal to raw mode";
    if (interrupt.signal == SIGINT) {
      pane.sendKeys("C-c");
    } else if (interrupt.signal == SIGQUIT) {
      pane.sendKeys("'C-\\'");
    } else {
      kill(std::stoi(dir.read("pid")), interrupt.signal);
    }
    EXPECT_EQ(pane.waitForExit(), 128 + interrupt.signal);
    expectTerminalRestored(pane, dir);
  }
}

// A real stack overflow while the new bulletin is made durable: the
// handler runs on a stack of its own, so the new bulletin is removed, the
// terminal is put back and the run ends as SIGSEGV would, status 128 + 11.
// Without it the kernel has nowhere to run the handler and ends the run
// with the new bulletin left behind.
TEST(StackOverflowTest, EndsTheRunAndLeavesEveryFileAsItWas) {
  TempDir dir;
  makeBoard(dir, kExactNames);
  const Snapshot before = Snapshot::of(dir.path());
  const ProgramResult result = runProgram(
      dir.path(), {"/bin/sh", "-c", kOverflowCommand, ORVALMERE_DYNAMIC_BIN,
                   ORVALMERE_OVERFLOW_PRELOAD});
  EXPECT_EQ(result.status, 128 + SIGSEGV) << result.err;
  EXPECT_EQ(result.out, "");
  const Snapshot after = Snapshot::of(dir.path());
  EXPECT_TRUE(after == before) << before.differences(after);
}

TEST(StackOverflowTest, InATerminalTheColoursAndSettingsAreRestored) {
  if (findProgram("tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  makeBoard(dir, kExactNames);
  const Snapshot before = Snapshot::of(dir.path());
  TmuxPane pane(dir, settingsScript("(sh -c " + shellQuote(kOverflowCommand) +
                                    quoted({ORVALMERE_DYNAMIC_BIN,
                                            ORVALMERE_OVERFLOW_PRELOAD}) +
                                    ")"));
  ASSERT_TRUE(pane.started());
  expectEndedInTerminal(pane, dir, before, SIGSEGV);
}

// Ctrl-Z at the key wait stops the run as any job, and the shell that takes
// over finds the terminal as it was (echo, whole lines); `fg` makes it raw
// again, and the run still waits for its key. The script's shell runs with
// job control (set -m), so a stopped job gives it the terminal back.
TEST(StopAtTheKeyWaitTest, CtrlZGivesTheTerminalBackAndFgTakesItUpAgain) {
  if (findProgram("tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;  // no VORMAK.CFG: the run fails at once
  TmuxPane pane(dir, settingsScript("set -m\n" + shellQuote(ORVALMERE_BIN) +
                                    "\nstty -a > stty-stopped.tmp\n"
                                    "mv stty-stopped.tmp stty-stopped\nfg"));
  ASSERT_TRUE(pane.started());
  const auto raw = [&] {
    const std::string settings = pane.settings();
    return !settingOn(settings, "icanon") && !settingOn(settings, "echo");
  };
  ASSERT_TRUE(pane.waitFor(raw)) << "the key wait never set raw mode";
  pane.sendKeys("C-z");
  ASSERT_TRUE(pane.waitFor([&] { return dir.exists("stty-stopped"); }))
      << "Ctrl-Z did not stop the run";
  const std::string stopped = dir.read("stty-stopped");
  EXPECT_TRUE(settingOn(stopped, "icanon")) << stopped;
  EXPECT_TRUE(settingOn(stopped, "echo")) << stopped;

  ASSERT_TRUE(pane.waitFor(raw)) << "fg did not make the terminal raw again";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_FALSE(dir.exists("exit-status")) << "the run no longer waits";
  // A key sent while the wait's short pause still runs is dropped, and a
  // loaded machine may stretch it: a key each second until one is taken.
  int tries = 0;
  ASSERT_TRUE(pane.waitFor([&] {
    if (tries++ % 10 == 0) pane.sendKeys("x");
    return dir.exists("exit-status");
  })) << "no key ended the wait";
  EXPECT_EQ(pane.waitForExit(), 1);
  expectTerminalRestored(pane, dir);
}

// A report written to a pipe whose reader has gone is a write error like
// any other: ignored, and the run ends with status 1, not by SIGPIPE.
TEST(BrokenPipeTest, AReportNobodyReadsStillEndsWithStatusOne) {
  TempDir dir;  // no VORMAK.CFG: the run fails at once
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);  // before the fork: no reader anywhere
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGPIPE, SIG_DFL);  // as a shell starts a pipeline's commands
    const int null = open("/dev/null", O_RDWR);
    if (chdir(dir.path().c_str()) != 0) _exit(126);
    dup2(null, 0);
    dup2(ends[1], 1);
    dup2(null, 2);
    execl(ORVALMERE_BIN, ORVALMERE_BIN, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(ends[1]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_TRUE(Snapshot::of(dir.path()) == Snapshot());
}
