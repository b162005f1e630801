#include "parallel/parallel_count.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "dos/refusal.h"
#include "failure/failure.h"
#include "failure/sites.h"
#include "platform/posix_disk.h"
#include "platform/process.h"
#include "tally/area_codes.h"
#include "tally/tally.h"
#include "tally/user_file.h"
#include "tests/support/in_directory.h"
#include "tests/support/temp_dir.h"

namespace {

// Records whose telephone fields mix state and province codes, listed in one
// table or both, typed in several forms, unlisted digits and no code at all,
// then up to 255 bytes too few for a record.
std::string randomUserFile(std::mt19937& random, std::size_t records) {
  static const char* const kFields[] = {
      "212-555-0100 ", "(416) 555-010", "+1 305 555 01", "604.555.0100 ",
      "902 555 0100 ", "9995550100   ", "000-555-0100 ", "             ",
      "(21xxxxxxxxxx", "867-555-0100 "};
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kFields) - 1);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string bytes(records * kRecordSize, 'x');
  for (std::size_t r = 0; r < records; ++r) {
    bytes.replace(r * kRecordSize + kTelephoneOffset, kTelephoneLength,
                  kFields[pick(random)]);
  }
  const int tail = byte(random);
  for (int i = 0; i < tail; ++i) bytes += static_cast<char>(byte(random));
  return bytes;
}

// The counts of one pass in record order, as a small file is counted.
Tally countedInOnePass(Disk& disk,
                       AreaCodeChoice codes = AreaCodeChoice::kListed) {
  UserFile file(disk, currentRunUser());
  file.open("USERS.DAT");
  Tally tally;
  for (std::uint64_t n = 1; n <= file.wholeRecordCount(); ++n) {
    classifyRecord(file.read(n), codes, tally);
  }
  return tally;
}

// The counts on `threads` threads, and the numbers shown on the way.
Tally countedInParallel(Disk& disk, unsigned threads,
                        std::vector<std::uint64_t>* shown = nullptr,
                        AreaCodeChoice codes = AreaCodeChoice::kListed) {
  UserFile file(disk, currentRunUser());
  file.open("USERS.DAT");
  Tally tally;
  countInParallel(file, codes, threads, tally, [&](std::uint64_t n) {
    if (shown) shown->push_back(n);
  });
  return tally;
}

void expectSameCounts(const Tally& expected, const Tally& counted) {
  EXPECT_EQ(counted.stateCounters, expected.stateCounters);
  EXPECT_EQ(counted.provinceCounters, expected.provinceCounters);
}

// The real disk, but reads that touch the given byte ranges fail with their
// errno. The later the range in the file, the sooner its failure returns.
class FailingRangesDisk : public PosixDisk {
 public:
  void fail(std::uint64_t from, std::uint64_t to, int err) {
    ranges_.push_back({from, to, err});
  }
  long readAt(int fd, void* buffer, std::size_t size,
              std::uint64_t offset) override {
    for (const Range& range : ranges_) {
      if (offset < range.to && offset + size > range.from) {
        std::this_thread::sleep_for(
            std::chrono::microseconds(20000000 / (offset / 4096 + 1000)));
        return -range.err;
      }
    }
    return PosixDisk::readAt(fd, buffer, size, offset);
  }

 private:
  struct Range {
    std::uint64_t from, to;
    int err;
  };
  std::vector<Range> ranges_;
};

// The real disk, but the file is changed once, before the read with this
// number, on whichever thread makes it.
class ChangingDisk : public PosixDisk {
 public:
  ChangingDisk(int atRead, std::function<void()> change)
      : atRead_(atRead), change_(std::move(change)) {}
  long readAt(int fd, void* buffer, std::size_t size,
              std::uint64_t offset) override {
    if (++reads_ == atRead_) change_();
    return PosixDisk::readAt(fd, buffer, size, offset);
  }

 private:
  const int atRead_;
  const std::function<void()> change_;
  std::atomic<int> reads_{0};
};

}  // namespace

