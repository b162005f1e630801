// The built program counts the user file that is there: one that is not
// whole records is counted as it stands with a line on standard error, and
// one that shrinks while it is counted is counted again at its new length.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "tests/support/board.h"
#include "tests/support/process_runner.h"
#include "tests/support/syscall_trace.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string kUserFile = "BBS/USERS.DAT";
const std::string kBulletin = "BBS/GEN/STATES.BBS";

// The host path the program names a board file by.
std::string hostPath(const TempDir& dir, const std::string& name) {
  char* real = realpath(dir.path().c_str(), nullptr);
  const std::string path = std::string(real ? real : dir.path()) + "/" + name;
  std::free(real);
  return path;
}

// The bulletin a run gives for a board of `records` records, left alone.
std::string bulletinOf(int records) {
  TempDir dir;
  makeBoard(dir, kExactNames, records);
  const ProgramResult result = runProgram(dir.path(), {ORVALMERE_BIN});
  EXPECT_EQ(result.status, 0) << result.out;
  EXPECT_EQ(result.err, "");
  return dir.read(kBulletin);
}

// Truncates `path` to `length` once the traced program has read records
// of it (they begin with 'x'), or after 30 seconds.
void truncateWhenCounting(const std::string& log, const std::string& path,
                          long length) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline &&
         readWhole(log).find("\"xxxxxxxx") == std::string::npos) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(truncate(path.c_str(), length), 0);
}

}  // namespace

// Another board program's 400-byte records, 1,200,000 bytes: the whole
// 256-byte records are counted, and the bulletin is that of the file cut to
// them. A file of whole records gives no line.
TEST(CountedUserFileTest, APartialRecordIsCountedWithOneLine) {
  constexpr int kRecords = 4687;  // 1,199,872 bytes
  TempDir dir;
  makeBoard(dir, kExactNames, kRecords);
  dir.write(kUserFile, dir.read(kUserFile) + std::string(128, '7'));
  const ProgramResult result = runProgram(dir.path(), {ORVALMERE_BIN});
  EXPECT_EQ(result.status, 0) << result.out;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "orvalmere: " + hostPath(dir, kUserFile) +
                            ": 1,200,000 bytes is not a whole number of "
                            "256-byte records; the last 128 bytes are not "
                            "counted\n");
  EXPECT_EQ(dir.read(kBulletin), bulletinOf(kRecords));
}

// The board packs its file from 9,000 records to 4,000 while the run reads
// it slowly: the bulletin is that of the 4,000, and no line is written.
TEST(CountedUserFileTest, AFileThatShrinksIsCountedAgainAtItsNewLength) {
  const std::string why = straceUnusable();
  if (!why.empty()) GTEST_SKIP() << why;
  TempDir dir;
  makeBoard(dir, kExactNames, 9000);
  TempDir scratch;
  const std::string log = scratch / "trace";
  std::thread packer(truncateWhenCounting, log, dir / kUserFile, 4000L * 256);
  const ProgramResult result =
      runTraced(dir.path(), log, {"-e", "inject=pread64:delay_exit=20000"});
  packer.join();
  EXPECT_EQ(result.status, 0) << result.out;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(dir.read(kBulletin), bulletinOf(4000));
  // The file was read from its start again: a read at offset 0 in each pass.
  int fromStart = 0;
  for (const TracedCall& call : boardCalls(readWhole(log))) {
    if (call.name == "pread64" &&
        call.line.find(", 0) = ") != std::string::npos) {
      ++fromStart;
    }
  }
  EXPECT_EQ(fromStart, 2);
}
