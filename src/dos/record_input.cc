#include <cerrno>
#include <cstring>

#include "dos/files.h"
#include "dos/refusal.h"
#include "platform/disk.h"

Refusal RecordInput::open(const std::string& dosPath) {
  FileStatus status;
  if (Refusal refusal =
          openPlainFile(disk_, dosPath, FailureCode::kPathFileAccessError, &fd_,
                        &status, &path_)) {
    return refusal;
  }
  identity_ = status.identity;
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
    if (n < 0) return refusalAt(path_, static_cast<int>(-n));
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
