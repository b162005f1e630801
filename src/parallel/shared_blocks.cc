#include "parallel/shared_blocks.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/threads.h"

namespace {

constexpr std::uint64_t kIdle = UINT64_MAX;

// The blocks not yet taken, the block each worker is doing, and the lowest
// block found to have failed.
class BlockQueue {
 public:
  BlockQueue(std::uint64_t count, unsigned workers, const TakingPause& pause)
      : count_(count), failed_(count), doing_(workers), pause_(pause) {
    for (std::atomic<std::uint64_t>& doing : doing_) doing.store(kIdle);
  }

  // Takes blocks until none is left, or none is left before a failed one.
  void drain(unsigned worker, const BlockWork& work,
             const BlockProgress* betweenBlocks) {
    std::atomic<std::uint64_t>& doing = doing_[worker];
    std::uint64_t shown = 0;
    for (;;) {
      // A lower bound on the block about to be taken, set before it is taken,
      // so doneInARow never counts a block taken but not yet done.
      const std::uint64_t bound = next_.load();
      pauseAt(worker, TakingStep::kBoundRead);
      doing.store(bound);
      const std::uint64_t block = next_.fetch_add(1);
      pauseAt(worker, TakingStep::kBlockTaken);
      // Blocks are taken in rising order, so once one lies past a failed block,
      // so do all the rest.
      if (block >= count_ || block > failed_.load() ||
          stopped_.load(std::memory_order_relaxed)) {
        doing.store(kIdle);
        return;
      }
      doing.store(block);
      // A failed block is marked before this worker moves on from it.
      if (!doBlock(worker, block, work)) lowerFailed(block);
      doing.store(block + 1);  // any block taken next lies higher
      // A helper may store its first bound after other workers took the blocks
      // above it, so doneInARow can drop for a moment. What it returned before
      // is still done.
      if (betweenBlocks) {
        shown = std::max(shown, doneInARow());
        (*betweenBlocks)(shown);
      }
    }
  }

  // Every block below the lowest taken-but-not-done block is done, unless it
  // failed. Reads in the opposite order to drain's writes.
  std::uint64_t doneInARow() const {
    std::uint64_t lowest = std::min(next_.load(), count_);
    for (const std::atomic<std::uint64_t>& doing : doing_) {
      lowest = std::min(lowest, doing.load());
    }
    return std::min(lowest, failed_.load());
  }

  void stop() { stopped_.store(true, std::memory_order_relaxed); }
  std::uint64_t lowestFailed() const {
    return failed_.load(std::memory_order_relaxed);
  }
  // Throws what the lowest failed block threw, if it threw. Called once every
  // thread is done.
  void rethrowIfLowestThrew() const {
    if (thrown_ && thrownBlock_ == lowestFailed())
      std::rethrow_exception(thrown_);
  }

 private:
  // A block that throws has failed. Its exception is kept for the calling
  // thread, since an exception that leaves a helper ends the process.
  bool doBlock(unsigned worker, std::uint64_t block, const BlockWork& work) {
    try {
      return work(worker, block);
    } catch (...) {
      std::lock_guard<std::mutex> lock(thrownMutex_);
      if (!thrown_ || block < thrownBlock_) {
        thrown_ = std::current_exception();
        thrownBlock_ = block;
      }
      return false;
    }
  }

  void pauseAt(unsigned worker, TakingStep step) const {
    if (pause_) pause_(worker, step);
  }

  void lowerFailed(std::uint64_t block) {
    std::uint64_t seen = failed_.load();
    while (block < seen && !failed_.compare_exchange_weak(seen, block)) {
    }
  }

  const std::uint64_t count_;
  std::atomic<std::uint64_t> next_{0};
  std::atomic<std::uint64_t> failed_;
  std::vector<std::atomic<std::uint64_t>> doing_;
  std::atomic<bool> stopped_{false};
  const TakingPause& pause_;
  std::mutex thrownMutex_;
  std::exception_ptr thrown_;  // the lowest block's, under thrownMutex_
  std::uint64_t thrownBlock_ = 0;
};

// The helper threads. They are joined however the calling thread leaves, since
// a thread still joinable at its end ends the process. If it leaves by an
// exception, they are told to stop first.
class Helpers {
 public:
  explicit Helpers(BlockQueue& queue) : queue_(queue) {}
  ~Helpers() {
    if (threads_.empty()) return;
    queue_.stop();
    join();
  }
  Helpers(const Helpers&) = delete;
  Helpers& operator=(const Helpers&) = delete;

  void start(unsigned count, const BlockWork& work) {
    threads_.reserve(count);
    for (unsigned worker = 1; worker <= count; ++worker) {
      try {
        threads_.push_back(startHelperThread(
            [this, &work, worker] { queue_.drain(worker, work, nullptr); }));
      } catch (const std::system_error&) {
        return;  // the host has no more threads to give: go on with fewer
      }
    }
  }

  // Waits for the blocks taken to be done. It does not set the stop flag,
  // since a block taken but not yet begun would then be skipped.
  void join() {
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
  }

 private:
  BlockQueue& queue_;
  std::vector<std::thread> threads_;
};

}  // namespace

std::uint64_t shareBlocks(std::uint64_t count, unsigned threads,
                          const BlockWork& work,
                          const BlockProgress& betweenBlocks,
                          const TakingPause& pause) {
  threads = std::max(threads, 1u);
  BlockQueue queue(count, threads, pause);
  Helpers helpers(queue);
  if (threads > 1) helpers.start(threads - 1, work);
  queue.drain(0, work, &betweenBlocks);
  helpers.join();
  queue.rethrowIfLowestThrew();
  return queue.lowestFailed();
}
