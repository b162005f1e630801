#include "history/trend_svg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "history/trend_page.h"
#include "readback/caller_map.h"
#include "regions/region_tables.h"

namespace {

constexpr long long kDay = 86400;
constexpr long long kFirst = 1799037012;  // 2027-01-04 04:30:12 UTC

// `nights` row sets a day apart, New York growing by one a night and every
// other row fixed; Alaska never has a caller.
std::vector<HistoryRecord> history(int nights) {
  std::vector<HistoryRecord> records;
  for (int night = 0; night < nights; ++night) {
    HistoryRecord record;
    record.written = kFirst + night * kDay;
    record.counts.states.resize(kStateCount, {"", 3});
    record.counts.provinces.resize(9, {"", 2});
    // Each row knows its region, as a row read back does.
    for (std::size_t i = 0; i < record.counts.states.size(); ++i) {
      record.counts.states[i].region = static_cast<int>(i) + 1;
    }
    for (std::size_t i = 0; i < record.counts.provinces.size(); ++i) {
      record.counts.provinces[i].region = static_cast<int>(i) + 1;
    }
    record.counts.states[1].count = 0;
    record.counts.states[31].count = 400 + night;
    record.counts.unitedStates = 550 + night;
    record.counts.canada = 18;
    record.counts.otherCountries = 2;
    record.counts.total = 570 + night;
    records.push_back(record);
  }
  return records;
}

// The elements open and close in order, and every attribute is quoted: what
// an XML parser needs of the picture.
bool wellFormed(const std::string& svg) {
  static const std::regex kTag(
      R"(<(/?)([a-zA-Z]+)((?:\s+[a-zA-Z0-9:-]+="[^"<>]*")*)\s*(/?)>)");
  std::vector<std::string> open;
  std::size_t at = svg.find("<svg");
  if (at == std::string::npos) return false;
  for (auto it = std::sregex_iterator(svg.begin() + static_cast<long>(at),
                                      svg.end(), kTag);
       it != std::sregex_iterator(); ++it) {
    const std::smatch& tag = *it;
    if (tag[1].length() > 0) {
      if (open.empty() || open.back() != tag[2]) return false;
      open.pop_back();
    } else if (tag[4].length() == 0) {
      open.push_back(tag[2]);
    }
  }
  const std::size_t tags = static_cast<std::size_t>(
      std::count(svg.begin() + static_cast<long>(at), svg.end(), '<'));
  return open.empty() &&
         tags == static_cast<std::size_t>(std::distance(
                     std::sregex_iterator(svg.begin() + static_cast<long>(at),
                                          svg.end(), kTag),
                     std::sregex_iterator()));
}

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t found = 0;
  for (std::size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + 1)) {
    ++found;
  }
  return found;
}

// The x and y of the tile rectangle after each tile's title, by place name.
std::map<std::string, std::pair<int, int>> tilePlaces(const std::string& svg) {
  static const std::regex kTile(
      R"re(<g><title>([A-Za-z .]+): [^<]*</title><rect x="(\d+)" y="(\d+)")re");
  std::map<std::string, std::pair<int, int>> places;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), kTile);
       it != std::sregex_iterator(); ++it) {
    places[(*it)[1]] = {std::stoi((*it)[2]), std::stoi((*it)[3])};
  }
  return places;
}

