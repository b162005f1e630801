#include "tally/user_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

#include "failure/sites.h"
#include "platform/posix_disk.h"
#include "platform/process.h"
#include "tests/support/failures.h"
#include "tests/support/faulty_disk.h"
#include "tests/support/forwarding_disk.h"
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

// The real disk, but from the read with this number on, reads find the end of
// the file, as if it had shrunk and grown back.
class EndingDisk : public ForwardingDisk {
 public:
  EndingDisk(Disk& inner, int fromRead)
      : ForwardingDisk(inner), fromRead_(fromRead) {}

 protected:
  long onCall(Call call, const std::string& path, const Pass& pass) override {
    if (call == Call::kReadAt && ++reads_ >= fromRead_) return 0;
    return ForwardingDisk::onCall(call, path, pass);
  }

 private:
  const int fromRead_;
  int reads_ = 0;
};

// Writes a byte of the first record in place and sets the time of last write
// back to what it was, as the file's owner can. Only the time of
// last change then tells. It moves at once where the file system keeps fine
// times, and at the next tick of its clock where it keeps coarse ones.
void writeWithTimeSetBack(const std::string& path) {
  struct stat before;
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  const int fd = open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(pwrite(fd, "9", 1, kTelephoneOffset), 1);
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  struct stat now;
  for (int tries = 0; tries < 3000; ++tries) {
    ASSERT_EQ(futimens(fd, times), 0);
    ASSERT_EQ(fstat(fd, &now), 0);
    if (now.st_ctim.tv_sec != before.st_ctim.tv_sec ||
        now.st_ctim.tv_nsec != before.st_ctim.tv_nsec) {
      break;
    }
    usleep(1000);
  }
  close(fd);
  ASSERT_EQ(now.st_size, before.st_size);
  ASSERT_EQ(now.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  ASSERT_EQ(now.st_mtim.tv_sec, before.st_mtim.tv_sec);
  ASSERT_NE(now.st_ctim.tv_sec * 1000000000LL + now.st_ctim.tv_nsec,
            before.st_ctim.tv_sec * 1000000000LL + before.st_ctim.tv_nsec)
      << "the time of last change never moved";
}

// Reads every record of a pass, as the run does.
void readAll(UserFile& file) {
  for (std::uint64_t n = 1; n <= file.wholeRecordCount(); ++n) file.read(n);
}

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

// Within a pass the count stays as it was at opening. What the file lost reads
// as zeros, within a record, within a block and for whole blocks. The check
// after the pass finds the file changed, and the next pass reads it at its new
// length.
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
  EXPECT_TRUE(file.lookAgain());
  EXPECT_EQ(file.wholeRecordCount(), 100u);
  EXPECT_EQ(recordText(file.read(100)), bytes.substr(99 * kRecordSize, 256));
  EXPECT_FALSE(file.lookAgain());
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

// What the check after a pass finds. The file keeps its records as opened, or
// changes in length, time of last write, time of last change, or what a read
// met.
TEST(UserFileTest, TheLookAfterAPassFindsWhetherTheFileChanged) {
  constexpr std::size_t kRecords = 2 * kBlock + 5;
  const std::string bytes = numbered(kRecords * kRecordSize);
  const struct {
    const char* name;
    std::function<void(const std::string& path)> change;
    int endFromRead;  // 0: every read goes through
    bool changed;
    std::uint64_t records;  // counted by the next pass
  } kCases[] = {
      {"as it was", [](const std::string&) {}, 0, false, kRecords},
      {"shrunk",
       [](const std::string& path) {
         ASSERT_EQ(truncate(path.c_str(), 2560), 0);
       },
       0, true, 10},
      {"grown: the records appended are not counted",
       [](const std::string& path) {
         ASSERT_EQ(truncate(path.c_str(), (kRecords + 50) * kRecordSize), 0);
       },
       0, true, kRecords},
      {"written in place",
       [](const std::string& path) {
         const struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 7}};
         ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
       },
       0, true, kRecords},
      {"written in place, its time of last write set back",
       writeWithTimeSetBack, 0, true, kRecords},
      {"a read met the end", [](const std::string&) {}, 2, true, kRecords},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("USERS.DAT", bytes);
    InDirectory here(dir.path());
    PosixDisk posix;
    EndingDisk disk(posix, c.endFromRead > 0 ? c.endFromRead : 1 << 30);
    UserFile file(disk, currentRunUser());
    file.open("USERS.DAT");
    readAll(file);
    c.change(dir / "USERS.DAT");
    EXPECT_EQ(file.lookAgain(), c.changed);
    EXPECT_EQ(file.wholeRecordCount(), c.records);
    // The check takes the file as it is now. If unchanged since, the next check
    // finds nothing.
    if (c.endFromRead == 0) {
      readAll(file);
      EXPECT_FALSE(file.lookAgain());
    }
  }
}

TEST(UserFileTest, APartialRecordIsNotedWithTheBytesLeftOut) {
  const struct {
    std::size_t length;
    const char* note;  // "": none
  } kCases[] = {
      {0, ""},
      {256, ""},
      {255,
       "255 bytes is not a whole number of 256-byte records; the last 255 "
       "bytes are not counted"},
      {1000,
       "1,000 bytes is not a whole number of 256-byte records; the last 232 "
       "bytes are not counted"},
      {1200000,
       "1,200,000 bytes is not a whole number of 256-byte records; the last "
       "128 bytes are not counted"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.length);
    TempDir dir;
    dir.write("USERS.DAT", std::string(c.length, 'x'));
    InDirectory here(dir.path());
    PosixDisk disk;
    UserFile file(disk, currentRunUser());
    file.open("USERS.DAT");
    const std::optional<FailureDetail> note = file.partialRecord();
    EXPECT_EQ(note ? note->reason : "", c.note);
    if (note) {
      EXPECT_EQ(note->path, "USERS.DAT");
    }
  }
}
