#include "tally/user_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "failure/sites.h"
#include "platform/disk.h"
#include "platform/process.h"
#include "tests/support/failures.h"
#include "tests/support/faulty_disk.h"
#include "tests/support/in_directory.h"
#include "tests/support/temp_dir.h"

namespace {

// Bytes that differ from record to record and within each record.
std::string numbered(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] = static_cast<char>(i * 7 + i / kRecordSize);
  }
  return bytes;
}

std::string recordText(const UserRecord& record) {
  return std::string(record.bytes.begin(), record.bytes.end());
}

constexpr std::size_t kBlock = UserFile::kBlockRecords;

}  // namespace

// Two whole blocks, a short last one, and trailing bytes that make no record.
TEST(UserFileTest, HandsOutEveryRecordReadInBlocks) {
  TempDir dir;
  const std::size_t records = 2 * kBlock + 3;
  const std::string bytes = numbered(records * kRecordSize + 100);
  dir.write("USERS.DAT", bytes);
  InDirectory here(dir.path());
  PosixDisk posix;
  FaultyDisk disk(posix);
  UserFile file(disk, currentRunUser());
  file.open("USERS.DAT");
  ASSERT_EQ(file.wholeRecordCount(), records);
  EXPECT_EQ(file.recordCount(), static_cast<float>(records));
  for (std::uint64_t n = 1; n <= records; ++n) {
    ASSERT_EQ(recordText(file.read(n)),
              bytes.substr((n - 1) * kRecordSize, kRecordSize))
        << "record " << n;
  }
  EXPECT_EQ(disk.callsOf(FaultyDisk::Call::kReadAt), 3);
  // Going back is a fresh read of that block.
  EXPECT_EQ(recordText(file.read(kBlock)),
            bytes.substr((kBlock - 1) * kRecordSize, kRecordSize));
  EXPECT_EQ(disk.callsOf(FaultyDisk::Call::kReadAt), 4);
  file.close();
}

// The count stays as it was at opening; what the file lost reads as zeros,
// within a record, within a block, and for whole blocks.
TEST(UserFileTest, RecordsLostToAShrinkingFileReadAsZeros) {
  TempDir dir;
  const std::size_t records = 2 * kBlock + 10;
  const std::string bytes = numbered(records * kRecordSize);
  dir.write("USERS.DAT", bytes);
  InDirectory here(dir.path());
  PosixDisk disk;
  UserFile file(disk, currentRunUser());
  file.open("USERS.DAT");
  const std::size_t kept = 100 * kRecordSize + 10;
  ASSERT_EQ(truncate((dir / "USERS.DAT").c_str(), kept), 0);
  ASSERT_EQ(file.wholeRecordCount(), records);
  for (std::uint64_t n = 1; n <= records; ++n) {
    const std::size_t start = (n - 1) * kRecordSize;
    std::string expected(kRecordSize, '\0');
    if (start < kept) {
      const std::size_t have = std::min(kRecordSize, kept - start);
      expected.replace(0, have, bytes.substr(start, have));
    }
    ASSERT_EQ(recordText(file.read(n)), expected) << "record " << n;
  }
}

TEST(UserFileTest, RefusedReadStopsTheRun) {
  TempDir dir;
  dir.write("USERS.DAT", numbered(3 * kRecordSize));
  InDirectory here(dir.path());
  PosixDisk posix;
  FaultyDisk disk(posix);
  disk.failEvery(FaultyDisk::Call::kReadAt, EIO);
  UserFile file(disk, currentRunUser());
  file.open("USERS.DAT");
  const std::optional<RunFailure> failure = failureOf([&] { file.read(1); });
  ASSERT_TRUE(failure) << "the read went through";
  EXPECT_EQ(failure->code(), FailureCode::kDeviceIoError);
  EXPECT_EQ(failure->site().offset, sites::kUserFileRead.offset);
}
