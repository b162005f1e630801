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
  // A FIFO or a device is refused before it is opened: opening one may
  // act on it (a tape rewinds, a terminal becomes the run's). Checked again
  // once open, in case the name changed in between.
  FileStatus named;
  if (int err = disk_.pathStatus(hostPath, &named)) {
    return refusalFor(-err);
  }
  if (!named.isRegular) return FailureCode::kPathFileAccessError;
  // Read-only: the board's own file is never written. Non-blocking, so a
  // FIFO of that name cannot stall the run.
  int fd = disk_.open(hostPath, OpenFor::kReading, 0);
  if (fd < 0) return refusalFor(-fd);
  fd_ = fd;
  FileStatus status;
  if (int err = disk_.status(fd_, &status)) return refusalFor(-err);
  identity_ = status.identity;
  if (!status.isRegular) return FailureCode::kPathFileAccessError;
  length_ = status.size;
  // The pass reads front to back: let the host read ahead further.
  disk_.adviseSequential(fd_);
  return std::nullopt;
}

Refusal RecordInput::readAt(std::uint64_t offset, void* out, std::size_t size) {
  auto* bytes = static_cast<std::uint8_t*>(out);
  std::size_t have = 0;
  while (have < size) {
    long n = disk_.readAt(fd_, bytes + have, size - have, offset + have);
    if (n < 0) return refusalFor(static_cast<int>(-n));
    if (n == 0) break;  // the file has shrunk since it was opened
    have += static_cast<std::size_t>(n);
  }
  std::memset(bytes + have, 0, size - have);
  return std::nullopt;
}

void RecordInput::close() {
  if (fd_ >= 0) disk_.close(fd_);
  fd_ = -1;
}
