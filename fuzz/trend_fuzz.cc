// Fuzzes the trend of a history behind --svg and a page's --history, with
// row sets of any times and counts, as a database of the right schema may
// hold. The input is row sets one after another: 8 bytes of time, then 2
// bytes for each count, the 51 states', the 9 province rows' and the three
// totals. Checks:
// - the page with the trend parses in the strict scanner and holds only the
//   page's elements, and the SVG file is the same picture;
// - the table of changes has at most ten rows, each a change, the largest
//   first.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "display/renderers.h"
#include "display/view.h"
#include "fuzz/html_check.h"
#include "fuzz/page_elements.h"
#include "history/trend_changes.h"
#include "history/trend_page.h"
#include "history/trend_svg.h"
#include "regions/region_tables.h"

namespace {

constexpr int kRows = kStateCount + 9 + 3;
constexpr std::size_t kRowSetSize = 8 + 2 * kRows;
// A year of a busy board is far more, but the checks need only a few.
constexpr std::size_t kMostRowSets = 64;

void check(bool condition) {
  if (!condition) std::abort();
}

int countAt(const std::uint8_t* data, int row) {
  // Signed, so that a foreign database's negative counts are tried too.
  return static_cast<std::int16_t>(data[8 + 2 * row] | data[9 + 2 * row] << 8);
}

std::vector<HistoryRecord> recordsOf(const std::uint8_t* data,
                                     std::size_t size) {
  std::vector<HistoryRecord> records;
  for (std::size_t at = 0;
       at + kRowSetSize <= size && records.size() < kMostRowSets;
       at += kRowSetSize) {
    HistoryRecord record;
    std::memcpy(&record.written, data + at, 8);
    BulletinCounts& counts = record.counts;
    for (int row = 0; row < kRows; ++row) {
      const int count = countAt(data + at, row);
      if (row < kStateCount) counts.states.push_back({"", count, row + 1});
      if (row >= kStateCount && row < kRows - 3) {
        counts.provinces.push_back({"", count, row - kStateCount + 1});
      }
    }
    counts.unitedStates = countAt(data + at, kRows - 3);
    counts.canada = countAt(data + at, kRows - 2);
    counts.otherCountries = countAt(data + at, kRows - 1);
    records.push_back(record);
  }
  // The history gives its row sets oldest first.
  std::stable_sort(records.begin(), records.end(),
                   [](const HistoryRecord& a, const HistoryRecord& b) {
                     return a.written < b.written;
                   });
  return records;
}

class EmptySource : public DisplaySource {
 public:
  bool next(std::string_view* block) override {
    *block = {};
    return true;
  }
  bool canRewind() const override { return true; }
  bool rewind() override { return true; }
};

class StringOutput : public TextOutput {
 public:
  bool write(std::string_view text) override {
    text_ += text;
    return true;
  }
  std::string text_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::vector<HistoryRecord> records = recordsOf(data, size);
  PageExtras extras;
  extras.trend = trendPageSection(records);
  EmptySource source;
  StringOutput output;
  check(viewDisplayFile(source, ViewMode::kHtml, "trend", output, nullptr,
                        extras) == ViewResult::kShown);
  fuzzcheck::HtmlScanner scanner(fuzzcheck::kPageElements, "pre");
  check(scanner.scan(output.text_));
  const std::string svg = trendSvgElement(records);
  check(extras.trend.find(svg) != std::string::npos);
  check(trendSvgDocument(records) ==
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + svg);

  TrendChanges changes;
  check(largestChanges(records, &changes) == !records.empty());
  check(changes.largest.size() <= kLargestChanges);
  long long last = -1;
  for (const RegionChange& change : changes.largest) {
    check(change.from != change.to);
    const long long by =
        std::llabs(static_cast<long long>(change.to) - change.from);
    check(last < 0 || by <= last);
    last = by;
  }
  return 0;
}
