#include "platform/posix_disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

int failed() { return -errno; }

void statusFromStat(const struct stat& st, FileStatus* status) {
  status->isDirectory = S_ISDIR(st.st_mode);
  status->isRegular = S_ISREG(st.st_mode);
  status->isLink = S_ISLNK(st.st_mode);
  status->size = static_cast<std::uint64_t>(st.st_size);
  status->mode = st.st_mode & 07777;
  status->uid = st.st_uid;
  status->gid = st.st_gid;
  status->links = static_cast<std::uint64_t>(st.st_nlink);
  status->identity.device = static_cast<std::uint64_t>(st.st_dev);
  status->identity.inode = static_cast<std::uint64_t>(st.st_ino);
  status->modified =
      st.st_mtim.tv_sec * std::int64_t{1000000000} + st.st_mtim.tv_nsec;
  status->changed =
      st.st_ctim.tv_sec * std::int64_t{1000000000} + st.st_ctim.tv_nsec;
}

int openFlags(OpenFor purpose) {
  switch (purpose) {
    case OpenFor::kHandle:
      return O_PATH | O_NOFOLLOW;
    case OpenFor::kListing:
      return O_RDONLY | O_DIRECTORY | O_NOFOLLOW;
    case OpenFor::kNewFile:
      return O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
    case OpenFor::kReading:
      return O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW;
  }
  return O_PATH | O_NOFOLLOW;
}

int retried(int (*call)(int, const char*, int, mode_t), int dir,
            const char* name, int flags, mode_t mode) {
  int fd;
  do {
    fd = call(dir, name, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? failed() : fd;
}

int openAtCall(int dir, const char* name, int flags, mode_t mode) {
  return ::openat(dir, name, flags, mode);
}

// The handle's own entry in /proc, which leads to exactly the file it holds.
std::string procPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Reads a list or value whose size the host gives, asking again if it grew in
// between. `read(buffer, size)` returns just the size when given no buffer.
template <typename Read>
int readSized(Read read, std::string* out) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    const ssize_t size = read(nullptr, 0);
    if (size < 0) return failed();
    // A second read of size 0 would give the size again, not the bytes.
    if (size == 0) {
      out->clear();
      return 0;
    }
    out->resize(static_cast<std::size_t>(size));
    const ssize_t n = read(out->data(), out->size());
    if (n >= 0) {
      out->resize(static_cast<std::size_t>(n));
      return 0;
    }
    if (errno != ERANGE) return failed();
  }
  return -ERANGE;
}

// An attribute call on a descriptor. A bare handle (O_PATH) takes no attribute
// calls, so the call goes through its entry in /proc.
template <typename OnFd, typename OnPath>
ssize_t onHandle(int fd, OnFd onFd, OnPath onPath) {
  const ssize_t n = onFd(fd);
  if (n >= 0 || errno != EBADF) return n;
  return onPath(procPath(fd).c_str());
}

// The calls that set a process's ids, with 32-bit ids where the host has
// older 16-bit ones as well.
#ifdef SYS_setgroups32
constexpr long kSetGroups = SYS_setgroups32;
constexpr long kSetGroupIds = SYS_setresgid32;
constexpr long kSetUserIds = SYS_setresuid32;
#else
constexpr long kSetGroups = SYS_setgroups;
constexpr long kSetGroupIds = SYS_setresgid;
constexpr long kSetUserIds = SYS_setresuid;
#endif

// In the child: takes the user's ids, asks, and ends with 0 or the errno.
// Only system calls, as another thread of the parent may have held a lock
// at the fork. `path` is the handle's entry in /proc, for a host without
// faccessat2; the real ids are the user's too by then.
[[noreturn]] void askAsUser(int handle, const OtherUser& user,
                            const std::vector<gid_t>& groups,
                            const char* path) {
  if (::syscall(kSetGroups, groups.size(), groups.data()) != 0 ||
      ::syscall(kSetGroupIds, user.gid, user.gid, user.gid) != 0 ||
      ::syscall(kSetUserIds, user.uid, user.uid, user.uid) != 0) {
    ::_exit(errno);
  }
#ifdef SYS_faccessat2
  if (::syscall(SYS_faccessat2, handle, "", R_OK, AT_EACCESS | AT_EMPTY_PATH) ==
      0) {
    ::_exit(0);
  }
  if (errno != ENOSYS && errno != EPERM) ::_exit(errno);
#else
  (void)handle;
#endif
  if (::access(path, R_OK) == 0) ::_exit(0);
  ::_exit(errno == ENOENT ? ENOSYS : errno);
}

// Starts a child that calls `run`, which must not return, with every
// signal blocked, so no handler of the run's acts in it. Gives its process
// id, or -errno.
template <typename Run>
pid_t forkBlocked(Run run) {
  sigset_t all;
  sigset_t saved;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &saved);
  const pid_t child = ::fork();
  if (child == 0) run();
  const int err = errno;
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  return child < 0 ? -err : child;
}

