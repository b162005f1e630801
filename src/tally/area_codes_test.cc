#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tally/area_code_table.h"
#include "tally/tally.h"

namespace {

AreaCode codeOf(std::string_view text) { return {text[0], text[1], text[2]}; }

bool sameRegion(AreaCodeRegion a, AreaCodeRegion b) {
  return a.kind == b.kind && a.regionNumber == b.regionNumber;
}

// Every region whose list holds the code, found by walking the lists.
std::vector<AreaCodeRegion> scanLists(const AreaCode& code) {
  const std::string_view text(code.data(), code.size());
  std::vector<AreaCodeRegion> found;
  auto scan = [&](const AreaCodeList& list, AreaCodeRegion region) {
    for (std::string_view listed : list.codes) {
      if (!listed.empty() && listed == text) found.push_back(region);
    }
  };
  for (int k = 1; k <= kStateCount; ++k) {
    scan(AreaCodeTable.states[k - 1], {AreaCodeRegion::kState, k});
  }
  for (int k = 1; k <= kProvinceCount; ++k) {
    scan(AreaCodeTable.provinces[k - 1], {AreaCodeRegion::kProvince, k});
  }
  return found;
}

TEST(AreaCodeTable, RowsFollowTheRegionTables) {
  for (int k = 1; k <= kStateCount; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(AreaCodeTable.states[k - 1].region,
              StateTable[k - 1].abbreviation);
    EXPECT_FALSE(AreaCodeTable.states[k - 1].codes[0].empty());
  }
  for (int k = 1; k <= kProvinceCount; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(AreaCodeTable.provinces[k - 1].region, ProvinceTable[k - 1].name);
    // Prince Edward Island alone has no code of its own.
    EXPECT_EQ(AreaCodeTable.provinces[k - 1].codes[0].empty(), k == 10);
  }
}

TEST(AreaCodeTable, IndexAgreesWithTheListsForEveryByteTriple) {
  // What the lists say for each digit triple "000" to "999".
  std::vector<AreaCodeRegion> byDigits;
  int listed = 0;
  for (int d = 0; d < 1000; ++d) {
    const std::string text = std::to_string(1000 + d).substr(1);
    const std::vector<AreaCodeRegion> found = scanLists(codeOf(text));
    ASSERT_LE(found.size(), 1u) << text;
    byDigits.push_back(found.empty() ? AreaCodeRegion{AreaCodeRegion::kNone, 0}
                                     : found.front());
    listed += !found.empty();
  }
  EXPECT_EQ(listed, 143);

  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  int mismatches = 0;
  for (int bytes = 0; bytes < (1 << 24); ++bytes) {
    const AreaCode code = {static_cast<char>(bytes >> 16),
                           static_cast<char>(bytes >> 8),
                           static_cast<char>(bytes)};
    AreaCodeRegion expected{AreaCodeRegion::kNone, 0};
    if (isDigit(code[0]) && isDigit(code[1]) && isDigit(code[2])) {
      expected = byDigits[std::stoi(std::string(code.data(), 3))];
    }
    if (!sameRegion(regionOfAreaCode(code), expected)) ++mismatches;
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(ClassifyAreaCode, AddsOneToTheListedRegionOnly) {
  struct Case {
    std::string_view code;
    AreaCodeRegion region;
  };
  using R = AreaCodeRegion;
  const Case cases[] = {
      {"216", {R::kState, 35}},  // OH
      {"205", {R::kState, 1}},
      {"707", {R::kState, 5}},  // last of the longest list
      {"212", {R::kState, 32}},
      {"202", {R::kState, 51}},
      {"403", {R::kProvince, 1}},
      {"709", {R::kProvince, 4}},  // tested after Saskatchewan, still 4
      {"902", {R::kProvince, 6}},
      {"905", {R::kProvince, 7}},
      {"306", {R::kProvince, 9}},
      {"   ", {R::kNone, 0}},
      {std::string_view("\0\0\0", 3), {R::kNone, 0}},
      {"(21", {R::kNone, 0}},
      {" 21", {R::kNone, 0}},
      {"21 ", {R::kNone, 0}},
      {"21a", {R::kNone, 0}},
      {"/12", {R::kNone, 0}},  // the bytes on either side of the digits
      {":12", {R::kNone, 0}},
      {"999", {R::kNone, 0}},
      {"800", {R::kNone, 0}},
      {"000", {R::kNone, 0}},
      {"\xB2\xB1\xB2", {R::kNone, 0}},  // "212" with the top bit set
      {"2\xB1"
       "2",
       {R::kNone, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code));
    EXPECT_TRUE(sameRegion(regionOfAreaCode(codeOf(c.code)), c.region));

    Tally tally;
    classifyAreaCode(codeOf(c.code), tally);
    Tally expected;
    if (c.region.kind == R::kState) {
      expected.stateCounters[c.region.regionNumber - 1] = 1;
    } else if (c.region.kind == R::kProvince) {
      expected.provinceCounters[c.region.regionNumber - 1] = 1;
    }
    EXPECT_EQ(tally.stateCounters, expected.stateCounters);
    EXPECT_EQ(tally.provinceCounters, expected.provinceCounters);
    EXPECT_EQ(tally.recordCount, 0);
  }
}

TEST(ClassifyAreaCode, EveryListedCodeCountsOnceAndPrinceEdwardIslandNever) {
  Tally tally;
  int classified = 0;
  auto classifyAll = [&](const AreaCodeList& list) {
    for (std::string_view code : list.codes) {
      if (code.empty()) continue;
      classifyAreaCode(codeOf(code), tally);
      ++classified;
    }
  };
  for (const AreaCodeList& list : AreaCodeTable.states) classifyAll(list);
  for (const AreaCodeList& list : AreaCodeTable.provinces) classifyAll(list);
  EXPECT_EQ(classified, 143);

  for (int k = 1; k <= kStateCount; ++k) {
    std::size_t codes = 0;
    for (std::string_view code : AreaCodeTable.states[k - 1].codes) {
      codes += !code.empty();
    }
    EXPECT_EQ(tally.stateCounters[k - 1], codes) << "state " << k;
  }
  EXPECT_EQ(tally.provinceCounters[5], 1);  // Nova Scotia
  EXPECT_EQ(tally.provinceCounters[6], 6);  // Ontario
  EXPECT_EQ(tally.provinceCounters[9], 0);  // Prince Edward Island
}

TEST(AreaCodeOf, FirstThreeBytesOfTheTelephoneField) {
  UserRecord record;
  for (std::size_t i = 0; i < kRecordSize; ++i) {
    record.bytes[i] = static_cast<std::uint8_t>('A' + i % 26);
  }
  const std::string telephone = "212-555-0123 ";
  std::copy(telephone.begin(), telephone.end(),
            record.bytes.begin() + kTelephoneOffset);
  EXPECT_EQ(areaCodeOf(record), codeOf("212"));

  record.bytes[kTelephoneOffset] = 0;
  record.bytes[kTelephoneOffset + 2] = 0xB2;
  EXPECT_EQ(areaCodeOf(record), codeOf(std::string_view("\0"
                                                        "1\xB2",
                                                        3)));
}

}  // namespace
