// The states a power cut can leave a disk in, from the log of a run. A
// write counts as on the disk once a later flush is in the log, and a FUA
// write once it completed. Between two flushes the disk's cache may have
// kept any of the other writes.
#ifndef ORVALMERE_TESTS_POWER_CUT_CRASH_STATES_H_
#define ORVALMERE_TESTS_POWER_CUT_CRASH_STATES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/power_cut/write_log.h"

namespace crash_states {

// The run's entries lie between the entries of two marks.
struct Window {
  std::size_t start = 0;  // the start mark's entry
  std::size_t end = 0;    // the end mark's entry
};
Window findWindow(const write_log::Log& log, const std::string& startMark,
                  const std::string& endMark);

// One crash state. Without a seed, it is the disk after every change up to
// entry `last`. With a seed, it is the disk after every change before entry
// `first`, and after some of the changes from `first` to `last`. Those are
// the writes of one flush epoch, and the seed chooses which of them count,
// besides the FUA writes, which always do.
struct State {
  std::size_t first = 0;
  std::size_t last = 0;
  std::uint64_t seed = 0;  // 0: no subset

  bool isSubset() const { return seed != 0; }
  bool operator==(const State& other) const {
    return first == other.first && last == other.last && seed == other.seed;
  }
};

// "after 57" or "subset 50-57 seed 0x3f0c..."; parseState reads it back.
std::string describe(const State& state);
State parseState(const std::string& text);

// The flush epochs of the window, as ranges of entries. An epoch starts
// after the start mark and at each flush; a flush's own data, if any, is
// in the epoch it starts.
std::vector<State> epochs(const write_log::Log& log, const Window& window);

// The state after each change of the window, and the state at its start,
// then for each epoch up to `subsets` subsets of its writes that are no
// such state, nor one already chosen. `seed` chooses them.
std::vector<State> crashStates(const write_log::Log& log, const Window& window,
                               std::uint64_t seed, int subsets);

// The entries that make up a state, in the log's order.
std::vector<std::size_t> changesOf(const write_log::Log& log,
                                   const State& state);

// The first entry of the epoch a state ends in: a subset's own, or that
// of the last flush up to the state's last entry.
std::size_t epochStart(const write_log::Log& log, const State& state);

// Writes a state's changes from the log at `logFd` onto `deviceFd`, which
// holds the disk as it was before the log began.
void apply(int logFd, const write_log::Log& log, const State& state,
           int deviceFd);

}  // namespace crash_states

#endif  // ORVALMERE_TESTS_POWER_CUT_CRASH_STATES_H_
