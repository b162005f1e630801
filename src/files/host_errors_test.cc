// The calls of a run take every host error through the same table.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "files/record_input.h"
#include "platform/posix_disk.h"
#include "tests/support/faulty_disk.h"
#include "tests/support/in_directory.h"
#include "tests/support/temp_dir.h"

namespace {

// The highest error number Linux has (EHWPOISON).
constexpr int kLastError = 133;

}  // namespace

// Each host error met while the user file is opened or read reaches the
// caller as the table makes it, whether the table lists it or not.
TEST(HostErrorsTest, EveryErrorOfEitherCallGoesThroughTheTable) {
  TempDir dir;
  dir.write("USERS.DAT", std::string(512, 'x'));
  InDirectory here(dir.path());
  PosixDisk posix;
  for (int err = 1; err <= kLastError; ++err) {
    const Refusal expected = failureKindOf(-err);
    {
      FaultyDisk disk(posix);
      disk.failEvery(FaultyDisk::Call::kOpenAt, err);
      RecordInput input(disk, LinkRule{geteuid()});
      EXPECT_EQ(input.open("USERS.DAT"), expected) << std::strerror(err);
    }
    {
      FaultyDisk disk(posix);
      disk.failEvery(FaultyDisk::Call::kReadAt, err);
      RecordInput input(disk, LinkRule{geteuid()});
      ASSERT_FALSE(input.open("USERS.DAT"));
      char record[256];
      EXPECT_EQ(input.readAt(0, record, sizeof record), expected)
          << std::strerror(err);
    }
  }
}
