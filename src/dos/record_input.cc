#include <algorithm>
#include <cerrno>
#include <cstring>

#include "dos/dos_path.h"
#include "dos/files.h"
#include "dos/refusal.h"
#include "platform/disk.h"

Refusal RecordInput::open(const std::string& dosPath) {
  std::string hostPath;
  if (Refusal refusal = resolveDosPath(disk_, dosPath, &hostPath)) {
    return refusal;
  }
  // Read-only: the board's own file is never written. Non-blocking, so a
  // FIFO of that name cannot stall the run.
  int fd = disk_.open(hostPath, OpenFor::kReading, 0);
  if (fd < 0) return refusalFor(-fd);
  fd_ = fd;
  FileStatus status;
  if (int err = disk_.status(fd_, &status)) return refusalFor(-err);
  if (!status.isRegular) return FailureCode::kPathFileAccessError;
  length_ = status.size;
  // The pass reads front to back: let the host read ahead further.
  disk_.adviseSequential(fd_);
  blockStart_ = 0;
  blockLength_ = 0;
  return std::nullopt;
}

Refusal RecordInput::readInto(std::uint64_t offset, std::uint8_t* out,
                              std::size_t size) {
  std::size_t have = 0;
  while (have < size) {
    long n = disk_.readAt(fd_, out + have, size - have, offset + have);
    if (n < 0) return refusalFor(static_cast<int>(-n));
    if (n == 0) break;  // the file has shrunk since it was opened
    have += static_cast<std::size_t>(n);
  }
  std::memset(out + have, 0, size - have);
  return std::nullopt;
}

Refusal RecordInput::fill(std::uint64_t offset) {
  if (!block_) block_.reset(new Block);
  const std::size_t wanted = static_cast<std::size_t>(
      std::min<std::uint64_t>(kBlockSize, length_ - offset));
  blockLength_ = 0;
  if (Refusal refusal = readInto(offset, block_->bytes, wanted)) {
    return refusal;
  }
  blockStart_ = offset;
  blockLength_ = wanted;
  return std::nullopt;
}

Refusal RecordInput::readAt(std::uint64_t offset, void* out, std::size_t size) {
  auto* bytes = static_cast<std::uint8_t*>(out);
  if (size >= kPageSize) return readInto(offset, bytes, size);
  if (offset < blockStart_ || offset + size > blockStart_ + blockLength_) {
    if (Refusal refusal = fill(offset)) return refusal;
  }
  std::memcpy(bytes, block_->bytes + (offset - blockStart_), size);
  return std::nullopt;
}

void RecordInput::close() {
  if (fd_ >= 0) disk_.close(fd_);
  fd_ = -1;
  block_.reset();
  blockStart_ = 0;
  blockLength_ = 0;
}
