#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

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
    const int handle =
        disk.openAt(kCurrentDirectory, terminal, OpenFor::kHandle, 0);
    if (handle < 0 || disk.reopenForReading(handle) < 0) _exit(3);
    _exit(::open("/dev/tty", O_RDONLY | O_NOCTTY) < 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  close(master);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the terminal became the child's";
}

// Without `replace`, a rename never takes the place of a file that is there.
TEST(PosixDiskTest, ARenameThatMayNotReplaceLeavesTheFileThere) {
  char dir[] = "/tmp/posix-disk-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  PosixDisk disk;
  const int handle = disk.openAt(kCurrentDirectory, dir, OpenFor::kHandle, 0);
  ASSERT_GE(handle, 0);
  for (const char* name : {"A", "B"}) {
    const int fd = disk.openAt(handle, name, OpenFor::kNewFile, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(disk.write(fd, name, 1), 1);
    disk.close(fd);
  }
  EXPECT_EQ(disk.renameAt(handle, "A", "B", false), -EEXIST);
  EXPECT_EQ(disk.renameAt(handle, "A", "C", false), 0);
  EXPECT_EQ(disk.renameAt(handle, "C", "B", true), 0);
  std::vector<std::string> names;
  ASSERT_EQ(disk.listDirectory(handle, &names), 0);
  EXPECT_EQ(names.size(), 3u);  // ".", ".." and B
  const int fd = disk.openAt(handle, "B", OpenFor::kHandle, 0);
  const int reading = disk.reopenForReading(fd);
  char byte = 0;
  EXPECT_EQ(disk.read(reading, &byte, 1), 1);
  EXPECT_EQ(byte, 'A');
  for (int open : {reading, fd}) disk.close(open);
  EXPECT_EQ(disk.removeAt(handle, "B"), 0);
  disk.close(handle);
  EXPECT_EQ(rmdir(dir), 0);
}
