#include "history/trend_changes.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "history/trend_page.h"
#include "regions/region_tables.h"

namespace {

constexpr long long kDay = 86400;
constexpr long long kNewest = 1799037012;  // 2027-01-04 04:30:12 UTC

// Row numbers of a few places, as the bulletin numbers them.
constexpr int kCalifornia = 5;
constexpr int kNewYork = 32;
constexpr int kTexas = 43;
constexpr int kOntario = 7;

// A row set of every state and province row, all 0 but those given, each row
// knowing its region as a row read back does.
HistoryRecord rowSet(long long written,
                     const std::vector<std::pair<int, int>>& states,
                     const std::vector<std::pair<int, int>>& provinces = {}) {
  HistoryRecord record;
  record.written = written;
  record.counts.states.resize(kStateCount);
  record.counts.provinces.resize(9);
  for (std::size_t i = 0; i < record.counts.states.size(); ++i) {
    record.counts.states[i].region = static_cast<int>(i) + 1;
  }
  for (std::size_t i = 0; i < record.counts.provinces.size(); ++i) {
    record.counts.provinces[i].region = static_cast<int>(i) + 1;
  }
  for (const auto& [region, count] : states) {
    record.counts.states[region - 1].count = count;
  }
  for (const auto& [region, count] : provinces) {
    record.counts.provinces[region - 1].count = count;
  }
  return record;
}

std::string shown(const TrendChanges& changes) {
  std::string out;
  for (const RegionChange& c : changes.largest) {
    out += regionName(c.province, c.region) + " " + std::to_string(c.from) +
           ">" + std::to_string(c.to) + "; ";
  }
  return out;
}

// The newest row set is set against the counts as they stood 30 days before
// it: the last row set of that day or earlier, across a gap, or else the
// oldest.
TEST(TrendChangesTest, ComparesWithTheCountsOf30DaysBefore) {
  const struct {
    const char* name;
    std::vector<HistoryRecord> records;
    long long from;
    int fromCount;
  } kCases[] = {
      {"a row set exactly 30 days before",
       {rowSet(kNewest - 40 * kDay, {{kNewYork, 1}}),
        rowSet(kNewest - 30 * kDay, {{kNewYork, 2}}),
        rowSet(kNewest - 29 * kDay, {{kNewYork, 3}}),
        rowSet(kNewest, {{kNewYork, 10}})},
       kNewest - 30 * kDay,
       2},
      {"a gap over the day 30 days before",
       {rowSet(kNewest - 90 * kDay, {{kNewYork, 1}}),
        rowSet(kNewest - 45 * kDay, {{kNewYork, 2}}),
        rowSet(kNewest - 10 * kDay, {{kNewYork, 3}}),
        rowSet(kNewest, {{kNewYork, 10}})},
       kNewest - 45 * kDay,
       2},
      {"a history shorter than 30 days",
       {rowSet(kNewest - 5 * kDay, {{kNewYork, 4}}),
        rowSet(kNewest - kDay, {{kNewYork, 3}}),
        rowSet(kNewest, {{kNewYork, 10}})},
       kNewest - 5 * kDay,
       4},
  };
  for (const auto& c : kCases) {
    TrendChanges changes;
    ASSERT_TRUE(largestChanges(c.records, &changes)) << c.name;
    EXPECT_EQ(changes.from, c.from) << c.name;
    EXPECT_EQ(changes.to, kNewest) << c.name;
    EXPECT_EQ(shown(changes),
              "New York " + std::to_string(c.fromCount) + ">10; ")
        << c.name;
  }
}

// The largest change first, gains or losses alike; of two as large, the gain
// first, then by name. Rows that did not change are left out, and ten rows
// at most are kept.
TEST(TrendChangesTest, OrdersByTheSizeOfTheChange) {
  const std::vector<HistoryRecord> records = {
      rowSet(kNewest - 30 * kDay,
             {{kNewYork, 400}, {kCalifornia, 100}, {kTexas, 50}, {1, 7}},
             {{kOntario, 30}}),
      rowSet(kNewest,
             {{kNewYork, 412}, {kCalifornia, 88}, {kTexas, 62}, {1, 7}},
             {{kOntario, 33}}),
  };
  TrendChanges changes;
  ASSERT_TRUE(largestChanges(records, &changes));
  EXPECT_EQ(shown(changes),
            "New York 400>412; Texas 50>62; California 100>88; "
            "Ontario 30>33; ");

  // Every row changed: the ten largest, and of the ties the first by name.
  std::vector<std::pair<int, int>> many;
  for (int region = 1; region <= kStateCount; ++region) {
    many.push_back({region, region <= 12 ? 5 : 1});
  }
  const std::vector<HistoryRecord> all = {rowSet(kNewest - kDay, {}),
                                          rowSet(kNewest, many)};
  ASSERT_TRUE(largestChanges(all, &changes));
  ASSERT_EQ(changes.largest.size(), kLargestChanges);
  EXPECT_EQ(regionName(false, changes.largest[0].region), "Alabama");
  EXPECT_EQ(regionName(false, changes.largest[9].region), "Georgia");
  for (const RegionChange& change : changes.largest) {
    EXPECT_EQ(change.to - change.from, 5) << change.region;
  }
}

// A row is found by its region, not by its place in the list. A history may
// hold a label no bulletin shows, which sorts first with region 0, or lack a
// row.
TEST(TrendChangesTest, FindsARowByItsRegion) {
  HistoryRecord record = rowSet(
      kNewest, {{1, 7}, {kNewYork, 45}, {kStateCount, 10}}, {{kOntario, 42}});
  BulletinCounts& counts = record.counts;
  counts.states.insert(counts.states.begin(), {"XX", 999, 0});
  counts.provinces.erase(counts.provinces.begin());  // no Alberta row
  EXPECT_EQ(regionCount(counts, false, 1), 7);
  EXPECT_EQ(regionCount(counts, false, kNewYork), 45);
  EXPECT_EQ(regionCount(counts, false, kStateCount), 10);
  EXPECT_EQ(regionCount(counts, true, kOntario), 42);
  EXPECT_EQ(regionCount(counts, true, 1), 0);
  EXPECT_EQ(regionCount(counts, false, 0), 0);

  const std::vector<HistoryRecord> records = {
      rowSet(kNewest - kDay, {{kNewYork, 40}}), record};
  TrendChanges changes;
  ASSERT_TRUE(largestChanges(records, &changes));
  EXPECT_EQ(shown(changes),
            "Ontario 0>42; District of Columbia 0>10; Alabama 0>7; "
            "New York 40>45; ");
}

// One row set has nothing to set it against; an empty history has nothing.
TEST(TrendChangesTest, OneRowSetOrNoneGivesNoChange) {
  TrendChanges changes;
  EXPECT_FALSE(largestChanges({}, &changes));
  ASSERT_TRUE(largestChanges({rowSet(kNewest, {{kNewYork, 5}})}, &changes));
  EXPECT_EQ(changes.from, kNewest);
  EXPECT_EQ(changes.to, kNewest);
  EXPECT_TRUE(changes.largest.empty());
}

// A history from another program may hold rows of labels no bulletin shows,
// which come first, and may lack rows. A row is found by its region, never by
// where it stands.
TEST(TrendChangesTest, FindsARowByItsRegionWhereverItStands) {
  HistoryRecord then = rowSet(kNewest - 30 * kDay, {{1, 4}, {kNewYork, 20}});
  then.counts.states.insert(then.counts.states.begin(), {"XX", 9, 0});
  HistoryRecord now;
  now.written = kNewest;
  now.counts.states = {{"XX", 9, 0}, {"NY", 25, kNewYork}};
  now.counts.provinces = {{"Prince Edward Island", 3, 10}};
  EXPECT_EQ(regionCount(then.counts, false, 1), 4);
  EXPECT_EQ(regionCount(then.counts, false, kNewYork), 20);
  EXPECT_EQ(regionCount(now.counts, false, 1), 0);
  EXPECT_EQ(regionCount(now.counts, false, kNewYork), 25);
  EXPECT_EQ(regionCount(now.counts, true, 1), 0);
  TrendChanges changes;
  ASSERT_TRUE(largestChanges({then, now}, &changes));
  EXPECT_EQ(shown(changes), "New York 20>25; Alabama 4>0; ");
}

// Counts as far apart as an int allows still give the right order and words.
TEST(TrendChangesTest, ChangesBeyondAnIntAreSizedRight) {
  constexpr int kLeast = std::numeric_limits<int>::min();
  constexpr int kMost = std::numeric_limits<int>::max();
  const std::vector<HistoryRecord> records = {
      rowSet(kNewest - 30 * kDay, {{1, kLeast}, {2, kMost}, {3, 0}}),
      rowSet(kNewest, {{1, 0}, {2, kLeast}, {3, 10}}),
  };
  TrendChanges changes;
  ASSERT_TRUE(largestChanges(records, &changes));
  EXPECT_EQ(shown(changes),
            "Alaska 2147483647>-2147483648; Alabama -2147483648>0; "
            "Arizona 0>10; ");
  const std::string page = trendPageSection(records);
  EXPECT_NE(page.find("<td class=\"n\">down 4294967295</td>"),
            std::string::npos);
  EXPECT_NE(page.find("<td class=\"n\">up 2147483648</td>"), std::string::npos);
}

}  // namespace
