#include "platform/posix_disk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/attributes.h"
#include "tests/support/forked_child.h"
#include "tests/support/process_runner.h"
#include "tests/support/syscall_filter.h"
#include "tests/support/temp_dir.h"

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

namespace {

// A call's result as a test names it: "ok", or the errno's text.
std::string said(int result) {
  return result == 0 ? "ok" : std::strerror(-result);
}

// Why a child can install no syscall filter here, or "" where it can.
std::string syscallFilterUnusable() {
  const std::string answer =
      answerInChild([] { return said(-failSyscalls({}, EPERM)); });
  return answer == said(0) ? "" : "no syscall filter: " + answer;
}

}  // namespace

// A program made set-user-ID root runs with the real ids of the user who
// started it. The host must answer for the ids the run acts with, the
// effective ones, on a file only root may write.
TEST(PosixDiskTest, MayWriteAnswersForTheEffectiveIds) {
  if (geteuid() != 0) GTEST_SKIP() << "setting other ids needs root";
  TempDir dir;
  dir.write("ROOTS", "only root may write this");
  ASSERT_EQ(chown((dir / "ROOTS").c_str(), 0, 0), 0);
  ASSERT_EQ(chmod((dir / "ROOTS").c_str(), 0644), 0);
  PosixDisk disk;
  const int handle =
      disk.openAt(kCurrentDirectory, dir / "ROOTS", OpenFor::kHandle, 0);
  ASSERT_GE(handle, 0);
  const unsigned nobody = nobodyId();
  const struct {
    const char* name;
    unsigned real;
    unsigned effective;
    bool filtered;  // faccessat2 refused, as by a container's filter
    int expected;
  } kCases[] = {
      {"real nobody, effective root", nobody, 0, false, 0},
      {"real root, effective nobody", 0, nobody, false, -EACCES},
      // The older call answers for the real ids, so the host cannot say.
      {"real nobody, effective root, filtered", nobody, 0, true, -ENOSYS},
      {"real root, effective nobody, filtered", 0, nobody, true, -ENOSYS},
  };
  const std::string noFilter = syscallFilterUnusable();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    if (c.filtered && !noFilter.empty()) {
      std::printf("skipped %s: %s\n", c.name, noFilter.c_str());
      continue;
    }
    const std::string answer = answerInChild([&] {
      if (setgroups(0, nullptr) != 0 ||
          setresgid(c.real, c.effective, c.effective) != 0 ||
          setresuid(c.real, c.effective, c.effective) != 0) {
        return std::string("no ids: ") + std::strerror(errno);
      }
#ifdef SYS_faccessat2
      if (c.filtered && failSyscalls({SYS_faccessat2}, EPERM) != 0) {
        return std::string("no filter");
      }
#endif
      return said(disk.mayWrite(handle));
    });
    EXPECT_EQ(answer, said(c.expected));
  }
  disk.close(handle);
}

