/*
 * Checks the crash states of small logs whose outcome can be worked out by hand. The fixture
 * writes one log, reads it back and finds its window; its tests look at the states listed for it,
 * or replay a state onto a scratch file and read that back. As a sector holds one letter
 * throughout, a whole disk compares as a short string such as "ADC.F.". The FUA and discard tests
 * write logs of their own.
 */
#include "tests/power_cut/crash_states.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

using crash_states::State;
using write_log::Log;

constexpr std::uint32_t kSector = 512;

std::string sector(char fill) { return std::string(kSector, fill); }

// A run between two marks in two epochs, with a write before and after.
//   0 A@0  1 flush  2 start  3 B@1  4 C@2  5 flush  6 D@1  7 E@3  8 F@4
//   9 end  10 G@5
class CrashStatesTest : public ::testing::Test {
 protected:
  CrashStatesTest()
      : log_fd_(open((dir_ / "log").c_str(), O_RDWR | O_CREAT, 0600)),
        disk_fd_(open((dir_ / "disk").c_str(), O_RDWR | O_CREAT, 0600)) {
    // The order of these calls gives the entry numbers that the tests below use, so a call added
    // here shifts the later ones.
    write_log::LogWriter writer(log_fd_, kSector);
    writer.write(0, sector('A'));
    writer.flush();
    writer.mark("start");
    writer.write(1, sector('B'));
    writer.write(2, sector('C'));
    writer.flush();
    writer.write(1, sector('D'));
    writer.write(3, sector('E'));
    writer.write(4, sector('F'));
    writer.mark("end");
    writer.write(5, sector('G'));
    writer.finish();
    log_ = write_log::readLog(log_fd_);
    window_ = crash_states::findWindow(log_, "start", "end");
  }
  ~CrashStatesTest() override {
    close(log_fd_);
    close(disk_fd_);
  }

  // The disk's sectors 0 to 5 after the state, one letter each; '.' for
  // a sector never written.
  std::string diskAfter(const State& state) {
    // Cut to nothing and grown again, the file is all zeros; without the first step it would keep
    // the letters of the state applied before.
    EXPECT_EQ(ftruncate(disk_fd_, 0), 0);
    EXPECT_EQ(ftruncate(disk_fd_, 6 * kSector), 0);
    crash_states::apply(log_fd_, log_, state, disk_fd_);
    std::string letters;
    const std::string disk = readWhole(dir_ / "disk");
    for (std::size_t s = 0; s < 6; ++s) {
      letters += disk[s * kSector] == '\0' ? '.' : disk[s * kSector];
    }
    return letters;
  }

  // Declared before the descriptors, so that the directory is there when the constructor opens its
  // files.
  TempDir dir_;
  int log_fd_;
  int disk_fd_;
  Log log_;
  crash_states::Window window_;
};

TEST_F(CrashStatesTest, TheWindowLiesBetweenTheMarksAndSplitsAtFlushes) {
  EXPECT_EQ(window_.start, 2u);
  EXPECT_EQ(window_.end, 9u);
  const std::vector<State> epochs = crash_states::epochs(log_, window_);
  ASSERT_EQ(epochs.size(), 2u);
  EXPECT_EQ(epochs[0].first, 3u);
  EXPECT_EQ(epochs[0].last, 4u);
  EXPECT_EQ(epochs[1].first, 5u);
  EXPECT_EQ(epochs[1].last, 8u);
  // The search for "start" would begin at entry 10, after the end mark, and there is none there.
  EXPECT_THROW(crash_states::findWindow(log_, "end", "start"),
               write_log::Error);
  EXPECT_THROW(crash_states::findWindow(log_, "start", "other"),
               write_log::Error);
}

