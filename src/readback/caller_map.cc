#include "readback/caller_map.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

// The provinces from west to east on top; below them the states, as the usual
// tile-grid map places them.
const MapTile kMapTiles[kMapTileCount] = {
    // Canada: BC, AB, SK, MB, ON, QC, NB, NS/PE, NL.
    {true, 2, 1, 0},
    {true, 1, 2, 0},
    {true, 9, 3, 0},
    {true, 3, 4, 0},
    {true, 7, 5, 0},
    {true, 8, 6, 0},
    {true, 5, 7, 0},
    {true, 6, 8, 0},
    {true, 4, 9, 0},
    // AK, ME.
    {false, 2, 0, 1},
    {false, 19, 10, 1},
    // WI, VT, NH.
    {false, 49, 5, 2},
    {false, 45, 9, 2},
    {false, 29, 10, 2},
    // WA, ID, MT, ND, MN, IL, MI, NY, MA.
    {false, 47, 0, 3},
    {false, 12, 1, 3},
    {false, 26, 2, 3},
    {false, 34, 3, 3},
    {false, 23, 4, 3},
    {false, 13, 5, 3},
    {false, 22, 6, 3},
    {false, 32, 8, 3},
    {false, 21, 9, 3},
    // OR, NV, WY, SD, IA, IN, OH, PA, NJ, CT, RI.
    {false, 37, 0, 4},
    {false, 28, 1, 4},
    {false, 50, 2, 4},
    {false, 41, 3, 4},
    {false, 15, 4, 4},
    {false, 14, 5, 4},
    {false, 35, 6, 4},
    {false, 38, 7, 4},
    {false, 30, 8, 4},
    {false, 7, 9, 4},
    {false, 39, 10, 4},
    // CA, UT, CO, NE, MO, KY, WV, VA, MD, DE.
    {false, 5, 0, 5},
    {false, 44, 1, 5},
    {false, 6, 2, 5},
    {false, 27, 3, 5},
    {false, 25, 4, 5},
    {false, 17, 5, 5},
    {false, 48, 6, 5},
    {false, 46, 7, 5},
    {false, 20, 8, 5},
    {false, 8, 9, 5},
    // AZ, NM, KS, AR, TN, NC, SC, DC.
    {false, 3, 1, 6},
    {false, 31, 2, 6},
    {false, 16, 3, 6},
    {false, 4, 4, 6},
    {false, 42, 5, 6},
    {false, 33, 6, 6},
    {false, 40, 7, 6},
    {false, 51, 8, 6},
    // OK, LA, MS, AL, GA.
    {false, 36, 3, 7},
    {false, 18, 4, 7},
    {false, 24, 5, 7},
    {false, 1, 6, 7},
    {false, 10, 7, 7},
    // HI, TX, FL.
    {false, 11, 0, 8},
    {false, 43, 3, 8},
    {false, 9, 8, 8},
};

