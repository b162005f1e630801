#include "history/history_output.h"

#include <optional>

#include "readback/counts_output.h"

namespace {

// Room for `count` pieces the size of `first`, and some to spare, so a long
// history is not copied over and over as it grows.
void reserveFor(std::string* out, std::size_t first, std::size_t count) {
  out->reserve(out->size() + (first + first / 8) * count);
}

}  // namespace

std::string historyAsCsv(const std::vector<HistoryRecord>& records) {
  std::string out = "written,kind,label,count\n";
  for (const HistoryRecord& record : records) {
    // The counts output's rows, with the time moved to the front.
    const std::size_t start = out.size();
    appendCsvRows(out, record.counts, isoUtc(record.written) + ",", "\n");
    if (&record == &records.front()) {
      reserveFor(&out, out.size() - start, records.size());
    }
  }
  return out;
}

std::string historyAsJson(const std::vector<HistoryRecord>& records) {
  if (records.empty()) return "[]\n";
  std::string out = "[\n";
  for (std::size_t i = 0; i < records.size(); ++i) {
    const HistoryRecord& record = records[i];
    const std::string object =
        countsAsJson(record.counts, record.path, isoUtc(record.written));
    const std::string title =
        record.title.empty() ? "null" : jsonString(record.title);
    if (i == 0) reserveFor(&out, object.size() + title.size(), records.size());
    // The title first, then the object without its line end, so a comma can
    // follow.
    out.append(object, 0, 2)
        .append("  \"title\": ")
        .append(title)
        .append(",\n");
    out.append(object, 2, object.size() - 3);
    out += i + 1 < records.size() ? ",\n" : "\n";
  }
  out += "]\n";
  return out;
}
