// Counts a large user file on several threads. Each thread takes blocks of
// records in turn, reads them by position and counts them into its own tally.
// The tallies are added at the end. Whole numbers below 2^24 add exactly, so
// the counts equal those of one pass in record order.
#ifndef ORVALMERE_PARALLEL_PARALLEL_COUNT_H_
#define ORVALMERE_PARALLEL_PARALLEL_COUNT_H_

#include <cstdint>
#include <functional>

#include "tally/area_code_choice.h"

class UserFile;
struct Tally;

// Whether a file of `records` records is counted in blocks by countInParallel.
// A smaller file is counted record by record on the calling thread, with no
// other thread.
bool countedInBlocks(std::uint64_t records);

// How many threads counting `records` records is worth on `cores` cores.
unsigned countingThreads(std::uint64_t records, unsigned cores);

// Counts every record of the open user file into `tally` by the chosen table,
// on 1 to 8 threads including the calling one. `shown(n)` runs on the calling
// thread when records 1 to n are all counted, and a last time with the record
// count; n only grows. A failed read stops the run with the report of the
// lowest-numbered failed block, whatever the timing.
void countInParallel(UserFile& file, AreaCodeChoice codes, unsigned threads,
                     Tally& tally,
                     const std::function<void(std::uint64_t)>& shown);

#endif  // ORVALMERE_PARALLEL_PARALLEL_COUNT_H_