TEST(TrendSvgTest, IsAWellFormedPictureWithATitleAndWords) {
  for (int nights : {0, 1, 2, 40}) {
    SCOPED_TRACE(nights);
    const std::string svg = trendSvgDocument(history(nights));
    EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0),
              0u);
    EXPECT_TRUE(wellFormed(svg));
    EXPECT_NE(svg.find("role=\"img\" aria-labelledby=\"trend-title\" "
                       "aria-describedby=\"trend-desc\""),
              std::string::npos);
    EXPECT_EQ(count(svg, "<title id=\"trend-title\">Callers over time</title>"),
              1u);
    EXPECT_EQ(count(svg, "<desc id=\"trend-desc\">"), 1u);
    // What a screen reader would hear twice is hidden.
    EXPECT_NE(svg.find("</desc>\n<g aria-hidden=\"true\">"), std::string::npos);
  }
  const std::string empty = trendSvgElement({});
  EXPECT_NE(empty.find("<desc id=\"trend-desc\">The history holds no bulletin "
                       "yet.</desc>"),
            std::string::npos);
  EXPECT_EQ(count(empty, "<polyline"), 0u);
  EXPECT_EQ(count(empty, "<circle"), 0u);

  EXPECT_NE(trendSvgElement(history(40))
                .find("<desc id=\"trend-desc\">From 2027-01-04 to 2027-02-12, "
                      "40 bulletins. United States from 550 to 589. Canada "
                      "from 18 to 18. Other Countries from 2 to 2.</desc>"),
            std::string::npos);
}

// Three lines of totals and a line a tile; one row set is a dot each, in the
// middle of its chart.
TEST(TrendSvgTest, DrawsALineATotalAndATile) {
  const std::string many = trendSvgElement(history(40));
  EXPECT_EQ(count(many, "<polyline"), 3u + kMapTileCount);
  EXPECT_EQ(count(many, "<circle"), 0u);
  const std::string one = trendSvgElement(history(1));
  EXPECT_EQ(count(one, "<polyline"), 0u);
  EXPECT_EQ(count(one, "<circle"), 3u + kMapTileCount);
  EXPECT_NE(one.find("Each tile shows one bulletin, of 2027-01-04."),
            std::string::npos);
  // A row that never had a caller lies flat, in grey.
  EXPECT_NE(many.find("<title>Alaska: 0 callers on 2027-02-12, 0 on "
                      "2027-01-04, at most 0</title>"),
            std::string::npos);
  EXPECT_NE(many.find("<title>New York: 439 callers on 2027-02-12, 400 on "
                      "2027-01-04, at most 439</title>"),
            std::string::npos);
}

// The tiles stand where the map puts them: the same columns, and the same
// rows moved down as one.
TEST(TrendSvgTest, TilesKeepTheMapsGrid) {
  std::vector<HistoryRecord> records = history(3);
  const auto trend = tilePlaces(trendSvgElement(records));
  const auto map = tilePlaces(callerMapElement(records.back().counts));
  ASSERT_EQ(trend.size(), static_cast<std::size_t>(kMapTileCount));
  ASSERT_EQ(map.size(), trend.size());
  const int down = trend.at("Texas").second - map.at("Texas").second;
  for (const auto& [name, place] : map) {
    EXPECT_EQ(trend.at(name).first, place.first) << name;
    EXPECT_EQ(trend.at(name).second - place.second, down) << name;
  }
}

double luminance(std::uint32_t colour) {
  double sum = 0;
  const double weights[] = {0.2126, 0.7152, 0.0722};
  for (int i = 0; i < 3; ++i) {
    const double c = ((colour >> (16 - 8 * i)) & 0xff) / 255.0;
    sum += weights[i] *
           (c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
  }
  return sum;
}

// The totals' lines are three colours of the map's scale, each dark enough
// on white for a line (3:1), and each with its own dashes.
TEST(TrendSvgTest, TotalsUseTheMapsScaleAndStandOutOnWhite) {
  const std::string svg = trendSvgElement(history(5));
  static const std::regex kTotal(
      R"re(<g><title>(United States|Canada|Other Countries)</title><polyline [^>]*stroke="#([0-9a-f]{6})"[^>]*stroke-dasharray="([^"]*)")re");
  std::set<std::string> colours;
  std::set<std::string> dashes;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), kTotal);
       it != std::sregex_iterator(); ++it) {
    const auto colour =
        static_cast<std::uint32_t>(std::stoul((*it)[2], nullptr, 16));
    EXPECT_GE(1.05 / (luminance(colour) + 0.05), 3.0) << (*it)[1];
    bool onScale = false;
    for (int count = 0; count <= 64; ++count) {
      onScale = onScale || mapShade(count, 64) == colour;
    }
    EXPECT_TRUE(onScale) << (*it)[2];
    colours.insert((*it)[2]);
    dashes.insert((*it)[3]);
  }
  EXPECT_EQ(colours.size(), 3u);
  EXPECT_EQ(dashes.size(), 3u);
}

