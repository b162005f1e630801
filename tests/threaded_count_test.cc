// A user file large enough to be counted on several threads, on the built
// program: the bulletin is the one a count in one pass gives; a signal while
// the threads count ends the run as always, and a failed read is one report
// with every file as it was. strace slows each read down, so that the count
// lasts long enough to be caught.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "bulletin/compose.h"
#include "figures/figures.h"
#include "figures/labels.h"
#include "platform/posix_disk.h"
#include "platform/process.h"
#include "platform/threads.h"
#include "tally/area_codes.h"
#include "tally/tally.h"
#include "tally/user_file.h"
#include "tests/support/board.h"
#include "tests/support/in_directory.h"
#include "tests/support/process_runner.h"
#include "tests/support/syscall_trace.h"
#include "tests/support/temp_dir.h"

namespace {

// Enough records for blocks shared out among threads (16,384 or more).
constexpr int kLargeBoard = 20000;
// Each read then returns 50 ms late: the count lasts a second or more.
const std::vector<std::string> kSlowReads = {"-e",
                                             "inject=pread64:delay_exit=50000"};

// The process id in the first line of a trace, once a read of the user
// file has come back (its records begin with 'x'), or 0 before. A
// sanitizer's runtime reads files of its own at start.
pid_t countingProcess(const std::string& log) {
  const std::string text = readWhole(log);
  if (text.find("\"xxxxxxxx") == std::string::npos) return 0;
  return static_cast<pid_t>(std::strtol(text.c_str(), nullptr, 10));
}

// Sends `signal` to the traced program once it is counting.
void signalWhenCounting(const std::string& log, int signal) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    if (const pid_t pid = countingProcess(log)) {
      kill(pid, signal);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Every listed code of the states, every one of the provinces, and codes in
// no list, unlisted digits or none at all.
struct CodesByPlace {
  std::vector<std::string> states, provinces,
      elsewhere = {"   ", "(21", "+44", {"\0\0\0", 3}};
  CodesByPlace() {
    for (int n = 0; n < 1000; ++n) {
      const std::string code = std::to_string(1000 + n).substr(1);
      switch (regionOfAreaCode({code[0], code[1], code[2]}).kind) {
        case AreaCodeRegion::kState:
          states.push_back(code);
          break;
        case AreaCodeRegion::kProvince:
          provinces.push_back(code);
          break;
        case AreaCodeRegion::kNone:
          elsewhere.push_back(code);
          break;
      }
    }
  }
};

// A board's callers in a random order, a third each in the United States,
// in Canada and elsewhere, so that no figure passes four digits up to the
// most records a bulletin can show, 29,997.
std::vector<std::string> mixedCallers(std::mt19937& random, int records) {
  static const CodesByPlace kCodes;
  const std::vector<std::string>* const kPlaces[] = {
      &kCodes.states, &kCodes.provinces, &kCodes.elsewhere};
  std::vector<std::string> codes;
  for (int i = 0; i < records; ++i) {
    const std::vector<std::string>& place = *kPlaces[i % 3];
    codes.push_back(place[std::uniform_int_distribution<std::size_t>(
        0, place.size() - 1)(random)]);
  }
  std::shuffle(codes.begin(), codes.end(), random);
  return codes;
}

// The bulletin of the board in the current directory, its user file
// counted in one pass in record order.
std::string bulletinOfOnePass() {
  PosixDisk disk;
  UserFile file(disk, currentRunUser());
  file.open("BBS\\USERS.DAT");
  Tally tally;
  const RegionLabels labels = initRegions(tally);
  tally.recordCount = file.recordCount();
  for (std::uint64_t n = 1; n <= file.wholeRecordCount(); ++n) {
    classifyAreaCode(areaCodeOf(file.read(n)), tally);
  }
  file.close();
  std::string bulletin;
  composeBulletin(labels, computeFigures(tally), tally.recordCount, bulletin);
  return bulletin;
}

// The count beside a label of the totals' box, as the bulletin writes it.
std::string totalCell(const std::string& label, int count) {
  const std::string number = std::to_string(count);
  return label + std::string(22 - label.size(), ' ') + "@X1E" +
         std::string(5 - number.size(), ' ') + number + " @X19";
}

class ThreadedCountTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string why = straceUnusable();
    if (!why.empty()) GTEST_SKIP() << why;
  }
};

}  // namespace

