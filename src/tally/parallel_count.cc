#include "tally/parallel_count.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "failure/sites.h"
#include "tally/area_codes.h"
#include "tally/shared_blocks.h"
#include "tally/tally.h"
#include "tally/user_file.h"

namespace {

// A thread alone reads 128 KiB at a time: fewer calls. Several share 512
// KiB, so that a large file takes little more memory than a small one.
constexpr std::size_t kMostBlockRecords = 512;
constexpr std::size_t kSharedRecords = 2048;
// Starting a thread costs about as much as reading this many records.
constexpr std::uint64_t kRecordsPerThread = 8192;
// Beyond this many the copies out of the page cache gain little more.
constexpr unsigned kMostThreads = 8;

// Page-aligned, as the kernel copies into it fastest that way.
struct alignas(4096) Block {
  std::array<UserRecord, kMostBlockRecords> records;
};

// What one thread counted; apart from the others' cache lines.
struct alignas(64) Counted {
  Tally tally;
  std::uint64_t failedBlock = UINT64_MAX;
  Refusal refusal;
};

void addInto(Tally& total, const Tally& part) {
  for (std::size_t i = 0; i < total.stateCounters.size(); ++i) {
    total.stateCounters[i] += part.stateCounters[i];
  }
  for (std::size_t i = 0; i < total.provinceCounters.size(); ++i) {
    total.provinceCounters[i] += part.provinceCounters[i];
  }
}

}  // namespace

bool countedInBlocks(std::uint64_t records) {
  return records >= 2 * kRecordsPerThread;
}

unsigned countingThreads(std::uint64_t records, unsigned cores) {
  const std::uint64_t most = std::min(cores, kMostThreads);
  return static_cast<unsigned>(
      std::max<std::uint64_t>(1, std::min(records / kRecordsPerThread, most)));
}

void countInParallel(UserFile& file, AreaCodeChoice codes, unsigned threads,
                     Tally& tally,
                     const std::function<void(std::uint64_t)>& shown) {
  const std::uint64_t records = file.wholeRecordCount();
  if (records == 0) return;
  threads = std::clamp(threads, 1u, kMostThreads);
  const std::size_t blockRecords =
      std::min(kMostBlockRecords, kSharedRecords / threads);
  const std::uint64_t blocks = (records + blockRecords - 1) / blockRecords;
  // Not cleared: each read fills what it counts.
  std::unique_ptr<Block[]> buffers(new Block[threads]);
  std::vector<Counted> counted(threads);

  const auto countBlock = [&](unsigned worker, std::uint64_t block) {
    const std::uint64_t first = block * blockRecords;
    const std::size_t count = static_cast<std::size_t>(
        std::min<std::uint64_t>(blockRecords, records - first));
    Counted& mine = counted[worker];
    UserRecord* const into = buffers[worker].records.data();
    if (Refusal refusal = file.readRecords(first, count, into)) {
      if (block < mine.failedBlock) {
        mine.failedBlock = block;
        mine.refusal = refusal;
      }
      return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
      classifyRecord(into[i], codes, mine.tally);
    }
    return true;
  };
  // The number shown is that of the last record of the blocks counted in a
  // row: every record up to it has been read, as in one pass. Nothing is
  // shown before a record is counted: record numbers start at 1.
  const auto progress = [&](std::uint64_t blocksDone) {
    const std::uint64_t n = std::min(blocksDone * blockRecords, records);
    if (n > 0) shown(n);
  };
  const std::uint64_t failed =
      shareBlocks(blocks, threads, countBlock, progress);

  for (const Counted& mine : counted) {
    if (mine.failedBlock == failed) {
      raiseIfRefused(mine.refusal, sites::kUserFileRead);
    }
  }
  for (const Counted& mine : counted) addInto(tally, mine.tally);
  shown(records);
}