namespace {

// Viridis at nine even steps, dark to bright.
constexpr std::uint32_t kScale[] = {0x440154, 0x472d7b, 0x3b528b,
                                    0x2c728e, 0x21918c, 0x28ae80,
                                    0x5ec962, 0xaddc30, 0xfde725};
// Nine colours bound eight steps, so this is also the index of the last colour.
constexpr int kScaleSteps = sizeof kScale / sizeof kScale[0] - 1;

constexpr int kTile = 56;
constexpr int kPitch = 60;
constexpr int kMargin = 20;
constexpr int kColumns = 11;
constexpr int kGridTop = 56;    // below the title
constexpr int kCanadaGap = 20;  // between Canada's row and the states
constexpr int kWidth = kMapWidth;
static_assert(kWidth == 2 * kMargin + kColumns * kPitch - (kPitch - kTile));
constexpr int kGridBottom = kGridTop + kCanadaGap + 9 * kPitch;
constexpr int kHeight = kGridBottom + 110;

constexpr char kEmptyFill[] = "#ffffff";
constexpr char kEmptyEdge[] = "#767676";

// The position of a count on the scale, from 0 to 1. The square root keeps
// apart the few small counts most boards have.
double scalePlace(int count, int most) {
  // A board without callers has a largest count of 0, which must not become a divisor.
  if (most <= 0) return 0;
  // The cast comes before the division, as whole numbers would give 0 for each count below `most`.
  // A quarter of the largest count lands halfway: 100 of 400 gives 0.5.
  return std::sqrt(std::clamp(static_cast<double>(count) / most, 0.0, 1.0));
}

// Blends each channel on its own. `part` has to lie between 0, which gives `from`, and 1, which
// gives `to`; beyond that a channel could leave its eight bits and spill into its neighbour.
std::uint32_t mix(std::uint32_t from, std::uint32_t to, double part) {
  std::uint32_t colour = 0;
  for (int shift : {16, 8, 0}) {
    const double a = (from >> shift) & 0xff;
    const double b = (to >> shift) & 0xff;
    const auto channel =
        static_cast<std::uint32_t>(std::lround(a + (b - a) * part));
    colour |= channel << shift;
  }
  return colour;
}

// Undoes the sRGB coding of one channel, as luminance is a weighted sum of linear light.
double linear(std::uint32_t colour, int shift) {
  const double c = ((colour >> shift) & 0xff) / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(std::uint32_t colour) {
  return 0.2126 * linear(colour, 16) + 0.7152 * linear(colour, 8) +
         0.0722 * linear(colour, 0);
}

// Black or white, whichever stands out more on `fill`.
const char* textOn(std::uint32_t fill) {
  // The two sides are the contrast ratios against black and against white. They meet at a
  // luminance of about 0.18; brighter fills get black text.
  const double l = luminance(fill);
  return (l + 0.05) / 0.05 > 1.05 / (l + 0.05) ? "#000000" : "#ffffff";
}

// A tile ready to draw; x and y are its top left corner.
struct Placed {
  std::string name;
  std::string abbreviation;
  int count;
  int x;
  int y;
};

// The count of the row that carries the tile's region; 0 when no row does.
int tileCount(const std::vector<CountRow>& rows, int region) {
  const auto row =
      std::find_if(rows.begin(), rows.end(),
                   [region](const CountRow& r) { return r.region == region; });
  return row != rows.end() ? row->count : 0;
}

Placed placeTile(const MapTile& tile, const BulletinCounts& counts) {
  Placed placed;
  if (tile.province) {
    placed = {provinceRowName(tile.region),
              provinceRowAbbreviation(tile.region),
              tileCount(counts.provinces, tile.region), 0, 0};
  } else {
    placed = {stateName(tile.region), stateAbbreviation(tile.region),
              tileCount(counts.states, tile.region), 0, 0};
  }
  placed.x = kMargin + tile.column * kPitch;
  placed.y = kGridTop + tile.row * kPitch + (tile.row > 0 ? kCanadaGap : 0);
  return placed;
}

std::string svgText(int x, int y, const std::string& attributes,
                    const std::string& content) {
  return "<text x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
         "\" " + attributes + ">" + content + "</text>";
}

void appendTile(std::string& out, const Placed& tile, int most) {
  const bool empty = tile.count == 0;
  const std::uint32_t fill = empty ? 0xffffff : mapShade(tile.count, most);
  const std::string ink = textOn(fill);
  out += "<g><title>" + tile.name + ": " + callersText(tile.count) +
         "</title><rect x=\"" + std::to_string(tile.x) + "\" y=\"" +
         std::to_string(tile.y) + "\" width=\"" + std::to_string(kTile) +
         "\" height=\"" + std::to_string(kTile) + "\" rx=\"4\" fill=\"" +
         (empty ? kEmptyFill : svgColour(fill)) + "\"";
  if (empty) out += std::string(" stroke=\"") + kEmptyEdge + "\"";
  out += "/>";
  const int middle = tile.x + kTile / 2;
  const std::string shown = "text-anchor=\"middle\" fill=\"" + ink + "\"";
  const int letters = tile.abbreviation.size() > 2 ? kMapSmallestText : 16;
  out += svgText(middle, tile.y + 24,
                 shown + " font-size=\"" + std::to_string(letters) +
                     "\" font-weight=\"bold\"",
                 tile.abbreviation);
  out += svgText(middle, tile.y + 44, shown + " font-size=\"14\"",
                 std::to_string(tile.count));
  out += "</g>\n";
}

std::string rect(int x, int y, int width, const std::string& fill) {
  return "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
         "\" width=\"" + std::to_string(width) + "\" height=\"16\" fill=\"" +
         fill + "\"";
}

// A count marked under the legend at `x`.
void appendMark(std::string& out, int x, int top, int count) {
  out += "<line x1=\"" + std::to_string(x) + "\" y1=\"" +
         std::to_string(top + 16) + "\" x2=\"" + std::to_string(x) +
         "\" y2=\"" + std::to_string(top + 22) + "\" stroke=\"#000000\"/>";
  out += svgText(x, top + 36,
                 "text-anchor=\"middle\" font-size=\"" +
                     std::to_string(kMapSmallestText) + "\" fill=\"#000000\"",
                 std::to_string(count));
}

// The scale: the white of no callers marked 0, then a bar from 1 to the
// largest count with counts on it marked, and the bar's kind of scale. The 0
// stands apart from the bar, so its dark end does not read as none.
void appendLegend(std::string& out, int most) {
  const int top = kGridBottom + 16;
  const int emptyLeft = kMargin + 70;
  const int emptyWidth = 20;
  const int barLeft = emptyLeft + emptyWidth + 6;
  const int barWidth = 320;
  out += svgText(kMargin, top + 12, "font-size=\"14\" fill=\"#000000\"",
                 "Callers");
  out += rect(emptyLeft, top, emptyWidth, kEmptyFill) + " stroke=\"" +
         kEmptyEdge + "\"/>";
  appendMark(out, emptyLeft + emptyWidth / 2, top, 0);
  if (most <= 0) return;
  out += "<defs><linearGradient id=\"callers-scale\">";
  for (int step = 0; step <= kScaleSteps; ++step) {
    out += "<stop offset=\"" + std::to_string(step * 100 / kScaleSteps) +
           "%\" stop-color=\"" + svgColour(kScale[step]) + "\"/>";
  }
  out += "</linearGradient></defs>";
  out += rect(barLeft, top, barWidth, "url(#callers-scale)") + "/>";
  std::vector<int> marks = {1, most / 4, most};
  marks.erase(std::remove_if(marks.begin(), marks.end(),
                             [&](int m) { return m < 1 || m > most; }),
              marks.end());
  marks.erase(std::unique(marks.begin(), marks.end()), marks.end());
  for (int mark : marks) {
    appendMark(out,
               barLeft + static_cast<int>(
                             std::lround(barWidth * scalePlace(mark, most))),
               top, mark);
  }
  out += svgText(barLeft + barWidth + 12, top + 13,
                 "font-size=\"14\" fill=\"#000000\"", "square-root scale");
}

void appendTotals(std::string& out, const BulletinCounts& counts) {
  const std::string line =
      "United States " + std::to_string(counts.unitedStates) +
      " \xc2\xb7 Canada " + std::to_string(counts.canada) +
      " \xc2\xb7 Other Countries " + std::to_string(counts.otherCountries) +
      " \xc2\xb7 Total " + std::to_string(counts.total);
  out +=
      svgText(kMargin, kHeight - 20, "font-size=\"15\" fill=\"#000000\"", line);
  out += "\n";
}

// The map in words, as a screen reader hears it: the places with the most
// callers, then the totals.
std::string summary(std::vector<Placed> tiles, const BulletinCounts& counts) {
  std::sort(tiles.begin(), tiles.end(), [](const Placed& a, const Placed& b) {
    return a.count != b.count ? a.count > b.count : a.name < b.name;
  });
  std::string most;
  for (std::size_t i = 0; i < 3 && tiles[i].count > 0; ++i) {
    most += (i == 0 ? " Most callers: " : ", ") + tiles[i].name + " " +
            std::to_string(tiles[i].count);
  }
  most = most.empty() ? " No state or province has callers." : most + ".";
  return "Map of callers by state and province." + most + " United States " +
         std::to_string(counts.unitedStates) + ", Canada " +
         std::to_string(counts.canada) + ", Other Countries " +
         std::to_string(counts.otherCountries) + ", Total " +
         std::to_string(counts.total) + ".";
}

}  // namespace

std::string svgColour(std::uint32_t colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(colour));
  return text;
}

