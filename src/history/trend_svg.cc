/*
 * Draws a history of bulletin counts as one SVG picture, appending element after element to a
 * string. The heading comes first, then the chart of the totals, then the grid of tiles. One
 * TimeScale, taken from the first and last records, places the points of both kinds of chart, so
 * the records must come in time order. Heights are scaled apart: the totals share one axis up to
 * the last count mark, and each tile has its own most. Text goes into the markup as it stands,
 * without escaping.
 */
#include "history/trend_svg.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>

#include "history/trend_changes.h"
#include "history/trend_scale.h"
#include "readback/caller_map.h"
#include "readback/region_names.h"

namespace {

// The trend is as wide as the map, so that the page sizes both alike.
constexpr int kWidth = kMapWidth;
constexpr int kMargin = 20;
constexpr int kSmallText = kMapSmallestText;

// The totals' chart, and the room its labels take on either side.
constexpr int kPlotLeft = 64;
constexpr int kPlotRight = kWidth - 56;
constexpr int kPlotTop = 104;
constexpr int kPlotBottom = 304;
constexpr int kDateMarks = 5;

// The tiles, placed as the map places them.
constexpr int kTile = 56;
constexpr int kPitch = 60;
constexpr int kTilesHeading = kPlotBottom + 64;
constexpr int kGridTop = kTilesHeading + 20;
constexpr int kCanadaGap = 20;
// Room for rows 0 to 8: the last starts at 388 + 480 + 20 = 888 and ends at 944. A tile in row 9
// would cover the line of text below the grid and run past kHeight, 988.
constexpr int kGridBottom = kGridTop + kCanadaGap + 9 * kPitch;
constexpr int kHeight = kGridBottom + 40;
constexpr int kEmptyHeight = 120;

constexpr char kInk[] = "#000000";
constexpr char kEdge[] = "#767676";
constexpr char kRule[] = "#d9d9d9";

// Three steps of the map's scale, from its dark end: each stands out on white
// as a line. A dash tells them apart as well as the colour does.
struct TotalLine {
  const char* name;
  // A pointer to member, so that the same loops read each total from any record.
  int BulletinCounts::*field;
  std::uint32_t colour;
  const char* dashes;
};

// The order here is that of the legend and of the words in the description. It is also the drawing
// order: where lines cross, a later one covers an earlier one.
const TotalLine kTotalLines[] = {
    {"United States", &BulletinCounts::unitedStates, mapShade(0, 1), ""},
    {"Canada", &BulletinCounts::canada, mapShade(9, 64), "9 4"},
    {"Other Countries", &BulletinCounts::otherCountries, mapShade(25, 100),
     "2 4"},
};

const std::uint32_t kSparkColour = mapShade(0, 1);

// `y` is the text's baseline, not its top. `content` and `attributes` must already be valid in
// XML: a bare ampersand or less-than sign would break the picture.
std::string textAt(int x, int y, const std::string& attributes,
                   const std::string& content) {
  return "<text x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
         "\" " + attributes + ">" + content + "</text>";
}

// Attributes for textAt. `anchor` says which part of the text stands at its x: "start", "middle"
// or "end".
std::string small(const char* anchor) {
  return std::string("font-size=\"") + std::to_string(kSmallText) +
         "\" fill=\"" + kInk + "\" text-anchor=\"" + anchor + "\"";
}

std::string line(int x1, int y1, int x2, int y2, const char* colour) {
  return "<line x1=\"" + std::to_string(x1) + "\" y1=\"" + std::to_string(y1) +
         "\" x2=\"" + std::to_string(x2) + "\" y2=\"" + std::to_string(y2) +
         "\" stroke=\"" + colour + "\"/>";
}

// Where a time falls across a chart from `left`, `width` wide. A history of
// one moment puts it in the middle.
struct TimeScale {
  long long from;
  long long to;
  // Linear from `left` to `left + width`: with times from 0 to 100, a left of 26 and a width of
  // 44, time 25 falls at 26 + 11 = 37.
  double x(long long at, double left, double width) const {
    // With equal ends the division below would be by zero.
    if (to == from) return left + width / 2;
    // In doubles: the span of two times need not fit in a long long.
    const auto start = static_cast<double>(from);
    return left + width * (static_cast<double>(at) - start) /
                      (static_cast<double>(to) - start);
  }
};

// A line through one count of every row set, or a dot for a single one.
// `drawn` holds the line's other attributes.
std::string series(const std::vector<ChartPoint>& points,
                   const std::string& colour, const std::string& drawn) {
  // A polyline of one point draws nothing, so a single record needs a shape of its own. The dot
  // takes the colour as its fill and leaves `drawn` unused.
  if (points.size() == 1) {
    // The fixed characters take 25 of these bytes and the closing null one, which leaves 54 for
    // the two numbers.
    char dot[80];
    std::snprintf(dot, sizeof dot, "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"3\"",
                  points[0].x, points[0].y);
    return dot + std::string(" fill=\"") + colour + "\"/>";
  }
  // Without fill="none" SVG would fill the area the line encloses. chartPoints thins crowded
  // columns, so a long history doesn't put every record into the picture.
  return "<polyline fill=\"none\" stroke-linejoin=\"round\" stroke=\"" +
         colour + "\" " + drawn + " points=\"" + chartPoints(points) + "\"/>";
}

void appendLineLegend(std::string& out) {
  int x = kPlotLeft;
  for (const TotalLine& total : kTotalLines) {
    out += "<line x1=\"" + std::to_string(x) + "\" y1=\"79\" x2=\"" +
           std::to_string(x + 32) + "\" y2=\"79\" stroke=\"" +
           svgColour(total.colour) +
           "\" stroke-width=\"3\" stroke-dasharray=\"" + total.dashes + "\"/>";
    out += textAt(x + 38, 84, small("start"), total.name);
    // The text's width isn't measured but taken as 10 a character: "United States" has 13, so the
    // next entry starts 38 + 130 + 30 = 198 further right. A longer name moves the entries after
    // it.
    x += 38 +
         10 * static_cast<int>(std::char_traits<char>::length(total.name)) + 30;
  }
  out += "\n";
}

// `marks` must rise from 0 to a last mark above 0, which is the divisor here. countMarks gives 0
// and 1 even when no total is above 0.
void appendCountAxis(std::string& out, const std::vector<long long>& marks) {
  const long long top = marks.back();
  for (long long mark : marks) {
    // The product is a long long because `mark` is; in an int, 200 times a mark in the thousand
    // millions would overflow. The division drops the fraction: with a top of 600, mark 200 lies
    // at 304 - 66 = 238.
    const auto y =
        static_cast<int>(kPlotBottom - (kPlotBottom - kPlotTop) * mark / top);
    out += line(kPlotLeft, y, kPlotRight, y, mark == 0 ? kEdge : kRule);
    out += textAt(kPlotLeft - 8, y + 5, small("end"), std::to_string(mark));
  }
  out += "\n";
}

void appendDateAxis(std::string& out, const TimeScale& scale) {
  const std::vector<DateMark> marks =
      dateMarks(scale.from, scale.to, kDateMarks);
  for (const DateMark& mark : marks) {
    // Far from 1970 a double's seconds are coarse, and a mark may fall just
    // off the axis; it is drawn at the axis's end.
    const double at = scale.x(mark.at, kPlotLeft, kPlotRight - kPlotLeft);
    // Clamped before the cast, so the value is positive and adding a half rounds it to the nearest
    // whole number.
    const int x =
        static_cast<int>(std::clamp<double>(at, kPlotLeft, kPlotRight) + 0.5);
    out += line(x, kPlotBottom, x, kPlotBottom + 6, kEdge);
    out += textAt(x, kPlotBottom + 22, small("middle"), mark.label);
  }
  out += "\n";
}

// The most of all three totals together, since their lines share one axis and can be compared by
// height.
int largestTotal(const std::vector<HistoryRecord>& records) {
  int most = 0;
  for (const HistoryRecord& record : records) {
    for (const TotalLine& total : kTotalLines) {
      most = std::max(most, record.counts.*total.field);
    }
  }
  return most;
}

void appendTotalLines(std::string& out,
                      const std::vector<HistoryRecord>& records,
                      const TimeScale& scale) {
  // Legend, rules and axes go in before the lines, so that the lines are drawn over them.
  appendLineLegend(out);
  const std::vector<long long> marks = countMarks(largestTotal(records), 5);
  appendCountAxis(out, marks);
  appendDateAxis(out, scale);
  const double height = kPlotBottom - kPlotTop;
  for (const TotalLine& total : kTotalLines) {
    std::vector<ChartPoint> points;
    for (const HistoryRecord& record : records) {
      // `height` is a double, so nothing is cut off as on the axis: 300 of a top of 600 lies at
      // 304 - 100 = 204.
      points.push_back(
          {scale.x(record.written, kPlotLeft, kPlotRight - kPlotLeft),
           kPlotBottom - height * (record.counts.*total.field) /
                             static_cast<double>(marks.back())});
    }
    // The title inside the group is what a browser shows at the pointer. Round caps add 1.25 to
    // both ends of a dash, so a gap of 4 shows as 1.5; a stroke 4 wide would close it.
    out += "<g><title>" + std::string(total.name) + "</title>" +
           series(points, svgColour(total.colour),
                  "stroke-width=\"2.5\" stroke-linecap=\"round\" "
                  "stroke-dasharray=\"" +
                      std::string(total.dashes) + "\"") +
           "</g>\n";
  }
}

// A tile's pointer text: the row's first and last counts, and its most.
std::string tileTitle(const MapTile& tile,
                      const std::vector<HistoryRecord>& records, int most) {
  // `records` must not be empty, as its first and last are read.
  const int first =
      regionCount(records.front().counts, tile.province, tile.region);
  const int last =
      regionCount(records.back().counts, tile.province, tile.region);
  std::string title = regionName(tile.province, tile.region) + ": " +
                      callersText(last) + " on " +
                      isoDate(records.back().written);
  // With a single record the first count and the most would only repeat the last.
  if (records.size() > 1) {
    title += ", " + std::to_string(first) + " on " +
             isoDate(records.front().written) + ", at most " +
             std::to_string(most);
  }
  return title;
}

void appendSparkTile(std::string& out, const MapTile& tile,
                     const std::vector<HistoryRecord>& records,
                     const TimeScale& scale) {
  const int x = kMargin + tile.column * kPitch;
  // Row 0 stands apart: the rows below it are moved down by the gap, so row 0 starts at 388 and
  // row 1 at 468.
  const int y = kGridTop + tile.row * kPitch + (tile.row > 0 ? kCanadaGap : 0);
  // The most must be known before a point can be placed, hence two passes over the records.
  int most = 0;
  for (const HistoryRecord& record : records) {
    most =
        std::max(most, regionCount(record.counts, tile.province, tile.region));
  }
  // Each tile on its own scale from 0 to its most; a row that never had a
  // caller lies flat along the foot, in grey.
  const double bottom = y + 50;
  // The line keeps between y + 26 and y + 50, under the abbreviation, whose baseline is at y + 17.
  const double height = 24;
  std::vector<ChartPoint> points;
  for (const HistoryRecord& record : records) {
    const int count = regionCount(record.counts, tile.province, tile.region);
    // The line stays 6 inside the tile on both sides. With a most of 40, a count of 10 lies 24 *
    // 10 / 40 = 6 above the foot; a most of 0 must not reach the division.
    points.push_back({scale.x(record.written, x + 6, kTile - 12),
                      most == 0 ? bottom : bottom - height * count / most});
  }
  // The white rectangle comes before the abbreviation and the line, which it would otherwise
  // cover.
  out += "<g><title>" + tileTitle(tile, records, most) + "</title><rect x=\"" +
         std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
         std::to_string(kTile) + "\" height=\"" + std::to_string(kTile) +
         "\" rx=\"4\" fill=\"#ffffff\" stroke=\"" + kEdge + "\"/>";
  // States and provinces are numbered separately, so a region number means nothing without the
  // tile's `province` flag.
  const std::string abbreviation = tile.province
                                       ? provinceRowAbbreviation(tile.region)
                                       : stateAbbreviation(tile.region);
  out += textAt(x + kTile / 2, y + 17,
                small("middle") + " font-weight=\"bold\"", abbreviation);
  out += series(points, most == 0 ? kEdge : svgColour(kSparkColour),
                "stroke-width=\"2\"");
  out += "</g>\n";
}

void appendTiles(std::string& out, const std::vector<HistoryRecord>& records,
                 const TimeScale& scale) {
  out += textAt(kMargin, kTilesHeading,
                "font-size=\"16\" font-weight=\"bold\" fill=\"#000000\"",
                "Each state and province, on its own scale from 0");
  out += "\n";
  for (const MapTile& tile : kMapTiles)
    appendSparkTile(out, tile, records, scale);
  const std::string span =
      scale.from == scale.to
          ? "Each tile shows one bulletin, of " + isoDate(scale.from) + "."
          : "Each line runs from " + isoDate(scale.from) + " to " +
                isoDate(scale.to) + ".";
  out += textAt(kMargin, kGridBottom + 20, small("start"), span) + "\n";
}

std::string bulletins(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " bulletin" : " bulletins");
}

