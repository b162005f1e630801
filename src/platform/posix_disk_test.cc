#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/disk.h"

// A file opened for reading never becomes the run's terminal, even when the
// name turned into a terminal after it was checked. A run started by cron or
// systemd has no terminal of its own: opening one without care would make
// it the run's, whose keys (Ctrl-C) and hang-up then reach the run.
TEST(PosixDiskTest, OpeningATerminalDoesNotMakeItTheRunsOwn) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) GTEST_SKIP() << "no pseudo-terminal to open";
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string terminal = ptsname(master);
  const pid_t pid = fork();
  if (pid == 0) {
    // A new session, as a service's process has: no terminal at all.
    if (setsid() < 0) _exit(2);
    PosixDisk disk;
    if (disk.open(terminal, OpenFor::kReading, 0) < 0) _exit(3);
    _exit(::open("/dev/tty", O_RDONLY | O_NOCTTY) < 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  close(master);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the terminal became the child's";
}
