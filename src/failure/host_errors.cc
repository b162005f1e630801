// The table that maps host errors to failure kinds.
#include <cerrno>

#include "failure/failure.h"

namespace {

struct ErrorKind {
  int error;  // a negative errno, as the disk gives it
  FailureCode code;
};

// The walk tells missing files and directories apart, as it knows which
// part was missing. ENOENT here is the file itself.
constexpr ErrorKind kErrorKinds[] = {
    {-ENOENT, FailureCode::kFileNotFound},
    {-ENOTDIR, FailureCode::kPathNotFound},
    {-EACCES, FailureCode::kPathFileAccessError},
    {-EPERM, FailureCode::kPathFileAccessError},
    {-EISDIR, FailureCode::kPathFileAccessError},
    {-EROFS, FailureCode::kPermissionDenied},
    {-EBUSY, FailureCode::kPermissionDenied},
    {-ETXTBSY, FailureCode::kPermissionDenied},
    {-EAGAIN, FailureCode::kPermissionDenied},
    {-ENOSPC, FailureCode::kDiskFull},
    {-EDQUOT, FailureCode::kDiskFull},
    {-EFBIG, FailureCode::kDiskFull},
    {-EIO, FailureCode::kDeviceIoError},
    {-ENOMEDIUM, FailureCode::kDiskNotReady},
    {-EMEDIUMTYPE, FailureCode::kDiskMediaError},
    {-ENXIO, FailureCode::kDeviceUnavailable},
    {-ENODEV, FailureCode::kDeviceUnavailable},
    {-EMFILE, FailureCode::kTooManyFiles},
    {-ENFILE, FailureCode::kTooManyFiles},
    {-ENAMETOOLONG, FailureCode::kBadFileName},
};

}  // namespace

FailureCode failureKindOf(int error, FailureCode unlisted) {
  for (const ErrorKind& kind : kErrorKinds) {
    if (kind.error == error) return kind.code;
  }
  return unlisted;
}
