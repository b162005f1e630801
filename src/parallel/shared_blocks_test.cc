#include "parallel/shared_blocks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// How often each block was done, and by which workers.
class Record {
 public:
  explicit Record(std::uint64_t count)
      : done_(new std::atomic<int>[count]), count_(count) {
    for (std::uint64_t i = 0; i < count; ++i) done_[i] = 0;
  }
  void note(unsigned worker, std::uint64_t block) {
    ++done_[block];
    std::lock_guard<std::mutex> lock(mutex_);
    workers_.insert(worker);
    threads_.insert(std::this_thread::get_id());
  }
  int times(std::uint64_t block) const { return done_[block]; }
  std::uint64_t count() const { return count_; }
  std::set<unsigned> workers() const { return workers_; }
  std::size_t threads() const { return threads_.size(); }

 private:
  std::unique_ptr<std::atomic<int>[]> done_;
  std::uint64_t count_;
  std::mutex mutex_;
  std::set<unsigned> workers_;
  std::set<std::thread::id> threads_;
};

void noProgress(std::uint64_t) {}

}  // namespace

TEST(SharedBlocksTest, DoesEveryBlockOnceOnTheThreadsAsked) {
  const struct {
    std::uint64_t blocks;
    unsigned threads;
  } kCases[] = {{0, 4}, {1, 1}, {1, 8}, {7, 3}, {1000, 1}, {1000, 8}, {50, 40}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.blocks) + " blocks, " +
                 std::to_string(c.threads) + " threads");
    Record record(c.blocks);
    const std::uint64_t failed = shareBlocks(
        c.blocks, c.threads,
        [&](unsigned worker, std::uint64_t block) {
          record.note(worker, block);
          return true;
        },
        noProgress);
    EXPECT_EQ(failed, c.blocks);
    for (std::uint64_t block = 0; block < c.blocks; ++block) {
      ASSERT_EQ(record.times(block), 1) << "block " << block;
    }
    for (unsigned worker : record.workers()) EXPECT_LT(worker, c.threads);
    EXPECT_LE(record.threads(), c.threads);
    if (c.threads == 1 && c.blocks > 0) {
      EXPECT_EQ(record.workers(), std::set<unsigned>{0});
    }
  }
}

TEST(SharedBlocksTest, ProgressRunsOnTheCallingThreadAfterEachOfItsBlocks) {
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<int> byCaller{0};
  int progress = 0;
  bool elsewhere = false;
  shareBlocks(
      200, 4,
      [&](unsigned worker, std::uint64_t) {
        if (worker == 0) {
          EXPECT_EQ(std::this_thread::get_id(), caller);
          ++byCaller;
        }
        // Helpers wait for the caller's first block, so that it has one.
        while (byCaller == 0) std::this_thread::yield();
        return true;
      },
      [&](std::uint64_t) {
        elsewhere |= std::this_thread::get_id() != caller;
        ++progress;
      });
  EXPECT_FALSE(elsewhere);
  EXPECT_EQ(progress, byCaller.load());
  EXPECT_GT(progress, 0);
}

// Higher blocks fail at once and lower ones only after a while, so failures are
// seen in reverse order of their numbers.
TEST(SharedBlocksTest, TheLowestFailedBlockWinsWhateverTheTiming) {
  const struct {
    std::set<std::uint64_t> failing;
    std::uint64_t lowest;
  } kCases[] = {{{0}, 0}, {{5, 40, 90}, 5}, {{99}, 99}, {{17, 18}, 17}};
  for (const auto& c : kCases) {
    for (unsigned threads : {1u, 2u, 8u}) {
      SCOPED_TRACE("lowest " + std::to_string(c.lowest) + ", " +
                   std::to_string(threads) + " threads");
      Record record(100);
      const std::uint64_t failed = shareBlocks(
          100, threads,
          [&](unsigned worker, std::uint64_t block) {
            if (!c.failing.count(block)) {
              record.note(worker, block);
              return true;
            }
            std::this_thread::sleep_for(
                std::chrono::microseconds(2000 / (block + 1)));
            return false;
          },
          noProgress);
      EXPECT_EQ(failed, c.lowest);
      for (std::uint64_t block = 0; block < c.lowest; ++block) {
        ASSERT_EQ(record.times(block), 1) << "block " << block;
      }
    }
  }
}

// Blocks end out of order: each takes its own time, the caller's the longest.
// Progress counts only blocks done in a row from the first, never a failed
// block or one after it.
TEST(SharedBlocksTest, TheProgressCountsTheBlocksDoneInARow) {
  const struct {
    std::uint64_t failing;  // 100: none
  } kCases[] = {{100}, {0}, {37}, {99}};
  for (const auto& c : kCases) {
    for (unsigned threads : {1u, 3u, 8u}) {
      SCOPED_TRACE("failing " + std::to_string(c.failing) + ", " +
                   std::to_string(threads) + " threads");
      Record record(100);
      std::vector<std::uint64_t> shown;
      const std::uint64_t failed = shareBlocks(
          100, threads,
          [&](unsigned worker, std::uint64_t block) {
            std::this_thread::sleep_for(std::chrono::microseconds(
                (worker == 0 ? 900 : 100) + (block * 7919) % 300));
            if (block == c.failing) return false;
            record.note(worker, block);
            return true;
          },
          [&](std::uint64_t done) {
            for (std::uint64_t block = 0; block < done; ++block) {
              ASSERT_EQ(record.times(block), 1) << done << ", block " << block;
            }
            shown.push_back(done);
          });
      EXPECT_EQ(failed, c.failing);
      for (std::size_t k = 1; k < shown.size(); ++k) {
        ASSERT_LE(shown[k - 1], shown[k]);
      }
      for (std::uint64_t done : shown) ASSERT_LE(done, c.failing);
      // Alone, the caller sees every block it did, the last one too.
      if (threads == 1) {
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), c.failing);
      }
    }
  }
}

