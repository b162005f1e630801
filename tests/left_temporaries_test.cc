// A run killed outright (SIGKILL, a power cut) cannot remove its hidden new
// bulletin. The next run that puts a bulletin in place removes it and names
// it, once it is a minute old and no live run holds its lock. A live run's
// is kept, however old, and so is a young one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/board.h"
#include "tests/support/process_runner.h"
#include "tests/support/syscall_trace.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr long kOld = 120;  // seconds: well past the minute
constexpr char kGen[] = "BBS/GEN";

// The board's directory as the run names it: from the root, with no links.
std::string fromRoot(const TempDir& board) {
  char resolved[PATH_MAX];
  return realpath(board.path().c_str(), resolved) ? resolved : board.path();
}

std::string removedLine(const TempDir& board, const std::string& name) {
  return "orvalmere: " + fromRoot(board) + "/" + kGen + "/" + name +
         ": left by an earlier run, removed\n";
}

// The hidden files in GEN: every name but the bulletin's.
std::set<std::string> hiddenFiles(const TempDir& board) {
  std::set<std::string> names = board.listing(kGen);
  names.erase(std::string(kGen) + "/STATES.BBS");
  return names;
}

}  // namespace

// Three hidden files of the run's naming: one left long ago, one a minute
// old whose lock a live run holds, and one just made.
TEST(KilledRunTest, RemovesOnlyAnOldUnlockedOneAndNamesIt) {
  TempDir board;
  makeBoard(board, kExactNames, 20);
  const std::string gen = std::string(kGen) + "/";
  const std::string kStale = ".STATES.BBS.4242.1a2b3c00.tmp";
  const std::string kHeld = ".STATES.BBS.4243.1a2b3c00.tmp";
  const std::string kYoung = ".STATES.BBS.4244.1a2b3c00.tmp";
  for (const std::string& name : {kStale, kHeld, kYoung}) {
    board.write(gen + name, "a bulletin half written");
  }
  ASSERT_TRUE(board.age(gen + kStale, kOld));
  ASSERT_TRUE(board.age(gen + kHeld, kOld));
  const int held = open((board / (gen + kHeld)).c_str(), O_WRONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  const ProgramResult result = runProgram(board.path(), {ORVALMERE_BIN});
  close(held);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, removedLine(board, kStale));
  EXPECT_EQ(board.read(gen + "STATES.BBS").size(), 3207u);
  EXPECT_EQ(hiddenFiles(board),
            (std::set<std::string>{gen + kHeld, gen + kYoung}));
}

namespace {

// A run under strace, stopped by SIGSTOP once its new bulletin is written
// and synced: alive, holding its hidden file. Ended with SIGKILL.
class StoppedRun {
 public:
  explicit StoppedRun(const TempDir& board) {
    std::vector<std::string> argv = tracedCommand(
        "/dev/null",
        {"-e", "inject=fsync:signal=" + std::to_string(SIGSTOP) + ":when=1"});
    tracer_ = fork();
    if (tracer_ == 0) {
      const int null = open("/dev/null", O_RDWR);
      if (null < 0 || chdir(board.path().c_str()) != 0) _exit(126);
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      const struct rlimit noCore = {0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      std::vector<char*> args;
      for (std::string& arg : argv) args.push_back(arg.data());
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
  }
  ~StoppedRun() {
    kill();
    if (tracer_ > 0) waitpid(tracer_, nullptr, 0);
  }
  StoppedRun(const StoppedRun&) = delete;
  StoppedRun& operator=(const StoppedRun&) = delete;

  // Waits for the run to stop with its whole hidden file in GEN, and gives the
  // file's name there, or "" when it does not within ten seconds.
  std::string waitForStop(const TempDir& board) {
    for (int tries = 0; tries < 1000; ++tries) {
      for (const std::string& path : hiddenFiles(board)) {
        const std::string name = path.substr(std::string(kGen).size() + 1);
        pid_ = static_cast<pid_t>(
            std::atol(name.c_str() + std::string(".STATES.BBS.").size()));
        // Under strace a process shows as stopped at every call too. Its
        // whole bulletin written, the next stop is the one at its sync.
        if (pid_ > 0 && board.read(path).size() == 3207u && isStopped()) {
          return name;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "";
  }
  void kill() {
    if (pid_ > 0) ::kill(pid_, SIGKILL);
    pid_ = 0;
  }
  // Waits for strace to end, once the run is killed.
  void wait() {
    if (tracer_ > 0) waitpid(tracer_, nullptr, 0);
    tracer_ = -1;
  }

 private:
  // Stopped by a signal, or by it under the tracer.
  bool isStopped() const {
    const std::string stat =
        readWhole("/proc/" + std::to_string(pid_) + "/stat");
    const std::size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() &&
           (stat[close + 2] == 'T' || stat[close + 2] == 't');
  }

  pid_t tracer_ = -1;
  pid_t pid_ = 0;
};

}  // namespace

// A live run's hidden file is kept by the next run, even when its time of
// last write says it is old. Killed, the run leaves it, and the next run
// removes it and names it.
TEST(KilledRunTest, KeepsALiveRunsAndRemovesItOnceTheRunIsKilled) {
  const std::string why = straceUnusable();
  if (!why.empty()) GTEST_SKIP() << why;
  TempDir board;
  makeBoard(board, kExactNames, 20);
  const std::string gen = std::string(kGen) + "/";
  StoppedRun live(board);
  const std::string name = live.waitForStop(board);
  ASSERT_FALSE(name.empty()) << "the run did not stop at its sync";
  EXPECT_EQ(board.read(gen + name).size(), 3207u);
  ASSERT_TRUE(board.age(gen + name, kOld));

  const ProgramResult beside = runProgram(board.path(), {ORVALMERE_BIN});
  EXPECT_EQ(beside.status, 0) << beside.err;
  EXPECT_EQ(beside.err, "");
  EXPECT_EQ(hiddenFiles(board), std::set<std::string>{gen + name});

  live.kill();
  live.wait();
  EXPECT_EQ(hiddenFiles(board), std::set<std::string>{gen + name});
  const ProgramResult after = runProgram(board.path(), {ORVALMERE_BIN});
  EXPECT_EQ(after.status, 0) << after.err;
  EXPECT_EQ(after.err, removedLine(board, name));
  EXPECT_EQ(hiddenFiles(board), std::set<std::string>{});
  EXPECT_EQ(board.read(gen + "STATES.BBS").size(), 3207u);
}