// The page's part: the picture in a box the keyboard reaches, then the table
// of changes with its caption and headers, or a line saying why there is
// none.
TEST(TrendPageTest, ShowsThePictureAndTheLargestChanges) {
  const std::string page = trendPageSection(history(40));
  EXPECT_EQ(page.rfind("<div class=\"map trend\" tabindex=\"0\">\n<svg ", 0),
            0u);
  EXPECT_NE(page.find("<caption>Largest changes, 2027-01-13 to "
                      "2027-02-12</caption>"),
            std::string::npos);
  EXPECT_NE(page.find("<tr><th scope=\"row\">New York</th><td "
                      "class=\"n\">409</td><td class=\"n\">439</td><td "
                      "class=\"n\">up 30</td></tr>\n</tbody>"),
            std::string::npos);
  EXPECT_EQ(count(page, "<th scope=\"col\">"), 4u);
  EXPECT_NE(trendPageSection(history(1))
                .find("<p class=\"written\">The history holds one bulletin, "
                      "of 2027-01-04, so nothing has changed yet.</p>"),
            std::string::npos);
  std::vector<HistoryRecord> still = history(1);
  still.push_back(still.back());
  still.back().written += kDay;
  EXPECT_NE(trendPageSection(still).find("No state or province changed from "
                                         "2027-01-04 to 2027-01-05."),
            std::string::npos);
  EXPECT_EQ(trendPageSection({}).find("<table>"), std::string::npos);
}

// The bulletin a page shows joins its trend in time order, once.
TEST(TrendPageTest, TheShownBulletinJoinsTheTrendOnce) {
  std::vector<HistoryRecord> records = history(3);
  const BulletinCounts held = records[1].counts;
  withShownBulletin(&records, records[1].written, held);
  EXPECT_EQ(records.size(), 3u);
  BulletinCounts other = held;
  other.total += 1;
  withShownBulletin(&records, records[1].written, other);
  withShownBulletin(&records, kFirst - kDay, held);
  withShownBulletin(&records, kFirst + 9 * kDay, held);
  ASSERT_EQ(records.size(), 6u);
  const long long order[] = {kFirst - kDay,     kFirst,
                             kFirst + kDay,     kFirst + kDay,
                             kFirst + 2 * kDay, kFirst + 9 * kDay};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(records[i].written, order[i]);
  EXPECT_EQ(records[3].counts.total, other.total);
}

}  // namespace

// Times far from 1970, as a history from another program may hold, still put
// every date mark on the axis: none lands off the picture.
TEST(TrendSvgTest, DateMarksStayOnTheAxisAtAnyTime) {
  const long long kYear = 365 * kDay;
  const std::vector<std::pair<long long, long long>> kSpans = {
      {-4000000 * kYear, 4000000 * kYear},
      {4000000 * kYear, 4000000 * kYear + 40 * kDay},
      {-9000000000000000000LL, 9000000000000000000LL},
      {9000000000000000000LL - 50 * kDay, 9000000000000000000LL},
  };
  static const std::regex kX("x[12]?=\"(-?[0-9.]+)\"");
  for (const auto& [from, to] : kSpans) {
    SCOPED_TRACE(std::to_string(from) + " to " + std::to_string(to));
    std::vector<HistoryRecord> records = history(2);
    records[0].written = from;
    records[1].written = to;
    const std::string svg = trendSvgElement(records);
    EXPECT_TRUE(wellFormed(svg));
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), kX);
         it != std::sregex_iterator(); ++it) {
      const double x = std::stod((*it)[1].str());
      EXPECT_GE(x, 0) << (*it)[0];
      EXPECT_LE(x, kMapWidth) << (*it)[0];
    }
  }
}
