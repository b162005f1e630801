/*
 * Writes small logs through LogWriter into a temporary file and reads them back with readLog and
 * readData on the same descriptor. The fixture gives each test a fresh file. The tests check the
 * entries' order, flags, positions and data, then that an empty, foreign or cut file ends in an
 * Error with a fixed message.
 */
#include "tests/power_cut/write_log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/support/temp_dir.h"

namespace {

using write_log::Log;

class WriteLogTest : public ::testing::Test {
 protected:
  WriteLogTest()
      : fd_(open((dir_ / "log").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600)) {}
  ~WriteLogTest() override { close(fd_); }

  // Must stay declared before fd_: members are initialised in this order, and opening fd_ needs
  // the directory's path.
  TempDir dir_;
  int fd_;
};

TEST_F(WriteLogTest, ReadsBackEveryKindOfEntryWithItsData) {
  write_log::LogWriter writer(fd_, 512);
  const std::string a(1024, 'a'), b(512, 'b');
  writer.write(8, a);
  writer.flush();
  writer.mark("start");
  writer.write(100, b, write_log::kFua | write_log::kMetadata);
  writer.discard(40, 16);
  writer.finish();

  const Log log = write_log::readLog(fd_);
  EXPECT_EQ(log.sectorSize, 512u);
  // An ASSERT, so that a short log ends the test before e[4] is indexed.
  ASSERT_EQ(log.entries.size(), 5u);
  const auto& e = log.entries;
  EXPECT_EQ(e[0].sector, 8u);
  EXPECT_EQ(e[0].sectors, 2u);
  EXPECT_TRUE(e[0].changes());
  EXPECT_EQ(write_log::readData(fd_, log, e[0]), a);
  EXPECT_TRUE(e[1].is(write_log::kFlush));
  EXPECT_FALSE(e[1].changes());
  EXPECT_EQ(e[2].mark, "start");
  EXPECT_FALSE(e[2].changes());
  EXPECT_TRUE(e[3].is(write_log::kFua));
  EXPECT_EQ(write_log::readData(fd_, log, e[3]), b);
  EXPECT_TRUE(e[4].is(write_log::kDiscard));
  EXPECT_TRUE(e[4].changes());
  // A discard carries no data of its own, yet reads back as zeros for its whole range: 16 sectors
  // of 512 bytes.
  EXPECT_EQ(write_log::readData(fd_, log, e[4]), std::string(16 * 512, '\0'));
}

TEST_F(WriteLogTest, ALogOfLargerSectors) {
  write_log::LogWriter writer(fd_, 4096);
  writer.mark("m");
  writer.write(3, std::string(8192, 'x'));
  writer.finish();
  const Log log = write_log::readLog(fd_);
  EXPECT_EQ(log.sectorSize, 4096u);
  ASSERT_EQ(log.entries.size(), 2u);
  EXPECT_EQ(log.entries[1].sectors, 2u);
  // Sector 0 holds the super block, 1 the mark, 2 the write's entry, so its data starts at sector
  // 3, byte 12288.
  EXPECT_EQ(log.entries[1].dataAt, 3u * 4096);
  EXPECT_EQ(write_log::readData(fd_, log, log.entries[1]),
            std::string(8192, 'x'));
}

// Only the entries the super block counts are read: the kernel updates it
// at a mark, a FUA write and when the target goes.
TEST_F(WriteLogTest, ReadsAsManyEntriesAsTheSuperBlockCounts) {
  write_log::LogWriter writer(fd_, 512);
  writer.write(0, std::string(512, 'a'));
  writer.finish();
  writer.write(1, std::string(512, 'b'));
  EXPECT_EQ(write_log::readLog(fd_).entries.size(), 1u);
}

TEST_F(WriteLogTest, RefusesWhatIsNoLog) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* error;
  };
  std::string super(512, '\0');
  super[0] = 0x72;  // the magic's first byte only
  std::string truncated;
  {
    write_log::LogWriter writer(fd_, 512);
    writer.write(0, std::string(1024, 'a'));
    writer.finish();
    // The whole log is 2048 bytes: super block, entry and two data sectors. 1536 keeps only the
    // first data sector.
    truncated = readWhole(dir_ / "log").substr(0, 1536);
  }
  const Case cases[] = {
      {"empty", "", "the log ends inside an entry"},
      {"no magic", super, "not a dm-log-writes log"},
      {"cut in its data", truncated, "the log ends inside an entry"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // pwrite never shortens a file, so without this the empty case would still find the log
    // written above.
    ASSERT_EQ(ftruncate(fd_, 0), 0);
    ASSERT_EQ(pwrite(fd_, c.bytes.data(), c.bytes.size(), 0),
              static_cast<ssize_t>(c.bytes.size()));
    try {
      const Log log = write_log::readLog(fd_);
      // The data is read too, as the error may come from either call.
      for (const auto& entry : log.entries) {
        write_log::readData(fd_, log, entry);
      }
      ADD_FAILURE() << "read as a log";
    } catch (const write_log::Error& error) {
      EXPECT_STREQ(error.what(), c.error);
    }
  }
}

}  // namespace
