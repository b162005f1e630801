// The trend of a history, in SVG: the three totals over time as lines, and a
// small chart of each state and province row on the map's tile grid.
#ifndef ORVALMERE_HISTORY_TREND_SVG_H_
#define ORVALMERE_HISTORY_TREND_SVG_H_

#include <string>
#include <vector>

#include "history/history.h"

// The trend as an <svg> element, to embed in a page. Assistive technology
// takes it as one picture, named by its title and described in words. The
// records come oldest first. An empty history draws its title and says that
// it holds no bulletin.
std::string trendSvgElement(const std::vector<HistoryRecord>& records);
// The trend as a file of its own.
std::string trendSvgDocument(const std::vector<HistoryRecord>& records);

#endif  // ORVALMERE_HISTORY_TREND_SVG_H_
