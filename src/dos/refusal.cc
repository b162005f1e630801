#include "dos/refusal.h"

#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/user_names.h"

namespace {

struct ErrorKind {
  int err;
  FailureCode code;
};

// Missing files and directories are told apart by the walk, which
// knows which part was missing; ENOENT here is the file itself.
constexpr ErrorKind kErrorKinds[] = {
    {ENOENT, FailureCode::kFileNotFound},
    {ENOTDIR, FailureCode::kPathNotFound},
    {EACCES, FailureCode::kPathFileAccessError},
    {EPERM, FailureCode::kPathFileAccessError},
    {EISDIR, FailureCode::kPathFileAccessError},
    {EROFS, FailureCode::kPermissionDenied},
    {EBUSY, FailureCode::kPermissionDenied},
    {ETXTBSY, FailureCode::kPermissionDenied},
    {EAGAIN, FailureCode::kPermissionDenied},
    {ENOSPC, FailureCode::kDiskFull},
    {EDQUOT, FailureCode::kDiskFull},
    {EFBIG, FailureCode::kDiskFull},
    {EIO, FailureCode::kDeviceIoError},
    {ENOMEDIUM, FailureCode::kDiskNotReady},
    {EMEDIUMTYPE, FailureCode::kDiskMediaError},
    {ENXIO, FailureCode::kDeviceUnavailable},
    {ENODEV, FailureCode::kDeviceUnavailable},
    {EMFILE, FailureCode::kTooManyFiles},
    {ENFILE, FailureCode::kTooManyFiles},
    {ENAMETOOLONG, FailureCode::kBadFileName},
};

}  // namespace

FailureCode failureKindOf(int err, FailureCode otherwise) {
  for (const ErrorKind& kind : kErrorKinds) {
    if (kind.err == err) return kind.code;
  }
  return otherwise;
}

Refused refusalAt(const std::string& path, int err, FailureCode otherwise) {
  return Refused(failureKindOf(err, otherwise), {path, std::strerror(err)});
}

std::string describeUser(unsigned uid) {
  const std::string number = "(uid " + std::to_string(uid) + ")";
  const std::optional<std::string> name = userName(uid);
  return name ? *name + " " + number : "another user " + number;
}
