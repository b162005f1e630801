#include "history/trend_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr long long kDay = 86400;
// 2027-01-04, a Monday, at 04:30:12 UTC.
constexpr long long kMonday = 1799037012;

std::string labels(const std::vector<DateMark>& marks) {
  std::string out;
  for (const DateMark& mark : marks) out += mark.label + " ";
  return out;
}

TEST(TrendScaleTest, CountMarksAreEvenStepsCoveringTheMost) {
  const struct {
    int most;
    std::vector<long long> marks;
  } kCases[] = {
      {0, {0, 1}},
      {1, {0, 1}},
      {3, {0, 1, 2, 3}},
      {4, {0, 1, 2, 3, 4}},
      {5, {0, 2, 4, 6}},
      {9, {0, 5, 10}},
      {572, {0, 200, 400, 600}},
      {800, {0, 200, 400, 600, 800}},
      {801, {0, 500, 1000}},
      {99999, {0, 50000, 100000}},
      {2147483647, {0, 1000000000, 2000000000, 3000000000}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(countMarks(c.most, 5), c.marks) << c.most;
  }
}

TEST(TrendScaleTest, IsoDateIsTheDayUtc) {
  const struct {
    long long seconds;
    const char* date;
  } kCases[] = {
      {0, "1970-01-01"},          {-1, "1969-12-31"},
      {951782400, "2000-02-29"},  {kMonday, "2027-01-04"},
      {4107542399, "2100-02-28"}, {4107542400, "2100-03-01"},
  };
  for (const auto& c : kCases) EXPECT_EQ(isoDate(c.seconds), c.date);
}

// The step grows until the marks fit; marks fall on midnights inside the
// span, weeks on Mondays, months on their first day.
TEST(TrendScaleTest, DateMarksTakeTheFirstStepThatFits) {
  const struct {
    long long from;
    long long to;
    const char* labels;
  } kCases[] = {
      {kMonday, kMonday + 3 * kDay, "2027-01-05 2027-01-06 2027-01-07 "},
      {kMonday, kMonday + 9 * kDay,
       "2027-01-06 2027-01-08 2027-01-10 2027-01-12 "},
      {kMonday - kDay, kMonday + 30 * kDay,
       "2027-01-04 2027-01-11 2027-01-18 2027-01-25 2027-02-01 "},
      {kMonday, kMonday + 90 * kDay, "2027-02-01 2027-03-01 2027-04-01 "},
      {kMonday, kMonday + 365 * kDay,
       "2027-04-01 2027-07-01 2027-10-01 2028-01-01 "},
      {kMonday, kMonday + 3 * 365 * kDay, "2028-01-01 2029-01-01 2030-01-01 "},
      // Fewer than two midnights inside: the ends, or the one day.
      {kMonday, kMonday + kDay / 2 + 3600 * 20, "2027-01-04 2027-01-05 "},
      {kMonday, kMonday + 3600, "2027-01-04 "},
      {kMonday, kMonday, "2027-01-04 "},
      // Too long for every step, and beyond the years shown.
      {-62167219200, 253402300799, "0000-01-01 9999-12-31 "},
      {std::numeric_limits<long long>::min(),
       std::numeric_limits<long long>::max(), "0000-01-01 9999-12-31 "},
  };
  for (const auto& c : kCases) {
    const std::vector<DateMark> marks = dateMarks(c.from, c.to, 5);
    EXPECT_EQ(labels(marks), c.labels) << c.from << " " << c.to;
    for (const DateMark& mark : marks) {
      EXPECT_GE(mark.at, std::max(c.from, -62167219200LL)) << mark.label;
      EXPECT_LE(mark.at, std::min(c.to, 253402300799LL)) << mark.label;
    }
  }
}

// A column of points keeps its first, extremes and last, in their order, so
// the line still reaches every peak of a long history.
TEST(TrendScaleTest, ChartPointsThinAColumnToItsEdges) {
  const struct {
    std::vector<ChartPoint> points;
    const char* drawn;
  } kCases[] = {
      {{}, ""},
      {{{1, 2}}, "1,2"},
      {{{1, 2}, {10.25, 3.5}}, "1,2 10.2,3.5"},
      {{{5.0, 10}, {5.2, 4}, {5.4, 12}, {5.6, 8}, {5.8, 9}, {6.1, 1}},
       "5,10 5.2,4 5.4,12 5.8,9 6.1,1"},
      // The highest first in the column: it comes before the lowest.
      {{{5.0, 10}, {5.2, 12}, {5.4, 4}, {5.6, 10}}, "5,10 5.2,12 5.4,4 5.6,10"},
      // Repeats of one point are one.
      {{{2, 2}, {2, 2}, {2, 2}}, "2,2"},
  };
  for (const auto& c : kCases) EXPECT_EQ(chartPoints(c.points), c.drawn);

  std::vector<ChartPoint> year;
  for (int i = 0; i < 36500; ++i) {
    year.push_back({100.0 + i * 600.0 / 36500, static_cast<double>(i % 7)});
  }
  const std::string drawn = chartPoints(year);
  EXPECT_LE(std::count(drawn.begin(), drawn.end(), ' ') + 1, 4 * 601);
}

}  // namespace
