// A bulletin's counts for scripts and web pages, as one JSON object and as CSV,
// both with the time the bulletin was written.
#ifndef ORVALMERE_READBACK_COUNTS_OUTPUT_H_
#define ORVALMERE_READBACK_COUNTS_OUTPUT_H_

#include <optional>
#include <string>
#include <string_view>

#include "readback/bulletin_counts.h"

// A time in seconds since 1970 as ISO 8601 UTC: "2026-12-24T04:30:00Z".
std::string isoUtc(long long seconds);

// `text` as a JSON string, quotes included. Bytes that start no UTF-8 character
// become U+FFFD. Escaped are what a terminal would obey (C0 and C1 controls,
// the bidirectional controls) and the characters that end a string or a script
// element in a page.
std::string jsonString(std::string_view text);

// `file` and `written` are null in the JSON when not given.
std::string countsAsJson(const BulletinCounts& counts,
                         const std::optional<std::string>& file,
                         const std::optional<std::string>& written);

// A header line, then one line per row: its kind (state, province or total),
// label and count, and the time written (empty when unknown).
std::string countsAsCsv(const BulletinCounts& counts,
                        const std::optional<std::string>& written);

// The rows alone, each "kind,label,count" between `before` and `after`. A
// label that holds a comma, a quote or a line end is quoted.
void appendCsvRows(std::string& out, const BulletinCounts& counts,
                   std::string_view before, std::string_view after);

#endif  // ORVALMERE_READBACK_COUNTS_OUTPUT_H_
