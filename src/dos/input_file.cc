#include <cerrno>

#include "dos/dos_path.h"
#include "dos/files.h"
#include "dos/refusal.h"
#include "platform/disk.h"

namespace {
constexpr std::size_t kBufferSize = 4096;
}

Refusal InputFile::open(const std::string& dosPath, FailureCode otherwise) {
  std::string hostPath;
  if (Refusal refusal = resolveDosPath(disk_, dosPath, &hostPath)) {
    return refusal;
  }
  // A FIFO or a device is refused before it is opened: opening one may
  // act on it (a tape rewinds, a terminal becomes the run's). Checked again
  // once open, in case the name changed in between.
  FileStatus named;
  if (int err = disk_.pathStatus(hostPath, &named)) {
    return refusalFor(-err, otherwise);
  }
  if (!named.isRegular) return FailureCode::kPathFileAccessError;
  // Non-blocking, so a FIFO of that name cannot stall the run; a regular
  // file reads the same either way.
  int fd = disk_.open(hostPath, OpenFor::kReading, 0);
  if (fd < 0) return refusalFor(-fd, otherwise);
  fd_ = fd;
  FileStatus status;
  if (int err = disk_.status(fd_, &status)) return refusalFor(-err, otherwise);
  identity_ = status.identity;
  // A device or a FIFO may never end (/dev/zero) or never start.
  if (!status.isRegular) return FailureCode::kPathFileAccessError;
  buffer_.clear();
  position_ = 0;
  atEnd_ = false;
  return std::nullopt;
}

bool InputFile::next(std::uint8_t* byte, Refusal* refusal) {
  if (position_ == buffer_.size()) {
    if (atEnd_ || fd_ < 0) return false;
    buffer_.resize(kBufferSize);
    long n = disk_.read(fd_, buffer_.data(), buffer_.size());
    if (n < 0) {
      *refusal = refusalFor(static_cast<int>(-n));
      buffer_.clear();
      return false;
    }
    buffer_.resize(static_cast<std::size_t>(n));
    position_ = 0;
    if (n == 0) {
      atEnd_ = true;
      return false;
    }
  }
  *byte = buffer_[position_++];
  return true;
}

void InputFile::close() {
  // Only read from: an error on close loses nothing.
  if (fd_ >= 0) disk_.close(fd_);
  fd_ = -1;
}
