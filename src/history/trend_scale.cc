/*
 * Turns times and counts into axis marks, and a line's points into SVG text. Times are split into
 * whole days and then into calendar dates, with divisions that round down so that times before
 * 1970 fall on the right day. dateMarks() tries its steps from fine to coarse through marksOf()
 * and labels the result with isoDate(). The functions share only constants, so they can be called
 * in any order.
 */
#include "history/trend_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace {

constexpr long long kDay = 86400;

// Days since 1970-01-01 of a civil date, and back: the proleptic Gregorian
// calendar, in eras of 400 years.
long long daysFromCivil(long long year, int month, int day) {
  // The year is counted from March, so that a leap day falls at its end. 1970-01-01 becomes day
  // 306 of year 1969, which is day 135080 of era 4, and 4 * 146097 + 135080 - 719468 = 0.
  year -= month <= 2;
  const long long era = (year >= 0 ? year : year - 399) / 400;
  const long long yoe = year - era * 400;
  const long long doy =
      (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

struct Civil {
  long long year;
  int month;
  int day;
};

Civil civilFromDays(long long days) {
  days += 719468;
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const long long doe = days - era * 146097;
  // Takes out the leap days before dividing by 365. On an era's last day, 146096, this gives
  // 145999 / 365 = 399; without the last term it would give 400, a year too many.
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (month <= 2), month, day};
}

// Rounds down where plain division rounds toward zero: -1 second over a day gives -1, so it
// belongs to 1969-12-31.
long long floorDiv(long long a, long long b) {
  return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

// A step of the date axis: a number of days, or of months.
struct DateStep {
  int days;
  int months;
};

// Ordered from fine to coarse, as dateMarks() takes the first step that fits. One member of each
// pair is 0, which tells marksOf() whether to count days or months.
constexpr DateStep kDateSteps[] = {
    {1, 0}, {2, 0},  {7, 0},  {14, 0}, {0, 1},   {0, 2},   {0, 3},
    {0, 6}, {0, 12}, {0, 24}, {0, 60}, {0, 120}, {0, 240}, {0, 600},
};

// Monday 1970-01-05, so that weeks begin on a Monday.
constexpr long long kFirstMonday = 4;

// The marks of one step, but no more than one past `most`.
std::vector<long long> marksOf(const DateStep& step, long long from,
                               long long to, std::size_t most) {
  std::vector<long long> at;
  // The first midnight at or after `from`.
  const long long firstDay = floorDiv(from + kDay - 1, kDay);
  if (step.days > 0) {
    const long long anchor = step.days >= 7 ? kFirstMonday : 0;
    // Days since the last mark, kept from going negative before the anchor. For weeks and day 10,
    // late is 6, so the first mark is day 11, a Monday.
    const long long late =
        ((firstDay - anchor) % step.days + step.days) % step.days;
    long long day = firstDay + (step.days - late) % step.days;
    // One mark too many is enough to tell the caller that the step is too fine, without listing a
    // long span.
    for (; day * kDay <= to && at.size() <= most; day += step.days) {
      at.push_back(day * kDay);
    }
    return at;
  }
  const Civil start = civilFromDays(firstDay);
  long long month = start.year * 12 + (start.month - 1);
  if (start.day != 1) ++month;
  // Rounds up to a multiple of the step, counted from year 0. With a step of 3, February 2027 is
  // month 24325 and moves to 24327, April.
  month += (step.months - month % step.months) % step.months;
  for (; at.size() <= most; month += step.months) {
    const long long day =
        daysFromCivil(floorDiv(month, 12), static_cast<int>(month % 12) + 1, 1);
    if (day * kDay > to) break;
    at.push_back(day * kDay);
  }
  return at;
}

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  std::string shown = text;
  if (shown.size() > 2 && shown.compare(shown.size() - 2, 2, ".0") == 0) {
    shown.resize(shown.size() - 2);
  }
  // A small negative such as -0.04 prints as "-0.0" and is cut to "-0".
  return shown == "-0" ? "0" : shown;
}

}  // namespace

std::vector<long long> countMarks(int most, int marks) {
  // With room for one mark, no step would ever fit a count above 0 and the search would not end.
  marks = std::max(marks, 2);
  long long step = 1;
  for (long long power = 1;; power *= 10) {
    const long long steps[] = {power, 2 * power, 5 * power};
    // The steps to reach `most`, rounded up, and one more for the 0. For 412 and 6 marks, a step
    // of 50 needs 10 marks and 100 needs 6, so the axis runs from 0 to 500.
    const auto fits = std::find_if(
        std::begin(steps), std::end(steps),
        [&](long long s) { return (most + s - 1) / s + 1 <= marks; });
    if (fits != std::end(steps)) {
      step = *fits;
      break;
    }
  }
  std::vector<long long> at = {0};
  while (at.back() < most) at.push_back(at.back() + step);
  // When `most` is 0 the axis still gets a top, at 1.
  if (at.size() == 1) at.push_back(step);
  return at;
}

std::string isoDate(long long seconds) {
  const Civil civil = civilFromDays(floorDiv(seconds, kDay));
  char text[24];
  std::snprintf(text, sizeof text, "%04lld-%02d-%02d", civil.year, civil.month,
                civil.day);
  return text;
}

// 0000-01-01 and 9999-12-31 23:59:59 UTC.
constexpr long long kEarliest = -62167219200;
constexpr long long kLatest = 253402300799;

std::vector<DateMark> dateMarks(long long from, long long to, int marks) {
  // Keeps years to four digits and the month numbers in marksOf() from going below 0.
  from = std::clamp(from, kEarliest, kLatest);
  to = std::clamp(to, kEarliest, kLatest);
  const auto most = static_cast<std::size_t>(std::max(marks, 1));
  std::vector<long long> at;
  for (const DateStep& step : kDateSteps) {
    at = marksOf(step, from, to, most);
    if (at.size() <= most) break;
  }
  if (at.size() < 2 || at.size() > most) {
    at = {from, to};
    if (isoDate(from) == isoDate(to)) at = {from};
  }
  std::vector<DateMark> out;
  for (long long time : at) out.push_back({time, isoDate(time)});
  return out;
}

std::string chartPoints(const std::vector<ChartPoint>& points) {
  std::vector<ChartPoint> kept;
  for (std::size_t i = 0; i < points.size();) {
    // The run of points in the column of the first.
    const double column = std::floor(points[i].x);
    std::size_t end = i + 1;
    while (end < points.size() && std::floor(points[end].x) == column) ++end;
    const auto [low, high] = std::minmax_element(
        points.begin() + static_cast<long>(i),
        points.begin() + static_cast<long>(end),
        [](const ChartPoint& a, const ChartPoint& b) { return a.y < b.y; });
    // The two extremes are written in the order they occur, so the line does not run backwards
    // within a column.
    const bool lowFirst = low < high;
    for (const ChartPoint* p : {&points[i], lowFirst ? &*low : &*high,
                                lowFirst ? &*high : &*low, &points[end - 1]}) {
      // One point may serve as both first and lowest, say, and is then written once. Heights 3, 4,
      // 5 in a column leave two points; 3, 9, 1, 5 leave all four.
      if (kept.empty() || kept.back().x != p->x || kept.back().y != p->y) {
        kept.push_back(*p);
      }
    }
    i = end;
  }
  std::string out;
  for (const ChartPoint& p : kept) {
    out += (out.empty() ? "" : " ") + number(p.x) + "," + number(p.y);
  }
  return out;
}
