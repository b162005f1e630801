/*
 * Builds the page's trend part as HTML text: the picture from trendSvgElement(), then a table of
 * the largest changes or a sentence in its place. The picture and the table are made from the same
 * records, which must be in time order, since the last one is taken as the newest. A page that
 * shows a bulletin not yet in the history calls withShownBulletin() on its records first, so that
 * both include it.
 */
#include "history/trend_page.h"

#include <algorithm>

#include "history/trend_changes.h"
#include "history/trend_scale.h"
#include "history/trend_svg.h"

namespace {

// The text and attributes go in as they stand, with no escaping. Attributes must begin with a
// space of their own, or they would run into the tag's name.
std::string cell(const char* tag, const std::string& text,
                 const char* attributes = "") {
  return std::string("<") + tag + attributes + ">" + text + "</" + tag + ">";
}

// "up 12" or "down 3": words, which every screen reader says alike.
std::string changeWords(const RegionChange& change) {
  // Held in a long long, so the sign can be turned even for a fall of 4294967295. A change of 0
  // would read "down 0", but largestChanges() leaves such rows out.
  const long long by = changeOf(change);
  return (by > 0 ? "up " : "down ") + std::to_string(by > 0 ? by : -by);
}

std::string changesTable(const TrendChanges& changes) {
  std::string out = "<table>\n<caption>Largest changes, " +
                    isoDate(changes.from) + " to " + isoDate(changes.to) +
                    "</caption>\n<thead><tr>";
  // Four columns, narrow enough for a phone's window.
  for (const char* heading : {"Place", "Then", "Now", "Change"}) {
    out += cell("th", heading, " scope=\"col\"");
  }
  out += "</tr></thead>\n<tbody>\n";
  for (const RegionChange& change : changes.largest) {
    out += "<tr>" +
           cell("th", regionName(change.province, change.region),
                " scope=\"row\"") +
           cell("td", std::to_string(change.from), " class=\"n\"") +
           cell("td", std::to_string(change.to), " class=\"n\"") +
           cell("td", changeWords(change), " class=\"n\"") + "</tr>\n";
  }
  return out + "</tbody>\n</table>\n";
}

// The table, or a line that says why there is none.
std::string changesPart(const std::vector<HistoryRecord>& records) {
  TrendChanges changes;
  if (!largestChanges(records, &changes)) return "";
  // This comes before the test for an empty list, because a single row set leaves the list empty
  // too and would be described as no change from a day to that same day.
  if (changes.from == changes.to) {
    return "<p class=\"written\">The history holds one bulletin, of " +
           isoDate(changes.to) + ", so nothing has changed yet.</p>\n";
  }
  if (changes.largest.empty()) {
    return "<p class=\"written\">No state or province changed from " +
           isoDate(changes.from) + " to " + isoDate(changes.to) + ".</p>\n";
  }
  return "<div class=\"counts\">\n" + changesTable(changes) + "</div>\n";
}

// Rows must match in order and number as well as in label and count; the region number is not
// compared.
bool sameCounts(const BulletinCounts& a, const BulletinCounts& b) {
  const auto sameRows = [](const std::vector<CountRow>& x,
                           const std::vector<CountRow>& y) {
    return std::equal(x.begin(), x.end(), y.begin(), y.end(),
                      [](const CountRow& r, const CountRow& s) {
                        return r.label == s.label && r.count == s.count;
                      });
  };
  return sameRows(a.states, b.states) && sameRows(a.provinces, b.provinces) &&
         a.unitedStates == b.unitedStates && a.canada == b.canada &&
         a.otherCountries == b.otherCountries && a.total == b.total;
}

}  // namespace

std::string trendPageSection(const std::vector<HistoryRecord>& records) {
  // The box is in the keyboard's reach, since it may scroll, as the map's is.
  return "<div class=\"map trend\" tabindex=\"0\">\n" +
         trendSvgElement(records) + "</div>\n" + changesPart(records);
}

void withShownBulletin(std::vector<HistoryRecord>* records, long long written,
                       const BulletinCounts& counts) {
  const auto held = [&](const HistoryRecord& r) {
    return r.written == written && sameCounts(r.counts, counts);
  };
  if (std::any_of(records->begin(), records->end(), held)) return;
  // The search relies on the records being in time order. It gives the place after any of the same
  // time, so a bulletin as new as the last record becomes the last itself, the one
  // largestChanges() takes as the newest.
  const auto after = std::upper_bound(
      records->begin(), records->end(), written,
      [](long long at, const HistoryRecord& r) { return at < r.written; });
  // The path and title stay empty.
  HistoryRecord shown;
  shown.written = written;
  shown.counts = counts;
  records->insert(after, shown);
}
