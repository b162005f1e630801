/*
 * Reads a DOS-named file at any offset through one cached block. Opening resolves the name,
 * accepts only a regular file and records its length. A read is copied from the block, which is
 * refilled from the disk only when the wanted range is not wholly inside it. Closing gives up the
 * descriptor and the buffer's memory.
 */
#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/disk.h"
#include "platform/dos_path.h"
#include "platform/files.h"
#include "platform/refusal.h"

Refusal RecordInput::open(const std::string& dosPath) {
  std::string hostPath;
  if (Refusal refusal = resolveDosPath(disk_, dosPath, &hostPath)) {
    return refusal;
  }
  // Read-only: the board's own file is never written. Non-blocking, so a
  // FIFO of that name cannot stall the run.
  int fd = disk_.open(hostPath, O_RDONLY | O_NONBLOCK, 0);
  // The disk returns a failure as a negative errno, hence the change of sign.
  if (fd < 0) return refusalFor(-fd);
  fd_ = fd;
  FileStatus status;
  if (int err = disk_.status(fd_, &status)) return refusalFor(-err);
  if (!status.isRegular) return FailureCode::kPathFileAccessError;
  length_ = status.size;
  block_.resize(kBlockSize);
  blockStart_ = 0;
  blockLength_ = 0;
  return std::nullopt;
}

Refusal RecordInput::fill(std::uint64_t offset) {
  // Near the end the block is cut to what the length leaves. The subtraction is unsigned, so
  // offset must not exceed length_.
  const std::size_t wanted = static_cast<std::size_t>(
      std::min<std::uint64_t>(kBlockSize, length_ - offset));
  std::size_t have = 0;
  while (have < wanted) {
    long n = disk_.readAt(fd_, block_.data() + have, wanted - have,
                          offset + have);
    if (n < 0) return refusalFor(static_cast<int>(-n));
    if (n == 0) break;  // the file has shrunk since it was opened
    have += static_cast<std::size_t>(n);
  }
  // Bytes lost to shrinking read as zeros, and the block still counts as `wanted` bytes long.
  std::memset(block_.data() + have, 0, wanted - have);
  blockStart_ = offset;
  blockLength_ = wanted;
  return std::nullopt;
}

Refusal RecordInput::readAt(std::uint64_t offset, void* out,
                            std::size_t size) {
  if (offset < blockStart_ || offset + size > blockStart_ + blockLength_) {
    if (Refusal refusal = fill(offset)) return refusal;
  }
  std::memcpy(out, block_.data() + (offset - blockStart_), size);
  return std::nullopt;
}

void RecordInput::close() {
  if (fd_ >= 0) disk_.close(fd_);
  fd_ = -1;
  block_.clear();
  block_.shrink_to_fit();
}