// Waits for the child to end. 0, or -errno.
int waitFor(pid_t child, int* status) {
  while (::waitpid(child, status, 0) < 0) {
    if (errno != EINTR) return failed();
  }
  return 0;
}

}  // namespace

static_assert(kCurrentDirectory == AT_FDCWD);

int PosixDisk::openAt(int dir, const std::string& name, OpenFor purpose,
                      unsigned mode) {
  return retried(openAtCall, dir, name.c_str(), openFlags(purpose) | O_CLOEXEC,
                 static_cast<mode_t>(mode));
}

int PosixDisk::openFollowing(const std::string& hostPath, OpenFor purpose) {
  const int flags = (openFlags(purpose) & ~O_NOFOLLOW) | O_CLOEXEC;
  return retried(openAtCall, AT_FDCWD, hostPath.c_str(), flags, 0);
}

// Opens through the handle's own entry in /proc, which leads to exactly the
// file the handle holds. Read only, never the run's terminal, and never
// waiting.
int PosixDisk::reopenForReading(int handle) {
  const std::string path = procPath(handle);
  return retried(openAtCall, AT_FDCWD, path.c_str(),
                 O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
}

int PosixDisk::changeDirectory(const std::string& directory) {
  return ::chdir(directory.c_str()) == 0 ? 0 : failed();
}

long PosixDisk::read(int fd, void* buffer, std::size_t size) {
  ssize_t n;
  do {
    n = ::read(fd, buffer, size);
  } while (n < 0 && errno == EINTR);
  return n < 0 ? failed() : n;
}

long PosixDisk::readAt(int fd, void* buffer, std::size_t size,
                       std::uint64_t offset) {
  ssize_t n;
  do {
    n = ::pread(fd, buffer, size, static_cast<off_t>(offset));
  } while (n < 0 && errno == EINTR);
  return n < 0 ? failed() : n;
}

long PosixDisk::seek(int fd, std::int64_t offset, bool fromHere) {
  const off_t at =
      ::lseek(fd, static_cast<off_t>(offset), fromHere ? SEEK_CUR : SEEK_SET);
  return at < 0 ? failed() : static_cast<long>(at);
}

long PosixDisk::write(int fd, const void* data, std::size_t size) {
  ssize_t n;
  do {
    n = ::write(fd, data, size);
  } while (n < 0 && errno == EINTR);
  return n < 0 ? failed() : n;
}

int PosixDisk::status(int fd, FileStatus* status) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return failed();
  statusFromStat(st, status);
  return 0;
}

int PosixDisk::readLinkAt(int dir, const std::string& name,
                          std::string* target) {
  char buffer[4096];
  ssize_t n = ::readlinkat(dir, name.c_str(), buffer, sizeof buffer);
  if (n < 0) return failed();
  if (static_cast<std::size_t>(n) == sizeof buffer) return -ENAMETOOLONG;
  target->assign(buffer, static_cast<std::size_t>(n));
  return 0;
}

int PosixDisk::changeMode(int fd, unsigned mode) {
  return ::fchmod(fd, static_cast<mode_t>(mode)) == 0 ? 0 : failed();
}

int PosixDisk::changeOwner(int fd, unsigned uid, unsigned gid) {
  return ::fchown(fd, static_cast<uid_t>(uid), static_cast<gid_t>(gid)) == 0
             ? 0
             : failed();
}

int PosixDisk::sync(int fd) { return ::fsync(fd) == 0 ? 0 : failed(); }

int PosixDisk::close(int fd) {
  // The descriptor is gone even when close reports an error, so never retry.
  return ::close(fd) == 0 ? 0 : failed();
}

