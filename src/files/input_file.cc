/*
 * Hands out a file one byte at a time, going to the disk for up to 4096 more only when the buffer
 * is used up.
 */
#include "files/input_file.h"

#include "dos/refusal.h"
#include "files/plain_file.h"

namespace {
constexpr std::size_t kBufferSize = 4096;
}

Refusal InputFile::open(const std::string& dosPath) {
  PlainFile plain;
  if (Refusal refusal = openPlainFile(disk_, dosPath, rule_, &plain)) {
    return refusal;
  }
  keep(std::move(plain));
  buffer_.clear();
  position_ = 0;
  atEnd_ = false;
  return std::nullopt;
}

bool InputFile::next(std::uint8_t* byte, Refusal* refusal) {
  if (position_ == buffer_.size()) {
    if (atEnd_ || !file_.isOpen()) return false;
    buffer_.resize(kBufferSize);
    long n = disk_.read(file_.fd(), buffer_.data(), buffer_.size());
    if (n < 0) {
      *refusal = refusalAt(path_, static_cast<int>(n));
      buffer_.clear();
      return false;
    }
    // A read may bring less than asked: after 100 bytes, the next read comes once position_
    // reaches 100.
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
