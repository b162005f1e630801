/*
 * Checks how the database tells one row set from another, what it reports when its file cannot be
 * made, and the CSV text of a record. The first test sends all its adds through one History on one
 * file, so an add meets what the earlier ones stored and their order matters. The CSV test fills
 * its record by hand and needs no database.
 */
#include "history/history.h"

#include <gtest/gtest.h>

#include <string>

#include "history/history_output.h"
#include "tests/support/temp_dir.h"

namespace {

// The totals agree with the rows: 412 + 120 = 532, and 532 + 37 + 3 = 572.
BulletinCounts someCounts() {
  BulletinCounts counts;
  counts.states = {{"NY", 412}, {"CA", 120}};
  counts.provinces = {{"Ontario", 37}};
  counts.unitedStates = 532;
  counts.canada = 37;
  counts.otherCountries = 3;
  counts.total = 572;
  return counts;
}

// The key is the time and every count: any one of them makes another row set.
TEST(HistoryDatabaseTest, AddsARowSetOncePerTimeAndCounts) {
  TempDir dir;
  History history;
  ASSERT_TRUE(history.open(dir / "history.sqlite")) << history.error();
  const BulletinCounts counts = someCounts();
  HistoryEntry entry{1799078455, &counts, "STATES.BBS", ""};
  EXPECT_EQ(history.add(entry), AddResult::kAdded) << history.error();
  EXPECT_EQ(history.add(entry), AddResult::kAlreadyThere);
  HistoryEntry renamed{1799078455, &counts, "OTHER.BBS", "Board"};
  EXPECT_EQ(history.add(renamed), AddResult::kAlreadyThere);

  HistoryEntry later = entry;
  later.written += 1;
  EXPECT_EQ(history.add(later), AddResult::kAdded);

  // Each copy changes one number and leaves the totals as they were: California goes to 121 while
  // the United States stays at 532. A key made of the totals alone would miss the first two
  // changes.
  const BulletinCounts changes[] = {
      [] {
        BulletinCounts c = someCounts();
        c.states[1].count = 121;
        return c;
      }(),
      [] {
        BulletinCounts c = someCounts();
        c.provinces[0].count = 38;
        return c;
      }(),
      [] {
        BulletinCounts c = someCounts();
        c.otherCountries = 4;
        return c;
      }(),
  };
  for (const BulletinCounts& changed : changes) {
    HistoryEntry other{1799078455, &changed, "STATES.BBS", ""};
    EXPECT_EQ(history.add(other), AddResult::kAdded);
  }
}

TEST(HistoryDatabaseTest, AMissingDirectoryIsSaid) {
  TempDir dir;
  History history;
  const BulletinCounts counts = someCounts();
  const bool opened = history.open(dir / "none/history.sqlite");
  // The failure may show at open() or not until add(), which runs only if open() succeeded. Either
  // way error() must hold the reason.
  EXPECT_FALSE(opened &&
               history.add({1, &counts, "A", ""}) != AddResult::kFailed);
  EXPECT_EQ(history.error(), "unable to open database file");
  EXPECT_FALSE(dir.exists("none"));
}

// The time goes in front of each of the counts' CSV rows, whatever a label
// from another program holds.
TEST(HistoryOutputTest, EveryCsvRowHasItsTimeWhateverTheLabel) {
  HistoryRecord record;
  record.written = 0;
  // A time put in after every line end, and not once a row, would land inside the second label.
  record.counts.states = {{"A,B", 1, 0}, {"L\n\nM", 2, 0}};
  EXPECT_EQ(historyAsCsv({record}),
            "written,kind,label,count\n"
            "1970-01-01T00:00:00Z,state,\"A,B\",1\n"
            "1970-01-01T00:00:00Z,state,\"L\n\nM\",2\n"
            "1970-01-01T00:00:00Z,total,United States,0\n"
            "1970-01-01T00:00:00Z,total,Canada,0\n"
            "1970-01-01T00:00:00Z,total,Other Countries,0\n"
            "1970-01-01T00:00:00Z,total,Total,0\n");
}

}  // namespace
