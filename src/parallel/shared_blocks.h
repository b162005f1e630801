// Numbered blocks of work shared among the calling thread and helper threads
// that take no signals. Each thread takes the lowest block not yet taken. So
// every block before a failed one is always done, and the lowest failed block
// is found whatever the timing.
#ifndef ORVALMERE_PARALLEL_SHARED_BLOCKS_H_
#define ORVALMERE_PARALLEL_SHARED_BLOCKS_H_

#include <cstdint>
#include <functional>

// Does block `block` on thread `worker`: 0 is the calling thread, helpers are 1
// and up. Returns false if the block failed; a block that throws has also
// failed. Two calls at the same time have different workers.
using BlockWork = std::function<bool(unsigned worker, std::uint64_t block)>;

// Blocks 0 to `done` - 1 are all done and none failed. Blocks done after a gap
// are not counted.
using BlockProgress = std::function<void(std::uint64_t done)>;

// The two points at which a thread takes its next block. First it has read the
// next block's number, a lower bound on any block it takes, but not yet stored
// it. Then it has taken the block but not yet stored its number.
enum class TakingStep { kBoundRead, kBlockTaken };

// A step each thread runs at those two points. The run passes none. A test uses
// it to hold a thread there and open the race windows.
using TakingPause = std::function<void(unsigned worker, TakingStep step)>;

// Does blocks 0 to count - 1 on up to `threads` threads, including the calling
// one, or on fewer if the host will not start more. `betweenBlocks` runs on the
// calling thread after each of its blocks, to show progress. It gets the number
// of blocks done in a row, which only grows. If it throws, the helpers are
// stopped and joined first. Returns the lowest-numbered failed block, or
// `count` if none failed. If that block threw, the same exception is thrown on
// the calling thread once the helpers are joined. Blocks after a failed one may
// be left undone. `pause`, if given, runs at each step of taking a block.
std::uint64_t shareBlocks(std::uint64_t count, unsigned threads,
                          const BlockWork& work,
                          const BlockProgress& betweenBlocks,
                          const TakingPause& pause = nullptr);

#endif  // ORVALMERE_PARALLEL_SHARED_BLOCKS_H_
