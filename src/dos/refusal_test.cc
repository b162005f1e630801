#include "dos/refusal.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include "dos/record_input.h"
#include "tests/support/faulty_disk.h"
#include "tests/support/in_directory.h"
#include "tests/support/temp_dir.h"

namespace {

const struct {
  int err;
  FailureCode code;
} kTable[] = {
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
    {EINVAL, FailureCode::kPathFileAccessError},
    {ELOOP, FailureCode::kPathFileAccessError},
};

}  // namespace

// Each host error, met while the user file is opened and while it is read,
// reaches the caller as its failure kind.
TEST(RefusalTest, HostErrorsBecomeFailureKinds) {
  TempDir dir;
  dir.write("USERS.DAT", std::string(512, 'x'));
  InDirectory here(dir.path());
  PosixDisk posix;
  for (const auto& c : kTable) {
    {
      FaultyDisk disk(posix);
      disk.failEvery(FaultyDisk::Call::kOpenAt, c.err);
      RecordInput input(disk, LinkRule{geteuid()});
      EXPECT_EQ(input.open("USERS.DAT"), Refusal(c.code)) << c.err;
    }
    {
      FaultyDisk disk(posix);
      disk.failEvery(FaultyDisk::Call::kReadAt, c.err);
      RecordInput input(disk, LinkRule{geteuid()});
      ASSERT_FALSE(input.open("USERS.DAT"));
      char record[256];
      EXPECT_EQ(input.readAt(0, record, sizeof record), Refusal(c.code))
          << c.err;
    }
  }
}

TEST(RefusalTest, UnlistedErrorTakesTheCallersKind) {
  EXPECT_EQ(refusalFor(EINVAL, FailureCode::kFileNotFound),
            FailureCode::kFileNotFound);
  EXPECT_EQ(refusalFor(EIO, FailureCode::kFileNotFound),
            FailureCode::kDeviceIoError);
}
