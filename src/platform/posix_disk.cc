#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/disk.h"

namespace {

int failed() { return -errno; }

void fill(const struct stat& st, FileStatus* status) {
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
}

int openFlags(OpenFor purpose) {
  switch (purpose) {
    case OpenFor::kHandle:
      return O_PATH | O_NOFOLLOW;
    case OpenFor::kListing:
      return O_RDONLY | O_DIRECTORY | O_NOFOLLOW;
    case OpenFor::kNewFile:
      return O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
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

}  // namespace

static_assert(kCurrentDirectory == AT_FDCWD);

int PosixDisk::openAt(int dir, const std::string& name, OpenFor purpose,
                      unsigned mode) {
  return retried(openAtCall, dir, name.c_str(), openFlags(purpose) | O_CLOEXEC,
                 static_cast<mode_t>(mode));
}

// Through the handle's own entry in /proc, which leads to the very file the
// handle holds: read only, never the run's terminal, and never waiting.
int PosixDisk::reopenForReading(int handle) {
  const std::string path = "/proc/self/fd/" + std::to_string(handle);
  return retried(openAtCall, AT_FDCWD, path.c_str(),
                 O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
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
  fill(st, status);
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
  // The descriptor is gone even when close reports an error; never retry.
  return ::close(fd) == 0 ? 0 : failed();
}

void PosixDisk::adviseSequential(int fd) {
  // Only a hint: a file system that cannot take it reads as before.
  (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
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
  // A file system without the flag: a second name made only where none is,
  // then the first removed.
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
  // Closed also when `visit` throws (no memory for a name it keeps).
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