// A block that throws has failed, on any thread. What the lowest failed block
// threw is thrown on the calling thread, once every block before it is done.
// The calling thread is slow, so the helpers take nearly every block; higher
// blocks end sooner, as above.
TEST(SharedBlocksTest, WhatTheLowestFailedBlockThrewReachesTheCaller) {
  enum Outcome { kFails, kNoMemory, kThrowsError };
  const struct {
    std::map<std::uint64_t, Outcome> outcomes;
    std::uint64_t lowest;
  } kCases[] = {
      {{{40, kNoMemory}}, 40},
      {{{40, kThrowsError}, {60, kFails}}, 40},
      {{{5, kFails}, {40, kThrowsError}}, 5},
      {{{30, kThrowsError}, {70, kNoMemory}}, 30},
      {{{30, kNoMemory}, {31, kThrowsError}, {99, kThrowsError}}, 30},
  };
  for (const auto& c : kCases) {
    for (unsigned threads : {1u, 2u, 8u}) {
      SCOPED_TRACE("lowest " + std::to_string(c.lowest) + ", " +
                   std::to_string(threads) + " threads");
      Record record(100);
      const auto work = [&](unsigned worker, std::uint64_t block) {
        if (worker == 0)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const auto it = c.outcomes.find(block);
        if (it == c.outcomes.end()) {
          record.note(worker, block);
          return true;
        }
        std::this_thread::sleep_for(
            std::chrono::microseconds(2000 / (block + 1)));
        if (it->second == kNoMemory) throw std::bad_alloc();
        if (it->second == kThrowsError) {
          throw std::runtime_error("block " + std::to_string(block));
        }
        return false;
      };
      Outcome seen = kFails;
      std::string what;
      try {
        EXPECT_EQ(shareBlocks(100, threads, work, noProgress), c.lowest);
      } catch (const std::bad_alloc&) {
        seen = kNoMemory;
      } catch (const std::runtime_error& error) {
        seen = kThrowsError;
        what = error.what();
      }
      EXPECT_EQ(seen, c.outcomes.at(c.lowest));
      if (seen == kThrowsError) {
        EXPECT_EQ(what, "block " + std::to_string(c.lowest));
      }
      for (std::uint64_t block = 0; block < c.lowest; ++block) {
        ASSERT_EQ(record.times(block), 1) << "block " << block;
      }
    }
  }
}

TEST(SharedBlocksTest, AThrowingProgressStopsAndJoinsTheHelpers) {
  std::atomic<int> running{0};
  std::atomic<int> done{0};
  EXPECT_THROW(shareBlocks(
                   100000, 4,
                   [&](unsigned, std::uint64_t) {
                     ++running;
                     std::this_thread::sleep_for(std::chrono::microseconds(50));
                     ++done;
                     --running;
                     return true;
                   },
                   [](std::uint64_t) {
                     throw std::runtime_error("no room on the screen");
                   }),
               std::runtime_error);
  EXPECT_EQ(running.load(), 0);
  EXPECT_LT(done.load(), 100000);
}

// A helper is held after it reads the next block's number as its bound, while
// the calling thread does two blocks past that bound. It is held again after it
// stores the bound and takes its block, while the calling thread does one more
// block and shows progress. The bound is below blocks shown before, and the
// number shown does not change.
TEST(SharedBlocksTest, TheProgressNeverFallsBelowANumberShown) {
  std::mutex mutex;
  std::condition_variable changed;
  // 0: the helper has not arrived; 1: it holds its bound unstored; 2: it goes
  // on; 3: it holds its taken block with the number unstored; 4: it goes on.
  int phase = 0;
  int shows = 0;
  std::vector<std::uint64_t> shown;
  shareBlocks(
      50, 2,
      [&](unsigned worker, std::uint64_t) {
        if (worker != 0) return true;
        // The calling thread waits for the helper to hold, and does at most two
        // blocks until it holds again.
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock,
                     [&] { return phase >= 3 || (phase == 1 && shows < 2); });
        return true;
      },
      [&](std::uint64_t done) {
        std::lock_guard<std::mutex> lock(mutex);
        shown.push_back(done);
        ++shows;
        changed.notify_all();
      },
      [&](unsigned worker, TakingStep step) {
        // Held once at each step: until two of the calling thread's blocks are
        // shown, then until one more is.
        if (worker != 1) return;
        const int holding = step == TakingStep::kBoundRead ? 1 : 3;
        std::unique_lock<std::mutex> lock(mutex);
        if (phase != holding - 1) return;
        const int until = shows + (holding == 1 ? 2 : 1);
        phase = holding;
        changed.notify_all();
        changed.wait(lock, [&] { return shows >= until; });
        phase = holding + 1;
        changed.notify_all();
      });
  EXPECT_EQ(phase, 4) << "the helper was not held";
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown[1], 2u);
  for (std::size_t k = 1; k < shown.size(); ++k) {
    ASSERT_LE(shown[k - 1], shown[k]) << "at showing " << k;
  }
}
