#include "platform/posix_disk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

// A file opened for reading never becomes the run's terminal, even when the
// name became a terminal after it was checked. A run started by cron or systemd
// has no terminal. Opening one carelessly would make it the run's, and its keys
// (Ctrl-C) and hang-up would then reach the run.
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
  ASSERT_EQ(
      disk.readDirectory(
          handle, [&](std::string_view name) { names.emplace_back(name); }),
      0);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "B"}));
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

// What the walk asks of a name's handle: how many names its file has, and
// whether a link is on a proc file system, where it leads to wherever its
// process is.
TEST(PosixDiskTest, TellsLinkCountsAndProcLinks) {
  char dir[] = "/tmp/posix-disk-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string file = std::string(dir) + "/F";
  const std::string second = std::string(dir) + "/G";
  const int made = ::open(file.c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(made, 0);
  ::close(made);
  ASSERT_EQ(link(file.c_str(), second.c_str()), 0);
  PosixDisk disk;
  const struct {
    std::string path;
    std::uint64_t links;
    FileSystem kind;
  } kCases[] = {
      {file, 2, FileSystem::kOther},
      {"/proc/self/cwd", 1, FileSystem::kProc},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    const int fd = disk.openAt(kCurrentDirectory, c.path, OpenFor::kHandle, 0);
    ASSERT_GE(fd, 0);
    FileStatus status;
    ASSERT_EQ(disk.status(fd, &status), 0);
    EXPECT_EQ(status.links, c.links);
    FileSystem kind = FileSystem::kOther;
    ASSERT_EQ(disk.fileSystemOf(fd, &kind), 0);
    EXPECT_EQ(kind, c.kind);
    disk.close(fd);
  }
  for (const std::string& name : {file, second}) unlink(name.c_str());
  EXPECT_EQ(rmdir(dir), 0);
}
