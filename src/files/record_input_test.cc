#include "files/record_input.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix_disk.h"
#include "tests/support/faulty_disk.h"
#include "tests/support/in_directory.h"
#include "tests/support/temp_dir.h"

namespace {

std::string numbered(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7);
  return bytes;
}

}  // namespace

// Each read goes straight to the disk, whatever its size. The caller holds
// the blocks.
TEST(RecordInputTest, ReadsEveryByteOneCallARead) {
  TempDir dir;
  const std::size_t size = 5 * 256;
  const std::string bytes = numbered(size);
  dir.write("USERS.DAT", bytes);
  InDirectory here(dir.path());
  PosixDisk posix;
  FaultyDisk disk(posix);
  RecordInput input(disk, LinkRule{geteuid()});
  ASSERT_FALSE(input.open("USERS.DAT"));
  EXPECT_EQ(input.length(), size);
  std::string seen(size, '\0');
  for (std::size_t offset = 0; offset < size; offset += 256) {
    ASSERT_FALSE(input.readAt(offset, &seen[offset], 256));
  }
  EXPECT_EQ(seen, bytes);
  EXPECT_EQ(disk.callsOf(FaultyDisk::Call::kReadAt), 5);
}

TEST(RecordInputTest, LengthIsFixedAtOpening) {
  TempDir dir;
  dir.write("USERS.DAT", numbered(1024));
  InDirectory here(dir.path());
  PosixDisk disk;
  RecordInput input(disk, LinkRule{geteuid()});
  ASSERT_FALSE(input.open("USERS.DAT"));
  dir.write("USERS.DAT", numbered(512));  // shrinks before the first read
  EXPECT_EQ(input.length(), 1024u);
  char record[256];
  ASSERT_FALSE(input.readAt(768, record, 256));
  EXPECT_EQ(std::string(record, 256), std::string(256, '\0'));
  ASSERT_FALSE(input.readAt(256, record, 256));
  EXPECT_EQ(std::string(record, 256), numbered(512).substr(256));
}

TEST(RecordInputTest, OpensReadOnlyFilesAndRefusesWhatIsNoFile) {
  TempDir dir;
  dir.write("USERS.DAT", numbered(256));
  chmod((dir / "USERS.DAT").c_str(), 0444);
  dir.makeDirectory("DIR.DAT");
  InDirectory here(dir.path());
  PosixDisk disk;
  RecordInput input(disk, LinkRule{geteuid()});
  EXPECT_FALSE(input.open("users.dat"));
  input.close();
  EXPECT_EQ(input.open("DIR.DAT"), Refusal(FailureCode::kPathFileAccessError));
  input.close();
  EXPECT_EQ(input.open("NONE.DAT"), Refusal(FailureCode::kFileNotFound));
  EXPECT_FALSE(dir.exists("NONE.DAT"));  // a missing file is not created
}

// A large read is one call, with the zeros of a file that has shrunk.
TEST(RecordInputTest, LargeReadsGoStraightToTheCaller) {
  TempDir dir;
  const std::size_t size = 3 * 4096;
  dir.write("USERS.DAT", numbered(size));
  InDirectory here(dir.path());
  PosixDisk posix;
  FaultyDisk disk(posix);
  RecordInput input(disk, LinkRule{geteuid()});
  ASSERT_FALSE(input.open("USERS.DAT"));
  std::string seen(size, '\x55');
  ASSERT_FALSE(input.readAt(0, &seen[0], size));
  EXPECT_EQ(seen, numbered(size));
  ASSERT_EQ(truncate((dir / "USERS.DAT").c_str(), 100), 0);
  ASSERT_FALSE(input.readAt(0, &seen[0], size));
  EXPECT_EQ(seen, numbered(100) + std::string(size - 100, '\0'));
  // The whole file once; then the 100 bytes and the end.
  EXPECT_EQ(disk.callsOf(FaultyDisk::Call::kReadAt), 3);
}

// A file longer than MS-DOS allows is refused when it is opened, before a
// byte is read. No board has one, and reading it through could take years.
TEST(RecordInputTest, AUserFileLongerThanDosAllowsIsRefusedAtOnce) {
  TempDir dir;
  dir.makeDirectory("ELSEWHERE");
  dir.write("ELSEWHERE/USERS.DAT", "");
  PosixDisk posix;
  for (const std::uint64_t size : {kLongestDosFile, kLongestDosFile + 1}) {
    ASSERT_EQ(truncate((dir / "ELSEWHERE/USERS.DAT").c_str(),
                       static_cast<off_t>(size)),
              0);
    InDirectory here(dir.path());
    FaultyDisk counting(posix);
    RecordInput input(counting, LinkRule{geteuid()});
    const Refusal refusal = input.open("ELSEWHERE\\USERS.DAT");
    EXPECT_EQ(counting.callsOf(FaultyDisk::Call::kReadAt), 0);
    if (size == kLongestDosFile) {
      EXPECT_FALSE(refusal);
      continue;
    }
    ASSERT_TRUE(refusal);
    EXPECT_EQ(*refusal, FailureCode::kPathFileAccessError);
    EXPECT_EQ(refusal->detail.path, "ELSEWHERE/USERS.DAT");
    EXPECT_EQ(refusal->detail.reason,
              "longer than MS-DOS allows (2,147,483,647 bytes)");
  }
}
