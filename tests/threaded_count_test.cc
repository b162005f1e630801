// A user file large enough to be counted on several threads, on the built
// program: a signal while the threads count ends the run as always, and a
// failed read is one report with every file as it was. strace slows each
// read down, so that the count lasts long enough to be caught.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/threads.h"
#include "tests/support/board.h"
#include "tests/support/syscall_trace.h"
#include "tests/support/temp_dir.h"

namespace {

// Enough records for blocks shared out among threads (16,384 or more).
constexpr int kLargeBoard = 20000;
// Each read then returns 50 ms late: the count lasts a second or more.
const std::vector<std::string> kSlowReads = {"-e",
                                             "inject=pread64:delay_exit=50000"};

// The process id in the first line of a trace, once a read of the user
// file has come back (its records begin with 'x'), or 0 before. A
// sanitizer's runtime reads files of its own at start.
pid_t countingProcess(const std::string& log) {
  const std::string text = readWhole(log);
  if (text.find("\"xxxxxxxx") == std::string::npos) return 0;
  return static_cast<pid_t>(std::strtol(text.c_str(), nullptr, 10));
}

// Sends `signal` to the traced program once it is counting.
void signalWhenCounting(const std::string& log, int signal) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    if (const pid_t pid = countingProcess(log)) {
      kill(pid, signal);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

class ThreadedCountTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string why = straceUnusable();
    if (!why.empty()) GTEST_SKIP() << why;
  }
};

}  // namespace

TEST_F(ThreadedCountTest, ASignalWhileTheThreadsCountEndsTheRunAsAlways) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    TempDir dir;
    makeBoard(dir, kExactNames, kLargeBoard);
    const Snapshot before = Snapshot::of(dir.path());
    TempDir scratch;
    const std::string log = scratch / "trace";
    std::thread sender(signalWhenCounting, log, signal);
    const ProgramResult result = runTraced(dir.path(), log, kSlowReads);
    sender.join();
    EXPECT_EQ(result.status, 128 + signal) << result.out;
    EXPECT_EQ(result.out, "");
    const Snapshot after = Snapshot::of(dir.path());
    EXPECT_TRUE(after == before) << before.differences(after);
    // The count was under way on more than one thread, where there are
    // cores for them.
    const std::string trace = readWhole(log);
    if (usableCores() > 1) {
      EXPECT_NE(trace.find("clone"), std::string::npos) << "no thread started";
    }
  }
}

// A read fails part-way through the count, on whichever thread makes it:
// the helpers are stopped and joined, and the run reports it as always.
TEST_F(ThreadedCountTest, AFailedReadIsOneReportAndChangesNothing) {
  TempDir dir;
  makeBoard(dir, kExactNames, kLargeBoard);
  const Snapshot before = Snapshot::of(dir.path());
  TempDir scratch;
  const ProgramResult result = runTraced(
      dir.path(), scratch / "trace", {"-e", "inject=pread64:error=EIO:when=3"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out.rfind("\r\nDevice I/O error in line", 0), 0u)
      << result.out;
  EXPECT_EQ(result.out.find("\r\n", 2), result.out.size() - 2) << result.out;
  const Snapshot after = Snapshot::of(dir.path());
  EXPECT_TRUE(after == before) << before.differences(after);
}
