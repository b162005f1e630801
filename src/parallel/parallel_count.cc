#include "parallel/parallel_count.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "failure/sites.h"
#include "parallel/shared_blocks.h"
#include "tally/area_codes.h"
#include "tally/tally.h"
#include "tally/user_file.h"

namespace {

// A single thread reads 128 KiB at a time, for fewer calls. Several threads
// share 512 KiB, so a large file takes little more memory than a small one.
constexpr std::size_t kMostBlockRecords = 512;
constexpr std::size_t kSharedRecords = 2048;
// Starting a thread costs about as much as reading this many records.
constexpr std::uint64_t kRecordsPerThread = 8192;
// Beyond this many threads, copies out of the page cache gain little.
constexpr unsigned kMostThreads = 8;

// Page-aligned, since the kernel copies into it fastest.
struct alignas(4096) Block {
  std::array<UserRecord, kMostBlockRecords> records;
};

// What one thread counted, on its own cache lines.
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

// The file cut into blocks, a buffer and a tally per thread, and the work each
// thread does on a block.
class BlockCount {
 public:
  BlockCount(UserFile& file, AreaCodeChoice codes, unsigned threads)
      : file_(file),
        codes_(codes),
        records_(file.wholeRecordCount()),
        blockRecords_(std::min(kMostBlockRecords, kSharedRecords / threads)),
        // Not cleared: each read fills what it counts.
        buffers_(new Block[threads]),
        counted_(threads) {}

  std::uint64_t records() const { return records_; }
  std::uint64_t blocks() const {
    return (records_ + blockRecords_ - 1) / blockRecords_;
  }

  bool countBlock(unsigned worker, std::uint64_t block) {
    const std::uint64_t first = block * blockRecords_;
    const std::size_t count = static_cast<std::size_t>(
        std::min<std::uint64_t>(blockRecords_, records_ - first));
    Counted& mine = counted_[worker];
    UserRecord* const into = buffers_[worker].records.data();
    if (Refusal refusal = file_.readRecords(first, count, into)) {
      if (block < mine.failedBlock) {
        mine.failedBlock = block;
        mine.refusal = refusal;
      }
      return false;
    }
    classifyRecords(into, count, codes_, mine.tally);
    return true;
  }

  // The number shown is the last record of the blocks counted in a row. Every
  // record up to it has been read, as in one pass.
  std::uint64_t recordsDone(std::uint64_t blocksDone) const {
    return std::min(blocksDone * blockRecords_, records_);
  }

  // Stops the run with the refusal of block `failed`, if a thread met one.
  void raiseIfFailed(std::uint64_t failed) const {
    for (const Counted& mine : counted_) {
      if (mine.failedBlock == failed) {
        raiseIfRefused(mine.refusal, sites::kUserFileRead);
      }
    }
  }

  void addUp(Tally& tally) const {
    for (const Counted& mine : counted_) addInto(tally, mine.tally);
  }

 private:
  UserFile& file_;
  const AreaCodeChoice codes_;
  const std::uint64_t records_;
  const std::size_t blockRecords_;
  std::unique_ptr<Block[]> buffers_;
  std::vector<Counted> counted_;
};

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
  if (file.wholeRecordCount() == 0) return;
  threads = std::clamp(threads, 1u, kMostThreads);
  BlockCount work(file, codes, threads);
  const std::uint64_t failed = shareBlocks(
      work.blocks(), threads,
      [&](unsigned worker, std::uint64_t block) {
        return work.countBlock(worker, block);
      },
      // Nothing is shown before a record is counted, since numbers start at 1.
      [&](std::uint64_t blocksDone) {
        if (const std::uint64_t n = work.recordsDone(blocksDone)) shown(n);
      });
  work.raiseIfFailed(failed);
  work.addUp(tally);
  shown(work.records());
}
