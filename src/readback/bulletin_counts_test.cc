/*
 * Checks the counts reader against one known bulletin, then against copies of it with a small
 * edit. The helpers build each copy as a fresh string, so no case sees another's edit. The first
 * tests read the untouched bytes and check the counts, the labels and the way from a label back to
 * its region. The later ones hold the reader to both sides of its rule: other values that fit a
 * field are taken, while a departure from the layout is refused with its line and what was
 * expected there.
 */
#include "readback/bulletin_counts.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "layout/bulletin_layout.h"
#include "regions/region_tables.h"
#include "tests/support/golden_bulletin.h"

namespace {

// The golden bulletin with the `nth` (from 1) occurrence of `from` replaced.
std::string changed(const std::string& from, const std::string& to,
                    int nth = 1) {
  std::string bytes = golden_bulletin::bytes();
  std::size_t at = std::string::npos;
  for (int i = 0; i < nth; ++i) {
    // The first pass starts at 0, and later ones start one byte past the last match, so the same
    // occurrence is not found twice.
    at = bytes.find(from, at == std::string::npos ? 0 : at + 1);
    if (at == std::string::npos) {
      // ADD_FAILURE marks the test failed without leaving the function. The ASSERT macros return
      // without a value, so they cannot stand in a function that returns a string.
      ADD_FAILURE() << "no " << from;
      return bytes;
    }
  }
  return bytes.replace(at, from.size(), to);
}

// The golden bulletin with the first `a` and the first `b`, of equal width,
// swapped.
std::string swapped(const std::string& a, const std::string& b) {
  std::string bytes = golden_bulletin::bytes();
  // Both places are found before either is written. Once `b` has been copied over `a`, a search
  // for `b` could find that copy instead.
  const std::size_t atA = bytes.find(a), atB = bytes.find(b);
  // Equal widths keep `atB` valid after the first replacement and leave the bytes around both
  // labels in place. That is why " Alberta" is padded to the 18 bytes of " British Columbia ".
  if (a.size() != b.size() || atA == std::string::npos ||
      atB == std::string::npos) {
    ADD_FAILURE() << "no " << a << " or " << b;
    return bytes;
  }
  bytes.replace(atA, a.size(), b);
  return bytes.replace(atB, b.size(), a);
}

TEST(BulletinCountsTest, ReadsTheGoldenBulletin) {
  BulletinCounts counts;
  LayoutMismatch mismatch;
  ASSERT_TRUE(readBulletinCounts(golden_bulletin::bytes(), &counts, &mismatch))
      << mismatch.line << ": " << mismatch.expected;
  // A fatal check, because the loop and the fixed indexes below would read past the end of a
  // shorter list.
  ASSERT_EQ(counts.states.size(), 51u);
  for (std::size_t i = 0; i < counts.states.size(); ++i) {
    EXPECT_EQ(counts.states[i].count, golden_bulletin::kStateCounts[i]) << i;
  }
  EXPECT_EQ(counts.states.front().label, "AL");
  // Rows are in region order and regions count from 1, so New York, region 32, is at index 31.
  EXPECT_EQ(counts.states[31].label, "NY");
  EXPECT_EQ(counts.states.back().label, "DC");
  // Nine rows of provinces: the tenth shares the Nova Scotia row's count.
  ASSERT_EQ(counts.provinces.size(), 9u);
  for (std::size_t i = 0; i < counts.provinces.size(); ++i) {
    EXPECT_EQ(counts.provinces[i].count, golden_bulletin::kProvinceCounts[i]);
  }
  EXPECT_EQ(counts.provinces[1].label, "British Columbia");
  EXPECT_EQ(counts.provinces[5].label, "Nova Scotia/ Prince Edward Island");
  EXPECT_EQ(counts.provinces[8].label, "Saskatchewan");
  // The three counts add up to the record count: 831 + 166 + 3 = 1000.
  EXPECT_EQ(counts.unitedStates, 831);
  EXPECT_EQ(counts.canada, 166);
  EXPECT_EQ(counts.otherCountries, 3);
  EXPECT_EQ(counts.total, golden_bulletin::kRecords);
}

// Each row read carries the region whose label it shows, and its label gives
// the same region back, so rows kept apart find their region again. Every
// region has one row, but Prince Edward Island, whose label shares Nova
// Scotia's row.
TEST(BulletinCountsTest, EachRowCarriesItsRegion) {
  BulletinCounts counts;
  LayoutMismatch mismatch;
  ASSERT_TRUE(readBulletinCounts(golden_bulletin::bytes(), &counts, &mismatch));
  std::set<int> states, provinces;
  for (const CountRow& row : counts.states) {
    EXPECT_EQ(stateRowOf(row.label), row.region) << row.label;
    // Fatal, since region 0 would make the table index on the next line -1.
    ASSERT_GE(row.region, 1) << row.label;
    EXPECT_EQ(row.label, kStateTable[row.region - 1].abbreviation);
    states.insert(row.region);
  }
  for (const CountRow& row : counts.provinces) {
    EXPECT_EQ(provinceRowOf(row.label), row.region) << row.label;
    ASSERT_GE(row.region, 1) << row.label;
    // `rfind` from position 0 asks whether the label begins with the name. Equality would fail on
    // "Nova Scotia/ Prince Edward Island", which carries only the first region's name at its
    // start.
    EXPECT_EQ(row.label.rfind(kProvinceTable[row.region - 1].name, 0), 0u)
        << row.label;
    provinces.insert(row.region);
  }
  // A set drops repeats, so a full size shows that no region was given to two rows.
  EXPECT_EQ(states.size(), static_cast<std::size_t>(kStateCount));
  EXPECT_EQ(provinces.size(), static_cast<std::size_t>(kProvinceCount - 1));
  // The size alone would also hold if this region had taken another's place.
  EXPECT_EQ(provinces.count(layout::kPrinceEdwardIsland), 0u);
  // The lookups want the whole label exactly as shown: half of a shared label, a trailing blank or
  // lower case gives 0.
  for (const char* stranger : {"", "XX", "Nova Scotia/", "Alberta ", "ny"}) {
    EXPECT_EQ(stateRowOf(stranger) + provinceRowOf(stranger), 0) << stranger;
  }
}

TEST(BulletinCountsTest, TakesEveryWidthOfAField) {
  // Each edit keeps the width of its field, so the bytes after it stay in place. A state's count
  // keeps a blank before its four digits, while the total may fill all five places, as in 12345.
  const struct {
    std::string bytes;
    int ny, total;
  } kCases[] = {
      {changed("  412 ", " 9999 "), 9999, 1000},
      {changed("  412 ", "    0 "), 0, 1000},
      {changed("@X1E 1000 ", "@X1E12345 "), 412, 12345},
      {changed("@X1E 1000 ", "@X1E    0 "), 412, 0},
      // Another board's telephone number.
      {changed("(555) 555-0199", "(212) 736-5000"), 412, 1000},
  };
  for (const auto& c : kCases) {
    BulletinCounts counts;
    LayoutMismatch mismatch;
    ASSERT_TRUE(readBulletinCounts(c.bytes, &counts, &mismatch))
        << mismatch.line << ": " << mismatch.expected;
    // New York's 9999 is taken beside a total of 1000, so the reader does not hold the counts to
    // their sum.
    EXPECT_EQ(counts.states[31].count, c.ny);
    EXPECT_EQ(counts.total, c.total);
  }
}

TEST(BulletinCountsTest, RefusesAnotherLayoutSayingWhere) {
  const std::string golden = golden_bulletin::bytes();
  std::string lfOnly;
  for (char c : golden) {
    if (c != '\r') lfOnly += c;
  }
  const struct {
    const char* what;
    std::string bytes;
    int line;
    std::string expected;
  } kCases[] = {
      {"empty", "", 1, "a line, not the end of the file"},
      {"cut after line 21", golden.substr(0, golden.rfind("@X0F\xdb")), 22,
       "a line, not the end of the file"},
      {"no CR LF at the end", golden.substr(0, golden.size() - 2), 22,
       "CR LF at its end"},
      {"a line more", golden + "\r\n", 23, "the end of the file"},
      {"LF line ends", lfOnly, 1, "the end of the line"},
      {"another title", changed("Callers By State", "Callers By Colour"), 2,
       "the title bar"},
      {"the boxes' top", changed("\xc4\xc4@X19\xbf", "\xc4@X19\xbf"), 3,
       "the top of the boxes"},
      {"an unknown state", changed(" AL ", " ZZ "), 4,
       "a state's label in column 1"},
      {"a state twice", changed(" KY ", " AL "), 4,
       "a state not shown before in column 2 (AL is shown twice)"},
      // Each label has its place. A file with one elsewhere, read by its name,
      // would not be a bulletin of this layout.
      {"two states swapped", swapped(" AL ", " AK "), 4, "AL in column 1"},
      {"two provinces swapped",
       swapped(" British Columbia ", " Alberta          "), 4,
       "British Columbia in column 4"},
      {"Prince Edward Island in Quebec's row",
       swapped(" Quebec               ", " Prince Edward Island "), 9,
       "Quebec in column 4"},
      {"a letter in a count", changed("  412 ", "  4x2 "), 19,
       "a state's count in column 2"},
      {"a leading zero", changed("  412 ", " 0412 "), 19,
       "a state's count in column 2"},
      {"no room for the sign", changed("  412 ", "10000 "), 19,
       "a state's count in column 2"},
      {"a count's colour", changed("@X1E  412 ", "@X1F  412 "), 19,
       "a state's count in column 2"},
      {"an unknown province", changed("British Columbia", "British Colombia"),
       4, "a province's label in column 4"},
      {"Nova Scotia without its slash", changed("Nova Scotia/", "Nova Scotia "),
       12, "a province's label in column 4 ending in \"/\""},
      {"a count beside Prince Edward Island",
       changed("Island       @X19", "Island   @X1E 1 @X19"), 13,
       "six blanks in the count column"},
      {"a province twice", changed(" Quebec", " Alberta"), 9,
       "a province not shown before in column 4 (Alberta is shown twice)"},
      {"the provinces' box ends early", changed("\xc0@X19", "\xc0@X1B"), 14,
       "the bottom of the provinces' box"},
      {"a total renamed", changed(" Canada ", " Kanada "), 17,
       "\"Canada\" and its count"},
      {"the rule", changed("@X1F ", "@X1E "), 19, "the rule above the total"},
      {"a sign before the record count", changed("@X1E 1000 ", "@X1E-1000 "),
       20, "\"Total\" and the record count"},
      {"the right edge", changed("@X08\xdb\r\n", "@X07\xdb\r\n", 3), 4,
       "the right edge of the frame"},
      {"a byte after the right edge",
       changed("@X08\xdb\r\n", "@X08\xdb \r\n", 3), 4, "the end of the line"},
      {"the telephone", changed("(555) 555-0199", "(555) 555-019x"), 22,
       "a telephone number"},
      {"the footer", changed("Vormak v1.5", "Vormak v1.6"), 22,
       "the footer bar"},
  };
  for (const auto& c : kCases) {
    // Fresh results for each case, so a line or text left from the case before cannot pass for
    // this one's.
    BulletinCounts counts;
    LayoutMismatch mismatch;
    // These checks are not fatal, so one wrong case does not hide the rest, and `what` names the
    // case that failed.
    EXPECT_FALSE(readBulletinCounts(c.bytes, &counts, &mismatch)) << c.what;
    EXPECT_EQ(mismatch.line, c.line) << c.what;
    EXPECT_EQ(mismatch.expected, c.expected) << c.what;
  }
}

}  // namespace