TEST(CountingThreadsTest, NoThreadForASmallFileAndNoMoreThanTheCores) {
  const struct {
    std::uint64_t records;
    unsigned cores;
    bool inBlocks;
    unsigned threads;
  } kCases[] = {
      {0, 15, false, 1},     {1000, 15, false, 1},  {16383, 15, false, 1},
      {16384, 15, true, 2},  {40000, 15, true, 4},  {8388607, 15, true, 8},
      {8388607, 4, true, 4}, {8388607, 1, true, 1}, {8388607, 0, true, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.records) + " records on " +
                 std::to_string(c.cores) + " cores");
    EXPECT_EQ(countedInBlocks(c.records), c.inBlocks);
    EXPECT_EQ(countingThreads(c.records, c.cores), c.threads);
  }
}

// Ragged sizes: no record at all, a short last block, whole blocks only,
// and bytes after the last record.
TEST(ParallelCountTest, CountsExactlyAsOnePassInRecordOrder) {
  std::mt19937 random(12);
  std::uniform_int_distribution<std::size_t> size(0, 20000);
  std::vector<std::size_t> sizes = {0, 1, 255, 256, 257, 512, 8192};
  for (int i = 0; i < 8; ++i) sizes.push_back(size(random));
  for (std::size_t records : sizes) {
    TempDir dir;
    dir.write("USERS.DAT", randomUserFile(random, records));
    InDirectory here(dir.path());
    PosixDisk disk;
    const Tally expected = countedInOnePass(disk);
    for (unsigned threads : {1u, 2u, 3u, 8u}) {
      SCOPED_TRACE(std::to_string(records) + " records, " +
                   std::to_string(threads) + " threads");
      std::vector<std::uint64_t> shown;
      expectSameCounts(expected, countedInParallel(disk, threads, &shown));
      // The number shown only rises, and ends at the record count.
      for (std::size_t k = 1; k < shown.size(); ++k) {
        ASSERT_LE(shown[k - 1], shown[k]);
      }
      if (records == 0) {
        EXPECT_TRUE(shown.empty());
      } else {
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), records);
      }
    }
  }
}

