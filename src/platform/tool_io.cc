#include "platform/tool_io.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/write_all.h"

BlockFileReader::~BlockFileReader() {
  if (fd_ >= 0) ::close(fd_);
}

bool BlockFileReader::fail(int errorNumber) {
  error_ = std::strerror(errorNumber);
  return false;
}

bool BlockFileReader::fail(const std::string& reason) {
  error_ = reason;
  return false;
}

bool BlockFileReader::open(const std::string& path) {
  const int held = ::open(path.c_str(), O_PATH | O_CLOEXEC);
  if (held < 0) return fail(errno);
  const bool opened = openHeld(held, path);
  ::close(held);
  return opened && checkOpened();
}

// Opens the file that `held`, an O_PATH handle, stands for, once it is known to
// be a plain file. With /proc the handle's own file is opened. Without /proc
// the path is opened again, and the file must be the one inspected.
bool BlockFileReader::openHeld(int held, const std::string& path) {
  struct stat looked;
  if (fstat(held, &looked) != 0) return fail(errno);
  if (S_ISDIR(looked.st_mode)) return fail(EISDIR);
  if (!S_ISREG(looked.st_mode)) return fail("not a plain file");
  constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  const std::string self = "/proc/self/fd/" + std::to_string(held);
  fd_ = ::open(self.c_str(), kFlags);
  if (fd_ < 0 && errno == ENOENT) fd_ = ::open(path.c_str(), kFlags);
  if (fd_ < 0) return fail(errno);
  struct stat opened;
  if (fstat(fd_, &opened) != 0) return fail(errno);
  if (opened.st_dev != looked.st_dev || opened.st_ino != looked.st_ino) {
    return fail("changed while it was opened");
  }
  return true;
}

// A copy of the descriptor, so closing it leaves standard input open.
bool BlockFileReader::openStandardInput() {
  fd_ = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
  if (fd_ < 0) return fail(errno);
  return checkOpened();
}

bool BlockFileReader::checkOpened() {
  struct stat status;
  if (fstat(fd_, &status) != 0) return fail(errno);
  if (S_ISDIR(status.st_mode)) return fail(EISDIR);
  regular_ = S_ISREG(status.st_mode);
  if (regular_) {
    const off_t here = ::lseek(fd_, 0, SEEK_CUR);
    if (here < 0) return fail(errno);
    start_ = here;
    modified_ = static_cast<long long>(status.st_mtime);
    if (mostBytes_ >= 0 && status.st_size - here > mostBytes_) {
      return fail(tooLong_);
    }
  }
  buffer_.resize(kBlockSize);
  return true;
}

bool BlockFileReader::next(std::string_view* block) {
  for (;;) {
    ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
    if (got >= 0) {
      given_ += got;
      // This also covers a regular file that grows while it is read.
      if (mostBytes_ >= 0 && given_ > mostBytes_) return fail(tooLong_);
      *block = std::string_view(buffer_.data(), static_cast<std::size_t>(got));
      return true;
    }
    if (errno != EINTR) return fail(errno);
  }
}

bool BlockFileReader::modificationTime(long long* seconds) const {
  if (!regular_) return false;
  *seconds = modified_;
  return true;
}

bool BlockFileReader::rewind() {
  if (!regular_) return false;
  if (::lseek(fd_, static_cast<off_t>(start_), SEEK_SET) != start_)
    return fail(errno);
  given_ = 0;
  return true;
}

bool writeStandardOutputFully(std::string_view text, std::string* error) {
  const int err = writeAll(STDOUT_FILENO, text.data(), text.size());
  if (err != 0) *error = std::strerror(err);
  return err == 0;
}

int standardOutputColumns() {
  struct winsize size;
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}
