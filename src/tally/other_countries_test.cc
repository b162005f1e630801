/*
 * Checks how telephone fields that fall in no region are sorted by kind, counted and kept as
 * examples. The first test calls readOtherField directly on a table of fields; the others feed an
 * OtherCountries and read back its counters, code list and examples. The results also depend on
 * the area code tables, because add drops a field that a region holds before it looks at its kind.
 */
#include "tally/other_countries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tally/user_file.h"

namespace {

// A field of 13 bytes: the text, padded with blanks.
std::string field(std::string text) {
  // Also cuts longer text: "(014) 555-0100" has 14 characters and loses its last zero.
  text.resize(kTelephoneLength, ' ');
  return text;
}

struct KindCase {
  std::string text;  // padded to 13 bytes
  AreaCodeChoice choice;
  OtherKind kind;
  // 0 for each kind but kUnlistedCode, the default that readOtherField leaves in place.
  int code;
};

constexpr AreaCodeChoice kListed = AreaCodeChoice::kListed;
constexpr AreaCodeChoice kCurrent = AreaCodeChoice::kCurrent;

TEST(OtherCountriesTest, EachFieldInNoRegionHasItsKind) {
  const KindCase kCases[] = {
      {"", kListed, OtherKind::kBlank, 0},
      {std::string(13, '\0'), kListed, OtherKind::kBlank, 0},
      {"000-000-0000", kCurrent, OtherKind::kBlank, 0},
      {"\t(   ) -", kCurrent, OtherKind::kBlank, 0},
      {"+44 20 7946 0", kListed, OtherKind::kAbroad, 0},
      {"+44 20 7946 0", kCurrent, OtherKind::kAbroad, 0},
      {" + 49 30 1234", kCurrent, OtherKind::kAbroad, 0},
      {"011 44 20 794", kListed, OtherKind::kAbroad, 0},
      {"(011)33 1 234", kCurrent, OtherKind::kAbroad, 0},
      {"469-555-0142", kListed, OtherKind::kUnlistedCode, 469},
      {"999-555-0100", kCurrent, OtherKind::kUnlistedCode, 999},
      {"(787) 555-014", kCurrent, OtherKind::kUnlistedCode, 787},
      {"+1 800 555 01", kCurrent, OtherKind::kUnlistedCode, 800},
      // The listed reader takes only the first three bytes as a code.
      {"(214) 555-014", kListed, OtherKind::kUnread, 0},
      {"+1 214 555 01", kListed, OtherKind::kUnread, 0},
      {"1-214-555-014", kListed, OtherKind::kUnread, 0},
      {"214-555-CALL", kCurrent, OtherKind::kUnread, 0},
      {"+0 123", kCurrent, OtherKind::kUnread, 0},
      {"011-1-214-555", kCurrent, OtherKind::kUnread, 0},
      {"none", kListed, OtherKind::kUnread, 0},
      // No North American area code starts with 0 or 1.
      {"135-555-0100", kListed, OtherKind::kUnread, 0},
      {"(014) 555-0100", kCurrent, OtherKind::kUnread, 0},
  };
  for (const KindCase& c : kCases) {
    const OtherReading reading = readOtherField(field(c.text), c.choice);
    EXPECT_EQ(reading.kind, c.kind) << '"' << c.text << '"';
    EXPECT_EQ(reading.code, c.code) << '"' << c.text << '"';
  }
}

TEST(OtherCountriesTest, CountsOnlyFieldsInNoRegion) {
  OtherCountries other;
  // The current table places these in New York, Texas and Ontario, so add returns before any
  // counter moves.
  for (const char* text : {"212-555-0100", "(214) 555-014", "416 555 0100"}) {
    other.add(field(text), kCurrent);
  }
  EXPECT_EQ(other.total(), 0u);
  // The same Texas number now counts: the listed reader sees "(21", which is no code.
  other.add(field("(214) 555-014"), kListed);
  other.add(field("   "), kListed);
  EXPECT_EQ(other.unread(), 1u);
  EXPECT_EQ(other.blank(), 1u);
  EXPECT_EQ(other.total(), 2u);
}

TEST(OtherCountriesTest, UnlistedCodesComeMostCommonFirst) {
  OtherCountries other;
  // 347 goes in before 283, so the tie below shows that order of arrival plays no part.
  for (const char* code : {"469", "999", "469", "347", "999", "469", "283"}) {
    other.add(field(std::string(code) + "-555-0100"), kListed);
  }
  const std::vector<OtherCountries::CodeCount> codes = other.unlistedCodes();
  ASSERT_EQ(codes.size(), 4u);
  EXPECT_EQ(codes[0].code, 469);
  EXPECT_EQ(codes[0].count, 3u);
  EXPECT_EQ(codes[1].code, 999);
  EXPECT_EQ(codes[1].count, 2u);
  // Ties go by code.
  EXPECT_EQ(codes[2].code, 283);
  EXPECT_EQ(codes[3].code, 347);
  EXPECT_EQ(other.unlisted(), 7u);
}

TEST(OtherCountriesTest, KeepsAFewDifferentExamplesEscaped) {
  OtherCountries other;
  other.add(field("N/A"), kListed);
  other.add(field("N/A"), kListed);
  // The length 6 keeps the zero byte, where a plain literal would end; seven blanks bring the
  // field to 13 bytes.
  other.add(std::string("a\0\x1b\"\\\xdb", 6) + "       ", kListed);
  // With two examples already held, "ask 0" to "ask 2" fill the five places. The other seven
  // fields are still counted: 2 + 1 + 10 = 13.
  for (int i = 0; i < 10; ++i) {
    other.add(field("ask " + std::to_string(i)), kListed);
  }
  EXPECT_EQ(other.unread(), 13u);
  const std::vector<std::string>& examples = other.unreadExamples();
  ASSERT_EQ(examples.size(), OtherCountries::kMostExamples);
  EXPECT_EQ(examples[0], "N/A          ");
  EXPECT_EQ(examples[1], "a\\x00\\x1b\\\"\\\\\\xdb       ");
  EXPECT_EQ(examples[2], "ask 0        ");
}

}  // namespace
