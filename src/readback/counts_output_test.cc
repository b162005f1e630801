/*
 * Pins the exact text that the counts output produces: times, JSON strings, the whole JSON object
 * and the CSV rows. The time, escape and quoting tests walk a table of cases and print the failing
 * case's input or description. The JSON and CSV tests build on smallCounts, whose figures reappear
 * in the expected text, so a change to one means changing the other.
 */
#include "readback/counts_output.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The case of -1 shows the rounding down: the remainder of -1 by 86400 is negative, so the day
// becomes -1 and the second within it 86399, which is 23:59:59 on the day before 1970. The two
// extreme values hold isoUtc to adjusting after the division, since subtracting from the seconds
// first would overflow.
TEST(CountsOutputTest, IsoUtc) {
  const struct {
    long long seconds;
    const char* text;
  } kCases[] = {
      {0, "1970-01-01T00:00:00Z"},
      {951782400, "2000-02-29T00:00:00Z"},  // a leap day of a century
      {1798086600, "2026-12-24T04:30:00Z"},
      {1798156799, "2026-12-24T23:59:59Z"},
      {-1, "1969-12-31T23:59:59Z"},
      {4107542400, "2100-03-01T00:00:00Z"},  // 2100 has no 29 February
      // A file's time may be any 64-bit value.
      {-9223372036854775807 - 1, "-292277022657-01-27T08:29:52Z"},
      {9223372036854775807, "292277026596-12-04T15:30:07Z"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(isoUtc(c.seconds), c.text) << c.seconds;
  }
}

// In the last case each bad byte gets its own replacement, because jsonString steps one byte when
// no character starts there: the overlong E0 80 80 gives three, the surrogate ED A0 80 three, and
// F4 90 80 80, past U+10FFFF, four. The C1 literal is split before "2J" because a hex escape would
// otherwise take in the 2 as another digit.
TEST(CountsOutputTest, JsonStringEscapes) {
  const struct {
    const char* what;
    // A std::string and not a char pointer, since one case holds a NUL byte and is built with its
    // length, 3; a pointer would end the text there.
    std::string text;
    std::string json;
  } kCases[] = {
      {"plain", "STATES.BBS", "\"STATES.BBS\""},
      {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
      {"line ends and tab", "\r\n\t", "\"\\r\\n\\t\""},
      {"other controls", std::string("\x1b\x7f\0", 3),
       "\"\\u001b\\u007f\\u0000\""},
      {"a script's end in a page", "</script>&",
       "\"\\u003c/script\\u003e\\u0026\""},
      {"UTF-8 stands", "\xc3\x89tats \xe2\x82\xac\xf0\x9f\x93\x9e",
       "\"\xc3\x89tats \xe2\x82\xac\xf0\x9f\x93\x9e\""},
      {"line and paragraph separators", "\xe2\x80\xa8\xe2\x80\xa9",
       "\"\\u2028\\u2029\""},
      // On a terminal, these would act rather than show.
      {"C1 controls in UTF-8",
       "\xc2\x9b"
       "2J\xc2\x85",
       "\"\\u009b2J\\u0085\""},
      {"bidirectional controls, at each end of both ranges",
       "\xe2\x80\xaa\xe2\x80\xae\xe2\x81\xa6\xe2\x81\xa9",
       "\"\\u202a\\u202e\\u2066\\u2069\""},
      {"their neighbours stand", "\xc2\xa0\xe2\x80\xaf\xe2\x81\xaa",
       "\"\xc2\xa0\xe2\x80\xaf\xe2\x81\xaa\""},
      {"bytes that start no character",
       "\xc9t\xc3\xe0\x80\x80\xed\xa0\x80\xf4\x90\x80\x80",
       "\"\\ufffdt\\ufffd\\ufffd\\ufffd\\ufffd\\ufffd\\ufffd\\ufffd\\ufffd"
       "\\ufffd\\ufffd\\ufffd\""},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(jsonString(c.text), c.json) << c.what;
  }
}

// Each row is label, count, region, so DC is region 51, the last state. The totals are set by
// hand, as the output prints them without adding up, and they agree: 3 + 50 + 7 = 60. DC's count
// of 0 shows that an empty row is still printed.
BulletinCounts smallCounts() {
  BulletinCounts counts;
  counts.states = {{"AL", 3, 1}, {"DC", 0, 51}};
  counts.provinces = {{"Nova Scotia/ Prince Edward Island", 50, 6}};
  counts.unitedStates = 3;
  counts.canada = 50;
  counts.otherCountries = 7;
  counts.total = 60;
  return counts;
}

TEST(CountsOutputTest, JsonAndCsv) {
  EXPECT_EQ(
      countsAsJson(smallCounts(), std::string("GEN/\"S\".BBS"),
                   std::string("2026-12-24T04:30:00Z")),
      "{\n"
      "  \"file\": \"GEN/\\\"S\\\".BBS\",\n"
      "  \"written\": \"2026-12-24T04:30:00Z\",\n"
      "  \"states\": [\n"
      "    {\"label\": \"AL\", \"name\": \"Alabama\", \"count\": 3},\n"
      "    {\"label\": \"DC\", \"name\": \"District of Columbia\", "
      "\"count\": 0}\n"
      "  ],\n"
      "  \"provinces\": [\n"
      "    {\"label\": \"Nova Scotia/ Prince Edward Island\", "
      "\"name\": \"Nova Scotia and Prince Edward Island\", \"count\": 50}\n"
      "  ],\n"
      "  \"united_states\": 3,\n"
      "  \"canada\": 50,\n"
      "  \"other_countries\": 7,\n"
      "  \"total\": 60\n"
      "}\n");
  const std::string json = countsAsJson(smallCounts(), {}, {});
  EXPECT_NE(json.find("\"file\": null,\n  \"written\": null,\n"),
            std::string::npos);
  EXPECT_EQ(countsAsCsv(smallCounts(), std::string("2026-12-24T04:30:00Z")),
            "kind,label,count,written\n"
            "state,AL,3,2026-12-24T04:30:00Z\n"
            "state,DC,0,2026-12-24T04:30:00Z\n"
            "province,Nova Scotia/ Prince Edward Island,50,"
            "2026-12-24T04:30:00Z\n"
            "total,United States,3,2026-12-24T04:30:00Z\n"
            "total,Canada,50,2026-12-24T04:30:00Z\n"
            "total,Other Countries,7,2026-12-24T04:30:00Z\n"
            "total,Total,60,2026-12-24T04:30:00Z\n");
  // 37 characters are the header's 25 and the first row's 12. With no time written, the row keeps
  // its last comma, so the fourth field is there but empty.
  EXPECT_EQ(countsAsCsv(smallCounts(), {}).substr(0, 37),
            "kind,label,count,written\nstate,AL,3,\n");
}

// A history may hold a label no bulletin shows. Its row has no region, and its
// name is its label.
TEST(CountsOutputTest, ARowOfNoRegionIsNamedByItsLabel) {
  BulletinCounts counts = smallCounts();
  // Region 0 fails the row.region > 0 check in appendRows, so stateName is not called for it.
  counts.states.push_back({"Atlantis", 2, 0});
  EXPECT_NE(countsAsJson(counts, {}, {})
                .find("{\"label\": \"Atlantis\", \"name\": \"Atlantis\", "
                      "\"count\": 2}"),
            std::string::npos);
}

// A label from a history may hold what CSV must quote. Such a field is
// quoted, its quotes doubled, so each row keeps its three fields and more.
TEST(CountsOutputTest, ACsvLabelIsQuotedWhenItMustBe) {
  const struct {
    const char* label;
    const char* field;
  } kCases[] = {
      {"A,B", "\"A,B\""},   {"X\"Y", "\"X\"\"Y\""},       {"L\nM", "\"L\nM\""},
      {"R\rS", "\"R\rS\""}, {"Plain Text", "Plain Text"},
  };
  for (const auto& c : kCases) {
    BulletinCounts counts;
    counts.states.push_back({c.label, 2, 0});
    const std::string csv = countsAsCsv(counts, std::string("W"));
    // Only the header and the one state row are compared; the cut at "total," drops the four total
    // rows that follow. The row "L\nM" spans two lines of text, which is why the CSV is not split
    // by line here.
    EXPECT_EQ(
        csv.substr(0, csv.find("total,")),
        std::string("kind,label,count,written\nstate,") + c.field + ",2,W\n")
        << c.label;
  }
}

}  // namespace
