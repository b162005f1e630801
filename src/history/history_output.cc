#include "history/history_output.h"

#include <optional>

#include "readback/counts_output.h"

std::string historyAsCsv(const std::vector<HistoryRecord>& records) {
  std::string out = "written,kind,label,count\n";
  for (const HistoryRecord& record : records) {
    // The counts output's rows, with the time moved to the front.
    const std::string rows = countsAsCsv(record.counts, std::string());
    const std::string written = isoUtc(record.written) + ",";
    std::size_t at = rows.find('\n') + 1;
    while (at < rows.size()) {
      const std::size_t end = rows.find('\n', at);
      out += written + rows.substr(at, end - at - 1) + "\n";
      at = end + 1;
    }
  }
  return out;
}

std::string historyAsJson(const std::vector<HistoryRecord>& records) {
  if (records.empty()) return "[]\n";
  std::string out = "[\n";
  for (std::size_t i = 0; i < records.size(); ++i) {
    const HistoryRecord& record = records[i];
    std::string object =
        countsAsJson(record.counts, record.path, isoUtc(record.written));
    const std::string title =
        record.title.empty() ? "null" : jsonString(record.title);
    object.insert(2, "  \"title\": " + title + ",\n");
    object.pop_back();  // the line end, so a comma can follow
    out += object + (i + 1 < records.size() ? ",\n" : "\n");
  }
  return out + "]\n";
}
