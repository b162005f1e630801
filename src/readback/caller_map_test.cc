#include "readback/caller_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bulletin/compose.h"
#include "figures/figures.h"
#include "figures/labels.h"
#include "layout/bulletin_layout.h"

namespace {

TEST(CallerMapTest, EveryRegionHasOneTileAndNoTwoOverlap) {
  std::set<std::pair<bool, int>> regions;
  std::set<std::pair<int, int>> places;
  for (const MapTile& tile : kMapTiles) {
    EXPECT_TRUE(regions.insert({tile.province, tile.region}).second)
        << (tile.province ? "province " : "state ") << tile.region;
    EXPECT_TRUE(places.insert({tile.column, tile.row}).second)
        << tile.column << "," << tile.row;
    EXPECT_GE(tile.region, 1);
    EXPECT_LE(tile.region, tile.province ? kProvinceCount : kStateCount);
    // Prince Edward Island's callers are on Nova Scotia's tile.
    EXPECT_FALSE(tile.province && tile.region == layout::kPrinceEdwardIsland);
    EXPECT_GE(tile.column, 0);
    EXPECT_LT(tile.column, 11);
    // Canada's row above, the states below it.
    EXPECT_EQ(tile.row == 0, tile.province);
  }
  EXPECT_EQ(regions.size(), static_cast<std::size_t>(kMapTileCount));
}

struct Board {
  Tally tally;
  std::string bulletin;
};

// A board of random counts, made into a bulletin as a run makes it. Some
// regions have none, and the totals fit their fields.
Board randomBoard(std::mt19937& random, int most) {
  Board board;
  const RegionLabels labels = initRegions(board.tally);
  // Both ends are included, so a region can also draw 0. With `most` at 1, about 65 in 100 have no
  // callers: 0.3 + 0.7 / 2.
  std::uniform_int_distribution<int> count(0, most);
  std::bernoulli_distribution none(0.3);
  // Whole numbers this small are exact in a float, so the sum has no rounding.
  float sum = 0;
  for (float& counter : board.tally.stateCounters) {
    counter = none(random) ? 0.0f : static_cast<float>(count(random));
    sum += counter;
  }
  // Prince Edward Island's callers count with Nova Scotia's row.
  for (int province = 1; province < kProvinceCount; ++province) {
    float& counter = board.tally.provinceCounters[province - 1];
    counter = none(random) ? 0.0f : static_cast<float>(count(random));
    sum += counter;
  }
  // The records beyond the sum belong to no state or province and show up as other countries. The
  // counters have to be complete before the figures are computed from them.
  board.tally.recordCount = sum + static_cast<float>(count(random));
  composeBulletin(labels, computeFigures(board.tally), board.tally.recordCount,
                  board.bulletin);
  return board;
}

// The map of a tally, drawn from the bulletin a run makes of it.
std::string mapOf(const Tally& tally, const RegionLabels& labels) {
  std::string bulletin;
  composeBulletin(labels, computeFigures(tally), tally.recordCount, bulletin);
  BulletinCounts counts;
  LayoutMismatch mismatch;
  EXPECT_TRUE(readBulletinCounts(bulletin, &counts, &mismatch));
  return callerMapDocument(counts);
}

struct DrawnTile {
  std::string name;
  std::string abbreviation;
  int titleCount;
  int shownCount;
  std::string fill;  // the square's
  bool edged;
  // The colours of the two lines of text on it: the abbreviation and the
  // count.
  std::string abbreviationInk;
  std::string countInk;
};

// The colour an element's attributes give it, "" when none.
std::string fillOf(const std::string& attributes) {
  static const std::regex kFill("fill=\"(#[0-9a-f]{6})\"");
  std::smatch fill;
  return std::regex_search(attributes, fill, kFill) ? std::string(fill[1]) : "";
}

std::vector<DrawnTile> drawnTiles(const std::string& svg) {
  static const std::regex kTile(
      "<g><title>([^<:]+): ([0-9]+) callers?</title>"
      "<rect ([^>]*)/><text ([^>]*)>([A-Z/]+)</text><text ([^>]*)>([0-9]+)"
      "</text></g>");
  std::vector<DrawnTile> tiles;
  for (std::sregex_iterator m(svg.begin(), svg.end(), kTile), end; m != end;
       ++m) {
    const std::string rect = (*m)[3];
    tiles.push_back({(*m)[1], (*m)[5], std::stoi((*m)[2]), std::stoi((*m)[7]),
                     fillOf(rect), rect.find("stroke=") != std::string::npos,
                     fillOf((*m)[4]), fillOf((*m)[6])});
  }
  return tiles;
}

// Whole channel values let the shade of a count be slightly darker than that of
// a smaller one; a step of the scale is far larger.
constexpr double kRounding = 0.001;

// Takes "#rrggbb" and gives 0 for black to 1 for white. The weights follow the shifts: red at 16,
// green at 8, blue at 0.
double luminance(const std::string& hex) {
  const unsigned long rgb = std::stoul(hex.substr(1), nullptr, 16);
  double sum = 0;
  const double weights[] = {0.2126, 0.7152, 0.0722};
  for (int i = 0; i < 3; ++i) {
    const double c = static_cast<double>((rgb >> (16 - 8 * i)) & 0xff) / 255.0;
    sum += weights[i] *
           (c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
  }
  return sum;
}

std::string hex(std::uint32_t colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(colour));
  return text;
}

// The contrast ratio of two colours, from 1 to 21, as WCAG defines it.
double contrast(const std::string& a, const std::string& b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What each tile must show: its name, and the count the board has there.
std::map<std::string, std::pair<std::string, int>> expectedTiles(
    const Tally& tally) {
  // Keyed by abbreviation, which has to be unique across states and provinces together.
  std::map<std::string, std::pair<std::string, int>> expected;
  for (int state = 1; state <= kStateCount; ++state) {
    expected[std::string(kStateTable[state - 1].abbreviation)] = {
        std::string(kStateTable[state - 1].name),
        static_cast<int>(tally.stateCounters[state - 1])};
  }
  for (int province = 1; province < kProvinceCount; ++province) {
    expected[std::string(kProvinceTable[province - 1].abbreviation)] = {
        std::string(kProvinceTable[province - 1].name),
        static_cast<int>(tally.provinceCounters[province - 1])};
  }
  // The shared row is drawn under one abbreviation, so the entry is taken out, given its new key
  // and put back; a key cannot be changed inside the map. "NS" must be there, as an empty node has
  // no key to set.
  auto shared = expected.extract("NS");
  shared.key() = "NS/PE";
  shared.mapped().first = "Nova Scotia and Prince Edward Island";
  expected.insert(std::move(shared));
  return expected;
}

// Random boards through the composer and the counts reader. Each tile shows its
// region's count, empty tiles are unshaded, and the shade grows brighter with
// the count.
TEST(CallerMapTest, TilesShowTheCountsOfRandomBoards) {
  // A fixed seed, so a failing board comes up again on the next run. The generator is shared by
  // the loops, which makes the boards differ.
  std::mt19937 random(26);
  // With 1, any tile with callers has the largest count and the brightest shade. With 190, 51
  // states add up to 9690 at most.
  for (int most : {1, 3, 150, 190}) {
    for (int board = 0; board < 5; ++board) {
      const Board made = randomBoard(random, most);
      BulletinCounts counts;
      LayoutMismatch mismatch;
      ASSERT_TRUE(readBulletinCounts(made.bulletin, &counts, &mismatch))
          << mismatch.line << ": " << mismatch.expected;
      const std::vector<DrawnTile> tiles =
          drawnTiles(callerMapDocument(counts));
      ASSERT_EQ(tiles.size(), static_cast<std::size_t>(kMapTileCount));
      auto expected = expectedTiles(made.tally);
      std::vector<std::pair<int, double>> shades;
      for (const DrawnTile& tile : tiles) {
        // Entries are erased once matched, so a second tile of the same region finds nothing.
        // Together with the empty map at the end, each region is shown exactly once.
        auto it = expected.find(tile.abbreviation);
        ASSERT_NE(it, expected.end()) << tile.abbreviation << " twice?";
        EXPECT_EQ(tile.name, it->second.first);
        EXPECT_EQ(tile.titleCount, it->second.second) << tile.abbreviation;
        EXPECT_EQ(tile.shownCount, it->second.second) << tile.abbreviation;
        expected.erase(it);
        EXPECT_EQ(tile.edged, tile.shownCount == 0) << tile.abbreviation;
        if (tile.shownCount == 0) {
          EXPECT_EQ(tile.fill, "#ffffff") << tile.abbreviation;
        } else {
          // White is kept for empty tiles; the scale itself ends in yellow.
          EXPECT_NE(tile.fill, "#ffffff") << tile.abbreviation;
          shades.push_back({tile.shownCount, luminance(tile.fill)});
        }
      }
      EXPECT_TRUE(expected.empty());
      // Ordered by count, so comparing neighbours is enough to show that the shade follows it.
      std::sort(shades.begin(), shades.end());
      for (std::size_t i = 1; i < shades.size(); ++i) {
        EXPECT_GE(shades[i].second, shades[i - 1].second - kRounding)
            << shades[i - 1].first << " and " << shades[i].first;
      }
      // The largest count has the brightest end of the scale.
      if (!shades.empty()) {
        // Both sides go through the same function, so this amounts to asking for the same colour.
        EXPECT_NEAR(shades.back().second, luminance("#fde725"), 1e-9);
      }
    }
  }
}

// A tile takes the row that carries its region, wherever the row stands: rows
// in another order, as a history may keep them, draw the same map.
TEST(CallerMapTest, ATileFindsItsRowByRegion) {
  std::mt19937 random(37);
  const Board made = randomBoard(random, 150);
  BulletinCounts counts;
  LayoutMismatch mismatch;
  ASSERT_TRUE(readBulletinCounts(made.bulletin, &counts, &mismatch));
  BulletinCounts reordered = counts;
  std::reverse(reordered.states.begin(), reordered.states.end());
  std::rotate(reordered.provinces.begin(), reordered.provinces.begin() + 4,
              reordered.provinces.end());
  // Whole documents, so a failure says only that they differ.
  EXPECT_TRUE(callerMapDocument(reordered) == callerMapDocument(counts));
}

// Every tile's text stands out on its square: at least 4.5:1, the contrast
// WCAG asks of normal text. The square has the count's shade and the text is
// black or white on it, not the other way round.
TEST(CallerMapTest, EachTilesTextStandsOutOnItsShade) {
  std::mt19937 random(7);
  for (int most : {1, 2, 9, 60, 190}) {
    for (int board = 0; board < 5; ++board) {
      const Board made = randomBoard(random, most);
      BulletinCounts counts;
      LayoutMismatch mismatch;
      ASSERT_TRUE(readBulletinCounts(made.bulletin, &counts, &mismatch));
      const std::vector<DrawnTile> tiles =
          drawnTiles(callerMapDocument(counts));
      ASSERT_EQ(tiles.size(), static_cast<std::size_t>(kMapTileCount));
      int largest = 0;
      for (const DrawnTile& tile : tiles) {
        largest = std::max(largest, tile.shownCount);
      }
      for (const DrawnTile& tile : tiles) {
        SCOPED_TRACE(tile.abbreviation + " " + std::to_string(tile.shownCount) +
                     " of " + std::to_string(largest));
        const std::string shade = tile.shownCount == 0
                                      ? "#ffffff"
                                      : hex(mapShade(tile.shownCount, largest));
        EXPECT_EQ(tile.fill, shade);
        for (const std::string& ink : {tile.abbreviationInk, tile.countInk}) {
          EXPECT_TRUE(ink == "#000000" || ink == "#ffffff") << ink;
          EXPECT_NE(ink, tile.fill);
          EXPECT_GE(contrast(ink, tile.fill), 4.5)
              << ink << " on " << tile.fill;
        }
      }
    }
  }
}

// A count's place on the scale is the square root of its share of the largest
// count, so the few small counts of most boards stay apart: a quarter of the
// largest lies halfway along. The legend marks its counts in the same places.
TEST(CallerMapTest, TheScaleGrowsAsTheSquareRootOfTheCount) {
  const struct {
    int count;
    int most;
    std::uint32_t shade;  // a step of the scale, dark to bright
  } kCases[] = {{1, 64, 0x472d7b},   {4, 64, 0x3b528b},   {9, 64, 0x2c728e},
                {16, 64, 0x21918c},  {25, 64, 0x28ae80},  {36, 64, 0x5ec962},
                {49, 64, 0xaddc30},  {64, 64, 0xfde725},  {100, 400, 0x21918c},
                {25, 400, 0x3b528b}, {400, 400, 0xfde725}};
  for (const auto& c : kCases) {
    EXPECT_EQ(hex(mapShade(c.count, c.most)), hex(c.shade))
        << c.count << " of " << c.most;
  }

  // A board whose largest count is 400: the legend marks 1, 100 and 400.
  Tally tally;
  const RegionLabels labels = initRegions(tally);
  tally.stateCounters[0] = 400;
  tally.recordCount = 400;
  const std::string svg = mapOf(tally, labels);
  std::smatch bar;
  ASSERT_TRUE(std::regex_search(
      svg, bar,
      std::regex("<rect x=\"([0-9]+)\"[^>]* width=\"([0-9]+)\"[^>]*"
                 "fill=\"url\\(#callers-scale\\)\"/>")));
  const double left = std::stod(bar[1]);
  const double width = std::stod(bar[2]);
  static const std::regex kMark(
      "<line x1=\"([0-9]+)\"[^>]*/><text[^>]*>([0-9]+)</text>");
  std::map<int, double> marks;  // count: place along the bar, from 0 to 1
  for (std::sregex_iterator m(svg.begin(), svg.end(), kMark), end; m != end;
       ++m) {
    marks[std::stoi((*m)[2])] = (std::stod((*m)[1]) - left) / width;
  }
  // 0 stands left of the bar, on the white of no callers.
  const std::map<int, double> kPlaces = {{1, 0.05}, {100, 0.5}, {400, 1.0}};
  ASSERT_EQ(marks.size(), kPlaces.size() + 1);
  EXPECT_LT(marks[0], 0);
  for (const auto& [count, place] : kPlaces) {
    EXPECT_NEAR(marks[count], place, 0.5 / width) << count;
  }
  std::smatch empty;
  ASSERT_TRUE(std::regex_search(
      svg, empty,
      std::regex(
          "<rect x=\"([0-9]+)\"[^>]* width=\"([0-9]+)\"[^>]*"
          "fill=\"#ffffff\" stroke=\"#767676\"/><line x1=\"([0-9]+)\"")));
  const double emptyLeft = std::stod(empty[1]);
  const double emptyMiddle = emptyLeft + std::stod(empty[2]) / 2;
  EXPECT_NEAR(std::stod(empty[3]), emptyMiddle, 1);
  EXPECT_LT(emptyLeft + std::stod(empty[2]), left);
  // The legend names its scale.
  EXPECT_NE(svg.find(">square-root scale</text>"), std::string::npos);
}

TEST(CallerMapTest, TheScaleRunsFromDarkToBright) {
  EXPECT_EQ(mapShade(9999, 9999), 0xfde725u);
  EXPECT_EQ(mapShade(1, 1), 0xfde725u);
  double last = 0;
  for (int count = 1; count <= 400; ++count) {
    const std::uint32_t shade = mapShade(count, 400);
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%06x", static_cast<unsigned>(shade));
    const double now = luminance(hex);
    EXPECT_GE(now, last - kRounding) << count;
    last = std::max(last, now);
  }
  // Counts a tenth of the scale apart are told apart.
  for (int count = 1; count + 40 <= 400; count += 10) {
    auto shade = [](int c) { return luminance(hex(mapShade(c, 400))); };
    EXPECT_GT(shade(count + 40), shade(count) + 5 * kRounding) << count;
  }
}

// Assistive technology hears the map once, by a title that sums it up: the
// three places with the most callers, largest first and ties by name, and the
// totals. Everything drawn is hidden from it, each tile's title included,
// which stays for the pointer.
TEST(CallerMapTest, AScreenReaderHearsOneSummary) {
  const struct {
    const char* what;
    std::vector<std::pair<int, float>> states;  // region number, count
    std::string most;
  } kCases[] = {
      {"the three largest",
       {{32, 412}, {5, 120}, {43, 98}, {9, 75}},
       " Most callers: New York 412, California 120, Texas 98."},
      {"a tie goes by name",
       {{43, 5}, {1, 5}, {50, 7}},
       " Most callers: Wyoming 7, Alabama 5, Texas 5."},
      {"fewer than three", {{50, 1}}, " Most callers: Wyoming 1."},
      {"none", {}, " No state or province has callers."},
  };
  for (const auto& c : kCases) {
    Tally tally;
    const RegionLabels labels = initRegions(tally);
    float sum = 0;
    for (const auto& [region, count] : c.states) {
      tally.stateCounters[region - 1] = count;
      sum += count;
    }
    tally.recordCount = sum + 2;
    const std::string svg = mapOf(tally, labels);
    const std::string title =
        "<title id=\"caller-map-title\">Map of callers by state and "
        "province." +
        c.most + " United States " + std::to_string(static_cast<int>(sum)) +
        ", Canada 0, Other Countries 2, Total " +
        std::to_string(static_cast<int>(sum) + 2) + ".</title>\n";
    EXPECT_NE(svg.find("<svg xmlns=\"http://www.w3.org/2000/svg\" "),
              std::string::npos);
    const std::size_t open = svg.find("<svg ");
    const std::string tag = svg.substr(open, svg.find('>', open) - open);
    EXPECT_NE(tag.find(" role=\"img\" aria-labelledby=\"caller-map-title\""),
              std::string::npos)
        << tag;
    // The title comes first, and all else is in one hidden group.
    EXPECT_EQ(svg.find(title), tag.size() + open + 2) << c.what << "\n" << svg;
    const std::size_t hidden = svg.find("<g aria-hidden=\"true\">\n");
    EXPECT_EQ(hidden, svg.find(title) + title.size()) << c.what;
    const std::string end = "</g>\n</svg>\n";
    EXPECT_EQ(svg.rfind(end), svg.size() - end.size()) << c.what;
    EXPECT_GT(svg.find("<g><title>Alabama: "), hidden) << c.what;
    EXPECT_EQ(svg.find("role=", open + tag.size()), std::string::npos);
  }
}

TEST(CallerMapTest, ABoardOfNoCallersHasEveryTileEmptyAndTheTotals) {
  Tally tally;
  const RegionLabels labels = initRegions(tally);
  tally.recordCount = 7;
  const std::string svg = mapOf(tally, labels);
  const std::vector<DrawnTile> tiles = drawnTiles(svg);
  ASSERT_EQ(tiles.size(), static_cast<std::size_t>(kMapTileCount));
  for (const DrawnTile& tile : tiles) {
    EXPECT_EQ(tile.fill, "#ffffff") << tile.abbreviation;
    EXPECT_TRUE(tile.edged) << tile.abbreviation;
  }
  EXPECT_EQ(svg.find("linearGradient"), std::string::npos);
  EXPECT_NE(svg.find("United States 0 \xc2\xb7 Canada 0 \xc2\xb7 Other "
                     "Countries 7 \xc2\xb7 Total 7"),
            std::string::npos);
}

}  // namespace
