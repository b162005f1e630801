/*
 * Serves a file one byte at a time from a buffer that next() refills from the disk when it runs
 * out.
 */
#include <cerrno>

#include "dos/files.h"
#include "dos/refusal.h"
#include "platform/disk.h"

namespace {
constexpr std::size_t kBufferSize = 4096;
}

Refusal InputFile::open(const std::string& dosPath, FailureCode otherwise) {
  FileStatus status;
  // A refusal can come after fd_ is set; close() then releases it.
  if (Refusal refusal =
          openPlainFile(disk_, dosPath, otherwise, &fd_, &status, &path_)) {
    return refusal;
  }
  identity_ = status.identity;
  buffer_.clear();
  position_ = 0;
  atEnd_ = false;
  return std::nullopt;
}

bool InputFile::next(std::uint8_t* byte, Refusal* refusal) {
  if (position_ == buffer_.size()) {
    // Here false leaves `*refusal` untouched, which marks the end.
    if (atEnd_ || fd_ < 0) return false;
    buffer_.resize(kBufferSize);
    long n = disk_.read(fd_, buffer_.data(), buffer_.size());
    if (n < 0) {
      *refusal = refusalAt(path_, static_cast<int>(-n));
      buffer_.clear();
      return false;
    }
    // A short read is not the end: after 100 bytes, the next read follows the hundredth.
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