// The threads count by the table the run chose. The counts match one pass by
// that table; the two tables give different counts for these fields.
TEST(ParallelCountTest, CountsByTheChosenTable) {
  std::mt19937 random(3);
  TempDir dir;
  dir.write("USERS.DAT", randomUserFile(random, 20000));
  InDirectory here(dir.path());
  PosixDisk disk;
  const Tally listed = countedInOnePass(disk, AreaCodeChoice::kListed);
  const Tally current = countedInOnePass(disk, AreaCodeChoice::kCurrent);
  EXPECT_NE(listed.provinceCounters, current.provinceCounters);
  for (unsigned threads : {2u, 8u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    expectSameCounts(listed, countedInParallel(disk, threads, nullptr,
                                               AreaCodeChoice::kListed));
    expectSameCounts(current, countedInParallel(disk, threads, nullptr,
                                                AreaCodeChoice::kCurrent));
  }
}

// Reads fail in stretches of 256 records, the later ones sooner. Whatever block
// size the threads use, the report is that of the lowest-numbered failed block.
// The record number shown never reaches into that block, however many later
// blocks other threads counted.
TEST(ParallelCountTest, AFailedReadReportsTheLowestFailedBlock) {
  constexpr std::uint64_t kStretch = 256 * kRecordSize;
  std::mt19937 random(7);
  TempDir dir;
  dir.write("USERS.DAT", randomUserFile(random, 100 * 256 + 10));
  InDirectory here(dir.path());
  const struct {
    std::uint64_t block;  // of 256 records
    int err;
  } kCases[][3] = {
      {{3, EIO}, {60, EACCES}, {99, EROFS}},
      {{0, EROFS}, {1, EIO}, {100, EACCES}},  // 100: the short last block
      {{100, EACCES}, {100, EACCES}, {100, EACCES}},
  };
  for (const auto& failures : kCases) {
    FailingRangesDisk disk;
    for (const auto& failure : failures) {
      disk.fail(failure.block * kStretch, (failure.block + 1) * kStretch,
                failure.err);
    }
    const FailureCode expected = failureKindOf(-failures[0].err);
    for (unsigned threads : {1u, 4u, 8u}) {
      SCOPED_TRACE("block " + std::to_string(failures[0].block) + ", " +
                   std::to_string(threads) + " threads");
      std::vector<std::uint64_t> shown;
      try {
        countedInParallel(disk, threads, &shown);
        ADD_FAILURE() << "no failure raised";
      } catch (const RunFailure& failure) {
        EXPECT_EQ(failure.code(), expected);
        EXPECT_EQ(failure.site().offset, sites::kUserFileRead.offset);
      }
      // Record numbers start at 1. No number is shown before a record is
      // counted, or for a record not yet read.
      for (std::uint64_t n : shown) {
        ASSERT_GT(n, 0u);
        ASSERT_LE(n, failures[0].block * 256);
      }
    }
  }
}

// Records a shrinking file lost read as zeros and count nowhere. The check
// after the pass finds the file changed, at its new length.
TEST(ParallelCountTest, RecordsLostToAShrinkingFileCountNowhere) {
  std::mt19937 random(3);
  const std::string bytes = randomUserFile(random, 20000);
  TempDir dir;
  dir.write("USERS.DAT", bytes.substr(0, 7000 * kRecordSize + 100));
  InDirectory here(dir.path());
  PosixDisk disk;
  const Tally expected = countedInOnePass(disk);
  dir.write("USERS.DAT", bytes);
  UserFile file(disk, currentRunUser());
  file.open("USERS.DAT");
  ASSERT_EQ(truncate("USERS.DAT", 7000 * kRecordSize + 100), 0);
  Tally tally;
  std::uint64_t last = 0;
  countInParallel(file, AreaCodeChoice::kListed, 8, tally,
                  [&](std::uint64_t n) { last = n; });
  expectSameCounts(expected, tally);
  EXPECT_EQ(last, 20000u);
  EXPECT_TRUE(file.lookAgain());
  EXPECT_EQ(file.wholeRecordCount(), 7000u);
}

// The file changes while the threads count. Appended records are not read. Lost
// records read as zeros, so whichever blocks were read before the cut, each
// count lies between that of the cut file and that of the whole one. The check
// after the pass finds the change, and the next pass counts the records the
// file has now, but none appended since it was opened.
TEST(ParallelCountTest, AFileThatChangesWhileTheThreadsCount) {
  constexpr std::size_t kRecords = 20000;
  constexpr std::size_t kCut = 7000 * kRecordSize + 100;
  std::mt19937 random(5);
  const std::string bytes = randomUserFile(random, kRecords);
  TempDir dir;
  InDirectory here(dir.path());
  PosixDisk posix;
  dir.write("USERS.DAT", bytes.substr(0, kCut));
  const Tally cut = countedInOnePass(posix);
  dir.write("USERS.DAT", bytes);
  const Tally whole = countedInOnePass(posix);
  const struct {
    const char* name;
    std::function<void()> change;
    const Tally& least;
    std::uint64_t nextPass;
  } kCases[] = {
      {"grows", [&] { dir.write("USERS.DAT", bytes + bytes); }, whole,
       kRecords},
      {"shrinks", [&] { ASSERT_EQ(truncate("USERS.DAT", kCut), 0); }, cut,
       kCut / kRecordSize},
  };
  for (const auto& c : kCases) {
    for (unsigned threads : {2u, 8u}) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(threads) +
                   " threads");
      dir.write("USERS.DAT", bytes);
      ChangingDisk disk(4, c.change);
      std::uint64_t last = 0;
      UserFile file(disk, currentRunUser());
      file.open("USERS.DAT");
      Tally tally;
      countInParallel(file, AreaCodeChoice::kListed, threads, tally,
                      [&](std::uint64_t n) { last = n; });
      EXPECT_EQ(last, kRecords);
      for (std::size_t i = 0; i < tally.stateCounters.size(); ++i) {
        EXPECT_LE(c.least.stateCounters[i], tally.stateCounters[i]);
        EXPECT_LE(tally.stateCounters[i], whole.stateCounters[i]);
      }
      for (std::size_t i = 0; i < tally.provinceCounters.size(); ++i) {
        EXPECT_LE(c.least.provinceCounters[i], tally.provinceCounters[i]);
        EXPECT_LE(tally.provinceCounters[i], whole.provinceCounters[i]);
      }
      EXPECT_TRUE(file.lookAgain());
      EXPECT_EQ(file.wholeRecordCount(), c.nextPass);
    }
  }
}
