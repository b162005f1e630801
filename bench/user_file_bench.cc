// The counting pass over a large user file in the page cache: the floor of
// reading it in blocks on one thread, the record-by-record reader with the
// classifier, the count in blocks on 1 to 8 threads, and the run's whole
// counting step with the record number on the screen model.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "parallel/parallel_count.h"
#include "platform/posix_disk.h"
#include "platform/process.h"
#include "run/config.h"
#include "run/progress.h"
#include "run/run.h"
#include "tally/area_codes.h"
#include "tally/tally.h"
#include "tally/user_file.h"
#include "tests/support/in_directory.h"
#include "tests/support/temp_dir.h"

namespace {

// 256 MiB: far more than the caches, little enough to write in a moment.
constexpr std::uint64_t kRecords = 1u << 20;

// A user file made once for all the benchmarks, removed at exit. The
// benchmarks run in its directory, so configuration line 3 is empty.
class LargeUserFile {
 public:
  LargeUserFile() : here_(dir_.path()) {
    const std::string command = std::string(MAKE_USERS_BIN) + " '" +
                                (dir_ / "USERS.DAT") + "' " +
                                std::to_string(kRecords) + " 1";
    ok_ = std::system(command.c_str()) == 0;
  }
  bool ok() const { return ok_; }

 private:
  TempDir dir_;
  InDirectory here_;
  bool ok_ = false;
};

LargeUserFile& largeUserFile() {
  static LargeUserFile file;
  return file;
}

void reportSize(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * kRecords);
  state.SetBytesProcessed(state.iterations() * kRecords * kRecordSize);
}

// The floor of one thread: the file read in blocks of 128 KiB into an aligned
// buffer, with three bytes of each record read.
void BM_ReadBlocksOnly(benchmark::State& state) {
  if (!largeUserFile().ok()) return state.SkipWithError("no user file");
  PosixDisk disk;
  struct alignas(4096) Block {
    std::uint8_t bytes[128 * 1024];
  };
  auto block = std::make_unique<Block>();
  for (auto _ : state) {
    const int handle =
        disk.openAt(kCurrentDirectory, "USERS.DAT", OpenFor::kHandle, 0);
    const int fd = disk.reopenForReading(handle);
    std::uint64_t offset = 0;
    unsigned sum = 0;
    long n;
    while ((n = disk.readAt(fd, block->bytes, sizeof block->bytes, offset)) >
           0) {
      for (long i = kTelephoneOffset; i < n; i += kRecordSize) {
        sum += block->bytes[i] + block->bytes[i + 1] + block->bytes[i + 2];
      }
      offset += static_cast<std::uint64_t>(n);
    }
    disk.close(fd);
    disk.close(handle);
    benchmark::DoNotOptimize(sum);
  }
  reportSize(state);
}
BENCHMARK(BM_ReadBlocksOnly)->Unit(benchmark::kMillisecond);

// UserFile::open, then read and classifyRecord by the listed table per
// record, as a run counts record by record.
void BM_UserFilePass(benchmark::State& state) {
  if (!largeUserFile().ok()) return state.SkipWithError("no user file");
  PosixDisk disk;
  const Config config;
  for (auto _ : state) {
    Tally tally;
    UserFile userFile(disk, currentRunUser());
    userFile.open(userFilePath(config));
    const std::uint64_t limit = userFile.wholeRecordCount();
    for (std::uint64_t n = 1; n <= limit; ++n) {
      const UserRecord& record = userFile.read(n);
      classifyRecord(record, AreaCodeChoice::kListed, tally);
    }
    userFile.close();
    benchmark::DoNotOptimize(tally);
  }
  reportSize(state);
}
BENCHMARK(BM_UserFilePass)->Unit(benchmark::kMillisecond);

// The count in blocks, on as many threads as the argument.
void BM_CountInParallel(benchmark::State& state) {
  if (!largeUserFile().ok()) return state.SkipWithError("no user file");
  PosixDisk disk;
  const Config config;
  const auto threads = static_cast<unsigned>(state.range(0));
  for (auto _ : state) {
    Tally tally;
    UserFile userFile(disk, currentRunUser());
    userFile.open(userFilePath(config));
    countInParallel(userFile, AreaCodeChoice::kListed, threads, tally,
                    [](std::uint64_t) {});
    userFile.close();
    benchmark::DoNotOptimize(tally);
  }
  reportSize(state);
}
BENCHMARK(BM_CountInParallel)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The run's counting step, on as many threads as it takes here, with the record
// number shown on the screen model of a console without a terminal.
void BM_CountingLoop(benchmark::State& state) {
  if (!largeUserFile().ok()) return state.SkipWithError("no user file");
  PosixDisk disk;
  const Config config;
  Console console;
  ProgressScreen progress(console);
  progress.showBanner();
  progress.showSteps(1);
  for (auto _ : state) {
    Tally tally;
    std::vector<FailureDetail> notes;
    UserFile userFile(disk, currentRunUser());
    countCallers(userFile, config, AreaCodeChoice::kListed, progress, tally,
                 &notes);
    benchmark::DoNotOptimize(tally);
  }
  reportSize(state);
}
BENCHMARK(BM_CountingLoop)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
