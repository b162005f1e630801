// The largest changes in a history's states and provinces over the 30 days
// before its newest row set: the rows of the page's table for screen readers.
#ifndef ORVALMERE_HISTORY_TREND_CHANGES_H_
#define ORVALMERE_HISTORY_TREND_CHANGES_H_

#include <cstddef>
#include <string>
#include <vector>

#include "history/history.h"

constexpr long long kChangeSeconds = 30LL * 86400;
constexpr std::size_t kLargestChanges = 10;

// One state's or province row's count in two row sets.
struct RegionChange {
  bool province = false;
  int region = 0;  // its region number
  int from = 0;
  int to = 0;
};

// The newest row set against the counts as they stood 30 days before it: the
// last row set written then or earlier, or the oldest when none was. `from`
// and `to` are their times, equal when the history holds one row set.
struct TrendChanges {
  long long from = 0;
  long long to = 0;
  // The rows that changed, the largest change first; of two as large, the
  // gain first, then by name. At most kLargestChanges of them.
  std::vector<RegionChange> largest;
};

// False for an empty history, which has nothing to compare.
bool largestChanges(const std::vector<HistoryRecord>& records,
                    TrendChanges* changes);

// How far a row's count moved, which need not fit in an int.
long long changeOf(const RegionChange& change);

// A row's count, by region number; 0 for a row the counts do not hold.
int regionCount(const BulletinCounts& counts, bool province, int region);

// "New York"; "Nova Scotia and Prince Edward Island" for the shared row.
std::string regionName(bool province, int region);

#endif  // ORVALMERE_HISTORY_TREND_CHANGES_H_