std::string callersText(int count) {
  return std::to_string(count) + (count == 1 ? " caller" : " callers");
}

std::uint32_t mapShade(int count, int most) {
  const double at = scalePlace(count, most) * kScaleSteps;
  // The largest count gives 8, which has no colour after it. Held at step 7, it is blended with
  // part 1 and comes out as exactly the last colour.
  const int step = std::min(static_cast<int>(at), kScaleSteps - 1);
  return mix(kScale[step], kScale[step + 1], at - step);
}

std::string callerMapElement(const BulletinCounts& counts) {
  std::vector<Placed> tiles;
  int most = 0;
  for (const MapTile& tile : kMapTiles) {
    tiles.push_back(placeTile(tile, counts));
    most = std::max(most, tiles.back().count);
  }
  const std::string size =
      std::to_string(kWidth) + "\" height=\"" + std::to_string(kHeight);
  std::string out =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " +
      std::to_string(kWidth) + " " + std::to_string(kHeight) + "\" width=\"" +
      size +
      "\" font-family=\"DejaVu Sans, Liberation Sans, sans-serif\" "
      "role=\"img\" aria-labelledby=\"caller-map-title\">\n"
      "<title id=\"caller-map-title\">" +
      summary(tiles, counts) +
      "</title>\n"
      // A screen reader hears the map once, by its title; the tiles' own
      // titles are for the pointer.
      "<g aria-hidden=\"true\">\n"
      "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  out += svgText(kMargin, 34,
                 "font-size=\"20\" font-weight=\"bold\" fill=\"#000000\"",
                 "Callers by state and province");
  out += "\n";
  for (const Placed& tile : tiles) appendTile(out, tile, most);
  appendLegend(out, most);
  appendTotals(out, counts);
  out += "</g>\n</svg>\n";
  return out;
}

// An XML declaration may stand only at the very start of a file, so it is added here and kept out
// of the element that goes into a page.
std::string callerMapDocument(const BulletinCounts& counts) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" +
         callerMapElement(counts);
}
