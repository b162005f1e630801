// The trend as a web page shows it under the map: the picture, then the
// largest changes of the last 30 days as a table for screen readers.
#ifndef ORVALMERE_HISTORY_TREND_PAGE_H_
#define ORVALMERE_HISTORY_TREND_PAGE_H_

#include <string>
#include <vector>

#include "history/history.h"

// The page's part for the trend of `records`, oldest first: whole elements,
// in the page's own classes.
std::string trendPageSection(const std::vector<HistoryRecord>& records);

// Puts the bulletin a page shows among the records, in time order, unless the
// history holds it already: the page's trend then ends at the bulletin, even
// before it is added.
void withShownBulletin(std::vector<HistoryRecord>* records, long long written,
                       const BulletinCounts& counts);

#endif  // ORVALMERE_HISTORY_TREND_PAGE_H_
