/*
 * Turns a log of disk writes into the states a power cut can leave, names each in a line of text,
 * and writes one onto a device. A state carries only entry numbers and a seed, so its writes are
 * worked out again from the log when it is applied. That gives the writes crashStates chose only
 * while both go through keptBy with the same seed and the same list from changesIn.
 */
#include "tests/power_cut/crash_states.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <random>

namespace crash_states {

using write_log::Entry;
using write_log::Error;
using write_log::Log;

namespace {

// Which of an epoch's writes a seed keeps: one bit of the generator a
// write. A FUA write was on the disk when it completed, before the cut
// that a subset stands for, so every subset keeps it.
std::vector<bool> keptBy(const Log& log, std::uint64_t seed,
                         const std::vector<std::size_t>& writes) {
  std::mt19937_64 bits(seed);
  std::vector<bool> kept(writes.size());
  for (std::size_t i = 0; i < writes.size(); ++i) {
    // A bit is drawn for a FUA write too, though it is kept either way, so the flag never shifts
    // the bits of the writes after it.
    const bool drawn = (bits() & 1) != 0;
    kept[i] = drawn || log.entries[writes[i]].is(write_log::kFua);
  }
  return kept;
}

// True when the kept writes are the first few, which a state after one
// write already covers: none and all among them.
bool isPrefix(const std::vector<bool>& kept) {
  // Kept 1,1,0 has nothing true after its first gap, so it is a prefix; 1,0,1 is not. An empty
  // list counts as one, so an epoch without writes gives no subsets.
  const auto firstLeftOut = std::find(kept.begin(), kept.end(), false);
  return std::find(firstLeftOut, kept.end(), true) == kept.end();
}

std::vector<std::size_t> changesIn(const Log& log, std::size_t first,
                                   std::size_t last) {
  std::vector<std::size_t> changes;
  for (std::size_t i = first; i <= last && i < log.entries.size(); ++i) {
    if (log.entries[i].changes()) changes.push_back(i);
  }
  return changes;
}

std::size_t findMark(const Log& log, const std::string& text,
                     std::size_t from) {
  for (std::size_t i = from; i < log.entries.size(); ++i) {
    if (log.entries[i].is(write_log::kMark) && log.entries[i].mark == text) {
      return i;
    }
  }
  throw Error("no mark \"" + text + "\" in the log");
}

}  // namespace

Window findWindow(const Log& log, const std::string& startMark,
                  const std::string& endMark) {
  Window window;
  window.start = findMark(log, startMark, 0);
  // The search begins past the start mark, so an end mark found only before it is an error, not an
  // empty window.
  window.end = findMark(log, endMark, window.start + 1);
  return window;
}

std::string describe(const State& state) {
  char text[80];
  if (state.isSubset()) {
    std::snprintf(text, sizeof text, "subset %zu-%zu seed 0x%016" PRIx64,
                  state.first, state.last, state.seed);
  } else {
    std::snprintf(text, sizeof text, "after %zu", state.last);
  }
  return text;
}

State parseState(const std::string& text) {
  State state;
  // Takes any character after the number, so "after 4 x" converts two items, not one, and is
  // refused.
  char rest = 0;
  if (std::sscanf(text.c_str(), "after %zu%c", &state.last, &rest) == 1) {
    return state;
  }
  if (std::sscanf(text.c_str(), "subset %zu-%zu seed %" SCNx64 "%c",
                  &state.first, &state.last, &state.seed, &rest) == 3 &&
      state.first <= state.last && state.seed != 0) {
    return state;
  }
  throw Error("not a crash state: \"" + text + "\"");
}

std::vector<State> epochs(const Log& log, const Window& window) {
  std::vector<State> found;
  State epoch;
  epoch.first = window.start + 1;
  for (std::size_t i = window.start + 1; i < window.end; ++i) {
    // A flush at the epoch's first entry closes nothing, as the range before it would be empty.
    // With marks at 2 and 9 and a flush at 5, the epochs are 3-4 and 5-8.
    if (log.entries[i].is(write_log::kFlush) && i > epoch.first) {
      epoch.last = i - 1;
      found.push_back(epoch);
      epoch.first = i;
    }
  }
  if (epoch.first < window.end) {
    epoch.last = window.end - 1;
    found.push_back(epoch);
  }
  return found;
}

std::vector<State> crashStates(const Log& log, const Window& window,
                               std::uint64_t seed, int subsets) {
  std::vector<State> states;
  State start;
  start.last = window.start;
  states.push_back(start);
  for (std::size_t i : changesIn(log, window.start + 1, window.end - 1)) {
    State after;
    after.last = i;
    states.push_back(after);
  }
  std::mt19937_64 seeds(seed);
  for (const State& epoch : epochs(log, window)) {
    const std::vector<std::size_t> writes =
        changesIn(log, epoch.first, epoch.last);
    std::vector<std::vector<bool>> chosen;
    // A few tries each: a small epoch has few subsets to give.
    for (int tries = 0;
         tries < 8 * subsets && static_cast<int>(chosen.size()) < subsets;
         ++tries) {
      State subset = epoch;
      // Zero would mean no subset, so the lowest bit is set. One generator serves all epochs, so
      // the tries spent on one change the seeds of the next.
      subset.seed = seeds() | 1;
      const std::vector<bool> kept = keptBy(log, subset.seed, writes);
      // Compares the writes kept, since different seeds can keep the same ones. Of two plain
      // writes only the second alone is no prefix, so such an epoch gives at most one subset.
      if (isPrefix(kept) ||
          std::find(chosen.begin(), chosen.end(), kept) != chosen.end()) {
        continue;
      }
      chosen.push_back(kept);
      states.push_back(subset);
    }
  }
  return states;
}

std::vector<std::size_t> changesOf(const Log& log, const State& state) {
  if (state.last >= log.entries.size()) {
    throw Error("the log has no entry " + std::to_string(state.last));
  }
  if (!state.isSubset()) return changesIn(log, 0, state.last);
  // With `first` at 0, `first - 1` would wrap round to the largest number and take in the whole
  // log.
  std::vector<std::size_t> changes = state.first == 0
                                         ? std::vector<std::size_t>{}
                                         : changesIn(log, 0, state.first - 1);
  const std::vector<std::size_t> epoch =
      changesIn(log, state.first, state.last);
  const std::vector<bool> kept = keptBy(log, state.seed, epoch);
  for (std::size_t i = 0; i < epoch.size(); ++i) {
    if (kept[i]) changes.push_back(epoch[i]);
  }
  return changes;
}

std::size_t epochStart(const Log& log, const State& state) {
  if (state.isSubset()) return state.first;
  for (std::size_t i = std::min(state.last, log.entries.size() - 1); i > 0;
       --i) {
    if (log.entries[i].is(write_log::kFlush)) return i;
  }
  return 0;
}

void apply(int logFd, const Log& log, const State& state, int deviceFd) {
  // Log order lets a later write to the same sector win. A failure part way leaves the device with
  // only some of the state.
  for (std::size_t i : changesOf(log, state)) {
    const Entry& entry = log.entries[i];
    const std::string data = write_log::readData(logFd, log, entry);
    const off_t at = static_cast<off_t>(entry.sector * log.sectorSize);
    std::size_t done = 0;
    while (done < data.size()) {
      const ssize_t n = pwrite(deviceFd, data.data() + done, data.size() - done,
                               at + static_cast<off_t>(done));
      if (n < 0 && errno == EINTR) continue;
      // A write of nothing counts as a failure, or the loop could go on for ever.
      if (n <= 0) {
        throw Error("cannot write entry " + std::to_string(i) + ": " +
                    std::strerror(errno));
      }
      done += static_cast<std::size_t>(n);
    }
  }
  if (fsync(deviceFd) != 0) {
    throw Error(std::string("cannot sync the device: ") + std::strerror(errno));
  }
}

}  // namespace crash_states
