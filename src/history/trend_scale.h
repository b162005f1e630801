// The trend's scales: counts up a chart's side, dates along its foot, and the
// points of a line thinned to what a chart of its width can show.
#ifndef ORVALMERE_HISTORY_TREND_SCALE_H_
#define ORVALMERE_HISTORY_TREND_SCALE_H_

#include <string>
#include <vector>

// The marks up a count axis: 0, then even steps of 1, 2 or 5 times a power of
// ten, the last at or above `most`. At most `marks` of them, 0 included.
std::vector<long long> countMarks(int most, int marks);

// A mark on the date axis: its time (seconds since 1970, UTC) and its label.
struct DateMark {
  long long at = 0;
  std::string label;
};

// Marks from `from` to `to` at midnights UTC: every day, 2 days, week,
// fortnight, month, 2, 3 or 6 months, or years, the first step that gives at
// most `marks` of them. Labelled "2027-01-31". When the span holds fewer than
// two, or too many for every step, its two ends are marked instead, or its
// one day. Times beyond the years 0 to 9999 count as those years' ends.
std::vector<DateMark> dateMarks(long long from, long long to, int marks);

// "2027-01-31", the day UTC of a time.
std::string isoDate(long long seconds);

// A point of a line, in the chart's units.
struct ChartPoint {
  double x = 0;
  double y = 0;
};

// The points of a line as an SVG points list, "x,y x,y". Points that fall in
// one column of whole units keep only the first, highest, lowest and last of
// them, so a long history draws as many points as the chart is wide.
std::string chartPoints(const std::vector<ChartPoint>& points);

#endif  // ORVALMERE_HISTORY_TREND_SCALE_H_
