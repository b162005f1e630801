// Numbered blocks of work shared out among threads: the calling thread and
// helpers that take no signal. Each thread takes the lowest block not yet
// taken, so when blocks fail, the lowest-numbered of them is found whatever
// the timing: every block before it is always done.
#ifndef ORVALMERE_PARALLEL_SHARED_BLOCKS_H_
#define ORVALMERE_PARALLEL_SHARED_BLOCKS_H_

#include <cstdint>
#include <functional>

// Does block `block` on thread `worker` (0 is the calling thread, helpers
// 1 and up); false when the block failed. A block that throws has failed
// too. Two calls at once have different workers.
using BlockWork = std::function<bool(unsigned worker, std::uint64_t block)>;

// Blocks 0 to `done` - 1 are all done, and none of them failed: blocks
// done after a gap are not counted.
using BlockProgress = std::function<void(std::uint64_t done)>;

// Where a thread is in taking its next block: it has read the number of the
// next block, as a bound below any block it takes, but not yet stored it;
// or it has taken the block, but not yet stored its number.
enum class TakingStep { kBoundRead, kBlockTaken };

// A step each thread runs at those two points. The run gives none; a test
// holds a thread there, to open the windows that other threads race.
using TakingPause = std::function<void(unsigned worker, TakingStep step)>;

// Does blocks 0 to count - 1 on up to `threads` threads, the calling one
// among them; fewer when the host will not start more. `betweenBlocks`
// runs on the calling thread after each block it did (to show progress),
// with the blocks done in a row, which only grows; should it throw, the
// helpers stop and are joined first. Returns the lowest-numbered block
// that failed, or `count` when none did; when that block threw, throws the
// same on the calling thread instead, once the helpers are joined. Blocks
// after a failed one may be left undone. `pause`, when given, runs at each
// step of taking a block.
std::uint64_t shareBlocks(std::uint64_t count, unsigned threads,
                          const BlockWork& work,
                          const BlockProgress& betweenBlocks,
                          const TakingPause& pause = nullptr);

#endif  // ORVALMERE_PARALLEL_SHARED_BLOCKS_H_
