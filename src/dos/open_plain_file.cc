#include <cerrno>

#include "dos/dos_path.h"
#include "dos/files.h"
#include "dos/refusal.h"
#include "platform/disk.h"

namespace {

// What a name that is no plain file is, in the host's words where it has
// them.
Refused notAPlainFile(const std::string& path, const FileStatus& status) {
  if (status.isDirectory) {
    return refusalAt(FailureCode::kPathFileAccessError, path, EISDIR);
  }
  return Refused(FailureCode::kPathFileAccessError,
                 {path, "not a plain file (a FIFO or a device)"});
}

}  // namespace

Refusal openPlainFile(Disk& disk, const std::string& dosPath,
                      FailureCode otherwise, int* fd, FileStatus* status,
                      std::string* openedPath) {
  std::string local;
  std::string& hostPath = openedPath ? *openedPath : local;
  if (Refusal refusal = resolveDosPath(disk, dosPath, &hostPath)) {
    return refusal;
  }
  // A FIFO or a device is refused before it is opened: opening one may
  // act on it (a tape rewinds, a terminal becomes the run's). Checked again
  // once open, in case the name changed in between.
  FileStatus named;
  if (int err = disk.pathStatus(hostPath, &named)) {
    return refusalAt(hostPath, -err, otherwise);
  }
  if (!named.isRegular) return notAPlainFile(hostPath, named);
  // Read-only: the board's own files are never written. Non-blocking, so a
  // FIFO of that name cannot stall the run; a regular file reads the same
  // either way.
  const int opened = disk.open(hostPath, OpenFor::kReading, 0);
  if (opened < 0) return refusalAt(hostPath, -opened, otherwise);
  *fd = opened;
  if (int err = disk.status(opened, status)) {
    return refusalAt(hostPath, -err, otherwise);
  }
  // A device or a FIFO may never end (/dev/zero) or never start.
  if (!status->isRegular) return notAPlainFile(hostPath, *status);
  return std::nullopt;
}