// The trend in words, as a screen reader hears it.
std::string description(const std::vector<HistoryRecord>& records) {
  // trendSvgElement asks for the words before it looks for an empty history, so this return keeps
  // front() and back() from being called on one.
  if (records.empty()) return "The history holds no bulletin yet.";
  const HistoryRecord& first = records.front();
  const HistoryRecord& last = records.back();
  std::string words = "From " + isoDate(first.written) + " to " +
                      isoDate(last.written) + ", " + bulletins(records.size()) +
                      ".";
  for (const TotalLine& total : kTotalLines) {
    words += std::string(" ") + total.name + " from " +
             std::to_string(first.counts.*total.field) + " to " +
             std::to_string(last.counts.*total.field) + ".";
  }
  return words;
}

// Leaves the svg element and its hidden group open; the caller must close both. The ids are fixed,
// so a second trend in the same page would repeat them.
std::string opening(int height, const std::string& described) {
  // Begins inside the quotes of the width attribute and ends inside those of the height; the text
  // around it opens and closes them.
  const std::string size =
      std::to_string(kWidth) + "\" height=\"" + std::to_string(height);
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " +
         std::to_string(kWidth) + " " + std::to_string(height) + "\" width=\"" +
         size +
         "\" font-family=\"DejaVu Sans, Liberation Sans, sans-serif\" "
         "role=\"img\" aria-labelledby=\"trend-title\" "
         "aria-describedby=\"trend-desc\">\n"
         "<title id=\"trend-title\">Callers over time</title>\n"
         "<desc id=\"trend-desc\">" +
         described +
         "</desc>\n"
         // A screen reader hears the trend once, by its title and
         // description; the lines' and tiles' titles are for the pointer.
         "<g aria-hidden=\"true\">\n"
         "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n" +
         textAt(kMargin, 34,
                "font-size=\"20\" font-weight=\"bold\" fill=\"#000000\"",
                "Callers over time") +
         "\n";
}

}  // namespace

std::string trendSvgElement(const std::vector<HistoryRecord>& records) {
  const std::string described = description(records);
  if (records.empty()) {
    return opening(kEmptyHeight, described) +
           textAt(kMargin, 76, "font-size=\"16\" fill=\"#000000\"", described) +
           "\n</g>\n</svg>\n";
  }
  // Takes the ends as they stand, without a search: a record out of time order could be drawn
  // outside the charts.
  const TimeScale scale{records.front().written, records.back().written};
  std::string out = opening(kHeight, described);
  const std::string span = scale.from == scale.to
                               ? bulletins(1) + ", of " + isoDate(scale.from)
                               : bulletins(records.size()) + ", " +
                                     isoDate(scale.from) + " to " +
                                     isoDate(scale.to);
  out += textAt(kMargin, 56, small("start"), span) + "\n";
  appendTotalLines(out, records, scale);
  appendTiles(out, records, scale);
  return out + "</g>\n</svg>\n";
}

// The XML declaration may stand only at the very start of a document, so the element meant for
// embedding goes without it.
std::string trendSvgDocument(const std::vector<HistoryRecord>& records) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" +
         trendSvgElement(records);
}