void PosixDisk::adviseSequential(int fd) {
  // Only a hint. A file system that cannot take it reads as before.
  (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}

int PosixDisk::duplicate(int fd) {
  const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  return copy < 0 ? failed() : copy;
}

int PosixDisk::lock(int fd) {
  return ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : failed();
}

int PosixDisk::renameAt(int dir, const std::string& from, const std::string& to,
                        bool replace) {
  if (replace) {
    return ::renameat(dir, from.c_str(), dir, to.c_str()) == 0 ? 0 : failed();
  }
  if (::renameat2(dir, from.c_str(), dir, to.c_str(), RENAME_NOREPLACE) == 0) {
    return 0;
  }
  if (errno != EINVAL) return failed();
  // A file system without the flag: make a second name only if none exists,
  // then remove the first.
  if (::linkat(dir, from.c_str(), dir, to.c_str(), 0) != 0) return failed();
  return ::unlinkat(dir, from.c_str(), 0) == 0 ? 0 : failed();
}

int PosixDisk::removeAt(int dir, const std::string& name) {
  return ::unlinkat(dir, name.c_str(), 0) == 0 ? 0 : failed();
}

int PosixDisk::readDirectory(int dir, const NameVisitor& visit) {
  const int fd = openAt(dir, ".", OpenFor::kListing, 0);
  if (fd < 0) return fd;
  DIR* stream = ::fdopendir(fd);
  if (stream == nullptr) {
    const int err = errno;
    ::close(fd);
    return -err;
  }
  // Closed also when `visit` throws, as when there is no memory for a name it
  // keeps.
  struct Closer {
    DIR* stream;
    ~Closer() { ::closedir(stream); }
  } closer{stream};
  for (;;) {
    errno = 0;
    const struct dirent* entry = ::readdir(stream);
    if (entry == nullptr) return errno != 0 ? -errno : 0;
    visit(entry->d_name);
  }
}

int PosixDisk::fileSystemOf(int fd, FileSystem* kind) {
  struct statfs fs;
  if (::fstatfs(fd, &fs) != 0) return failed();
  *kind =
      fs.f_type == PROC_SUPER_MAGIC ? FileSystem::kProc : FileSystem::kOther;
  return 0;
}

int PosixDisk::mayWrite(int handle) {
#ifdef SYS_faccessat2
  if (::syscall(SYS_faccessat2, handle, "", W_OK, AT_EACCESS | AT_EMPTY_PATH) ==
      0) {
    return 0;
  }
  // A kernel without the call, or a filter that refuses unknown calls. Ask the
  // older way, for the real ids. They are the effective ids unless the program
  // is set-user-ID.
  if (errno != ENOSYS && errno != EPERM) return failed();
#endif
  // access() answers for the real ids, which would be wrong for a set-id run.
  // The mode bits answer it then.
  if (::getuid() != ::geteuid() || ::getgid() != ::getegid()) return -ENOSYS;
  if (::access(procPath(handle).c_str(), W_OK) == 0) return 0;
  return errno == ENOENT ? -ENOSYS : failed();
}

// SIGCHLD is at its default while the child runs. A run may have been
// started with SIGCHLD ignored, and then the child would leave no status
// to wait for.
int PosixDisk::mayReadAs(int handle, const OtherUser& user) {
  const std::vector<gid_t> groups(user.groups.begin(), user.groups.end());
  const std::string path = procPath(handle);
  struct sigaction byDefault;
  struct sigaction before;
  std::memset(&byDefault, 0, sizeof byDefault);
  byDefault.sa_handler = SIG_DFL;
  sigaction(SIGCHLD, &byDefault, &before);
  const pid_t child =
      forkBlocked([&] { askAsUser(handle, user, groups, path.c_str()); });
  int status = 0;
  const int err = child < 0 ? child : waitFor(child, &status);
  sigaction(SIGCHLD, &before, nullptr);
  if (err != 0) return err;
  // A child killed from outside said nothing.
  if (!WIFEXITED(status)) return -EAGAIN;
  return -WEXITSTATUS(status);
}

int PosixDisk::guards(int handle, FileGuards* guards) {
  *guards = FileGuards{};
  struct statx st;
  if (::statx(handle, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_TYPE,
              &st) != 0) {
    return errno == ENOSYS ? 0 : failed();
  }
  guards->appendOnly = (st.stx_attributes & STATX_ATTR_APPEND) != 0;
  guards->immutable = (st.stx_attributes & STATX_ATTR_IMMUTABLE) != 0;
  return 0;
}

int PosixDisk::attributeNames(int handle, std::vector<std::string>* names) {
  std::string list;
  const int err = readSized(
      [&](char* buffer, std::size_t size) {
        return onHandle(
            handle, [&](int fd) { return ::flistxattr(fd, buffer, size); },
            [&](const char* path) { return ::listxattr(path, buffer, size); });
      },
      &list);
  names->clear();
  if (err == -ENOTSUP) return 0;
  if (err != 0) return err;
  for (std::size_t at = 0; at < list.size();) {
    const std::size_t end = std::min(list.find('\0', at), list.size());
    names->push_back(list.substr(at, end - at));
    at = end + 1;
  }
  return 0;
}

int PosixDisk::readAttribute(int handle, const std::string& name,
                             std::string* value) {
  return readSized(
      [&](char* buffer, std::size_t size) {
        return onHandle(
            handle,
            [&](int fd) { return ::fgetxattr(fd, name.c_str(), buffer, size); },
            [&](const char* path) {
              return ::getxattr(path, name.c_str(), buffer, size);
            });
      },
      value);
}

int PosixDisk::writeAttribute(int fd, const std::string& name,
                              const std::string& value) {
  return ::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) == 0
             ? 0
             : failed();
}

int PosixDisk::removeAttribute(int fd, const std::string& name) {
  return ::fremovexattr(fd, name.c_str()) == 0 ? 0 : failed();
}
