#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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
  status->identity.device = static_cast<std::uint64_t>(st.st_dev);
  status->identity.inode = static_cast<std::uint64_t>(st.st_ino);
}

int openFlags(OpenFor purpose) {
  switch (purpose) {
    case OpenFor::kReading:
      // Never the run's terminal: a name can become a terminal's after it
      // was checked.
      return O_RDONLY | O_NONBLOCK | O_NOCTTY;
    case OpenFor::kDirectory:
      return O_RDONLY | O_DIRECTORY;
    case OpenFor::kNewFile:
      return O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
  }
  return O_RDONLY;
}

}  // namespace

int PosixDisk::open(const std::string& path, OpenFor purpose, unsigned mode) {
  const int flags = openFlags(purpose);
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? failed() : fd;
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

int PosixDisk::pathStatus(const std::string& path, FileStatus* status) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return failed();
  fill(st, status);
  return 0;
}

int PosixDisk::linkStatus(const std::string& path, FileStatus* status) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return failed();
  fill(st, status);
  return 0;
}

int PosixDisk::readLink(const std::string& path, std::string* target) {
  char buffer[4096];
  ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
  if (n < 0) return failed();
  if (static_cast<std::size_t>(n) == sizeof buffer) return -ENAMETOOLONG;
  target->assign(buffer, static_cast<std::size_t>(n));
  return 0;
}

int PosixDisk::canWrite(const std::string& path) {
  return ::access(path.c_str(), W_OK) == 0 ? 0 : failed();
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

int PosixDisk::rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : failed();
}

int PosixDisk::remove(const std::string& path) {
  return ::unlink(path.c_str()) == 0 ? 0 : failed();
}

int PosixDisk::listDirectory(const std::string& path,
                             std::vector<std::string>* names) {
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return failed();
  names->clear();
  errno = 0;
  while (struct dirent* entry = ::readdir(dir)) {
    names->push_back(entry->d_name);
  }
  int err = errno;
  ::closedir(dir);
  return err != 0 ? -err : 0;
}
