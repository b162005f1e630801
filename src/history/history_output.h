// The history read back for scripts and spreadsheets, in the counts output's
// shapes: CSV with the time in each row, and JSON as a list of bulletins.
#ifndef ORVALMERE_HISTORY_HISTORY_OUTPUT_H_
#define ORVALMERE_HISTORY_HISTORY_OUTPUT_H_

#include <string>
#include <vector>

#include "history/history.h"

// A header line, then one line a region a row set: the time written (ISO 8601
// UTC), kind, label and count. The rows come as given, oldest first.
std::string historyAsCsv(const std::vector<HistoryRecord>& records);

// A JSON list of the counts output's objects, one a row set, each with its
// title too (null when none was given).
std::string historyAsJson(const std::vector<HistoryRecord>& records);

#endif  // ORVALMERE_HISTORY_HISTORY_OUTPUT_H_
