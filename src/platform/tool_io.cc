#include "platform/tool_io.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/write_all.h"

BlockFileReader::~BlockFileReader() {
  if (fd_ >= 0) ::close(fd_);
}

bool BlockFileReader::fail(int errorNumber) {
  error_ = std::strerror(errorNumber);
  return false;
}

bool BlockFileReader::open(const std::string& path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return fail(errno);
  return checkOpened();
}

// A copy of the descriptor, so that closing it leaves standard input be.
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
  }
  buffer_.resize(kBlockSize);
  return true;
}

bool BlockFileReader::next(std::string_view* block) {
  for (;;) {
    ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
    if (got >= 0) {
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