// Under a container runtime's syscall filter, a call the filter does not
// know fails, often with EPERM. Each call of the disk tells a host that
// cannot say (or keeps nothing) from a refusal. One child per row runs
// under a filter that fails the row's calls.
TEST(PosixDiskTest, TellsAHostThatCannotSayFromARefusal) {
  const std::string noFilter = syscallFilterUnusable();
  if (!noFilter.empty()) GTEST_SKIP() << noFilter;
  TempDir dir;
  dir.write("FILE", "bytes");
  ASSERT_EQ(chmod((dir / "FILE").c_str(), 0600), 0);
  const std::string why = attributesUnusable(dir.path());
  if (!why.empty()) GTEST_SKIP() << why;
  ASSERT_EQ(setAttribute(dir / "FILE", "user.kept", "1"), 0);
  PosixDisk disk;
  const int handle =
      disk.openAt(kCurrentDirectory, dir / "FILE", OpenFor::kHandle, 0);
  ASSERT_GE(handle, 0);

  const std::function<std::string()> mayWrite = [&] {
    return said(disk.mayWrite(handle));
  };
  const std::function<std::string()> guards = [&] {
    FileGuards flags;
    const int err = disk.guards(handle, &flags);
    if (err != 0) return said(err);
    return said(0) + (flags.appendOnly ? " append-only" : "") +
           (flags.immutable ? " immutable" : "");
  };
  const std::function<std::string()> attributeNames = [&] {
    std::vector<std::string> names = {"stale"};
    const int err = disk.attributeNames(handle, &names);
    if (err != 0) return said(err);
    std::string answer = said(0);
    for (const std::string& name : names) answer += " " + name;
    return answer;
  };
  // A bare handle takes no attribute calls on some kernels, so the disk may
  // ask by its path in /proc as well.
  const std::vector<long> kListCalls = {SYS_flistxattr, SYS_listxattr};
  const struct {
    const char* name;
    std::vector<long> calls;
    int err;
    const std::function<std::string()>& call;
    std::string expected;
  } kCases[] = {
#ifdef SYS_faccessat2
      // A kernel without the call, or a filter that refuses calls it does
      // not know: the older call answers. A refusal stands.
      {"faccessat2 ENOSYS", {SYS_faccessat2}, ENOSYS, mayWrite, said(0)},
      {"faccessat2 EPERM", {SYS_faccessat2}, EPERM, mayWrite, said(0)},
      {"faccessat2 EACCES", {SYS_faccessat2}, EACCES, mayWrite, said(-EACCES)},
#endif
      // No flags without the call, but a failed call is an error.
      {"statx ENOSYS", {SYS_statx}, ENOSYS, guards, said(0)},
      {"statx EIO", {SYS_statx}, EIO, guards, said(-EIO)},
      // A file system that keeps no attributes has none, and a failed list
      // is an error.
      {"listxattr passed", {}, 0, attributeNames, said(0) + " user.kept"},
      {"listxattr ENOTSUP", kListCalls, ENOTSUP, attributeNames, said(0)},
      {"listxattr EIO", kListCalls, EIO, attributeNames, said(-EIO)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(answerInChild([&] {
                if (int err = failSyscalls(c.calls, c.err)) {
                  return "no filter: " + said(-err);
                }
                return c.call();
              }),
              c.expected);
  }
  disk.close(handle);
}

namespace {

// Whether another user may read a file, as the host answers that user's own
// process: the owner's bits for the owner even where others may read, the
// group's bits for the primary group or any other group, an ACL's entries
// before the mode's. Asked as root for users and groups no account holds,
// on a bare handle and on an open file.
void expectReadAnswers() {
  constexpr unsigned kUser = 4242, kGroup = 4300, kOtherGroup = 4301;
  const std::string noAcl = attributesUnusable("/tmp");
  const struct {
    const char* name;
    unsigned owner, group, mode;
    std::string acl;  // "system.posix_acl_access", or "" for none
    OtherUser user;
    int answer;
  } kCases[] = {
      {"others may not read", 0, 0, 0600, "", {kUser, kUser, {}}, -EACCES},
      {"others may read", 0, 0, 0604, "", {kUser, kUser, {}}, 0},
      {"the owner's bits deny",
       kUser,
       0,
       0204,
       "",
       {kUser, kUser, {}},
       -EACCES},
      {"the primary group", 0, kGroup, 0640, "", {kUser, kGroup, {}}, 0},
      {"another group", 0, kGroup, 0640, "", {kUser, kUser, {kGroup}}, 0},
      {"in no group of the file's",
       0,
       kGroup,
       0640,
       "",
       {kUser, kUser, {kOtherGroup}},
       -EACCES},
      {"an ACL grants",
       0,
       0,
       0640,
       aclBytes({{AclEntry::kOwner, 6},
                 {AclEntry::kUser, 4, kUser},
                 {AclEntry::kOwningGroup, 4},
                 {AclEntry::kMask, 4},
                 {AclEntry::kOther, 0}}),
       {kUser, kUser, {}},
       0},
      {"an ACL denies what others may",
       0,
       0,
       0644,
       aclBytes({{AclEntry::kOwner, 6},
                 {AclEntry::kUser, 0, kUser},
                 {AclEntry::kOwningGroup, 4},
                 {AclEntry::kMask, 4},
                 {AclEntry::kOther, 4}}),
       {kUser, kUser, {}},
       -EACCES},
  };
  char dir[] = "/tmp/posix-disk-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string file = std::string(dir) + "/F";
  PosixDisk disk;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    if (!c.acl.empty() && !noAcl.empty()) {
      std::printf("skipped %s: %s\n", c.name, noAcl.c_str());
      continue;
    }
    const int made = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(made, 0);
    ::close(made);
    ASSERT_EQ(chown(file.c_str(), c.owner, c.group), 0);
    ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
    if (!c.acl.empty()) {
      ASSERT_EQ(setAttribute(file, kAccessAcl, c.acl), 0);
    }
    const int handle =
        disk.openAt(kCurrentDirectory, file, OpenFor::kHandle, 0);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(disk.mayReadAs(handle, c.user), c.answer);
    const int fd = disk.reopenForReading(handle);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(disk.mayReadAs(fd, c.user), c.answer) << "on an open file";
    disk.close(fd);
    disk.close(handle);
    unlink(file.c_str());
  }
  // The child took the ids, not the caller.
  EXPECT_EQ(geteuid(), 0u);
  EXPECT_EQ(getuid(), 0u);
  EXPECT_EQ(rmdir(dir), 0);
}

}  // namespace

// The same where the run was started with SIGCHLD ignored, which would
// leave no child's status to wait for. The run's own setting is kept.
TEST(PosixDiskTest, TellsWhetherAnotherUserMayRead) {
  if (geteuid() != 0) GTEST_SKIP() << "taking another user's ids needs root";
  for (auto disposition : {SIG_DFL, SIG_IGN}) {
    SCOPED_TRACE(disposition == SIG_IGN ? "SIGCHLD ignored" : "SIGCHLD");
    signal(SIGCHLD, disposition);
    expectReadAnswers();
    EXPECT_EQ(signal(SIGCHLD, SIG_DFL), disposition);
  }
}

// Without faccessat2 the child asks by the handle's entry in /proc, and the
// host gives the same answers.
TEST(PosixDiskTest, TellsWhetherAnotherUserMayReadWithoutFaccessat2) {
  if (geteuid() != 0) GTEST_SKIP() << "taking another user's ids needs root";
  const std::string noFilter = syscallFilterUnusable();
  if (!noFilter.empty()) GTEST_SKIP() << noFilter;
  for (int err : {ENOSYS, EPERM}) {
    SCOPED_TRACE(std::strerror(err));
    const pid_t pid = fork();
    if (pid == 0) {
#ifdef SYS_faccessat2
      if (failSyscalls({SYS_faccessat2}, err) != 0) _exit(2);
#endif
      expectReadAnswers();
      _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: no filter; 1: a wrong answer";
  }
}