TEST_F(CrashStatesTest, AStateEndsInTheEpochOfItsLastFlush) {
  // Entry 2 lies after the flush at 1, and entry 5 is itself a flush, so it starts its own epoch.
  // The last case has a seed and gives back its own `first`.
  const struct {
    State state;
    std::size_t start;
  } cases[] = {
      {{0, 0, 0}, 0}, {{0, 2, 0}, 1}, {{0, 4, 0}, 1},
      {{0, 5, 0}, 5}, {{0, 8, 0}, 5}, {{5, 8, 9}, 5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(crash_states::epochStart(log_, c.state), c.start)
        << crash_states::describe(c.state);
  }
}

TEST_F(CrashStatesTest, AfterEachWriteTheDiskHoldsEveryWriteUpToIt) {
  const std::vector<State> states =
      crash_states::crashStates(log_, window_, 7, 3);
  // Flushes and marks add no state. Sector 1 goes from B to D at entry 6, which turns "ABC..."
  // into "ADC...".
  std::vector<std::string> disks;
  for (const State& state : states) {
    if (!state.isSubset()) disks.push_back(diskAfter(state));
  }
  // The start, then each of the run's five writes; never G, after the end.
  const std::vector<std::string> expected = {"A.....", "AB....", "ABC...",
                                             "ADC...", "ADCE..", "ADCEF."};
  EXPECT_EQ(disks, expected);
}

// A subset holds all of the first epoch and some of the second, and is
// never a state after one write.
TEST_F(CrashStatesTest, ASubsetHoldsEverythingBeforeItsEpochAndSomeOfIt) {
  const std::vector<State> states =
      crash_states::crashStates(log_, window_, 7, 3);
  const std::set<std::string> afterWrites = {"A.....", "AB....", "ABC...",
                                             "ADC...", "ADCE..", "ADCEF."};
  // The second epoch's subsets that no write order gives.
  const std::set<std::string> possible = {"ABC.F.", "ABCE..", "ABCEF.",
                                          "ADC.F."};
  std::set<std::string> seen;
  int inFirst = 0, inSecond = 0;
  for (const State& state : states) {
    if (!state.isSubset()) continue;
    const std::string disk = diskAfter(state);
    EXPECT_EQ(afterWrites.count(disk), 0u) << disk;
    EXPECT_TRUE(seen.insert(disk).second) << "twice: " << disk;
    // Of B and C, only C without B is no state after a write, so this epoch has one possible
    // subset.
    if (state.first == 3) {
      ++inFirst;
      EXPECT_EQ(disk, "A.C...");
    } else {
      ++inSecond;
      EXPECT_EQ(state.first, 5u);
      EXPECT_EQ(possible.count(disk), 1u) << disk;
    }
  }
  // The tries may miss the one subset the first epoch has. The second has four, of which 24 tries
  // at most must find three; the fixed seed makes the outcome the same on each run.
  EXPECT_LE(inFirst, 1);
  EXPECT_EQ(inSecond, 3);
}

TEST_F(CrashStatesTest, TheSameSeedGivesTheSameStates) {
  EXPECT_EQ(crash_states::crashStates(log_, window_, 7, 3),
            crash_states::crashStates(log_, window_, 7, 3));
  EXPECT_EQ(crash_states::crashStates(log_, window_, 7, 0).size(), 6u);
}

TEST_F(CrashStatesTest, AStateReadsBackFromItsWords) {
  for (const State& state : crash_states::crashStates(log_, window_, 11, 3)) {
    const std::string words = crash_states::describe(state);
    EXPECT_EQ(crash_states::parseState(words), state) << words;
  }
  EXPECT_EQ(crash_states::describe(crash_states::parseState("after 4")),
            "after 4");
  // Refused in turn for: no words, no number, text after the number, no seed, a range that runs
  // backwards, and a seed that would mean no subset.
  for (const char* junk : {"", "after", "after 4 x", "subset 5-8",
                           "subset 8-5 seed 0x3", "subset 5-8 seed 0"}) {
    EXPECT_THROW(crash_states::parseState(junk), write_log::Error) << junk;
  }
}

TEST_F(CrashStatesTest, AStateBeyondTheLogIsRefused) {
  State state;
  // The log's entries are 0 to 10. changesOf throws before apply writes anything.
  state.last = 11;
  EXPECT_THROW(diskAfter(state), write_log::Error);
}

// A FUA write was on the disk once it completed, before the cut that a
// subset stands for: a journal's commit block, or a super block after the
// flush of the blocks it names. Every subset of its epoch holds it. The
// epoch is a write of sector 0 and five others, 1 to 5, in some order.
TEST(CrashStatesFuaTest, EverySubsetHoldsItsEpochsFuaWrites) {
  const struct {
    const char* name;
    std::size_t fuaAt;       // its place among the epoch's six writes
    std::uint64_t fuaFlags;  // and its flags
  } cases[] = {
      {"after an empty flush", 0, write_log::kFua},
      {"with a flush of its own", 0, write_log::kFua | write_log::kFlush},
      {"amid plain writes", 3, write_log::kFua},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const int logFd = open((dir / "log").c_str(), O_RDWR | O_CREAT, 0600);
    const int diskFd = open((dir / "disk").c_str(), O_RDWR | O_CREAT, 0600);
    write_log::LogWriter writer(logFd, kSector);
    writer.mark("start");
    writer.write(7, sector('a'));
    // A FUA write with a flush of its own starts the epoch; the others need this one. Either way
    // the epoch begins at entry 2, after the mark and the write of sector 7.
    if (c.fuaFlags == write_log::kFua) writer.flush();
    std::uint64_t plain = 1;
    for (std::size_t i = 0; i < 6; ++i) {
      if (i == c.fuaAt) {
        writer.write(0, sector('S'), c.fuaFlags);
      } else {
        // Counted apart from `i`, so the plain writes go to sectors 1 to 5, filled B to F,
        // wherever the FUA write falls.
        writer.write(plain, sector(static_cast<char>('A' + plain)));
        ++plain;
      }
    }
    writer.flush();
    writer.mark("end");
    writer.finish();
    const Log log = write_log::readLog(logFd);
    const crash_states::Window window =
        crash_states::findWindow(log, "start", "end");
    int subsets = 0;
    for (const State& state : crash_states::crashStates(log, window, 7, 8)) {
      if (!state.isSubset() || state.first < 2) continue;
      ++subsets;
      ASSERT_EQ(ftruncate(diskFd, 0), 0);
      ASSERT_EQ(ftruncate(diskFd, 8 * kSector), 0);
      crash_states::apply(logFd, log, state, diskFd);
      const std::string disk = readWhole(dir / "disk");
      EXPECT_EQ(disk[0], 'S') << crash_states::describe(state);
      // Sector 7 belongs to the epoch before, so a subset must hold it whatever its seed.
      EXPECT_EQ(disk[7 * kSector], 'a') << crash_states::describe(state);
    }
    // Keeps the test from passing with no subset to check. Five plain writes give 32 patterns, of
    // which at most six are prefixes.
    EXPECT_GE(subsets, 4);
    close(logFd);
    close(diskFd);
  }
}

TEST(CrashStatesDiscardTest, ADiscardLeavesZeros) {
  TempDir dir;
  const int logFd = open((dir / "log").c_str(), O_RDWR | O_CREAT, 0600);
  const int diskFd = open((dir / "disk").c_str(), O_RDWR | O_CREAT, 0600);
  write_log::LogWriter writer(logFd, kSector);
  writer.mark("start");
  writer.discard(1, 2);
  writer.mark("end");
  writer.finish();
  const Log log = write_log::readLog(logFd);
  // Filled beforehand, since on a new file the zeros of a discard would not show.
  ASSERT_EQ(
      pwrite(diskFd, std::string(4 * kSector, 'x').data(), 4 * kSector, 0),
      static_cast<ssize_t>(4 * kSector));
  State after;
  after.last = 1;
  // apply has no case for a discard, so the zeros must come from readData.
  crash_states::apply(logFd, log, after, diskFd);
  EXPECT_EQ(readWhole(dir / "disk"),
            sector('x') + std::string(2 * kSector, '\0') + sector('x'));
  close(logFd);
  close(diskFd);
}

}  // namespace
