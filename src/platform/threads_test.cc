/*
 * Checks that helper threads block signals without changing the caller's mask, and that the core
 * count follows the affinity. In the signal test, atomic flags carry the result from the handler
 * to the waiting thread. Signal action and affinity are put back at the end, because they would
 * otherwise carry over into later tests in the process.
 */
#include "platform/threads.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <atomic>
#include <chrono>

namespace {

std::atomic<bool> handled{false};
std::atomic<bool> handledOnHelper{false};
// Each thread has its own copy, and only the helper sets its copy to true.
thread_local bool onHelper = false;

void noteSignal(int) {
  // Stored before `handled`, so a waiter that sees `handled` true also sees which thread ran the
  // handler.
  handledOnHelper.store(onHelper);
  handled.store(true);
}

bool blocks(const sigset_t& mask, int signal) {
  return sigismember(&mask, signal) == 1;
}

}  // namespace

TEST(HelperThreadTest, BlocksEverySignalAndLeavesTheCallersMask) {
  sigset_t before;
  // With a null new set the call changes nothing and only reports the current mask.
  ASSERT_EQ(pthread_sigmask(SIG_SETMASK, nullptr, &before), 0);
  sigset_t seen;
  sigemptyset(&seen);
  std::thread helper = startHelperThread(
      [&seen] { pthread_sigmask(SIG_SETMASK, nullptr, &seen); });
  helper.join();
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM}) {
    EXPECT_TRUE(blocks(seen, signal)) << "signal " << signal;
  }
  sigset_t after;
  ASSERT_EQ(pthread_sigmask(SIG_SETMASK, nullptr, &after), 0);
  for (int signal = 1; signal < 32; ++signal) {
    EXPECT_EQ(blocks(after, signal), blocks(before, signal))
        << "signal " << signal;
  }
}

// A signal sent to the process while a helper runs reaches the thread that
// started the helper, which can handle it as the run always did.
TEST(HelperThreadTest, ASignalToTheProcessGoesToTheStartingThread) {
  struct sigaction action = {};
  action.sa_handler = noteSignal;
  sigemptyset(&action.sa_mask);
  struct sigaction saved;
  ASSERT_EQ(sigaction(SIGUSR1, &action, &saved), 0);
  handled = false;
  std::atomic<bool> started{false};
  std::atomic<bool> stop{false};
  std::thread helper = startHelperThread([&] {
    // Set before `started`, so no signal is sent until the helper can be recognised.
    onHelper = true;
    started = true;
    while (!stop) std::this_thread::yield();
  });
  while (!started) std::this_thread::yield();
  for (int i = 0; i < 20; ++i) {
    handled = false;
    ASSERT_EQ(kill(getpid(), SIGUSR1), 0);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The deadline turns a signal that never arrives into a failed assertion instead of a hang.
    while (!handled && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::yield();
    }
    ASSERT_TRUE(handled);
    EXPECT_FALSE(handledOnHelper);
  }
  stop = true;
  helper.join();
  sigaction(SIGUSR1, &saved, nullptr);
}

TEST(UsableCoresTest, FollowsTheAffinity) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(usableCores(), static_cast<unsigned>(CPU_COUNT(&all)));
  // Picks a core the process may use; with an affinity of cores 2 and 3, core 0 could not be
  // relied on.
  int first = 0;
  while (!CPU_ISSET(first, &all)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(usableCores(), 1u);
  ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
}
