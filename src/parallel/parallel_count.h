// Counting a large user file on several threads: each takes blocks of
// records in turn, reads them by position and counts them into a tally of
// its own; the tallies are added up at the end. Whole numbers below 2^24
// add up exactly, so the counts are those of one pass in record order.
#ifndef ORVALMERE_PARALLEL_PARALLEL_COUNT_H_
#define ORVALMERE_PARALLEL_PARALLEL_COUNT_H_

#include <cstdint>
#include <functional>

#include "tally/area_code_choice.h"

class UserFile;
struct Tally;

// Whether a file of `records` records is counted in blocks, by
// countInParallel. A smaller one is counted record by record on the
// calling thread, and starts no thread.
bool countedInBlocks(std::uint64_t records);

// How many threads counting `records` records is worth on `cores` cores.
unsigned countingThreads(std::uint64_t records, unsigned cores);

// Counts every record of the open user file into `tally`, by the chosen
// table of area codes, on up to `threads` threads (1 to 8), the calling one
// among them. `shown(n)` runs on the calling thread once records 1 to n are
// all counted (n only grows; records after one not yet read are left out of
// it), and last with the record count. A failed read stops the run with the
// report of the lowest-numbered block that failed, whatever the timing.
void countInParallel(UserFile& file, AreaCodeChoice codes, unsigned threads,
                     Tally& tally,
                     const std::function<void(std::uint64_t)>& shown);

#endif  // ORVALMERE_PARALLEL_PARALLEL_COUNT_H_
