#include "dos/dos_path.h"
#include "dos/files.h"
#include "dos/refusal.h"
#include "platform/disk.h"

Refusal openPlainFile(Disk& disk, const std::string& dosPath,
                      FailureCode otherwise, int* fd, FileStatus* status) {
  std::string hostPath;
  if (Refusal refusal = resolveDosPath(disk, dosPath, &hostPath)) {
    return refusal;
  }
  // A FIFO or a device is refused before it is opened: opening one may
  // act on it (a tape rewinds, a terminal becomes the run's). Checked again
  // once open, in case the name changed in between.
  FileStatus named;
  if (int err = disk.pathStatus(hostPath, &named)) {
    return refusalFor(-err, otherwise);
  }
  if (!named.isRegular) return FailureCode::kPathFileAccessError;
  // Read-only: the board's own files are never written. Non-blocking, so a
  // FIFO of that name cannot stall the run; a regular file reads the same
  // either way.
  const int opened = disk.open(hostPath, OpenFor::kReading, 0);
  if (opened < 0) return refusalFor(-opened, otherwise);
  *fd = opened;
  if (int err = disk.status(opened, status)) {
    return refusalFor(-err, otherwise);
  }
  // A device or a FIFO may never end (/dev/zero) or never start.
  if (!status->isRegular) return FailureCode::kPathFileAccessError;
  return std::nullopt;
}