// Boards of 16,384 records and more are counted on threads, where there are
// cores for them; up to 29,997 they can still fit every field. Each bulletin
// is the one a count in one pass gives, on either side of that size and with
// bytes after the last record.
TEST(ThreadedBulletinTest, IsTheBulletinOfACountInOnePass) {
  const struct {
    int records;
    int tailBytes;
  } kCases[] = {{16383, 255}, {16384, 0}, {20001, 100}, {29997, 0}};
  std::mt19937 random(16384);
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.records) + " records");
    TempDir dir;
    dir.write("VORMAK.CFG", kExactNames.config);
    dir.makeDirectory("BBS");
    dir.makeDirectory("BBS/GEN");
    dir.write("BBS/USERS.DAT", userRecords(mixedCallers(random, c.records)) +
                                   std::string(c.tailBytes, '5'));
    const ProgramResult result = runProgram(dir.path(), {ORVALMERE_BIN});
    ASSERT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(result.out, "");
    const std::string bulletin = dir.read("BBS/GEN/STATES.BBS");
    InDirectory here(dir.path());
    EXPECT_EQ(bulletin, bulletinOfOnePass());
    const int third = c.records / 3;
    const int extra = c.records % 3;
    EXPECT_NE(bulletin.find(totalCell(" United States", third + (extra > 0))),
              std::string::npos);
    EXPECT_NE(bulletin.find(totalCell(" Canada", third + (extra > 1))),
              std::string::npos);
    EXPECT_NE(bulletin.find(totalCell(" Other Countries", third)),
              std::string::npos);
    EXPECT_NE(bulletin.find(totalCell(" Total", c.records)), std::string::npos);
  }
}

TEST_F(ThreadedCountTest, ASignalWhileTheThreadsCountEndsTheRunAsAlways) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    TempDir dir;
    makeBoard(dir, kExactNames, kLargeBoard);
    const Snapshot before = Snapshot::of(dir.path());
    TempDir scratch;
    const std::string log = scratch / "trace";
    std::thread sender(signalWhenCounting, log, signal);
    const ProgramResult result = runTraced(dir.path(), log, kSlowReads);
    sender.join();
    EXPECT_EQ(result.status, 128 + signal) << result.out;
    EXPECT_EQ(result.out, "");
    const Snapshot after = Snapshot::of(dir.path());
    EXPECT_TRUE(after == before) << before.differences(after);
    // The count was under way on more than one thread, where there are
    // cores for them.
    const std::string trace = readWhole(log);
    if (usableCores() > 1) {
      EXPECT_NE(trace.find("clone"), std::string::npos) << "no thread started";
    }
  }
}

// A read fails part-way through the count, on whichever thread makes it:
// the helpers are stopped and joined, and the run reports it as always.
TEST_F(ThreadedCountTest, AFailedReadIsOneReportAndChangesNothing) {
  TempDir dir;
  makeBoard(dir, kExactNames, kLargeBoard);
  const Snapshot before = Snapshot::of(dir.path());
  TempDir scratch;
  const ProgramResult result = runTraced(
      dir.path(), scratch / "trace", {"-e", "inject=pread64:error=EIO:when=3"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out.rfind("\r\nDevice I/O error in line", 0), 0u)
      << result.out;
  EXPECT_EQ(result.out.find("\r\n", 2), result.out.size() - 2) << result.out;
  const Snapshot after = Snapshot::of(dir.path());
  EXPECT_TRUE(after == before) << before.differences(after);
}
