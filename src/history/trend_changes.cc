#include "history/trend_changes.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "readback/region_names.h"
#include "regions/region_tables.h"

int regionCount(const BulletinCounts& counts, bool province, int region) {
  const std::vector<CountRow>& rows =
      province ? counts.provinces : counts.states;
  if (region < 1) return 0;
  // A bulletin's rows stand in region order, so the row is nearly always at
  // its region's place. A history may hold a label no bulletin shows, or
  // lack a row, and then the row is looked for.
  const auto at = static_cast<std::size_t>(region - 1);
  if (at < rows.size() && rows[at].region == region) return rows[at].count;
  const auto row =
      std::find_if(rows.begin(), rows.end(),
                   [region](const CountRow& r) { return r.region == region; });
  return row != rows.end() ? row->count : 0;
}

std::string regionName(bool province, int region) {
  return province ? provinceRowName(region) : stateName(region);
}

namespace {

// The row set the newest is compared with.
const HistoryRecord& baseline(const std::vector<HistoryRecord>& records) {
  const long long newest = records.back().written;
  // Saturated, for a time near the least a history may hold.
  const long long start =
      newest < std::numeric_limits<long long>::min() + kChangeSeconds
          ? std::numeric_limits<long long>::min()
          : newest - kChangeSeconds;
  const auto after = std::find_if(
      records.begin(), records.end(),
      [start](const HistoryRecord& r) { return r.written > start; });
  return after == records.begin() ? records.front() : *(after - 1);
}

bool larger(const RegionChange& a, const RegionChange& b) {
  const int sizeA = std::abs(a.to - a.from);
  const int sizeB = std::abs(b.to - b.from);
  if (sizeA != sizeB) return sizeA > sizeB;
  if (a.to - a.from != b.to - b.from) return a.to - a.from > b.to - b.from;
  return regionName(a.province, a.region) < regionName(b.province, b.region);
}

}  // namespace

bool largestChanges(const std::vector<HistoryRecord>& records,
                    TrendChanges* changes) {
  *changes = {};
  if (records.empty()) return false;
  const HistoryRecord& then = baseline(records);
  const HistoryRecord& now = records.back();
  changes->from = then.written;
  changes->to = now.written;
  const struct {
    bool province;
    int rows;
  } kKinds[] = {{false, kStateCount}, {true, kProvinceRows}};
  for (const auto& kind : kKinds) {
    for (int region = 1; region <= kind.rows; ++region) {
      const RegionChange change{kind.province, region,
                                regionCount(then.counts, kind.province, region),
                                regionCount(now.counts, kind.province, region)};
      if (change.from != change.to) changes->largest.push_back(change);
    }
  }
  std::sort(changes->largest.begin(), changes->largest.end(), larger);
  if (changes->largest.size() > kLargestChanges) {
    changes->largest.resize(kLargestChanges);
  }
  return true;
}
