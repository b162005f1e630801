// A tile-grid map of a bulletin's counts, in SVG. Each state, DC and province
// row is one square in its rough place, shaded by its count on a scale that
// colour-blind readers can tell apart.
#ifndef ORVALMERE_READBACK_CALLER_MAP_H_
#define ORVALMERE_READBACK_CALLER_MAP_H_

#include <cstdint>
#include <string>

#include "readback/bulletin_counts.h"
#include "readback/region_names.h"
#include "regions/region_tables.h"

struct MapTile {
  bool province;  // a province row, else a state
  int region;     // its region number
  int column;
  int row;  // 0 is Canada's, the states' start at 1
};

// The map's width in its own units, which are pixels at its natural size, and
// the size of its smallest text in them.
constexpr int kMapWidth = 696;
constexpr int kMapSmallestText = 14;

constexpr int kMapTileCount = kStateCount + kProvinceRows;
extern const MapTile kMapTiles[kMapTileCount];

// A count's colour as 0xRRGGBB, for a count from 1 to `most`, the largest count
// on the map. A tile with no callers is not shaded.
std::uint32_t mapShade(int count, int most);
// A colour as SVG writes it, "#rrggbb".
std::string svgColour(std::uint32_t colour);
// "1 caller", "2 callers".
std::string callersText(int count);

// The map as an <svg> element, to embed in a page. Assistive technology takes
// it as one picture, named by a summary of its counts.
std::string callerMapElement(const BulletinCounts& counts);
// The map as a file of its own.
std::string callerMapDocument(const BulletinCounts& counts);

#endif  // ORVALMERE_READBACK_CALLER_MAP_H_
